// The one way every program of the toolkit reads its arguments, and says how it is used.
//
// An option is "--name", or "--name=VALUE", or "--name VALUE" when it takes a value; a short
// alias such as "-i" stands for its long name. Options may stand anywhere before "--", after
// which everything is an operand; "-" (standard input) and every argument that does not start
// with "-" is an operand. "--help" and "--version" are every program's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fsm2cpp {

enum class OptionValue {
    NONE,     // --name
    REQUIRED, // --name=VALUE or --name VALUE; an empty VALUE is a problem
    OPTIONAL, // --name or --name=VALUE (never the next argument, which may be an operand)
};

// How one of a program's options is written.
struct OptionRule {
    std::string_view name; // without its dashes: "format"
    OptionValue value = OptionValue::NONE;
    std::string_view alias = {}; // a short form with its dash, "-i", or empty
    // What a REQUIRED option says it needs when its value is missing or empty, after
    // "--name needs ": "a format: --format=text or --format=json". Empty: "a value:
    // --name=VALUE".
    std::string_view needs = {};
};

struct GivenOption {
    std::string_view name; // the option's long name, whichever form was given
    std::optional<std::string> value;
};

struct CommandLine {
    std::vector<GivenOption> options; // in the order given
    std::vector<std::string> operands;
    bool help = false;    // --help came before any problem
    bool version = false; // --version came before any problem
    std::string problem;  // what is wrong with the arguments; empty when nothing is

    // The last value given for the option, or none when it was not given.
    const GivenOption* last(std::string_view name) const;
    bool has(std::string_view name) const { return last(name) != nullptr; }
};

// Reads the arguments up to the first problem, which it describes.
CommandLine readCommandLine(int argc, const char* const* argv,
                            const std::vector<OptionRule>& rules);

// Text from the user as a message shows it, in single quotes: every byte that is not printable
// ASCII as \xNN, so that none reaches the terminal as a control, and a text longer than 80
// bytes cut, with "..." after the quote.
std::string quotedArgument(std::string_view text);

// What a program writes on standard error after a usage error: "NAME: PROBLEM" and the line that
// points to --help.
std::string usageErrorText(std::string_view program, std::string_view problem);

// What --version prints, the same for every program: "NAME (fsm2cpp) VERSION", who wrote it and
// under which licence.
std::string versionText(std::string_view program);

// The version of the toolkit, set once in the top CMakeLists.txt.
std::string_view toolkitVersion();

// The status of every program after a usage error.
inline constexpr int usageErrorStatus = 2;

// Writes the usage error on standard error and ends the process with usageErrorStatus.
[[noreturn]] void exitWithUsageError(std::string_view program, std::string_view problem);

// Writes the text (--help's or --version's) on standard output and ends the process: status 0,
// or, when the text could not be written, failureStatus after "NAME: standard output: REASON".
[[noreturn]] void exitWithText(std::string_view program, std::string_view text, int failureStatus);

} // namespace fsm2cpp
