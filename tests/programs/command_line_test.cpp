// The one rule for every program's arguments: the forms of an option, operands, "--", and what
// is wrong with them.
#include "programs/common/command_line.h"

#include <gtest/gtest.h>

using namespace fsm2cpp;

namespace {

// The third field is a short form of the option. The fourth replaces the wording "a value:
// --NAME=VALUE" in the message about a missing value, as the replay cases show.
const std::vector<OptionRule> rules = {
    {"format", OptionValue::REQUIRED},
    {"paths", OptionValue::OPTIONAL},
    {"in-place", OptionValue::NONE, "-i"},
    {"replay", OptionValue::REQUIRED, {}, "a trace: --replay=TRACE"},
};

// The line read back as one text: each option as name[=value], then the operands, or the problem.
std::string readBack(std::vector<const char*> arguments) {
    // The reader expects the program's name first, as in argv, and the count includes it. The
    // vector is a copy, so the caller's case keeps its own arguments.
    arguments.insert(arguments.begin(), "program");
    CommandLine line = readCommandLine(int(arguments.size()), arguments.data(), rules);
    // A problem hides whatever was read before it.
    if (!line.problem.empty())
        return "problem: " + line.problem;
    std::string text;
    if (line.help)
        text += "help ";
    if (line.version)
        text += "version ";
    // An option without a value shows no "=", which tells --paths from --paths=all. Each item ends
    // in a blank, so expected texts do too.
    for (const GivenOption& option : line.options)
        text += std::string(option.name) + (option.value ? "=" + *option.value : "") + " ";
    for (const std::string& operand : line.operands)
        text += "[" + operand + "] ";
    return text;
}

struct Case {
    std::vector<const char*> arguments;
    const char* expected;
};

} // namespace

// An optional value is taken only after "=", so in "--paths a.fsm" the file stays an operand. A
// required one may also be the next argument, but an empty one, as in "--format=", counts as
// missing. After "--" everything is an operand.
TEST(CommandLine, ReadsEveryFormOfAnOption) {
    const Case cases[] = {
        {{}, ""},
        {{"--format=json", "a.fsm"}, "format=json [a.fsm] "},
        {{"--format", "json", "a.fsm"}, "format=json [a.fsm] "},
        {{"a.fsm", "--format", "json"}, "format=json [a.fsm] "},
        {{"--paths", "a.fsm"}, "paths [a.fsm] "},
        {{"--paths=all", "a.fsm"}, "paths=all [a.fsm] "},
        {{"-i", "a.fsm", "--in-place"}, "in-place in-place [a.fsm] "},
        {{"-", "--", "--format", "-i"}, "[-] [--format] [-i] "},
        {{"--help", "--version"}, "help version "},
        {{"--format="}, "problem: --format needs a value: --format=VALUE"},
        {{"--format"}, "problem: --format needs a value: --format=VALUE"},
        {{"--in-place=yes"}, "problem: --in-place takes no value"},
        {{"--formats=json"}, "problem: unrecognized option '--formats=json'"},
        {{"-x"}, "problem: unrecognized option '-x'"},
        // A value in the next argument is taken whatever it looks like: "-" is standard input.
        {{"--replay", "-", "a.fsm"}, "replay=- [a.fsm] "},
        {{"--replay"}, "problem: --replay needs a trace: --replay=TRACE"},
        // The problem stops the reading: what follows it is not looked at.
        {{"--bogus", "--help"}, "problem: unrecognized option '--bogus'"},
        {{"--\x1b[2J"}, "problem: unrecognized option '--\\x1b[2J'"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* argument : c.arguments)
            shown += std::string(argument) + " ";
        EXPECT_EQ(readBack(c.arguments), c.expected) << shown;
    }
}

// Both values are kept in the line, and last picks the later one. The count of 3 includes the
// program's name.
TEST(CommandLine, TheLastValueOfAnOptionCounts) {
    const char* arguments[] = {"program", "--format=text", "--format=json"};
    CommandLine line = readCommandLine(3, arguments, rules);
    ASSERT_NE(line.last("format"), nullptr);
    EXPECT_EQ(*line.last("format")->value, "json");
    EXPECT_FALSE(line.has("paths"));
}

TEST(CommandLine, EveryProgramSaysItsVersionInOneForm) {
    std::string text = versionText("fsmsim");
    EXPECT_EQ(text.rfind("fsmsim (fsm2cpp) " + std::string(toolkitVersion()) + "\nCopyright", 0),
              0u)
        << text;
}

TEST(CommandLine, AUsageErrorPointsToTheHelpAndShowsTheArgumentSafely) {
    EXPECT_EQ(usageErrorText("fsmfmt", "-i needs files"),
              "fsmfmt: -i needs files\nTry 'fsmfmt --help' for more information.\n");
    std::string longName(100, 'x');
    // Only the first 80 of the 100 characters are shown, and the dots stand outside the closing
    // quote, so they cannot be taken for part of the argument.
    EXPECT_EQ(quotedArgument(longName), "'" + std::string(80, 'x') + "'...");
    // Escaping works byte by byte: the tab becomes \x09, and the two bytes of one UTF-8 character
    // become two escapes.
    EXPECT_EQ(quotedArgument("a\tb\xc3\xa9"), "'a\\x09b\\xc3\\xa9'");
}
