/*
 * Turns a description's tokens and comments into coloured ranges for the editor. spansOf walks the
 * token list once, adding the comments before each token and then the token's own spans, so the
 * result is in text order. semanticTokens depends on that order, since it looks up each position
 * starting from the line of the last token it kept. Up to that step places are offsets; afterwards
 * they are lines and characters.
 */
#include "editor/features.h"

namespace fsm2cpp {

namespace {

// One coloured stretch of the text, in offsets of the client's text.
struct Span {
    std::size_t begin;
    std::size_t end;
    std::uint32_t type;
    std::uint32_t modifiers;
};

// The spans of one token: none for punctuation, stray characters and unparsed names.
void addTokenSpans(const DocumentIndex& index, std::size_t number, std::vector<Span>& spans) {
    const Token& token = index.analysis().tokens[number];
    if (token.code != WORD && token.code != VERSION_LINE && token.code < FSMNAME_KW)
        return;
    IndexedToken indexed = index.token(number);
    if (indexed.begin >= indexed.end)
        return;
    if (token.code == VERSION_LINE) {
        // For "Version 1.2" the keyword span runs from 0 to 7 and the string span starts at 8,
        // after the blank. With nothing but blanks after the keyword there is no string span, and
        // the minimum keeps the keyword span within a shorter text.
        std::size_t keyword = std::min<std::size_t>(7, indexed.text.size()); // "Version"
        spans.push_back({indexed.begin, indexed.begin + keyword, KEYWORD_TOKEN, 0});
        std::size_t text = indexed.text.find_first_not_of(" \t", keyword);
        if (text != std::string_view::npos)
            spans.push_back({indexed.begin + text, indexed.end, STRING_TOKEN, 0});
        return;
    }
    if (token.code != WORD) {
        spans.push_back({indexed.begin, indexed.end, KEYWORD_TOKEN, 0});
        return;
    }
    switch (token.role) {
    case TokenRole::MACHINE_NAME:
        spans.push_back({indexed.begin, indexed.end, NAMESPACE_TOKEN, 0});
        return;
    case TokenRole::CONTEXT_NAME:
        spans.push_back({indexed.begin, indexed.end, TYPE_TOKEN, 0});
        return;
    case TokenRole::HEADER_FILE:
        spans.push_back({indexed.begin, indexed.end, STRING_TOKEN, 0});
        return;
    case TokenRole::EVENT:
        spans.push_back({indexed.begin, indexed.end, EVENT_TOKEN, 0});
        return;
    case TokenRole::ACTION:
        spans.push_back({indexed.begin, indexed.end, FUNCTION_TOKEN, 0});
        return;
    case TokenRole::INITIAL_STATE:
    case TokenRole::STATE_HEAD:
    case TokenRole::BASE_STATE:
    case TokenRole::NEXT_STATE: {
        const State* state = index.model().findState(indexed.text);
        // A name that the model has no state for is coloured as a class.
        std::uint32_t type =
            state != nullptr && isAbstract(state->kind) ? INTERFACE_TOKEN : CLASS_TOKEN;
        // A state can have several heads; only the one at the place of headMention gets the
        // declaration modifier.
        bool declares = token.role == TokenRole::STATE_HEAD && state != nullptr &&
                        state->headMention.line == token.line &&
                        state->headMention.column == token.firstColumn;
        spans.push_back({indexed.begin, indexed.end, type, declares ? DECLARATION_MODIFIER : 0u});
        return;
    }
    default:
        return;
    }
}

void addCommentSpans(const DocumentIndex& index, TriviaRange pieces, std::vector<Span>& spans) {
    const std::vector<Trivia>& trivia = index.analysis().trivia;
    for (std::size_t i = pieces.first; i < pieces.first + pieces.count; ++i)
        if (trivia[i].kind == TriviaKind::LINE_COMMENT ||
            trivia[i].kind == TriviaKind::BLOCK_COMMENT)
            spans.push_back({index.offsetInText(trivia[i].offset),
                             index.offsetInText(trivia[i].offset + trivia[i].length), COMMENT_TOKEN,
                             0});
}

// Every span in text order: each token after the trivia before it.
std::vector<Span> spansOf(const DocumentIndex& index) {
    const Analysis& analysis = index.analysis();
    std::vector<Span> spans;
    // Only a first guess: comments and version lines add spans, punctuation adds none.
    spans.reserve(analysis.tokens.size());
    for (std::size_t i = 0; i < analysis.tokens.size(); ++i) {
        addCommentSpans(index, analysis.triviaBefore(i), spans);
        addTokenSpans(index, i, spans);
    }
    // Comments after the last token come before no token, so the loop has not reached them.
    addCommentSpans(index, analysis.triviaBefore(analysis.tokens.size()), spans);
    return spans;
}

} // namespace

std::vector<SemanticToken> semanticTokens(const Snapshot& snapshot) {
    const LineTable& lines = snapshot.lines();
    std::vector<Span> spans = spansOf(snapshot.index());
    std::vector<SemanticToken> tokens;
    tokens.reserve(spans.size());
    int previousLine = 0;
    for (const Span& span : spans) {
        ProtocolPosition start = lines.positionAfter(span.begin, previousLine);
        ProtocolPosition stop = lines.positionAfter(span.end, start.line);
        // A token is a start and a length on one line, so a span that crosses a line break, such
        // as a block comment over several lines, is left out, as is an empty one.
        if (stop.line != start.line || stop.character <= start.character)
            continue;
        tokens.push_back({start.line, start.character, stop.character - start.character, span.type,
                          span.modifiers});
        // A skipped span leaves this line behind, which does no harm: it is still at or before the
        // next span's line.
        previousLine = start.line;
    }
    return tokens;
}

} // namespace fsm2cpp
