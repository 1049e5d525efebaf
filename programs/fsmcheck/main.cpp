// fsmcheck: checks FSM descriptions for everything that fsm2cpp rejects and everything that
// stops the code it writes from compiling, and warns of likely mistakes. Reads each FILE, or
// standard input for "-" or when no file is given, and writes no file. Diagnostics go to
// standard output in GCC's form; the exit status is 2 after a usage error or a file that could
// not be read, otherwise 1 when an error was found, otherwise 0.
#include "check/checker.h"
#include "check/render.h"
#include "programs/common/command_line.h"
#include "programs/common/process.h"
#include "programs/fsmcheck/json_report.h"
#include "programs/fsmcheck/sarif_report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fsm2cpp {

namespace {

// The options table, formatNamed and addDisabledCodes decide what is accepted; this text is kept
// by hand beside them, so a new option or format has to be added here as well.
constexpr const char* usageText =
    "Usage: fsmcheck [OPTION]... [FILE]...\n"
    "Check FSM descriptions for fsm2cpp: every error that fsm2cpp reports or that stops the\n"
    "generated C++ from compiling, and warnings of likely mistakes. With no FILE, or when FILE\n"
    "is -, read standard input.\n"
    "\n"
    "  --color=WHEN       colour the diagnostics: auto (on a terminal), always or never\n"
    "  --werror           treat warnings as errors\n"
    "  --disable=CODE[,CODE]...\n"
    "                     do not report these warnings\n"
    "  --explain=CODE     explain the code, with an example and the fix, and exit\n"
    "  --format=FORMAT    text (GCC's form, the default), json (one array) or sarif\n"
    "                     (a SARIF 2.1.0 log, with the rules and the fixes)\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "A comment '// fsmcheck: disable=CODE[,CODE]' silences warnings on the next line, or in the\n"
    "whole file when it stands before the first item.\n"
    "Exit status: 0 no error, 1 errors found, 2 a usage error or a file that could not be read.\n"
    "The codes and their fixes are listed in fsmcheck(1), and by --explain with no code.\n";

enum class Format { TEXT, JSON, SARIF };

// What readArguments makes of the command line. On its return files holds at least one name, and
// colour can be true only for the text format.
struct Settings {
    CheckOptions check;
    Format format = Format::TEXT;
    bool colour = false;
    std::vector<std::string> files;
};

[[noreturn]] void usageError(const std::string& problem) {
    exitWithUsageError("fsmcheck", problem);
}

// Takes the list apart at its commas and appends to what options already holds, so a second
// --disable adds to the first. The first code that is unknown, or that names an error, ends the
// program.
void addDisabledCodes(std::string_view list, CheckOptions& options) {
    while (!list.empty()) {
        std::string_view code = list.substr(0, list.find(','));
        // Drops the code and its comma. The last code has no comma after it, and the min keeps the
        // step within the list: "a,b" loses 2 of its 3 characters first, then min(2, 1) = 1.
        list.remove_prefix(std::min(code.size() + 1, list.size()));
        const CodeEntry* entry = findCode(code);
        if (entry == nullptr)
            usageError("unknown code '" + std::string(code) + "' in --disable");
        if (entry->severity != Severity::WARNING)
            usageError("'" + std::string(code) + "' is an error; only warnings can be disabled");
        options.disabledCodes.emplace_back(code);
    }
}

// --explain=CODE: the code's explanation; with no code, every code with its summary.
[[noreturn]] void explain(std::string_view name) {
    std::string text;
    if (name.empty()) {
        // Names are padded to a column of 26: a name of 10 characters gets 16 blanks. One of 25 or
        // more gets a single blank, since the min keeps the unsigned subtraction from wrapping.
        for (const CodeEntry& entry : codeEntries)
            text += std::string(entry.name) +
                    std::string(26 - std::min<std::size_t>(entry.name.size(), 25), ' ') +
                    (entry.severity == Severity::ERROR ? "error    " : "warning  ") +
                    std::string(entry.summary) + "\n";
    } else {
        const CodeEntry* entry = findCode(name);
        if (entry == nullptr)
            usageError("unknown code '" + std::string(name) + "' in --explain");
        text = explainCode(*entry);
    }
    std::fputs(text.c_str(), stdout);
    // The text may still sit in stdio's buffer, so the flush has to come before the status is
    // chosen.
    exitProgram(std::fflush(stdout) == 0 ? 0 : 2);
}

// The words always and never decide by themselves, without a look at the terminal, and a word
// other than the three ends the program.
bool colourWanted(std::string_view when) {
    if (when == "always")
        return true;
    if (when == "never")
        return false;
    if (when != "auto")
        usageError("--color takes auto, always or never, not '" + std::string(when) + "'");
    const char* term = std::getenv("TERM");
    // TERM may be unset, so the null test must stand before strcmp. Descriptor 1 is the one
    // tested, because the findings go to standard output.
    return isatty(1) && term != nullptr && std::strcmp(term, "dumb") != 0;
}

// The rules that readCommandLine works from; readArguments matches the same names again, so an
// option needs both an entry here and a branch there. It dereferences the values of disable and
// format without a test, so these two must stay REQUIRED, while color and explain are tested for a
// value first.
const std::vector<OptionRule> options = {
    {"color", OptionValue::OPTIONAL},
    {"werror"},
    {"disable", OptionValue::REQUIRED, {}, "codes: --disable=CODE[,CODE]..."},
    {"explain", OptionValue::OPTIONAL},
    {"format", OptionValue::REQUIRED, {}, "a format: --format=text, json or sarif"},
};

// Names are compared exactly, so "JSON" is a usage error.
Format formatNamed(std::string_view name) {
    if (name == "json")
        return Format::JSON;
    if (name == "sarif")
        return Format::SARIF;
    if (name != "text")
        usageError("--format takes text, json or sarif, not " + quotedArgument(name));
    return Format::TEXT;
}

Settings readArguments(int argc, char** argv) {
    CommandLine line = readCommandLine(argc, argv, options);
    // Help and version are looked at before the problem, so they win when the command line yields
    // both.
    if (line.help)
        exitWithText("fsmcheck", usageText, 2);
    if (line.version)
        exitWithText("fsmcheck", versionText("fsmcheck"), 2);
    if (!line.problem.empty())
        usageError(line.problem);
    // --explain takes its code after '=' or as the argument after it, and reads no file.
    if (const GivenOption* explained = line.last("explain"))
        explain(explained->value        ? *explained->value
                : line.operands.empty() ? std::string()
                                        : line.operands.front());
    Settings settings;
    // Kept as a word until the loop is over, because whether colour matters depends on the final
    // format.
    std::string colour = "auto";
    // Options are taken in the order given: the last --color and the last --format win. A bare
    // --color means always.
    for (const GivenOption& option : line.options) {
        if (option.name == "werror")
            settings.check.warningsAsErrors = true;
        else if (option.name == "disable")
            addDisabledCodes(*option.value, settings.check);
        else if (option.name == "color")
            colour = option.value ? *option.value : "always";
        else if (option.name == "format")
            settings.format = formatNamed(*option.value);
    }
    settings.files = line.operands;
    // The short circuit means that the terminal is consulted for the text format alone.
    settings.colour = settings.format == Format::TEXT && colourWanted(colour);
    // A SARIF log carries the findings' fixes; the other forms show none.
    settings.check.fixes = settings.format == Format::SARIF;
    // Naming standard input here spares main a separate case for an empty list.
    if (settings.files.empty())
        settings.files.emplace_back("-");
    return settings;
}

// The working directory, which relative file names start from; "/" when it cannot be told.
std::string currentDirectory() {
    // getcwd fails with ERANGE when the path does not fit, and the buffer then doubles: 4096, 8192
    // and so on. Another error, such as a working directory that has been removed, would not go
    // away with more room, so it ends the loop.
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    // The returned string is a copy up to the terminating null, without the unused rest of the
    // buffer.
    return buffer.data();
}

// True means only that stdio took all the bytes; a failure can still show at the flush in main.
bool writeOut(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

} // namespace

} // namespace fsm2cpp

