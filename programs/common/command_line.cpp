/*
 * Reads argv in one pass from left to right and words the messages and exits that the programs
 * share. readCommandLine deals with operands, "--", "--help" and "--version" itself and hands
 * other arguments to readOption, which finds the rule, checks the value and then either stores the
 * option or sets the problem. Reading never ends the process: the caller inspects the result and
 * chooses between exitWithUsageError and exitWithText.
 */
#include "programs/common/command_line.h"

#include "fsm2cpp_version.h"
#include "programs/common/process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fsm2cpp {

namespace {

// Matches the full name, so an abbreviation finds nothing. The result points into rules.
const OptionRule* findRule(const std::vector<OptionRule>& rules, std::string_view name) {
    for (const OptionRule& rule : rules)
        if (rule.name == name)
            return &rule;
    return nullptr;
}

const OptionRule* findAlias(const std::vector<OptionRule>& rules, std::string_view alias) {
    for (const OptionRule& rule : rules)
        if (!rule.alias.empty() && rule.alias == alias)
            return &rule;
    return nullptr;
}

// A rule "format" with needs "a format" gives "--format needs a format"; without needs it gives
// "--format needs a value: --format=VALUE".
std::string neededValue(const OptionRule& rule) {
    std::string dashed = "--" + std::string(rule.name);
    if (!rule.needs.empty())
        return dashed + " needs " + std::string(rule.needs);
    return dashed + " needs a value: " + dashed + "=VALUE";
}

// Reads the option at argv[at], moving at past a value in the next argument. False, with the
// problem set, when it is no option of the program or its value is wrong.
bool readOption(int argc, const char* const* argv, int& at, const std::vector<OptionRule>& rules,
                CommandLine& line) {
    std::string_view argument = argv[at];
    const OptionRule* rule = nullptr;
    std::optional<std::string> value;
    if (argument.substr(0, 2) == "--") {
        std::string_view body = argument.substr(2);
        std::size_t equals = body.find('=');
        // Without "=", equals is npos and the whole body is the name. The first "=" splits, so
        // "--format=a=b" gives the value "a=b".
        rule = findRule(rules, body.substr(0, equals));
        if (equals != std::string_view::npos)
            value = std::string(body.substr(equals + 1));
    } else {
        rule = findAlias(rules, argument);
    }
    if (rule == nullptr) {
        line.problem = "unrecognized option " + quotedArgument(argument);
        return false;
    }
    switch (rule->value) {
    case OptionValue::NONE:
        if (value) {
            line.problem = "--" + std::string(rule->name) + " takes no value";
            return false;
        }
        break;
    case OptionValue::REQUIRED:
        // Takes the next argument whatever it looks like, even "--help"; advancing at keeps the
        // caller's loop from reading it again.
        if (!value && at + 1 < argc)
            value = std::string(argv[++at]);
        if (!value || value->empty()) {
            line.problem = neededValue(*rule);
            return false;
        }
        break;
    case OptionValue::OPTIONAL:
        break;
    }
    // The name is a view of the rule's text, which must outlive the CommandLine.
    line.options.push_back({rule->name, std::move(value)});
    return true;
}

} // namespace

const GivenOption* CommandLine::last(std::string_view name) const {
    // Searching from the back lets a repeated option override: "--format=dot --format=mermaid"
    // yields mermaid.
    for (auto option = options.rbegin(); option != options.rend(); ++option)
        if (option->name == name)
            return &*option;
    return nullptr;
}

CommandLine readCommandLine(int argc, const char* const* argv,
                            const std::vector<OptionRule>& rules) {
    CommandLine line;
    bool optionsEnded = false;
    for (int at = 1; at < argc; ++at) {
        std::string_view argument = argv[at];
        // The size test leaves "-" an operand, and an empty argument too, before argument[0] is
        // read.
        bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            line.operands.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else if (!readOption(argc, argv, at, rules, line)) {
            // Later arguments stay unread, but a help or version flag already set remains beside
            // the problem.
            return line;
        }
    }
    return line;
}

std::string quotedArgument(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    constexpr std::size_t shownBytes = 80;
    std::string quoted = "'";
    for (char c : text.substr(0, shownBytes)) {
        // Where char is signed, a byte above 127 would be negative and index hex out of range.
        // Byte 27 becomes \x1b: 27 >> 4 is 1, 27 & 15 is 11.
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            quoted += c;
        } else {
            quoted += "\\x";
            quoted += hex[byte >> 4];
            quoted += hex[byte & 15];
        }
    }
    return quoted + (text.size() > shownBytes ? "'..." : "'");
}

std::string usageErrorText(std::string_view program, std::string_view problem) {
    std::string name(program);
    return name + ": " + std::string(problem) + "\nTry '" + name +
           " --help' for more information.\n";
}

std::string_view toolkitVersion() {
    return FSM2CPP_VERSION;
}

std::string versionText(std::string_view program) {
    return std::string(program) + " (fsm2cpp) " + FSM2CPP_VERSION +
           "\n"
           "Copyright (c) 2026 the fsm2cpp developers.\n"
           "Licence: MIT. The files that fsm2cpp generates belong to whoever generates them and "
           "carry\nnone of its terms.\n";
}

void exitWithUsageError(std::string_view program, std::string_view problem) {
    std::string text = usageErrorText(program, problem);
    std::fwrite(text.data(), 1, text.size(), stderr);
    exitProgram(usageErrorStatus);
}

void exitWithText(std::string_view program, std::string_view text, int failureStatus) {
    // Cleared so that an older error is not reported as the reason; EIO serves when the failed
    // write sets none.
    errno = 0;
    bool written =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (written)
        exitProgram(0);
    int reason = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "%.*s: standard output: %s\n", int(program.size()), program.data(),
                 std::strerror(reason));
    exitProgram(failureStatus);
}

} // namespace fsm2cpp
