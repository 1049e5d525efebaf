/*
 * Analyses a description and derives from it what the page shows: findings, generated files, a
 * picture, a simulation and, on request, formatted text, a dot graph and a table. An update
 * replaces the stored results in a fixed order, later steps reading what earlier ones stored.
 * Firing an event or resetting moves the simulator, copies its state into current_ and redraws the
 * picture when it shows just the surroundings of that state. The simulator is absent while the
 * machine cannot run, and the methods that need it test for it first.
 */
#include "playground/session.h"

#include "analysis/fsm2cpp_messages.h"
#include "check/render.h"
#include "dotgen/dot_writer.h"
#include "dotgen/mermaid_writer.h"
#include "playground/neighbourhood.h"

#include <algorithm>

namespace fsm2cpp {

namespace {

std::string locus(const SourcePlace& place) {
    return std::to_string(place.line) + ":" + std::to_string(std::max(place.firstColumn, 1)) + ":";
}

// Whether fsm2cpp would report the diagnostic while reading the text after the closing "}":
// only the scanner and the parser read on once the files are written.
bool followsTheFiles(const Analysis& analysis, const StoredDiagnostic& stored) {
    return analysis.descriptionComplete && stopsTheParse(stored.diagnostic.kind);
}

// fsm2cpp creates each file by its name in the current directory, which fails for a name longer
// than a file name may be. It creates the implementation file first.
constexpr std::size_t longestFileName = 255;

} // namespace

void PlaygroundSession::update(std::string rawText, bool restart) {
    // The simulator reads the model that the new analysis replaces.
    simulator_.reset();
    raw_ = std::move(rawText);
    analysis_ = analyze(raw_);
    collectFindings(checkAnalysis(analysis_, CheckOptions{}));
    writeFiles();
    // The counts must be ready before drawDiagram, which compares transitionCount_ with its limit.
    stateCount_ = 0;
    transitionCount_ = 0;
    forEachStateDepthFirst(analysis_.model->topStates, [&](const State& state) {
        ++stateCount_;
        for (const Transition* transition = state.transitions; transition;
             transition = transition->next)
            ++transitionCount_;
    });
    // The simulation starts before the picture is drawn, since a partial picture is centred on the
    // state it leaves in current_.
    startSimulation(restart);
    drawDiagram();
}

// current_ survives an update, even one whose machine cannot run, so the next runnable text can
// take up where the machine stood.
void PlaygroundSession::startSimulation(bool restart) {
    RunCheck check = checkRun(analysis_);
    runReason_.clear();
    if (!check.runnable) {
        for (const Finding& finding : check.findings.findings)
            if (finding.severity == Severity::ERROR) {
                runReason_ = "The machine is not run: " + locus(finding.place) + " " +
                             finding.message + " [" + finding.codeName + "]";
                break;
            }
        return;
    }
    simulator_.emplace(*analysis_.model);
    // Keeps the machine in its state across an edit. It starts afresh when asked to, when there is
    // no earlier state, or when force does not accept that state in the new model.
    if (restart || current_.empty() || !simulator_->force(current_))
        simulator_->reset();
    current_ = std::string(simulator_->currentState());
}

std::optional<PageStep> PlaygroundSession::fire(std::string_view event) {
    if (!simulator_)
        return std::nullopt;
    Step step = simulator_->fire(event);
    // A name that is not an event gives no step and leaves current_ alone; an event that the state
    // does not handle still gives one, with handled false.
    if (!step.isEvent)
        return std::nullopt;
    PageStep shown;
    shown.handled = step.handled;
    appendStepText(shown.text, step);
    // The empty test comes first because back() needs a character.
    if (!shown.text.empty() && shown.text.back() == '\n')
        shown.text.pop_back();
    current_ = std::string(simulator_->currentState());
    if (!diagram_.whole)
        drawAroundCurrent();
    return shown;
}

void PlaygroundSession::reset() {
    if (!simulator_)
        return;
    simulator_->reset();
    current_ = std::string(simulator_->currentState());
    if (!diagram_.whole)
        drawAroundCurrent();
}

PageSimulation PlaygroundSession::simulation() const {
    PageSimulation shown;
    if (!simulator_) {
        shown.reason = runReason_;
        return shown;
    }
    shown.runnable = true;
    shown.current = current_;
    for (const EventStatus& status : simulator_->events()) {
        PageEvent event;
        event.name = std::string(status.name);
        event.enabled = status.handled;
        event.by = std::string(status.by);
        // Inherited means handled by a state other than the current one: with Locked current, by
        // Locked gives false and by Door gives true.
        event.inherited = status.handled && status.by != simulator_->currentState();
        shown.events.push_back(std::move(event));
    }
    return shown;
}

FormatOutcome PlaygroundSession::format(const std::string& rawText) const {
    // The stored analysis belongs to raw_, so equal text needs no second one.
    if (rawText == raw_)
        return formatText(analysis_, raw_);
    return formatText(analyze(rawText), rawText);
}

void PlaygroundSession::collectFindings(const CheckResult& result) {
    findings_.clear();
    // Offsets are counted in UTF-16 units, as JavaScript counts the characters of its strings.
    LineTable lines(raw_, PositionEncoding::UTF16);
    for (EditorFinding& finding : editorFindings(result, lines, LineEnds::LINE_FEED)) {
        PageFinding shown;
        shown.text = locus(finding.place) + " " + severityWord(finding.severity) + ": " +
                     finding.message + " [" + finding.code + "]";
        for (const EditorNote& note : finding.notes)
            shown.noteTexts.push_back(locus(note.place) + " note: " + note.message);
        // Moved last, because the lines above still read its message, place and notes.
        shown.finding = std::move(finding);
        findings_.push_back(std::move(shown));
    }
}

void PlaygroundSession::writeFiles() {
    files_ = PageFiles();
    const StoredDiagnostic* stop = analysis_.firstError();
    // An error that fsm2cpp meets only after writing the files does not stop them; it is told in
    // the reason at the end.
    if (stop != nullptr && !followsTheFiles(analysis_, *stop)) {
        files_.reason = "fsm2cpp writes no files: " + messageText(stop->view());
        return;
    }
    if (stop == nullptr && !analysis_.descriptionComplete) {
        files_.reason = "fsm2cpp writes no files: the description is incomplete";
        return;
    }
    std::string implementationName = generatedFileName(analysis_.model->fsmName, ".cpp");
    // A name of 255 characters still passes, one of 256 does not.
    if (implementationName.size() > longestFileName) {
        files_.reason = "fsm2cpp writes no files: " + implementationName + ": File name too long";
        return;
    }
    files_.written = true;
    files_.files = generateInMemory(*analysis_.model);
    if (stop != nullptr)
        files_.reason = "fsm2cpp writes both files, then reports " + messageText(stop->view()) +
                        " and ends with status 1";
}

// fsm2dot draws a description only when fsm2cpp accepts all of it.
bool PlaygroundSession::drawable() const {
    return analysis_.inputComplete && analysis_.firstError() == nullptr;
}

void PlaygroundSession::drawDiagram() {
    diagram_ = PageDiagram();
    diagram_.machine = analysis_.model->fsmName;
    wholeMermaid_.clear();
    if (!drawable()) {
        const StoredDiagnostic* stop = analysis_.firstError();
        diagram_.note =
            "No picture: fsm2dot draws a description only when fsm2cpp accepts all "
            "of it" +
            (stop != nullptr ? " (" + messageText(stop->view()) + ")." : std::string("."));
        return;
    }
    diagram_.available = true;
    // Made even if it is then not shown: its length is one of the two limits, and both must hold.
    wholeMermaid_ = mermaidDiagram(*analysis_.model);
    if (transitionCount_ <= wholeDiagramTransitions &&
        wholeMermaid_.size() <= wholeDiagramCharacters) {
        diagram_.mermaid = wholeMermaid_;
        return;
    }
    diagram_.whole = false;
    drawAroundCurrent();
}

// The neighbourhood of the machine's state; of its start state while it cannot be run.
void PlaygroundSession::drawAroundCurrent() {
    std::string current = simulator_ ? current_ : std::string(startingStateName(*analysis_.model));
    Neighbourhood around = drawNeighbourhood(*analysis_.model, current);
    diagram_.mermaid = around.mermaid;
    diagram_.note = "The machine has " + std::to_string(transitionCount_) +
                    " transitions, more than the " + std::to_string(wholeDiagramTransitions) +
                    " drawn at once: the picture shows " + current +
                    ", its super states and the states one transition away.";
    // No picture came back, so this note replaces the one above, which names a state.
    if (around.mermaid.empty())
        diagram_.note = "The machine has " + std::to_string(transitionCount_) +
                        " transitions, more than the " + std::to_string(wholeDiagramTransitions) +
                        " drawn at once, and no state to start in, whose neighbourhood the "
                        "picture would show.";
    if (around.transitionsLeftOut > 0)
        diagram_.note +=
            " " + std::to_string(around.transitionsLeftOut) + " of its transitions are left out.";
}

// An empty result stands for a graph that cannot be drawn.
std::string PlaygroundSession::dot() const {
    if (!drawable())
        return {};
    return dotGraph(*analysis_.model);
}

PageTable PlaygroundSession::table() const {
    PageTable shown;
    if (!simulator_) {
        shown.reason = "No table: fsmsim makes one only of a machine it runs. " + runReason_;
        return shown;
    }
    std::size_t states = simulator_->concreteStates().size();
    std::size_t events = simulator_->events().size();
    // Dividing keeps the product of the two counts from overflowing and gives the same answer:
    // were the limit 100, 7 events would allow 100 / 7 = 14 states, 98 cells, and refuse 15. The
    // test for zero events comes first to avoid dividing by zero.
    if (events != 0 && states > mostTableCells / events) {
        shown.reason = "No table here: " + std::to_string(states) + " states by " +
                       std::to_string(events) + " events make more than the " +
                       std::to_string(mostTableCells) +
                       " cells the page shows; fsmsim --table prints it.";
        return shown;
    }
    shown.available = true;
    shown.table = machineTable(*analysis_.model);
    shown.markdown = tableMarkdown(shown.table);
    return shown;
}

} // namespace fsm2cpp
