#include "check/checker.h"

#include "check/description_checks.h"
#include "check/finding_list.h"
#include "check/front_end_findings.h"
#include "check/generated_code_checks.h"
#include "source/source_lines.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace fsm2cpp {

namespace {

constexpr std::string_view directiveMarker = "fsmcheck:";

// Codes silenced by "// fsmcheck: disable=CODE[,CODE]" comments: for the next line, or for the
// whole file when the comment stands before the first token.
struct Directives {
    std::unordered_set<std::string> wholeFile;
    std::unordered_set<std::string> byLine; // the line silenced and the code, as "LINE:CODE"
};

Directives readDirectives(const SourceLines& lines, int firstTokenLine, FindingList& findings) {
    Directives directives;
    for (int number = 1; number <= lines.count(); ++number) {
        std::string_view line = lines.line(number);
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string_view::npos || line.substr(at, 2) != "//")
            continue;
        // A comment needs its line feed; the last line of an input without one has none.
        if (number == lines.count())
            continue;
        std::string_view rest = line.substr(at + 2);
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        if (rest.substr(0, directiveMarker.size()) != directiveMarker)
            continue;
        rest.remove_prefix(directiveMarker.size());
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        int column = static_cast<int>(line.size() - rest.size()) + 1;
        SourcePlace place{number, column, static_cast<int>(line.size())};
        if (rest.substr(0, 8) != "disable=") {
            findings.add("unknown-directive", place,
                         "a fsmcheck comment takes the form 'fsmcheck: disable=CODE[,CODE]'");
            continue;
        }
        rest.remove_prefix(8);
        std::string_view list = rest.substr(0, rest.find_first_of(" \t"));
        while (!list.empty()) {
            std::string_view code = list.substr(0, list.find(','));
            list.remove_prefix(std::min(code.size() + 1, list.size()));
            const CheckCode* entry = findCheckCode(code);
            if (entry == nullptr || entry->severity != Severity::WARNING) {
                findings.add("unknown-directive", place,
                             quoted(code) + " is not the code of a warning; only warnings can "
                                            "be disabled");
                continue;
            }
            if (number < firstTokenLine)
                directives.wholeFile.insert(std::string(code));
            else
                directives.byLine.insert(std::to_string(number + 1) + ":" + std::string(code));
        }
    }
    return directives;
}

bool isSilenced(const Finding& finding, const CheckOptions& options, const Directives& directives) {
    if (finding.severity != Severity::WARNING)
        return false;
    if (std::find(options.disabledCodes.begin(), options.disabledCodes.end(), finding.code) !=
        options.disabledCodes.end())
        return true;
    if (directives.wholeFile.count(finding.code) > 0)
        return true;
    return !directives.byLine.empty() &&
           directives.byLine.count(std::to_string(finding.place.line) + ":" + finding.code) > 0;
}

// The findings, and the read error; the caller adds the text.
CheckResult findingsOf(const Analysis& analysis, const CheckOptions& options) {
    FindingList findings;
    FrontEndSummary frontEnd = reportFrontEndFindings(analysis, findings);
    const StateModel& model = *analysis.model;
    const SourceLines& lines = analysis.lines;
    bool complete = analysis.descriptionComplete;

    // A declaration in error is left out of the model, so the checks of the whole machine
    // would only repeat that error in other words.
    complete = complete && !findings.hasErrors();
    SourcePlace start = frontEnd.firstTokenPlace;
    checkGeneratedCode(model, complete, start, findings);
    checkRepeatedHeaderItems(model, findings);
    if (complete)
        checkReachability(model, findings);
    checkActionsNamedLikeEvents(model, findings);
    checkDoubleUnderscores(model, findings);
    checkEchoedRuns(frontEnd.echoedRuns, lines, findings);
    Directives directives = readDirectives(lines, start.line, findings);

    CheckResult result;
    result.readErrorNumber = analysis.readErrorNumber;

    for (Finding& finding : findings.findings()) {
        if (isSilenced(finding, options, directives))
            continue;
        if (options.warningsAsErrors)
            finding.severity = Severity::ERROR;
        result.findings.push_back(std::move(finding));
    }
    std::stable_sort(result.findings.begin(), result.findings.end(),
                     [](const Finding& a, const Finding& b) {
                         return std::make_pair(a.place.line, a.place.firstColumn) <
                                std::make_pair(b.place.line, b.place.firstColumn);
                     });
    return result;
}

} // namespace

CheckResult checkAnalysis(const Analysis& analysis, const CheckOptions& options) {
    CheckResult result = findingsOf(analysis, options);
    result.text = analysis.text;
    return result;
}

CheckResult checkDescription(RawRead read, const CheckOptions& options) {
    Analysis analysis = analyzeInput(std::move(read));
    CheckResult result = findingsOf(analysis, options);
    result.text = std::move(analysis.text);
    return result;
}

} // namespace fsm2cpp
