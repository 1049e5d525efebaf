// Every diagnostic about a description, through the real binary: the exact text on standard
// output, nothing on standard error, the exit status, and which files the run leaves.
#include "support/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace {

struct DiagnosticCase {
    const char* name;
    const char* input;
    const char* standardOutput;
    int exitStatus;
    std::set<std::string> files;
};

std::set<std::string> fileNames(const RunResult& result) {
    std::set<std::string> names;
    for (const auto& file : result.files)
        names.insert(file.first);
    return names;
}

const std::set<std::string> none;
const std::set<std::string> bothFiles = {"m.h", "m.cpp"};

const DiagnosticCase cases[] = {
    // Syntax errors: one report with the line of the offending token; no recovery.
    {"EmptyInput", "", "Line 1:syntax error\n", 1, none},
    {"OnlyBlanksAndComments", "  // nothing\n\n/* here */\n", "Line 4:syntax error\n", 1, none},
    {"HeaderItemAfterBrace", "FSMName m {\nFSMName n }", "Line 2:syntax error\n", 1, none},
    {"VersionLineAmongStates", "FSMName m {\nA { }\nVersion 2\n}", "Line 4:syntax error\n", 1,
     none},
    {"KeywordWhereANameBelongs", "FSMName m { A { e Context { } } }", "Line 1:syntax error\n", 1,
     none},
    {"KeywordAsStateName", "FSMName m {\n\nHeader { } }", "Line 3:syntax error\n", 1, none},
    {"NameMissingAfterKeyword", "FSMName\n{ }", "Line 2:syntax error\n", 1, none},
    {"StateNameThenClosingBrace", "FSMName m { A }", "Line 1:syntax error\n", 1, none},
    {"StateNameThenParenthesis", "FSMName m { A ( }", "Line 1:syntax error\n", 1, none},
    // The declaration waits for the body's first token, so no naming check runs.
    {"SuperStateNameThenClosingBrace", "FSMName m { (A) { } A }", "Line 1:syntax error\n", 1, none},
    {"SuperStateHeadThenParenthesis", "FSMName m { (A) ) }", "Line 1:syntax error\n", 1, none},
    {"MissingClosingParenthesis", "FSMName m { (A { } }", "Line 1:syntax error\n", 1, none},
    {"ColonWithoutSuperState", "FSMName m { (S) { } A : { } }", "Line 1:syntax error\n", 1, none},
    {"TransitionWithoutActionPart", "FSMName m { A { e A } }", "Line 1:syntax error\n", 1, none},
    {"TransitionThenAsterisk", "FSMName m { A e A * }", "Line 1:syntax error\n", 1, none},
    // addTransition has run by the time the action part is read.
    {"TransitionToSuperStateBeforeSyntaxError", "FSMName m { (S) { } A { e S } }",
     "Line: 1. 'S' can't be a super state\n", 1, none},
    {"ActionListUnclosed", "FSMName m { A { e A { a ( } } }", "Line 1:syntax error\n", 1, none},
    {"EndBeforeClosingBrace", "FSMName m {\nA { }\n", "Line 3:syntax error\n", 1, none},
    {"EndInsideStateBlock", "FSMName m { A {\ne A a\n", "Line 3:syntax error\n", 1, none},
    // After the closing brace both files are written; a token after it still fails the run.
    {"TokenAfterClosingBrace", "FSMName m { A * }\n\nB", "Line 3:syntax error\n", 1, bothFiles},
    {"OnlySkippedTextAfterClosingBrace", "FSMName m { A * }\n// done\n/* c */ ;\n", ";", 0,
     bothFiles},
    {"EchoedCharactersBeforeADiagnostic", "FSMName m { ; A - }", ";-Line 1:syntax error\n", 1,
     none},

    // Naming errors: the first one ends the run; later errors are never reported.
    {"PlainHeadNamesSuperState", "FSMName m { (A) { } A { } }",
     "Line: 1. 'A' can't be a super state\n", 1, none},
    {"PlainHeadNamesSuperStateBraceOnNextLine", "FSMName m { (A) { }\nA\n{ } }",
     "Line: 3. 'A' can't be a super state\n", 1, none},
    {"DerivedHeadNamesSuperState", "FSMName m { (S) { } (T) { } S : T { } }",
     "Line: 1. 'S' can't be a super state\n", 1, none},
    {"DerivedHeadsSuperStateIsConcrete", "FSMName m { C { } A : C { } }",
     "Line: 1. 'C' can't be a target of a transition.\n", 1, none},
    {"DeclaredNameCheckedBeforeSuperState", "FSMName m { (S) { } C { } S : C { } }",
     "Line: 1. 'S' can't be a super state\n", 1, none},
    {"SuperStateUndeclared", "FSMName m { A : S { } }", "Line 1: 'S' not defined\n", 1, none},
    {"SuperStateDeclaredLater", "FSMName m { A : S { } (S) { } }", "Line 1: 'S' not defined\n", 1,
     none},
    {"SuperStateOnlyMentioned", "FSMName m Initial S { B { e S { } } A : S { } }",
     "Line 1: 'S' not defined\n", 1, none},
    {"StateDerivedFromItself", "FSMName m { A : A { } }", "Line 1: 'A' not defined\n", 1, none},
    {"SuperStateHeadNamesConcreteState", "FSMName m { C { } (C) { } }",
     "Line: 1. 'C' can't be a target of a transition.\n", 1, none},
    {"SubSuperStateHeadNamesConcreteState", "FSMName m { (S) { } C { } (C) : S { } }",
     "Line: 1. 'C' can't be a target of a transition.\n", 1, none},
    {"SubSuperStatesSuperStateIsConcrete", "FSMName m { C { } (T) : C { } }",
     "Line: 1. 'C' can't be a target of a transition.\n", 1, none},
    {"TransitionToEarlierSuperState", "FSMName m { (S) { } A { e S { } } }",
     "Line: 1. 'S' can't be a super state\n", 1, none},
    // Both abstract kinds count as super states, and both concrete kinds as concrete states.
    {"TransitionToEarlierSubSuperState", "FSMName m { (S) { } (T) : S { } A { e T { } } }",
     "Line: 1. 'T' can't be a super state\n", 1, none},
    {"PlainHeadNamesSubSuperState", "FSMName m { (S) { } (T) : S { } T { } }",
     "Line: 1. 'T' can't be a super state\n", 1, none},
    {"SuperStateHeadNamesSubState", "FSMName m { (S) { } C : S { } (C) { } }",
     "Line: 1. 'C' can't be a target of a transition.\n", 1, none},
    {"DerivedHeadsSuperStateIsSubState", "FSMName m { (S) { } C : S { } A : C { } }",
     "Line: 1. 'C' can't be a target of a transition.\n", 1, none},
    {"DerivedHeadReportsTheSuperStatesLine", "FSMName m { A\n:\nS\n{ } }",
     "Line 3: 'S' not defined\n", 1, none},
    {"TransitionReportsTheNextStatesLine", "FSMName m { (S) { }\nA {\ne\nS\n{ } } }",
     "Line: 4. 'S' can't be a super state\n", 1, none},
    {"FirstErrorEndsTheRun", "FSMName m { A : X { }\nB : Y { }\n", "Line 1: 'X' not defined\n", 1,
     none},

    // A state name that is never declared is reported before any file is created, at the line
    // where the description first mentions it.
    {"InitialNeverDeclared", "FSMName m\nInitial Q\n{ A { e B { } } B * }",
     "Line 2: 'Q' not defined\n", 1, none},
    {"TargetNeverDeclared", "FSMName m {\nA {\n e B { }\n f C { } } }", "Line 3: 'B' not defined\n",
     1, none},
    // The line of a name's first mention is that of the name itself, wherever its event or
    // keyword stands, and later mentions do not move it.
    {"TargetNeverDeclaredOnTheLineAfterItsEvent", "FSMName m { A {\n e\n B { } } }",
     "Line 3: 'B' not defined\n", 1, none},
    {"TargetNeverDeclaredMentionedTwice", "FSMName m { A {\n e B { }\n f B { } } }",
     "Line 2: 'B' not defined\n", 1, none},
    {"InitialNeverDeclaredOnTheLineAfterItsKeyword", "FSMName m Initial\nQ\n{ A * }",
     "Line 2: 'Q' not defined\n", 1, none},
    {"TargetNeverDeclaredAndTokenAfterBrace", "FSMName m { A { e B { } } } x",
     "Line 1: 'B' not defined\n", 1, none},

    // Accepted, though the generated code will not compile: kept on purpose.
    {"TransitionToLaterSuperState", "FSMName m { A { e S { } } (S) { } }", "", 0, bothFiles},
    {"InitialNamesSuperState", "FSMName m Initial S { (S) { } }", "", 0, bothFiles},

    // Reopening a state leaves it as first declared; the super state a derived head names is
    // then only checked, and need not be declared at all.
    {"ReopenedWithAnUndeclaredSuperState", "FSMName m { A * A : X * }", "", 0, bothFiles},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DiagnosticCase& c, std::ostream* out) {
    *out << c.name;
}

