// The "// fsmcheck: disable=CODE[,CODE]" comments: read before the checks run, so that a check
// whose codes are all silenced need not run, and their problems reported by a check of their own.
#include "check/check_steps.h"

#include <algorithm>

namespace fsm2cpp {

namespace {

constexpr std::string_view directiveMarker = "fsmcheck:";

// The directive on the line, if the line is a comment that starts with the marker.
void readDirectiveLine(const SourceLines& lines, int number, int firstTokenLine,
                       Directives& directives) {
    std::string_view line = lines.line(number);
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || line.substr(at, 2) != "//")
        return;
    // A comment needs its line feed; the last line of an input without one has none.
    if (number == lines.count())
        return;
    std::string_view rest = line.substr(at + 2);
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    if (rest.substr(0, directiveMarker.size()) != directiveMarker)
        return;
    rest.remove_prefix(directiveMarker.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    int column = static_cast<int>(line.size() - rest.size()) + 1;
    SourcePlace place{number, column, static_cast<int>(line.size())};
    if (rest.substr(0, 8) != "disable=") {
        directives.problems.push_back(
            {place, "a fsmcheck comment takes the form 'fsmcheck: disable=CODE[,CODE]'"});
        return;
    }
    rest.remove_prefix(8);
    std::string_view list = rest.substr(0, rest.find_first_of(" \t"));
    while (!list.empty()) {
        std::string_view name = list.substr(0, list.find(','));
        list.remove_prefix(std::min(name.size() + 1, list.size()));
        const CodeEntry* entry = findCode(name);
        if (entry == nullptr || entry->severity != Severity::WARNING) {
            directives.problems.push_back(
                {place, quoted(name) + " is not the code of a warning; only warnings can be "
                                       "disabled"});
            continue;
        }
        if (number < firstTokenLine)
            directives.wholeFile.insert(entry->code);
        else
            directives.byLine.insert(std::to_string(number + 1) + ":" + std::string(entry->name));
    }
}

} // namespace

// Every directive's line holds the marker: only those lines are read.
Directives readDirectives(std::string_view text, const SourceLines& lines, int firstTokenLine) {
    Directives directives;
    for (std::size_t found = text.find(directiveMarker); found != std::string_view::npos;) {
        int number = lines.lineHolding(found);
        readDirectiveLine(lines, number, firstTokenLine, directives);
        if (number == lines.count())
            break;
        found = text.find(directiveMarker, lines.startOf(number + 1));
    }
    return directives;
}

void checkDirectives(CheckContext& context, FindingList& list) {
    CheckFindings<Check::DIRECTIVES> findings(list);
    for (const DirectiveProblem& problem : context.directives.problems)
        findings.add<Code::UNKNOWN_DIRECTIVE>(problem.place, problem.message);
}

} // namespace fsm2cpp
