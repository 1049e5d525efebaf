// Which of fsmcheck's findings keep a machine from running: those of a description that fsm2cpp
// rejects, and those whose behaviour the generated code leaves undefined. The rest concern the
// C++ build alone, or are warnings already. A machine whose actions fire events is not run
// either when some event's nested events never end, where the generated code recurses until its
// stack runs out, or go beyond what the simulator follows.
#include "check/runnable.h"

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

std::string quoted(std::string_view name) {
    return "'" + std::string(name) + "'";
}

std::string pairText(const Machine& machine, const NestedLink& link) {
    return std::string(machine.eventName(link.event)) + " in " +
           std::string(machine.stateName(link.state));
}

SourcePlace actionPlace(const Action& action) {
    return placeOf(action.mention, *action.name);
}

// A chain that never ends, at the action that fires its second link, or its first again.
Finding endlessChainFinding(const Machine& machine, const std::vector<NestedLink>& chain) {
    Finding finding;
    finding.codeName = "endless-nested-events";
    finding.place = actionPlace(*chain.front().action);
    std::string links;
    for (const NestedLink& link : chain)
        links += pairText(machine, link) + " -> ";
    finding.message = "the nested events never end: " + links + pairText(machine, chain.front()) +
                      " -> ... (an action named like an event fires that event); the generated "
                      "code recurses without end";
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const NestedLink& fired = i + 1 < chain.size() ? chain[i + 1] : chain.front();
        finding.notes.push_back(
            {actionPlace(*chain[i].action), "the action " + quoted(machine.eventName(fired.event)) +
                                                " fires " + quoted(machine.eventName(fired.event)) +
                                                " in " + quoted(machine.stateName(fired.state)) +
                                                (i + 1 < chain.size() ? "" : " again")});
    }
    return finding;
}

// An event whose nested events end, but beyond the simulator's limits.
Finding overLimitFinding(const Machine& machine, const NestedEvents& nested) {
    const NestedLink& pair = nested.overLimit;
    Resolver resolver;
    const Transition& transition =
        *machine.transition(resolver.resolve(machine, pair.state, pair.event)).record;
    Finding finding;
    finding.codeName = "too-many-nested-events";
    finding.place = placeOf(transition.eventMention, *transition.event);
    std::string what =
        nested.overLimitEvents > NestedEvents::mostEvents
            ? "fires more than " + std::to_string(NestedEvents::mostEvents) + " nested events"
            : "fires nested events more than " + std::to_string(NestedEvents::deepest) + " deep";
    finding.message = "the event " + quoted(machine.eventName(pair.event)) + " in " +
                      quoted(machine.stateName(pair.state)) + " " + what +
                      " (an action named like an event fires that event); fsmsim follows at most " +
                      std::to_string(NestedEvents::mostEvents) + " nested events of one event, " +
                      std::to_string(NestedEvents::deepest) + " deep";
    return finding;
}

bool comesBefore(const Finding& a, const Finding& b) {
    return std::make_pair(a.place.line, a.place.firstColumn) <
           std::make_pair(b.place.line, b.place.firstColumn);
}

// The findings about the nested events of a machine that can otherwise run; none when it
// fires no events or they all end within the limits.
std::vector<Finding> nestedEventFindings(const StateModel& model) {
    std::vector<Finding> findings;
    if (!actionsFireEvents(model))
        return findings;
    Machine machine(model);
    if (!machine.valid())
        return findings;
    NestedEvents nested = followNestedEvents(machine);
    for (const std::vector<NestedLink>& chain : nested.endless)
        findings.push_back(endlessChainFinding(machine, chain));
    if (nested.overLimit.state != Machine::none)
        findings.push_back(overLimitFinding(machine, nested));
    return findings;
}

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
        if (stopsTheRun(finding.code))
            stopped = true;
        else
            finding.severity = Severity::WARNING;
    }
    bool modelRuns = analysis.model != nullptr && analysis.descriptionComplete &&
                     analysis.firstError() == nullptr && hasConcreteTargets(*analysis.model);
    if (!stopped && !modelRuns) {
        // fsmcheck found nothing that explains it; say so rather than run what cannot run.
        Finding finding;
        finding.codeName = "cannot-run";
        finding.place = {1, 1, 0};
        finding.message = "the machine cannot be run";
        check.findings.findings.insert(check.findings.findings.begin(), finding);
        stopped = true;
    }
    if (!stopped) {
        std::vector<Finding>& findings = check.findings.findings;
        for (Finding& finding : nestedEventFindings(*analysis.model)) {
            stopped = true;
            findings.insert(
                std::upper_bound(findings.begin(), findings.end(), finding, comesBefore),
                std::move(finding));
        }
    }
    check.runnable = !stopped;
    return check;
}

} // namespace fsm2cpp