class Diagnostics : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(Diagnostics, ReportsExactlyAndEndsWithItsStatus) {
    const DiagnosticCase& c = GetParam();
    RunResult result = runProgram(fsm2cppPath(), c.input);
    EXPECT_EQ(result.standardOutput, c.standardOutput);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    EXPECT_EQ(fileNames(result), c.files);
}

INSTANTIATE_TEST_SUITE_P(Cases, Diagnostics, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiagnosticsAfterClosingBrace, FilesAreCompleteBeforeTheSyntaxError) {
    RunResult valid = runProgram(fsm2cppPath(), "FSMName m { A * }\n");
    RunResult trailing = runProgram(fsm2cppPath(), "FSMName m { A * }\nB");
    EXPECT_EQ(valid.exitStatus, 0);
    EXPECT_EQ(trailing.exitStatus, 1);
    EXPECT_EQ(trailing.files, valid.files);
}

// The scanner examines the character after the closing "}" before it returns the "}", so through
// a pipe the files appear only once that character, or the end of the input, has arrived; they
// are complete before the token after the "}" is read.
TEST(DiagnosticsAfterClosingBrace, FilesWaitForTheCharacterAfterIt) {
    using namespace std::chrono_literals;
    const std::string description = "FSMName m { A * }";
    RunResult reference = runProgram(fsm2cppPath(), description);
    ASSERT_EQ(reference.files.size(), 2u);
    for (const char* rest : {"\n", ""}) {
        SCOPED_TRACE(*rest ? "a line feed, then the end" : "the end");
        StartedProgram program(fsm2cppPath());
        program.write(description);
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(program.running());
        EXPECT_TRUE(program.files().empty());
        if (*rest) {
            program.write(rest);
            auto deadline = std::chrono::steady_clock::now() + 10s;
            while (program.files() != reference.files &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(10ms);
            EXPECT_EQ(program.files(), reference.files);
            EXPECT_TRUE(program.running()); // waiting for the token after the line feed
        }
        RunResult result = program.finish();
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.files, reference.files);
    }
}

TEST(CommandLine, ArgumentsChangeNothing) {
    const std::string description = "FSMName Door\nContext C { A { e A { x } } }\n;";
    RunResult plain = runProgram(fsm2cppPath(), description);
    RunOptions withArguments;
    withArguments.arguments = {"door.fsm", "--help", "-o", "out"};
    RunResult argued = runProgram(fsm2cppPath(), description, withArguments);
    EXPECT_EQ(argued.exitStatus, plain.exitStatus);
    EXPECT_EQ(argued.standardOutput, plain.standardOutput);
    EXPECT_EQ(argued.standardError, plain.standardError);
    EXPECT_EQ(argued.files, plain.files);
    EXPECT_EQ(plain.standardOutput, ";");
}

} // namespace