using namespace fsm2cpp;

// Checks the files one by one; one that cannot be read is reported and skipped, so the others are
// still checked. Text is written after each file, while JSON and SARIF are gathered and written
// once after the loop, because each is a single document.
int main(int argc, char** argv) {
    ensureStandardStreamsOfFilter();
    installOutOfMemoryHandler();
    Settings settings = readArguments(argc, argv);
    RenderOptions render;
    render.colour = settings.colour;

    bool unreadable = false;
    bool errors = false;
    // Once this is set, the short circuits below skip further writes, but the remaining files are
    // still checked for the messages on standard error.
    bool writeFailed = false;
    JsonReport json;
    // Both reports exist whatever the format; the one not chosen stays without findings and is not
    // written.
    SarifReport sarif(toolkitVersion(), currentDirectory());
    for (const std::string& file : settings.files) {
        bool isStandardInput = file == "-";
        int descriptor = isStandardInput ? 0 : open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            std::fprintf(stderr, "fsmcheck: %s: %s\n", file.c_str(), std::strerror(errno));
            unreadable = true;
            continue;
        }
        CheckResult result = checkDescription(readDescriptor(descriptor), settings.check);
        if (!isStandardInput)
            close(descriptor);
        // The name for people to read. The SARIF report gets the plain file instead, since it
        // recognises standard input by "-".
        std::string shownName = isStandardInput ? "<stdin>" : file;
        // A file can open and still fail to be read, as a directory does. Its result is then
        // dropped whole.
        if (result.readErrorNumber != 0) {
            std::fprintf(stderr, "fsmcheck: %s: %s\n", shownName.c_str(),
                         std::strerror(result.readErrorNumber));
            unreadable = true;
            continue;
        }
        for (const Finding& finding : result.findings)
            errors = errors || finding.severity == Severity::ERROR;
        if (settings.format == Format::JSON)
            json.add(result, shownName);
        else if (settings.format == Format::SARIF)
            sarif.add(result, file);
        else
            writeFailed = writeFailed || !writeOut(renderText(result, shownName, render));
    }
    if (settings.format == Format::JSON)
        writeFailed = writeFailed || !writeOut(json.text());
    if (settings.format == Format::SARIF)
        writeFailed = writeFailed || !writeOut(sarif.text());
    // The flush comes first so that buffered bytes are tried before the outcome is judged; ferror
    // also catches an error that stdio noted earlier. A failure here gives 2 whatever the check
    // found.
    if (std::fflush(stdout) != 0 || writeFailed || std::ferror(stdout)) {
        std::fprintf(stderr, "fsmcheck: standard output: %s\n", std::strerror(errno));
        exitProgram(2);
    }
    // An unreadable file outranks found errors: with one of each, the status is 2.
    exitProgram(unreadable ? 2 : errors ? 1 : 0);
}
