/*
 * Runs the checks over one analysed description and turns what they find into a filtered result in
 * source order. Both entry points go through findingsOf, which passes one CheckContext and one
 * FindingList through every wanted step of checkSteps, so that a later step can use what an
 * earlier one left there. Disabled codes count twice: before a step, which is skipped when none of
 * its codes can be shown, and after the last one, finding by finding.
 */
#include "check/checker.h"

#include "check/check_steps.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace fsm2cpp {

namespace {

using CheckFunction = void (*)(CheckContext&, FindingList&);

struct CheckStep {
    Check check;
    CheckFunction run;
};

// Every check, in the order of the Check enum, which is the order they run in.
constexpr CheckStep checkSteps[] = {
    {Check::FRONT_END, checkFrontEnd},
    {Check::DIRECTIVES, checkDirectives},
    {Check::REQUIRED_ITEMS, checkRequiredItems},
    {Check::FILE_NAMES, checkFileNames},
    {Check::CXX_NAMES, checkCxxNames},
    {Check::GENERATED_NAMES, checkGeneratedNames},
    {Check::TRANSITIONS, checkTransitions},
    {Check::VERSION_TEXT, checkVersionText},
    {Check::REPEATED_ITEMS, checkRepeatedItems},
    {Check::REACHABILITY, checkReachability},
    {Check::ACTION_NAMES, checkActionNames},
    {Check::DOUBLE_UNDERSCORES, checkDoubleUnderscores},
    {Check::ECHOED_TEXT, checkEchoedText},
};

constexpr bool stepsInOrder() {
    for (std::size_t i = 0; i < std::size(checkSteps); ++i)
        if (static_cast<std::size_t>(checkSteps[i].check) != i)
            return false;
    // The loop alone would accept a table that stops early. ECHOED_TEXT is the last check, so its
    // 12 + 1 has to equal the 13 rows; a check added after it has to replace it here.
    return static_cast<std::size_t>(Check::ECHOED_TEXT) + 1 == std::size(checkSteps);
}
static_assert(stepsInOrder(), "checkSteps holds every check once, in the order of Check");

bool isDisabled(Code code, const CheckOptions& options, const Directives& directives) {
    const CodeEntry& entry = entryOf(code);
    // An error's name in a directive or in the options has no effect.
    if (entry.severity != Severity::WARNING)
        return false;
    return directives.wholeFile.count(code) > 0 ||
           std::find(options.disabledCodes.begin(), options.disabledCodes.end(), entry.name) !=
               options.disabledCodes.end();
}

// A check runs unless every code it reports is disabled for the whole description.
bool isWanted(Check check, const CheckOptions& options, const Directives& directives) {
    // One error code is enough to keep a check running: CXX_NAMES runs with portability-keyword
    // disabled, because it also reports cxx-keyword.
    for (const CodeEntry& entry : codeEntries)
        if (entry.check == check && !isDisabled(entry.code, options, directives))
            return true;
    return false;
}

bool isSilenced(const Finding& finding, const CheckOptions& options, const Directives& directives) {
    if (isDisabled(finding.code, options, directives))
        return true;
    // The keys look like "12:unreachable-state". The test for an empty set saves building a key
    // for each warning when no directive names a line.
    return finding.severity == Severity::WARNING && !directives.byLine.empty() &&
           directives.byLine.count(std::to_string(finding.place.line) + ":" + finding.codeName) > 0;
}

// The findings, and the read error; the caller adds the text.
CheckResult findingsOf(const Analysis& analysis, const CheckOptions& options) {
    CheckContext context(analysis, options.fixes);
    FindingList findings;
    for (const CheckStep& step : checkSteps)
        if (isWanted(step.check, options, context.directives))
            step.run(context, findings);
    // Takes the whole list, so it has to come before the loop below moves findings out of it.
    context.renames.fill(analysis, findings.findings());

    CheckResult result;
    result.readErrorNumber = analysis.readErrorNumber;
    for (Finding& finding : findings.findings()) {
        // Has to come before the severity is raised: a directive for a line silences only what is
        // still a warning.
        if (isSilenced(finding, options, context.directives))
            continue;
        if (options.warningsAsErrors)
            finding.severity = Severity::ERROR;
        result.findings.push_back(std::move(finding));
    }
    // Stable, so that findings at one line and column stay in the order of the checks.
    std::stable_sort(result.findings.begin(), result.findings.end(),
                     [](const Finding& a, const Finding& b) {
                         return std::make_pair(a.place.line, a.place.firstColumn) <
                                std::make_pair(b.place.line, b.place.firstColumn);
                     });
    return result;
}

} // namespace

SourcePlace firstTakenTokenPlace(const Analysis& analysis) {
    if (!analysis.tokens.empty() && analysis.tokens.front().role != TokenRole::UNPARSED)
        return analysis.placeOf(analysis.tokens.front());
    return {1, 1, 0};
}

CheckResult checkAnalysis(const Analysis& analysis, const CheckOptions& options) {
    CheckResult result = findingsOf(analysis, options);
    result.text = analysis.text;
    return result;
}

CheckResult checkDescription(RawRead read, const CheckOptions& options) {
    // The checks read tokens, lines and the model, never the text between tokens.
    AnalysisOptions withoutTrivia;
    withoutTrivia.trivia = false;
    Analysis analysis = analyzeInput(std::move(read), withoutTrivia);
    CheckResult result = findingsOf(analysis, options);
    // Moved only after findingsOf returns, since its context refers to the analysis. checkAnalysis
    // has to copy, as its analysis is const.
    result.text = std::move(analysis.text);
    return result;
}

} // namespace fsm2cpp
