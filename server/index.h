// What the language server knows of one document: the model the front end builds from it and
// every token the parser took, each with its role and its byte offsets in the text, so that a
// position finds its name and a name finds all its mentions.
#pragma once

#include "language/parser.h"
#include "model/model.h"
#include "source/line_table.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fsm2cpp {

// The kinds of name that a mention may be of; names of different kinds never meet.
enum class NameKind { NONE, STATE, EVENT, ACTION, HEADER_FILE };

NameKind nameKindOf(TokenRole role);

struct IndexedToken {
    int code = 0;
    TokenRole role = TokenRole::PUNCTUATION;
    std::string_view text; // a name's text, in the document's text; empty for other tokens
    std::size_t begin = 0; // offset of its first byte
    std::size_t end = 0;   // offset just past its last byte
};

class DocumentIndex {
  public:
    // Parses the text, which must outlive the index, as fsm2cpp would.
    DocumentIndex(std::string_view text, const LineTable& lines);

    const StateModel& model() const { return *model_; }
    const std::vector<IndexedToken>& tokens() const { return tokens_; }

    // The name token whose text holds the offset or ends right at it; none elsewhere.
    const IndexedToken* nameAt(std::size_t offset) const;
    // The last token that ends at or before the offset, not counting one that holds it.
    const IndexedToken* tokenBefore(std::size_t offset) const;
    // Every mention of a name of that kind, in text order. A walk over the tokens: cheaper
    // for a request than an index kept for every name on every change.
    std::vector<const IndexedToken*> mentionsOf(NameKind kind, std::string_view name) const;
    // The offset of the first "{" taken, where the header items end; the text's end when none.
    std::size_t headerEnd() const { return headerEnd_; }
    // Whether the parser read the whole text: no syntax error and no fatal scanner condition
    // stopped it, so the index holds every mention.
    bool complete() const { return complete_; }
    // The line, and the offset, where a syntax error or a fatal condition stopped the parse.
    int stopLine() const { return stopLine_; }
    std::size_t stopOffset() const { return stopOffset_; }

    // The offsets of the name in the first head of the state.
    std::size_t beginOf(const State& state) const;
    std::size_t endOf(const State& state) const;
    // Where a state's first head begins ("(" or its name) and where its block ends, after its
    // last token.
    std::size_t blockBeginOf(const State& state) const;
    std::size_t blockEndOf(const State& state) const;

  private:
    friend class TokenRecorder;

    std::unique_ptr<StateModel> model_;
    const LineTable& lines_;
    std::string_view text_;
    std::vector<IndexedToken> tokens_;
    std::unordered_map<const State*, std::pair<std::size_t, std::size_t>> blocks_;
    std::size_t headerEnd_ = 0;
    bool complete_ = true;
    int stopLine_ = 0;
    std::size_t stopOffset_ = 0;
};

} // namespace fsm2cpp
