// The page's engine: the playground session behind the functions that the page's worker calls,
// each returning plain JavaScript objects.
#include "check/render.h"
#include "playground/session.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

namespace fsm2cpp {

namespace {

using emscripten::val;

// Makes a fresh object on each call, so callers can add properties to it: a finding, a note and an
// edit each carry from and to beside their own fields.
val spanValue(const EditorSpan& span) {
    val shown = val::object();
    shown.set("from", span.from);
    shown.set("to", span.to);
    return shown;
}

// Findings hold notes and fixes, and each fix holds its edits. A finding without notes or fixes
// gets empty arrays, so the page can loop without testing for them.
val findingsValue(const std::vector<PageFinding>& findings) {
    val all = val::array();
    for (const PageFinding& page : findings) {
        const EditorFinding& finding = page.finding;
        val shown = spanValue(finding.span);
        shown.set("severity", severityWord(finding.severity));
        shown.set("code", finding.code);
        shown.set("message", finding.message);
        shown.set("text", page.text);
        val notes = val::array();
        for (std::size_t i = 0; i < finding.notes.size(); ++i) {
            // The span and the text come from two lists walked by one index, so noteTexts must
            // have a text for each note, in the same order; the session's collectFindings adds
            // them that way.
            val shownNote = spanValue(finding.notes[i].span);
            shownNote.set("text", page.noteTexts[i]);
            notes.call<void>("push", shownNote);
        }
        shown.set("notes", notes);
        val fixes = val::array();
        for (const EditorFix& fix : finding.fixes) {
            val repair = val::object();
            repair.set("title", fix.title);
            val edits = val::array();
            for (const EditorEdit& edit : fix.edits) {
                val change = spanValue(edit.span);
                change.set("insert", edit.newText);
                edits.call<void>("push", change);
            }
            repair.set("edits", edits);
            fixes.call<void>("push", repair);
        }
        shown.set("fixes", fixes);
        all.call<void>("push", shown);
    }
    return all;
}

// The reason can be set in both cases: with written false it tells why there are no files, with
// written true it tells of an error met after them.
val filesValue(const PageFiles& files) {
    val shown = val::object();
    shown.set("written", files.written);
    shown.set("reason", files.reason);
    shown.set("headerName", files.files.headerName);
    shown.set("header", files.files.header);
    shown.set("implementationName", files.files.implementationName);
    shown.set("implementation", files.files.implementation);
    return shown;
}

// With available false, note says why there is no picture; with whole false, mermaid holds only
// the surroundings of one state and changes as the machine moves.
val diagramValue(const PageDiagram& diagram) {
    val shown = val::object();
    shown.set("available", diagram.available);
    shown.set("whole", diagram.whole);
    shown.set("mermaid", diagram.mermaid);
    shown.set("note", diagram.note);
    shown.set("machine", diagram.machine);
    return shown;
}

// A machine that cannot run still gives the same properties, with events as an empty array.
val simulationValue(const PageSimulation& simulation) {
    val shown = val::object();
    shown.set("runnable", simulation.runnable);
    shown.set("reason", simulation.reason);
    shown.set("current", simulation.current);
    val events = val::array();
    for (const PageEvent& event : simulation.events) {
        val button = val::object();
        button.set("name", event.name);
        button.set("enabled", event.enabled);
        button.set("inherited", event.inherited);
        button.set("by", event.by);
        events.call<void>("push", button);
    }
    shown.set("events", events);
    return shown;
}

val stringsValue(const std::vector<std::string>& strings) {
    val all = val::array();
    for (const std::string& text : strings)
        all.call<void>("push", text);
    return all;
}

// Sets the same properties whether or not there is a table; without one, events and rows are empty
// arrays and reason explains why.
val tableValue(const PageTable& page) {
    val shown = val::object();
    shown.set("available", page.available);
    shown.set("reason", page.reason);
    shown.set("markdown", page.markdown);
    shown.set("start", page.table.start);
    shown.set("events", stringsValue(page.table.events));
    val rows = val::array();
    for (const TableRow& row : page.table.rows) {
        val shownRow = val::object();
        shownRow.set("state", row.state);
        val cells = val::array();
        for (const TableCell& cell : row.cells) {
            val shownCell = val::object();
            shownCell.set("handled", cell.handled);
            shownCell.set("to", cell.to);
            shownCell.set("by", cell.by);
            shownCell.set("inherited", cell.inherited);
            shownCell.set("actions", stringsValue(cell.actions));
            cells.call<void>("push", shownCell);
        }
        shownRow.set("cells", cells);
        rows.call<void>("push", shownRow);
    }
    shown.set("rows", rows);
    return shown;
}

// Holds one session across calls: update loads a description, and fire, reset, dot and table act
// on what the last update left.
class Engine {
  public:
    val update(std::string text, bool restart) {
        // The update comes first because the values below are read from the session it changes.
        session_.update(std::move(text), restart);
        val result = val::object();
        result.set("findings", findingsValue(session_.findings()));
        result.set("files", filesValue(session_.files()));
        result.set("diagram", diagramValue(session_.diagram()));
        result.set("simulation", simulationValue(session_.simulation()));
        result.set("states", session_.stateCount());
        result.set("transitions", session_.transitionCount());
        return result;
    }

    // The step, the machine afterwards, and the picture when it follows the current state.
    val fire(std::string event) {
        std::optional<PageStep> step = session_.fire(event);
        // Built after the step, so that it shows the machine's new state; its step stays null when
        // no machine runs or the name is not an event.
        val result = movedValue();
        if (step) {
            val shown = val::object();
            shown.set("handled", step->handled);
            shown.set("text", step->text);
            result.set("step", shown);
        }
        return result;
    }

    val reset() {
        session_.reset();
        return movedValue();
    }

    // Leaves the session alone: the text may differ from the last update's, and the findings and
    // the machine stay as they were.
    val format(std::string text) const {
        FormatOutcome outcome = session_.format(text);
        val result = val::object();
        result.set("formatted", outcome.formatted);
        result.set("text", outcome.text);
        return result;
    }

    // Gives an empty string while the description has an error or is incomplete.
    std::string dot() const { return session_.dot(); }

    val table() const { return tableValue(session_.table()); }

  private:
    // The common answer of fire and reset. A null diagram means that the picture is of the whole
    // machine, which a move does not change, so it is not sent again.
    val movedValue() const {
        val result = val::object();
        result.set("step", val::null());
        result.set("simulation", simulationValue(session_.simulation()));
        const PageDiagram& diagram = session_.diagram();
        result.set("diagram", diagram.whole ? val::null() : diagramValue(diagram));
        return result;
    }

    PlaygroundSession session_;
};

} // namespace

} // namespace fsm2cpp

// The strings are the names JavaScript calls, so changing one breaks its callers, and a method not
// listed here cannot be reached from there. An Engine made in JavaScript lives until its delete()
// is called.
EMSCRIPTEN_BINDINGS(fsm2cpp_engine) {
    emscripten::class_<fsm2cpp::Engine>("Engine")
        .constructor<>()
        .function("update", &fsm2cpp::Engine::update)
        .function("fire", &fsm2cpp::Engine::fire)
        .function("reset", &fsm2cpp::Engine::reset)
        .function("format", &fsm2cpp::Engine::format)
        .function("dot", &fsm2cpp::Engine::dot)
        .function("table", &fsm2cpp::Engine::table);
}
