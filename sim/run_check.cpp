// Which of fsmcheck's findings keep a machine from running: those of a description that fsm2cpp
// rejects, and those whose behaviour the generated code leaves undefined. The rest concern the
// C++ build alone, or are warnings already.
#include "sim/simulator.h"

#include "sim/machine.h"

#include <algorithm>

namespace fsm2cpp {

namespace {

constexpr Code runStoppers[] = {
    // fsm2cpp rejects the description.
    Code::SYNTAX_ERROR,
    Code::SCANNER_LIMIT,
    Code::SUPER_STATE_AS_STATE,
    Code::STATE_AS_SUPER_STATE,
    Code::UNDEFINED_SUPER_STATE,
    Code::UNDECLARED_STATE,
    // The generated code's behaviour is not defined.
    Code::DUPLICATE_TRANSITION,
    Code::SUPER_STATE_TARGET,
    Code::NO_START_STATE,
};

} // namespace

bool stopsTheRun(Code code) {
    return std::find(std::begin(runStoppers), std::end(runStoppers), code) != std::end(runStoppers);
}

RunCheck checkRun(const Analysis& analysis) {
    RunCheck check;
    check.findings = checkAnalysis(analysis, CheckOptions());
    bool stopped = false;
    for (Finding& finding : check.findings.findings) {
        if (finding.severity != Severity::ERROR)
            continue;
        if (stopsTheRun(finding.id))
            stopped = true;
        else
            finding.severity = Severity::WARNING;
    }
    bool modelRuns = analysis.model != nullptr && analysis.descriptionComplete &&
                     analysis.firstError() == nullptr && hasConcreteTargets(*analysis.model);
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
