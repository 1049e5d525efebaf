// What the features look up in one analysis of a document: its tokens with their roles and
// their byte offsets in the text as the client sent it, so that a position finds its name and a
// name finds all its mentions, and the extent of each state's block. The tokens are the
// analysis's own, their offsets worked out from their places when asked for.
#pragma once

#include "analysis/analysis.h"
#include "source/line_table.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fsm2cpp {

// The kinds of name that a mention may be of; names of different kinds never meet.
enum class NameKind { NONE, STATE, EVENT, ACTION, HEADER_FILE };

NameKind nameKindOf(TokenRole role);

struct IndexedToken {
    std::size_t number = 0; // its place in the analysis's tokens
    int code = 0;
    TokenRole role = TokenRole::PUNCTUATION;
    std::string_view text; // the token's text in the analysis; a version line's without its end
    std::size_t begin = 0; // offset of its first byte in the client's text
    std::size_t end = 0;   // offset just past its last byte
};

// A state head: the tokens where it begins ("(" or the name) and of its name, the state it
// declares (none when the model left it out), and the token just past its block.
struct IndexedHead {
    std::size_t firstToken = 0;
    std::size_t nameToken = 0;
    const State* state = nullptr;
    std::size_t endToken = 0;
};

class DocumentIndex {
  public:
    // The analysis and the table must be of the same text and outlive the index.
    DocumentIndex(const Analysis& analysis, const LineTable& lines);

    const Analysis& analysis() const { return analysis_; }
    const StateModel& model() const { return *analysis_.model; }
    // Every token, those after a stopped parse (role UNPARSED) too.
    std::size_t tokenCount() const { return analysis_.tokens.size(); }
    // The tokens the parser took, numbered from 0; the unparsed ones follow.
    std::size_t parsedTokenCount() const { return parsedTokens_; }
    IndexedToken token(std::size_t number) const;
    // The heads in text order, each a head of a state list the parser took.
    const std::vector<IndexedHead>& heads() const { return heads_; }

    // The name token the parser took whose text holds the offset or touches it at either end
    // (a name before punctuation is found from the position between them); none elsewhere.
    std::optional<IndexedToken> nameAt(std::size_t offset) const;
    // The token, taken or not, whose text holds the offset after its first byte or ends at it.
    std::optional<IndexedToken> tokenHolding(std::size_t offset) const;
    // The last token the parser took that ends at or before the offset.
    std::optional<IndexedToken> tokenBefore(std::size_t offset) const;
    // Every mention of a name of that kind, in text order. A walk over the tokens: cheaper
    // for a request than an index kept for every name on every change.
    std::vector<IndexedToken> mentionsOf(NameKind kind, std::string_view name) const;
    // The offset of the first "{" taken, where the header items end; the text's end when none.
    std::size_t headerEnd() const { return headerEnd_; }
    // Whether the parser read the whole text: no syntax error and no fatal scanner condition
    // stopped it, so the index holds every mention.
    bool complete() const { return complete_; }
    // The line, and the offset, where a syntax error or a fatal condition stopped the parse.
    int stopLine() const { return stopLine_; }
    std::size_t stopOffset() const { return stopOffset_; }

    // An offset in the client's text as one in the analysis's text, and back.
    std::size_t analysisOffsetOf(std::size_t offset) const;
    std::size_t offsetInText(std::size_t analysisOffset) const;
    // The trivia piece that holds the byte before the offset (in the analysis's text) and
    // extends past it, when that is a comment: the offset lies inside the comment or at the end
    // of a line comment.
    const Trivia* commentAround(std::size_t analysisOffset) const;

    // The offsets of the name in the first head of the state.
    std::size_t beginOf(const State& state) const;
    std::size_t endOf(const State& state) const;
    // Where a state's first head begins ("(" or its name) and where its block ends, after its
    // last token.
    std::size_t blockBeginOf(const State& state) const;
    std::size_t blockEndOf(const State& state) const;

  private:
    std::size_t beginOf(std::size_t number) const;
    // The number of the first of the first count tokens that starts (or ends) past the offset.
    std::size_t firstAfter(std::size_t offset, bool byEnd, std::size_t count) const;
    std::size_t firstParsedAfter(std::size_t offset, bool byEnd) const {
        return firstAfter(offset, byEnd, parsedTokens_);
    }
    void indexHeads();

    const Analysis& analysis_;
    const LineTable& lines_;
    std::size_t parsedTokens_ = 0; // the tokens the parser took come first
    std::vector<IndexedHead> heads_;
    std::unordered_map<const State*, std::size_t> firstHeads_; // index into heads_
    std::size_t headerEnd_ = 0;
    bool complete_ = true;
    int stopLine_ = 0;
    std::size_t stopOffset_ = 0;
};

} // namespace fsm2cpp
