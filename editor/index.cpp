/*
 * Answers position and name lookups over one analysis. The constructor first finds how many tokens
 * the parser took, then where the parse stopped and the header ends, and last the extent of each
 * state's block; the later steps rely on the first count. Offsets in the client's text and in the
 * analysis's text can differ at line ends, so conversions between them go through line and column.
 * Position lookups use binary search and depend on the tokens and trivia standing in text order.
 */
#include "editor/index.h"

#include <algorithm>

namespace fsm2cpp {

// Gathers the roles in which a name can stand into the kind of thing it names, so that a state's
// head, its use as a base and its use as a target count as mentions of one name.
NameKind nameKindOf(TokenRole role) {
    switch (role) {
    case TokenRole::INITIAL_STATE:
    case TokenRole::STATE_HEAD:
    case TokenRole::BASE_STATE:
    case TokenRole::NEXT_STATE:
        return NameKind::STATE;
    case TokenRole::EVENT:
        return NameKind::EVENT;
    case TokenRole::ACTION:
        return NameKind::ACTION;
    case TokenRole::HEADER_FILE:
        return NameKind::HEADER_FILE;
    default:
        return NameKind::NONE;
    }
}

DocumentIndex::DocumentIndex(const Analysis& analysis, const LineTable& lines)
    : analysis_(analysis), lines_(lines) {
    const std::vector<Token>& tokens = analysis.tokens;
    // Unparsed tokens form the tail, so stepping back over them gives the count: 10 tokens with
    // the last 3 unparsed leave 7. The header search and indexHeads below are bounded by this
    // number.
    parsedTokens_ = tokens.size();
    while (parsedTokens_ > 0 && tokens[parsedTokens_ - 1].role == TokenRole::UNPARSED)
        --parsedTokens_;
    // The first diagnostic that stops the parse sets the stop line and offset; those that do not
    // stop it leave the index complete.
    for (const StoredDiagnostic& stored : analysis.diagnostics)
        if (stopsTheParse(stored.diagnostic.kind)) {
            complete_ = false;
            stopLine_ = stored.diagnostic.place.line;
            stopOffset_ = lines.beginOf(stored.diagnostic.place);
            break;
        }
    headerEnd_ = lines.textSize();
    for (std::size_t i = 0; i < parsedTokens_; ++i)
        if (tokens[i].code == '{') {
            headerEnd_ = beginOf(i);
            break;
        }
    indexHeads();
}

// A token's bytes stand on one line, as in the analysis's text but for a carriage return before
// the line feed, so its place gives its offsets.
std::size_t DocumentIndex::beginOf(std::size_t number) const {
    return lines_.beginOf(analysis_.placeOf(analysis_.tokens[number]));
}

IndexedToken DocumentIndex::token(std::size_t number) const {
    const Token& token = analysis_.tokens[number];
    IndexedToken indexed;
    indexed.number = number;
    indexed.code = token.code;
    indexed.role = token.role;
    indexed.text = analysis_.textOf(token);
    // The scanned version line includes its line feed, which is cut from the text alone; begin and
    // end still come from the token's place.
    if (token.code == VERSION_LINE && !indexed.text.empty() && indexed.text.back() == '\n')
        indexed.text.remove_suffix(1);
    SourcePlace place = analysis_.placeOf(token);
    indexed.begin = lines_.beginOf(place);
    indexed.end = lines_.endOf(place);
    return indexed;
}

void DocumentIndex::indexHeads() {
    const std::vector<Token>& tokens = analysis_.tokens;
    for (std::size_t i = 0; i < parsedTokens_; ++i) {
        if (tokens[i].role != TokenRole::STATE_HEAD)
            continue;
        IndexedHead head;
        head.nameToken = i;
        // A head written with a "(" before its name begins at that parenthesis, so the block takes
        // it in.
        head.firstToken = i > 0 && tokens[i - 1].code == '(' ? i - 1 : i;
        // The lookup goes by name, so a repeated head finds the same state as the first. Comparing
        // line and column ties the state to the head its headMention records, and a head elsewhere
        // keeps a null state.
        const State* state = model().findState(analysis_.textOf(tokens[i]));
        if (state != nullptr && state->headMention.line == tokens[i].line &&
            state->headMention.column == tokens[i].firstColumn)
            head.state = state;
        heads_.push_back(head);
    }
    // A head's block reaches to the token before the next head, the last head's to the token
    // before the description's closing "}".
    std::size_t last = parsedTokens_;
    if (analysis_.descriptionComplete && last > 0 && tokens[last - 1].code == '}')
        --last;
    for (std::size_t k = 0; k < heads_.size(); ++k) {
        std::size_t next = k + 1 < heads_.size() ? heads_[k + 1].firstToken : last;
        // With a name at token 8 and the next head beginning at 14, the block is tokens 8 to 13
        // and endToken is 14. The lower bound keeps the name inside its own block, so endToken - 1
        // is a valid token for blockEndOf.
        heads_[k].endToken = std::max(next, heads_[k].nameToken + 1);
        if (heads_[k].state != nullptr)
            firstHeads_.emplace(heads_[k].state, k);
    }
}

// Also the number of tokens, among the first count, that start (or end) at or before the offset;
// it equals count when none lies past it. For starts 0, 5 and 9 and offset 5 the result is 2, so
// callers take the token at result - 1, here the one starting at 5.
std::size_t DocumentIndex::firstAfter(std::size_t offset, bool byEnd, std::size_t count) const {
    std::size_t low = 0, high = count;
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        SourcePlace place = analysis_.placeOf(analysis_.tokens[middle]);
        std::size_t key = byEnd ? lines_.endOf(place) : lines_.beginOf(place);
        if (offset < key)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

std::optional<IndexedToken> DocumentIndex::nameAt(std::size_t offset) const {
    std::size_t after = firstParsedAfter(offset, false);
    // The token that starts at or before the offset, then the one before it, which may end
    // right at the offset where punctuation follows without a blank.
    for (std::size_t back = 1; back <= 2 && back <= after; ++back) {
        IndexedToken candidate = token(after - back);
        // Tokens do not overlap, so when the offset is past this one's end, the token before it
        // cannot reach the offset either. For a name at 4 to 5 with "{" right after it, offset 5
        // meets the brace first and then the name.
        if (offset > candidate.end)
            return std::nullopt;
        if (candidate.code == WORD)
            return candidate;
    }
    return std::nullopt;
}

std::optional<IndexedToken> DocumentIndex::tokenHolding(std::size_t offset) const {
    std::size_t after = firstAfter(offset, false, analysis_.tokens.size());
    if (after == 0)
        return std::nullopt;
    IndexedToken candidate = token(after - 1);
    // An offset at the token's first byte does not count, as nothing of the token stands before
    // it; an offset at its end does.
    if (offset > candidate.begin && offset <= candidate.end)
        return candidate;
    return std::nullopt;
}

std::optional<IndexedToken> DocumentIndex::tokenBefore(std::size_t offset) const {
    // Searching by end skips a token that the offset cuts through: for ends 4, 9 and 15, offset 12
    // gives the token that ends at 9.
    std::size_t after = firstParsedAfter(offset, true);
    if (after == 0)
        return std::nullopt;
    return token(after - 1);
}

std::vector<IndexedToken> DocumentIndex::mentionsOf(NameKind kind, std::string_view name) const {
    std::vector<IndexedToken> mentions;
    for (std::size_t i = 0; i < parsedTokens_; ++i) {
        // Kind and text are compared on the raw token, so offsets are worked out just for the
        // matches. The kind keeps apart a state and an event that share a name.
        const Token& candidate = analysis_.tokens[i];
        if (candidate.code == WORD && nameKindOf(candidate.role) == kind &&
            analysis_.textOf(candidate) == name)
            mentions.push_back(token(i));
    }
    return mentions;
}

std::size_t DocumentIndex::analysisOffsetOf(std::size_t offset) const {
    SourcePlace place = lines_.frontEndPlaceOf(offset);
    std::size_t start = analysis_.lines.startOf(place.line);
    // Columns count from 1, so column 1 is the line's start itself. The cap keeps the result
    // within the analysis's text.
    return std::min(start + std::size_t(place.firstColumn) - 1, analysis_.text.size());
}

std::size_t DocumentIndex::offsetInText(std::size_t analysisOffset) const {
    const SourceLines& lines = analysis_.lines;
    int low = 1, high = lines.count(); // the last line that starts at or before the offset
    while (low < high) {
        // The middle is rounded up because low can be set to it. With low 3 and high 4, rounding
        // down would give 3 again and the loop might never end.
        int middle = low + (high - low + 1) / 2;
        if (lines.startOf(middle) <= analysisOffset)
            low = middle;
        else
            high = middle - 1;
    }
    return lines_.frontEndOffset(low, int(analysisOffset - lines.startOf(low)) + 1);
}

const Trivia* DocumentIndex::commentAround(std::size_t analysisOffset) const {
    const std::vector<Trivia>& trivia = analysis_.trivia;
    // The last piece that starts before the offset.
    auto after =
        std::lower_bound(trivia.begin(), trivia.end(), analysisOffset,
                         [](const Trivia& piece, std::size_t at) { return piece.offset < at; });
    if (after == trivia.begin())
        return nullptr;
    const Trivia& piece = *(after - 1);
    std::size_t end = piece.offset + piece.length;
    // Text typed at the end of a line comment still belongs to it, while a block comment is closed
    // there. For a comment from 10 to 20, offset 20 is inside the first sort and outside the
    // second.
    bool inside =
        analysisOffset < end || (analysisOffset == end && piece.kind == TriviaKind::LINE_COMMENT);
    bool comment =
        piece.kind == TriviaKind::LINE_COMMENT || piece.kind == TriviaKind::BLOCK_COMMENT;
    return inside && comment ? &piece : nullptr;
}

std::size_t DocumentIndex::beginOf(const State& state) const {
    return lines_.beginOf(placeOf(state.headMention, *state.name));
}

std::size_t DocumentIndex::endOf(const State& state) const {
    return lines_.endOf(placeOf(state.headMention, *state.name));
}

std::size_t DocumentIndex::blockBeginOf(const State& state) const {
    auto found = firstHeads_.find(&state);
    // A state tied to no head in the token list falls back to the extent of its name, here and in
    // blockEndOf.
    return found == firstHeads_.end() ? beginOf(state) : beginOf(heads_[found->second].firstToken);
}

std::size_t DocumentIndex::blockEndOf(const State& state) const {
    auto found = firstHeads_.find(&state);
    return found == firstHeads_.end() ? endOf(state)
                                      : lines_.endOf(analysis_.placeOf(
                                            analysis_.tokens[heads_[found->second].endToken - 1]));
}

} // namespace fsm2cpp
