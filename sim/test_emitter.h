// Tests of a machine's generated code, written from its paths (sim/paths.h): one test per path,
// which makes the machine, sends each event and checks the state after each step, and, with the
// stand-in context below, the calls the context received. A GoogleTest source, or a program
// without a framework that ends with status 1 and the first difference on standard error.
//
// Both call, after every step, checkStep(machine, event, state), found by argument-dependent
// lookup; the default accepts every step. A user's own
//     bool checkStep(Door& machine, const char* event, const char* state);
// in a header named by the macro FSM2CPP_PATH_CHECKS (-DFSM2CPP_PATH_CHECKS='"checks.h"') is
// chosen over it; false fails the path.
#pragma once

#include "model/model.h"
#include "sim/paths.h"

#include <functional>
#include <string>
#include <vector>

namespace fsm2cpp {

enum class TestFramework { GTEST, PLAIN };

struct TestOptions {
    TestFramework framework = TestFramework::GTEST;
    bool checkCalls = false;     // the context is the stand-in, whose calls are checked
    std::string descriptionName; // for the comment at the top
};

// The model must be the one the paths were found for. The test is appended to out, and flush
// is called whenever out holds 64 KiB or more and at the end, to empty it; false from it stops
// the writing, and the result is false.
bool emitPathTest(const StateModel& model, const PathSet& paths, const TestOptions& options,
                  std::string& out, const std::function<bool()>& flush);
// The whole test as one text.
std::string emitPathTest(const StateModel& model, const PathSet& paths, const TestOptions& options);

// The stand-in context: the class that Context names, with a member of every action that the
// context receives (an action named like an event is that event, sent to the machine), each
// recording its name, and FSMError recording its arguments, in a list of calls.
struct StubFile {
    std::string name; // a Header of the description
    std::string text;
};
// The class goes into the Header named first; any other Header gets an empty stand-in, so that
// the generated header finds every file it includes. Empty when there is no Header.
std::vector<StubFile> stubContextFiles(const StateModel& model, const std::string& descriptionName);

// The first line of every file stubContextFiles writes, by which a later run knows the file as
// one it may rewrite.
inline constexpr const char stubMarker[] =
    "// A stand-in context written by fsmsim --stub-context.";

} // namespace fsm2cpp
