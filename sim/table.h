// The state-by-event table of a machine: a row for every concrete state, a column for every
// event, each cell what the generated code does when that state gets that event (the next
// state and the actions, the state whose transition runs, or FSMError). Every cell is found by
// stepping the simulator, so the table says exactly what fsmsim does.
//
// Use: check the description with checkRun (check/runnable.h); when it is runnable, call
// machineTable(*analysis.model). The result holds its own strings and outlives the model.
// tableMarkdown and tableJson render it as fsmsim --table prints it. For example:
//
//     Analysis analysis = analyze(text);
//     if (checkRun(analysis).runnable) {
//         MachineTable table = machineTable(*analysis.model);
//         for (const TableRow& row : table.rows)
//             for (std::size_t e = 0; e < table.events.size(); ++e)
//                 show(row.state, table.events[e], row.cells[e]); // cells[e] is events[e]'s
//     }
#pragma once

#include "model/model.h"

#include <string>
#include <vector>

namespace fsm2cpp {

struct TableCell {
    bool handled = false;   // false: the event calls FSMError(event, state); the state stays
    std::string to;         // the state after the event, when handled
    std::string by;         // the state whose transition runs: the row's own or a super state
    bool inherited = false; // by is a super state of the row's state
    std::vector<std::string> actions; // in the order they run
};

struct TableRow {
    std::string state;
    std::vector<TableCell> cells; // one per event, in the order of MachineTable::events
};

struct MachineTable {
    std::vector<std::string> events; // in the order the description first names them
    std::vector<TableRow> rows;      // the concrete states, in the order first named
    std::string start;               // the state the machine starts in
};

// The model must be one that checkRun finds runnable.
MachineTable machineTable(const StateModel& model);

// A GitHub Markdown table, one line a row, a line feed after each:
//   | State | coin | push |
//   |---|---|---|
//   | Locked (start) | Unlocked { unlatch } | FSMError |
//   | Unlocked | Unlocked { } | Locked { lock } (by Powered) |
std::string tableMarkdown(const MachineTable& table);

// One JSON object and a line feed, without blanks:
//   {"start":"Locked","events":["coin","push"],"rows":[{"state":"Locked","cells":[
//    {"event":"coin","to":"Unlocked","by":"Locked","inherited":false,"actions":["unlatch"]},
//    {"event":"push","error":"FSMError"}]}, ...]}
std::string tableJson(const MachineTable& table);

} // namespace fsm2cpp
