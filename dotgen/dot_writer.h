// The DOT writer: draws a finished model as a Graphviz graph, the back end of fsm2dot.
#pragma once

#include "dotgen/drawing_options.h"
#include "model/model.h"

#include <string>

namespace fsm2cpp {

// The DOT text of the model: one node per concrete state, one cluster per super state holding
// its sub states, one arrow per transition (through a text node of its label where a plain
// label could lie across a cluster's frame), and an arrow from a start point to the initial
// state when that is a concrete state. States and transitions appear in the order the description
// declares them. Every state name of the model must be declared (undeclaredStates is empty).
std::string dotGraph(const StateModel& model, const DrawingOptions& options = {});

} // namespace fsm2cpp
