// Which of fsmcheck's findings keep a machine from running: those of a description that fsm2cpp
// rejects, and those whose behaviour the generated code leaves undefined. The rest concern the
// C++ build alone, or are warnings already.
#include "sim/simulator.h"

#include "sim/machine.h"

#include <algorithm>

namespace fsm2cpp {

namespace {

constexpr std::string_view runStoppers[] = {
    // fsm2cpp rejects the description.
    "syntax-error",
    "scanner-limit",
    "super-state-as-state",
    "state-as-super-state",
    "undefined-super-state",
    "undeclared-state",
    // The generated code's behaviour is not defined.
    "duplicate-transition",
    "super-state-target",
    "no-start-state",
};

} // namespace

bool stopsTheRun(std::string_view code) {
    return std::find(std::begin(runStoppers), std::end(runStoppers), code) != std::end(runStoppers);
}

RunCheck checkRun(const Analysis& analysis) {
    RunCheck check;
    check.findings = checkText(analysis.text, CheckOptions());
    bool stopped = false;
    for (Finding& finding : check.findings.findings) {
        if (finding.severity != Severity::ERROR)
            continue;
        if (stopsTheRun(finding.code))
            stopped = true;
        else
            finding.severity = Severity::WARNING;
    }
    bool modelRuns = analysis.model != nullptr && analysis.descriptionComplete &&
                     analysis.firstError() == nullptr && Machine(*analysis.model).valid();
    if (!stopped && !modelRuns) {
        // fsmcheck found nothing that explains it; say so rather than run what cannot run.
        Finding finding;
        finding.code = "cannot-run";
        finding.place = {1, 1, 0};
        finding.message = "the machine cannot be run";
        check.findings.findings.insert(check.findings.findings.begin(), finding);
        stopped = true;
    }
    check.runnable = !stopped;
    return check;
}

} // namespace fsm2cpp
