// Paths from the start that together take every transition that can be taken, for tests of a
// machine's generated code. A pair is a concrete state reachable from the start and an event it
// handles, by its own transition or an inherited one; each step is what Simulator::fire does
// for its pair, so a path says exactly what the generated code does.
//
// Each covering path is a shortest way to the nearest state that still has a pair not taken,
// followed by new pairs for as long as there are, preferring one that leads to a state with new
// pairs of its own. A path all of whose pairs other paths take as well is dropped. With errors,
// every pair of a reachable state and an event it does not handle gets a path of its own: a
// shortest way to the state and that event, whose step calls FSMError. The paths come shortest
// first; paths of one length in the order they were made.
#pragma once

#include "model/model.h"
#include "sim/simulator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fsm2cpp {

struct PathSet {
    std::string_view start;
    std::vector<Step> steps;                       // each pair's step, as a path refers to it
    std::vector<std::vector<std::uint32_t>> paths; // the steps of each path, in order
    std::vector<UntakenPair> untaken; // the pairs of unreachable states, as coverTransitions
    std::size_t pairs = 0;            // the reachable pairs, all taken by the paths
};

// The model must be one that checkRun finds runnable, and must outlive the result.
// withErrors: add the paths that end in FSMError.
PathSet transitionPaths(const StateModel& model, bool withErrors);

// One path as a JSON object on a line of its own, these keys in this order, without blanks:
//   {"events":["coin","push"],"states":["Unlocked","Locked"],"actions":[["unlatch"],["lock"]]}
// A path that ends in FSMError has one list of actions fewer, and "error" after them:
//   {"events":["coin","kick"],"states":["Unlocked","Unlocked"],"actions":[["unlatch"]],
//    "error":"FSMError"}
void appendPathJson(std::string& out, const PathSet& set, const std::vector<std::uint32_t>& path);

} // namespace fsm2cpp
