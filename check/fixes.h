// The mechanical repairs that findings carry: the edits they are made of, and the text they
// make. The language server offers them as quick fixes; the tests apply them.
#pragma once

#include "analysis/analysis.h"
#include "check/finding.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fsm2cpp {

// The text with the edits made; the edits' places are those of the text given, and none of
// them overlap. An edit outside the text is left out.
std::string applyEdits(std::string_view text, std::vector<TextEdit> edits);

// An insertion before the column.
TextEdit insertionAt(int line, int column, std::string text);
// The bytes of the place replaced, or removed with an empty replacement.
TextEdit replacementOf(const SourcePlace& place, std::string text);

// The index of the token that starts at the place; the number of tokens when none does.
std::size_t tokenAt(const Analysis& analysis, const SourcePlace& place);

// The tokens from first to last removed: their whole lines when nothing else stands there,
// otherwise up to the next token on the last one's line.
TextEdit removalOf(const Analysis& analysis, std::size_t first, std::size_t last);

// The tokens of each name, by its text: made once for all the renames of one check.
class MentionIndex {
  public:
    explicit MentionIndex(const Analysis& analysis);
    // The indices of the name's tokens, in input order.
    const std::vector<std::size_t>& of(std::string_view name) const;

  private:
    std::unordered_map<std::string_view, std::vector<std::size_t>> mentions_;
    std::vector<std::size_t> none_;
};

// Every token of the name in one of the roles renamed.
FixIt renameEverywhere(const Analysis& analysis, const MentionIndex& mentions,
                       std::string_view name, std::initializer_list<TokenRole> roles,
                       const std::string& newName);

// A name like the one given that the description does not use yet: the name capitalized, or
// with "_" and a number after it.
std::string unusedName(const StateModel& model, std::string_view like);

// The names nearest to the name by edit distance, the nearest first and, among equals, in
// the order given; at most `count`, each within a third of the name's length.
std::vector<std::string_view> nearestNames(std::string_view name,
                                           const std::vector<std::string_view>& candidates,
                                           std::size_t count);

} // namespace fsm2cpp
