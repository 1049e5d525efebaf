// The front end holds all its state in its objects: several descriptions parse one after
// another and at the same time in several threads, each with its own model and diagnostics, and
// give the same results either way. CI runs this under ThreadSanitizer as well.
#include "analysis/analysis.h"
#include "analysis/front_end.h"
#include "codegen/generator.h"
#include "dotgen/dot_writer.h"
#include "model/undeclared_states.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace fsm2cpp;

namespace {

// Each diagnostic as "kind line:column reportedLine text".
class Transcript : public DiagnosticSink {
  public:
    void report(const Diagnostic& diagnostic) override {
        text += std::to_string(int(diagnostic.kind)) + " " + std::to_string(diagnostic.place.line) +
                ":" + std::to_string(diagnostic.place.firstColumn) + " " +
                std::to_string(diagnostic.reportedLine) + " " + std::string(diagnostic.text) + "\n";
    }
    std::string text;
};

// What the one analysis of the text found: its tokens, trivia and diagnostics, counted.
std::string analysisSummary(const Analysis& analysis) {
    return "analysis: " + std::to_string(analysis.tokens.size()) + " tokens, " +
           std::to_string(analysis.trivia.size()) + " trivia, " +
           std::to_string(analysis.diagnostics.size()) + " diagnostics\n";
}

// Everything a program gets from one description: its diagnostics, which parse steps passed,
// for an accepted one the generated files and the graph, and the analysis of the same text.
std::string processDescription(const std::string& text) {
    Transcript diagnostics;
    FrontEnd frontEnd(readText(text), diagnostics);
    Parser& parser = frontEnd.parser;
    const StateModel& model = frontEnd.model;
    std::string result;
    if (parser.parseDescription()) {
        reportUndeclaredStates(model, diagnostics);
        result += parser.parseEndOfInput() ? "accepted\n" : "token after the description\n";
        if (undeclaredStates(model).empty()) {
            GeneratedFiles files = generateInMemory(model);
            result += files.header + files.implementation + dotGraph(model);
        }
    } else {
        result += "stopped\n";
    }
    return diagnostics.text + result + analysisSummary(analyze(text));
}

// A machine of the given size, with super states, derived states, echoed characters, comments
// and a version line; an odd seed adds a naming error or a syntax error near the end.
std::string description(int seed) {
    std::string text = "FSMName M" + std::to_string(seed) +
                       "\nContext C\nHeader c.h\nVersion 1.0 \"x\"\n{\n(Top) { reset S0 {} }\n";
    int states = 20 + seed % 50;
    for (int i = 0; i < states; ++i) {
        std::string name = "S" + std::to_string(i);
        text += name + " : Top { go" + std::to_string(i % 7) + " S" +
                std::to_string((i * 7 + seed) % states) + " { a" + std::to_string(i % 5) +
                " b } ; }  // comment\n";
    }
    if (seed % 4 == 1)
        text += "(S3) { e S1 {} }\n"; // a concrete state's name as a super state
    if (seed % 4 == 3)
        text += "S1 { e }\n"; // a transition without its next state
    if (seed % 8 == 5)
        text += "S2 { e Missing {} }\n";
    return text + "}\n";
}

TEST(Threads, ParallelParsesGiveWhatSequentialOnesGive) {
    constexpr int count = 32;
    std::vector<std::string> inputs, sequential(count), parallel(count);
    for (int i = 0; i < count; ++i)
        inputs.push_back(description(i));
    for (int i = 0; i < count; ++i)
        sequential[i] = processDescription(inputs[i]);

    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = t; i < count; i += 8)
                parallel[i] = processDescription(inputs[i]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("description " + std::to_string(i));
        EXPECT_EQ(parallel[i], sequential[i]);
    }
    // The cases cover every outcome.
    EXPECT_NE(sequential[0].find("accepted\n#ifndef _H_M0"), std::string::npos);
    EXPECT_NE(sequential[1].find("6 "), std::string::npos);      // can't be a target
    EXPECT_NE(sequential[3].find("stopped"), std::string::npos); // syntax error
    EXPECT_NE(sequential[5].find("8 "), std::string::npos);      // never declared
}

} // namespace
