// The table is filled by stepping one simulator: for each concrete state, made current by
// force, each event fired once. The cells hold copies of the names.
#include "sim/table.h"

#include "sim/json_text.h"
#include "sim/simulator.h"

namespace fsm2cpp {

namespace {

// A name as Markdown text: an underscore that begins or ends it could start or end emphasis,
// and is escaped; inside a word it cannot.
void appendMarkdownName(std::string& out, std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        // The name _a_b_ becomes \_a_b\_, and a name that is one underscore is escaped once.
        if (name[i] == '_' && (i == 0 || i + 1 == name.size()))
            out += '\\';
        out += name[i];
    }
}

void appendMarkdownCell(std::string& out, const TableCell& cell) {
    // An unhandled cell has empty to, by and actions, so it must be left before they are used.
    if (!cell.handled) {
        out += "FSMError";
        return;
    }
    appendMarkdownName(out, cell.to);
    out += " {";
    for (const std::string& action : cell.actions) {
        out += ' ';
        appendMarkdownName(out, action);
    }
    // The blank before the brace also serves a cell without actions, which reads "Unlocked { }".
    out += " }";
    if (cell.inherited) {
        out += " (by ";
        appendMarkdownName(out, cell.by);
        out += ')';
    }
}

} // namespace

// The columns are fixed first, from events(), and each row is then filled in that order, which is
// what lets the renderers pair cells[c] with events[c]. The names are copied into strings because
// the simulator gives views that need the model.
MachineTable machineTable(const StateModel& model) {
    MachineTable table;
    Simulator simulator(model);
    table.start = std::string(simulator.startState());
    for (const EventStatus& event : simulator.events())
        table.events.emplace_back(event.name);
    for (std::string_view state : simulator.concreteStates()) {
        TableRow row;
        row.state = std::string(state);
        row.cells.reserve(table.events.size());
        for (const std::string& event : table.events) {
            // Needed before every event, not once a row: fire may have left the machine in another
            // state, and the next cell would then describe that one.
            simulator.force(state);
            Step step = simulator.fire(event);
            TableCell cell;
            cell.handled = step.handled;
            if (step.handled) {
                // This is the state after any nested events, not the transition's own next state.
                // The actions are those of the outer transition alone; a nested event appears
                // among them by its name, without its own actions.
                cell.to = std::string(step.to);
                cell.by = std::string(step.by);
                // Compares the owner of the transition with the row's state, so a transition that
                // a state has itself is not marked, even when a super state has one on the same
                // event.
                cell.inherited = step.by != state;
                cell.actions.assign(step.actions.begin(), step.actions.end());
            }
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::string tableMarkdown(const MachineTable& table) {
    std::string out = "| State |";
    for (const std::string& event : table.events) {
        out += ' ';
        appendMarkdownName(out, event);
        out += " |";
    }
    // The rule needs one column for the states and one for each event: two events give
    // |---|---|---|, the same number as the header.
    out += "\n|---|";
    for (std::size_t i = 0; i < table.events.size(); ++i)
        out += "---|";
    out += '\n';
    for (const TableRow& row : table.rows) {
        out += "| ";
        appendMarkdownName(out, row.state);
        // Only the row of the start state is marked.
        if (row.state == table.start)
            out += " (start)";
        out += " |";
        for (const TableCell& cell : row.cells) {
            out += ' ';
            appendMarkdownCell(out, cell);
            out += " |";
        }
        out += '\n';
    }
    return out;
}

std::string tableJson(const MachineTable& table) {
    std::string out = "{\"start\":";
    appendJsonString(out, table.start);
    out += ",\"events\":[";
    for (std::size_t i = 0; i < table.events.size(); ++i) {
        if (i > 0)
            out += ',';
        appendJsonString(out, table.events[i]);
    }
    out += "],\"rows\":[";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const TableRow& row = table.rows[r];
        // The comma that parts two rows is written with the opening of the second, so that none
        // follows the last.
        out += r > 0 ? ",{\"state\":" : "{\"state\":";
        appendJsonString(out, row.state);
        out += ",\"cells\":[";
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const TableCell& cell = row.cells[c];
            out += c > 0 ? ",{\"event\":" : "{\"event\":";
            appendJsonString(out, table.events[c]);
            // An error object ends here with its own brace, and continue skips the keys that only
            // a handled cell has.
            if (!cell.handled) {
                out += ",\"error\":\"FSMError\"}";
                continue;
            }
            out += ",\"to\":";
            appendJsonString(out, cell.to);
            out += ",\"by\":";
            appendJsonString(out, cell.by);
            out += cell.inherited ? ",\"inherited\":true" : ",\"inherited\":false";
            out += ",\"actions\":[";
            for (std::size_t a = 0; a < cell.actions.size(); ++a) {
                if (a > 0)
                    out += ',';
                appendJsonString(out, cell.actions[a]);
            }
            out += "]}";
        }
        out += "]}";
    }
    // Closes the array of rows and the outer object; the line feed makes the whole one line of
    // output.
    out += "]}\n";
    return out;
}

} // namespace fsm2cpp
