/*
 * Makes the edits that repair findings, applies edits to a text and proposes names. Edits have an
 * exclusive end column while a SourcePlace includes its last column, hence the + 1 wherever one
 * becomes the other. A rename takes two steps: PendingRenames::add records it and gives the
 * finding a fix without edits, and fill later supplies the edits of all renames in one pass over
 * the tokens. Between the two, findings may be appended to the list but not reordered or removed,
 * because the renames hold indexes into it.
 */
#include "check/fixes.h"

#include "check/cxx_names.h"
#include "language/token.h"
#include "source/edit_distance.h"
#include "source/source_lines.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace fsm2cpp {

namespace {

// The offset of a line and column in the text; none past its end.
std::size_t offsetOf(const SourceLines& lines, std::string_view text, int line, int column) {
    if (line < 1 || column < 1)
        return std::string_view::npos;
    // The position just after the last line counts as the end of the text, so an edit may insert
    // or end there.
    if (line > lines.count())
        return line == lines.count() + 1 && column == 1 ? text.size() : std::string_view::npos;
    std::size_t offset = lines.startOf(line) + static_cast<std::size_t>(column - 1);
    return offset <= text.size() ? offset : std::string_view::npos;
}

// Treats states, events, actions, the machine and the context as one set of names, so a proposed
// name clashes with none of them, whatever its role.
bool isUsed(const StateModel& model, std::string_view name) {
    return model.stateNames.find(name) != nullptr || model.eventNames.find(name) != nullptr ||
           model.actionNames.find(name) != nullptr || model.fsmName == name ||
           model.contextName == name;
}

} // namespace

// Builds the result from left to right. With "abcdef" and edits that put "X" for offsets 1 to 3,
// "Y" for 2 to 4 and "Z" at 3, "Y" is dropped for overlapping and the result is "aXZdef".
std::string applyEdits(std::string_view text, std::vector<TextEdit> edits) {
    SourceLines lines(text);
    struct Span {
        std::size_t from;
        std::size_t to;
        // Points into the edits parameter, which must stay unchanged until the result is built.
        const std::string* replacement;
    };
    std::vector<Span> spans;
    for (const TextEdit& edit : edits) {
        std::size_t from = offsetOf(lines, text, edit.line, edit.column);
        std::size_t to = offsetOf(lines, text, edit.endLine, edit.endColumn);
        // An edit with a position outside the text, or with its end before its start, is dropped
        // without notice.
        if (from != std::string_view::npos && to != std::string_view::npos && from <= to)
            spans.push_back({from, to, &edit.replacement});
    }
    // Stable, so that insertions at the same position come out in the order in which they were
    // given.
    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span& a, const Span& b) { return a.from < b.from; });
    std::string result;
    std::size_t at = 0;
    for (const Span& span : spans) {
        // An edit that starts exactly where the previous one ended is kept, which lets several
        // insertions share a position.
        if (span.from < at)
            continue; // overlaps the edit before
        result.append(text.substr(at, span.from - at));
        result += *span.replacement;
        at = span.to;
    }
    result.append(text.substr(at));
    return result;
}

TextEdit insertionAt(int line, int column, std::string text) {
    return {line, column, line, column, std::move(text)};
}

TextEdit replacementOf(const SourcePlace& place, std::string text) {
    return {place.line, place.firstColumn, place.line, place.lastColumn + 1, std::move(text)};
}

// A binary search, so the tokens must be in order of position. Only the start of the place is
// compared; a place inside a token, or where none starts, gives tokens.size(), which callers must
// test before indexing.
std::size_t tokenAt(const Analysis& analysis, const SourcePlace& place) {
    const std::vector<Token>& tokens = analysis.tokens;
    auto found = std::lower_bound(
        tokens.begin(), tokens.end(), place, [](const Token& token, const SourcePlace& at) {
            return token.line < at.line ||
                   (token.line == at.line && token.firstColumn < at.firstColumn);
        });
    if (found == tokens.end() || found->line != place.line ||
        found->firstColumn != place.firstColumn)
        return tokens.size();
    return static_cast<std::size_t>(found - tokens.begin());
}

