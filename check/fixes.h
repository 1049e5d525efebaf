// The mechanical repairs that findings carry: the edits they are made of, and the text they
// make. The language server offers them as quick fixes; the tests apply them.
#pragma once

#include "analysis/analysis.h"
#include "check/finding.h"

#include <initializer_list>
#include <string>
#include <string_view>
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

// "rename 'NAME' to 'NEW'".
std::string renameTitle(std::string_view name, std::string_view newName);

// The fixes that rename a name everywhere, which the checks add as they go: each replaces every
// token of the name in one of its roles. Their edits are found together once every check has
// run, in one pass over the tokens that reads the text only of a token as long as a name
// renamed, instead of an index of every name's tokens.
class PendingRenames {
  public:
    // Adds the fix to the finding, one of the list's; its edits come with fill.
    void add(std::vector<Finding>& list, Finding& finding, std::string title, std::string_view name,
             std::initializer_list<TokenRole> roles, const std::string& newName);
    // Gives each fix added its edits, in input order.
    void fill(const Analysis& analysis, std::vector<Finding>& list);

  private:
    struct Rename {
        std::size_t finding;
        std::size_t fix;
        std::string name;
        std::vector<TokenRole> roles;
        std::string newName;
    };
    std::vector<Rename> renames_;
};

// A name like the one given that the description does not use yet: the name capitalized, or
// with "_" and a number after it.
std::string unusedName(const StateModel& model, std::string_view like);

// The names nearest to the name by edit distance, the nearest first and, among equals, in
// the order given; at most `count`, each within a third of the name's length.
std::vector<std::string_view> nearestNames(std::string_view name,
                                           const std::vector<std::string_view>& candidates,
                                           std::size_t count);

} // namespace fsm2cpp
