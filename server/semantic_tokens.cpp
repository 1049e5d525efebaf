#include "server/features.h"

#include <charconv>

namespace fsm2cpp {

namespace {

// The token types and modifiers, in the order of the legend the server announces.
enum TokenType : std::uint32_t {
    KEYWORD_TYPE,
    NAMESPACE_TYPE, // the machine's name
    TYPE_TYPE,      // the context class
    CLASS_TYPE,     // a concrete state, or a name no head declares
    INTERFACE_TYPE, // a super state
    EVENT_TYPE,
    FUNCTION_TYPE, // an action
    STRING_TYPE,   // a header file, a version line's text
    COMMENT_TYPE,
};
enum TokenModifier : std::uint32_t { DECLARATION = 1 };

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
        std::size_t keyword = std::min<std::size_t>(7, indexed.text.size()); // "Version"
        spans.push_back({indexed.begin, indexed.begin + keyword, KEYWORD_TYPE, 0});
        std::size_t text = indexed.text.find_first_not_of(" \t", keyword);
        if (text != std::string_view::npos)
            spans.push_back({indexed.begin + text, indexed.end, STRING_TYPE, 0});
        return;
    }
    if (token.code != WORD) {
        spans.push_back({indexed.begin, indexed.end, KEYWORD_TYPE, 0});
        return;
    }
    switch (token.role) {
    case TokenRole::MACHINE_NAME:
        spans.push_back({indexed.begin, indexed.end, NAMESPACE_TYPE, 0});
        return;
    case TokenRole::CONTEXT_NAME:
        spans.push_back({indexed.begin, indexed.end, TYPE_TYPE, 0});
        return;
    case TokenRole::HEADER_FILE:
        spans.push_back({indexed.begin, indexed.end, STRING_TYPE, 0});
        return;
    case TokenRole::EVENT:
        spans.push_back({indexed.begin, indexed.end, EVENT_TYPE, 0});
        return;
    case TokenRole::ACTION:
        spans.push_back({indexed.begin, indexed.end, FUNCTION_TYPE, 0});
        return;
    case TokenRole::INITIAL_STATE:
    case TokenRole::STATE_HEAD:
    case TokenRole::BASE_STATE:
    case TokenRole::NEXT_STATE: {
        const State* state = index.model().findState(indexed.text);
        std::uint32_t type =
            state != nullptr && isAbstract(state->kind) ? INTERFACE_TYPE : CLASS_TYPE;
        bool declares = token.role == TokenRole::STATE_HEAD && state != nullptr &&
                        state->headMention.line == token.place.line &&
                        state->headMention.column == token.place.firstColumn;
        spans.push_back({indexed.begin, indexed.end, type, declares ? DECLARATION : 0u});
        return;
    }
    default:
        return;
    }
}

void addCommentSpans(const DocumentIndex& index, std::uint32_t first, std::uint32_t count,
                     std::vector<Span>& spans) {
    const std::vector<Trivia>& trivia = index.analysis().trivia;
    for (std::uint32_t i = first; i < first + count; ++i)
        if (trivia[i].kind == Trivia::LINE_COMMENT || trivia[i].kind == Trivia::BLOCK_COMMENT)
            spans.push_back({index.offsetInText(trivia[i].offset),
                             index.offsetInText(trivia[i].offset + trivia[i].length), COMMENT_TYPE,
                             0});
}

// Every span in text order: each token after the trivia before it.
std::vector<Span> spansOf(const DocumentIndex& index) {
    const Analysis& analysis = index.analysis();
    std::vector<Span> spans;
    spans.reserve(analysis.tokens.size());
    for (std::size_t i = 0; i < analysis.tokens.size(); ++i) {
        const Token& token = analysis.tokens[i];
        addCommentSpans(index, token.firstTrivia, token.leadingTrivia, spans);
        addTokenSpans(index, i, spans);
    }
    auto trailing = static_cast<std::uint32_t>(analysis.trivia.size()) - analysis.trailingTrivia;
    addCommentSpans(index, trailing, analysis.trailingTrivia, spans);
    return spans;
}

// The protocol's encoding of the spans, each on one line: its line and start relative to the
// span before, its length, type and modifiers.
std::vector<std::uint32_t> encode(const LineTable& lines, const std::vector<Span>& spans) {
    std::vector<std::uint32_t> data;
    data.reserve(spans.size() * 5);
    ProtocolPosition previous;
    for (const Span& span : spans) {
        ProtocolPosition start = lines.positionAfter(span.begin, previous.line);
        ProtocolPosition stop = lines.positionAfter(span.end, start.line);
        if (stop.line != start.line || stop.character <= start.character)
            continue;
        auto deltaLine = static_cast<std::uint32_t>(start.line - previous.line);
        auto deltaStart = static_cast<std::uint32_t>(
            deltaLine == 0 ? start.character - previous.character : start.character);
        data.insert(data.end(), {deltaLine, deltaStart,
                                 static_cast<std::uint32_t>(stop.character - start.character),
                                 span.type, span.modifiers});
        previous = start;
    }
    return data;
}

void appendNumbers(std::string& text, const std::uint32_t* first, const std::uint32_t* last) {
    char digits[16];
    for (const std::uint32_t* at = first; at != last; ++at) {
        if (at != first)
            text += ',';
        auto written = std::to_chars(digits, digits + sizeof digits, *at);
        text.append(digits, written.ptr);
    }
}

// The numbers are written straight into the answer's text: as JSON values, the 2.5 million of
// a 100,000-transition description cost more than the rest of the answer.
std::string tokensText(const std::string& resultId, const std::vector<std::uint32_t>& data) {
    std::string text = "{\"resultId\":" + Json(resultId).dump() + ",\"data\":[";
    text.reserve(text.size() + data.size() * 3 + 2);
    appendNumbers(text, data.data(), data.data() + data.size());
    return text.append("]}");
}

// The current tokens, kept as the document's last sent under a new result id.
const std::vector<std::uint32_t>& currentTokens(const Request& request) {
    DocumentCache& cache = request.cache;
    cache.semanticTokens = encode(request.snapshot.lines(), spansOf(request.snapshot.index()));
    cache.semanticTokensId = std::to_string(cache.nextResultId++);
    return cache.semanticTokens;
}

} // namespace

std::string semanticTokensFull(const Request& request) {
    const std::vector<std::uint32_t>& data = currentTokens(request);
    return tokensText(request.cache.semanticTokensId, data);
}

std::string semanticTokensDelta(const Request& request) {
    DocumentCache& cache = request.cache;
    std::string previousId = stringMember(request.params, "previousResultId");
    if (previousId != cache.semanticTokensId || cache.semanticTokensId.empty())
        return semanticTokensFull(request);
    std::vector<std::uint32_t> before = std::move(cache.semanticTokens);
    const std::vector<std::uint32_t>& after = currentTokens(request);
    // One edit: what lies between the common beginning and the common end.
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    std::string text = "{\"resultId\":" + Json(cache.semanticTokensId).dump() + ",\"edits\":[";
    if (prefix != before.size() || prefix != after.size()) {
        text += "{\"start\":" + std::to_string(prefix) +
                ",\"deleteCount\":" + std::to_string(before.size() - prefix - suffix) +
                ",\"data\":[";
        appendNumbers(text, after.data() + prefix, after.data() + after.size() - suffix);
        text += "]}";
    }
    return text + "]}";
}

} // namespace fsm2cpp