// Both indexes must be valid, with first not after last. Whether the lines hold anything else is
// judged by the neighbouring tokens alone.
TextEdit removalOf(const Analysis& analysis, std::size_t first, std::size_t last) {
    const std::vector<Token>& tokens = analysis.tokens;
    SourcePlace from = analysis.placeOf(tokens[first]);
    SourcePlace to = analysis.placeOf(tokens[last]);
    bool aloneBefore = first == 0 || tokens[first - 1].line != from.line;
    bool aloneAfter = last + 1 == tokens.size() || tokens[last + 1].line != to.line;
    // Takes the whole lines with their line feed by ending at column 1 of the next line. The last
    // line has no next one, so there only the tokens' own columns go.
    if (aloneBefore && aloneAfter && to.line < analysis.lines.count())
        return {from.line, 1, to.line + 1, 1, ""};
    // Ends at the next token so that the blanks between go too: with tokens at columns 1 to 3 and
    // 5 to 7, removing the first cuts columns 1 to 4.
    if (!aloneAfter)
        return {from.line, from.firstColumn, to.line, tokens[last + 1].firstColumn, ""};
    return {from.line, from.firstColumn, to.line, to.lastColumn + 1, ""};
}

std::string renameTitle(std::string_view name, std::string_view newName) {
    return "rename '" + std::string(name) + "' to '" + std::string(newName) + "'";
}

void PendingRenames::add(std::vector<Finding>& list, Finding& finding, std::string title,
                         std::string_view name, std::initializer_list<TokenRole> roles,
                         const std::string& newName) {
    // The finding must be an element of list, as its index comes from pointer subtraction; an
    // index survives the list's growth, a pointer would not. fixes.size() is read before the push
    // below, so it is the index of the new fix.
    renames_.push_back({static_cast<std::size_t>(&finding - list.data()), finding.fixes.size(),
                        std::string(name), roles, newName});
    finding.fixes.push_back({std::move(title), {}});
}

// Meant to run once, after the last add: the renames are kept, so a second call would append every
// edit again.
void PendingRenames::fill(const Analysis& analysis, std::vector<Finding>& list) {
    if (renames_.empty())
        return;
    std::unordered_map<std::string_view, std::vector<const Rename*>> byName;
    // Lets most words be skipped without a hash lookup. Renames of "Idle" and "Locked" set entries
    // 4 and 6, so a word of five bytes is passed over on its length alone.
    std::vector<bool> renamedLength;
    for (const Rename& rename : renames_) {
        byName[rename.name].push_back(&rename);
        if (renamedLength.size() <= rename.name.size())
            renamedLength.resize(rename.name.size() + 1, false);
        renamedLength[rename.name.size()] = true;
    }
    for (const Token& token : analysis.tokens) {
        if (token.code != WORD)
            continue;
        std::size_t length = analysis.lengthOf(token);
        if (length >= renamedLength.size() || !renamedLength[length])
            continue;
        auto found = byName.find(analysis.textOf(token));
        if (found == byName.end())
            continue;
        // Several renames may share a name. The token's role picks those that apply, so an event
        // "stop" can be renamed without touching an action "stop".
        for (const Rename* rename : found->second)
            if (std::find(rename->roles.begin(), rename->roles.end(), token.role) !=
                rename->roles.end())
                list[rename->finding].fixes[rename->fix].edits.push_back(
                    replacementOf(analysis.placeOf(token), rename->newName));
    }
}

// Tries the name itself with dots made underscores, then capitalized, then numbered. "new" is a
// keyword and gives "New"; if the model uses "New" already, the result is "new_1", or "new_2" when
// that is taken too.
std::string unusedName(const StateModel& model, std::string_view like) {
    std::string name(like);
    for (char& c : name)
        if (c == '.')
            c = '_';
    if (!isUsed(model, name) && !isCxxKeyword(name) && laterKeywordDialect(name).empty())
        return name;
    if (!name.empty() && std::islower(static_cast<unsigned char>(name[0]))) {
        std::string capitalized = name;
        capitalized[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (!isUsed(model, capitalized) && !isCxxKeyword(capitalized))
            return capitalized;
    }
    // Ends because the model holds finitely many names. Keywords need no test here, as none ends
    // in an underscore and a number.
    for (int number = 1;; ++number) {
        std::string numbered = name + "_" + std::to_string(number);
        if (!isUsed(model, numbered))
            return numbered;
    }
}

std::vector<std::string_view> nearestNames(std::string_view name,
                                           const std::vector<std::string_view>& candidates,
                                           std::size_t count) {
    // About a third of the name's length, but at least 1: three letters allow a distance of 1, six
    // allow 2 and ten allow 4.
    std::size_t limit = std::max<std::size_t>(1, (name.size() + 2) / 3);
    std::vector<std::pair<std::size_t, std::size_t>> found; // distance, index
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::size_t distance = editDistance(name, candidates[i], limit);
        if (distance <= limit && candidates[i] != name)
            found.emplace_back(distance, i);
    }
    // Stable, so candidates at the same distance keep the caller's order, which decides who is cut
    // off by count.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string_view> nearest;
    for (std::size_t i = 0; i < found.size() && i < count; ++i)
        nearest.push_back(candidates[found[i].second]);
    return nearest;
}

} // namespace fsm2cpp
