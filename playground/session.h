// What the playground page shows for one description, computed by the project's own front end,
// checker, generator and writers: fsmcheck's findings, fsm2cpp's two files (or why it writes
// none), the Mermaid picture and the simulated machine. One session holds the page's current
// description; the page's engine (bindings.cpp) hands its results to JavaScript.
#pragma once

#include "analysis/analysis.h"
#include "check/checker.h"
#include "check/runnable.h"
#include "codegen/generator.h"
#include "editor/features.h"
#include "format/format.h"
#include "sim/simulator.h"
#include "sim/table.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fsm2cpp {

// One finding as the page shows it: its spans and fixes in UTF-16 code units, as the page's
// editor counts, and its lines in fsmcheck's words.
struct PageFinding {
    EditorFinding finding;
    std::string text;                   // "LINE:COL: severity: message [code]"
    std::vector<std::string> noteTexts; // "LINE:COL: note: message", one for each note
};

// fsm2cpp's files: written when fsm2cpp gets through the description's closing "}" and its
// names; reason says why it writes none, or what it reports after writing them.
struct PageFiles {
    bool written = false;
    std::string reason;
    GeneratedFiles files;
};

// The picture: the whole machine while it is small enough for Mermaid to draw at once, otherwise
// the current state's neighbourhood. available is false when there is no model to draw.
struct PageDiagram {
    bool available = false;
    bool whole = true;
    std::string mermaid;
    std::string note; // what the picture leaves out, shown above it
    // The machine's FSMName as far as the description gives it, drawable or not: the page
    // keeps a last picture, dimmed, only for a description of the same machine.
    std::string machine;
};

// The sizes past which the page draws a neighbourhood, not the whole machine: the pinned
// Mermaid refuses a text of more than 50,000 characters, and one of a few hundred transitions
// holds the page for a second or more while it lays the drawing out.
constexpr std::size_t wholeDiagramTransitions = 150;
constexpr std::size_t wholeDiagramCharacters = 50000;

// One event's button: enabled exactly when the current state or a super state handles it.
struct PageEvent {
    std::string name;
    bool enabled = false;
    bool inherited = false; // handled by a super state's transition
    std::string by;         // the state whose transition runs, when enabled
};

// The simulated machine, run as fsmsim runs it.
struct PageSimulation {
    bool runnable = false;
    std::string reason; // why the machine is not run
    std::string current;
    std::vector<PageEvent> events;
};

// One step of the trace in fsmsim's words: "coin: Locked -> Unlocked { unlatch countCoin }",
// "push: Unlocked -> Locked (by Powered) { }" for an inherited transition, or
// "kick: Locked: not handled, FSMError("kick", "Locked")" when no transition handles the event.
struct PageStep {
    bool handled = false;
    std::string text;
};

// The state-by-event table of the machine that the simulator runs, as fsmsim --table makes it,
// with its Markdown text; available is false when the machine is not run or the table is larger
// than the page shows, and reason says so.
struct PageTable {
    bool available = false;
    std::string reason;
    MachineTable table;
    std::string markdown;
};

// The most cells (states times events) the page's table shows.
constexpr std::size_t mostTableCells = 10000;

class PlaygroundSession {
  public:
    // Analyses the editor's text (UTF-8, carriage returns as typed) and computes the findings,
    // the files and the picture. The machine stays in its state while the new text has it,
    // unless restart asks for its start state.
    void update(std::string rawText, bool restart);

    // The simulator's moves; each leaves the picture around the new current state.
    std::optional<PageStep> fire(std::string_view event);
    void reset();
    PageSimulation simulation() const;

    // fsmfmt's layout of the text: formatted is false when the text does not parse.
    FormatOutcome format(const std::string& rawText) const;

    const std::vector<PageFinding>& findings() const { return findings_; }
    const PageFiles& files() const { return files_; }
    const PageDiagram& diagram() const { return diagram_; }
    std::size_t stateCount() const { return stateCount_; }
    std::size_t transitionCount() const { return transitionCount_; }
    // The whole machine as fsm2dot draws it; empty when there is no model to draw.
    std::string dot() const;
    // Computed when asked, since a large machine's table costs far more than its other results.
    PageTable table() const;

  private:
    void collectFindings(const CheckResult& result);
    void writeFiles();
    void drawDiagram();
    void drawAroundCurrent();
    void startSimulation(bool restart);
    bool drawable() const;

    std::string raw_;
    Analysis analysis_;
    std::vector<PageFinding> findings_;
    PageFiles files_;
    PageDiagram diagram_;
    std::string wholeMermaid_;
    std::size_t stateCount_ = 0;
    std::size_t transitionCount_ = 0;
    std::optional<Simulator> simulator_; // over analysis_'s model, while it can be run
    std::string runReason_;
    std::string current_; // the machine's state, kept across edits
};

} // namespace fsm2cpp
