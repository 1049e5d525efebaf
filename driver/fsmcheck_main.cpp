// fsmcheck: checks FSM descriptions for everything that fsm2cpp rejects and everything that
// stops the code it writes from compiling, and warns of likely mistakes. Reads each FILE, or
// standard input for "-" or when no file is given, and writes no file. Diagnostics go to
// standard output in GCC's form; the exit status is 2 after a usage error or a file that could
// not be read, otherwise 1 when an error was found, otherwise 0.
#include "check/checker.h"
#include "driver/process.h"
#include "driver/version.h"
#include "source/source_lines.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fsm2cpp {

namespace {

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
    "  --format=FORMAT    text (GCC's form, the default) or json (one array)\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "A comment '// fsmcheck: disable=CODE[,CODE]' silences warnings on the next line, or in the\n"
    "whole file when it stands before the first item.\n"
    "Exit status: 0 no error, 1 errors found, 2 a usage error or a file that could not be read.\n"
    "The codes and their fixes are listed in fsmcheck(1).\n";

enum class Format { TEXT, JSON };

// What the command line asks for. After readArguments, files holds at least one name and colour is
// the final decision, with the terminal and the format already taken into account.
struct Settings {
    CheckOptions check;
    Format format = Format::TEXT;
    bool colour = false;
    std::vector<std::string> files;
};

// Never returns, and callers rely on it: addDisabledCodes uses entry right after its null check
// without a branch of its own.
[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "fsmcheck: %s\nTry 'fsmcheck --help' for more information.\n",
                 message.c_str());
    exitProgram(2);
}

// Takes one code off the front of the comma-separated list in each round and stops the run at the
// first code that is unknown or names an error. An empty list disables nothing.
void addDisabledCodes(std::string_view list, CheckOptions& options) {
    while (!list.empty()) {
        std::string_view code = list.substr(0, list.find(','));
        // Drops the code and its comma; the minimum covers the last code, which has no comma. For
        // "a,b" the first round removes 2 bytes and leaves "b", and the second removes min(2, 1) =
        // 1 and ends the loop.
        list.remove_prefix(std::min(code.size() + 1, list.size()));
        const CheckCode* entry = findCheckCode(code);
        if (entry == nullptr)
            usageError("unknown code '" + std::string(code) + "' in --disable");
        if (entry->severity != Severity::WARNING)
            usageError("'" + std::string(code) + "' is an error; only warnings can be disabled");
        options.disabledCodes.emplace_back(code);
    }
}

bool colourWanted(std::string_view when) {
    if (when == "always")
        return true;
    if (when == "never")
        return false;
    if (when != "auto")
        usageError("--color takes auto, always or never, not '" + std::string(when) + "'");
    // "auto" looks at descriptor 1 because the diagnostics go to standard output. An unset TERM
    // counts as no colour, just as "dumb" does.
    const char* term = std::getenv("TERM");
    return isatty(1) && term != nullptr && std::strcmp(term, "dumb") != 0;
}

// Goes through the arguments once, so files and options may be mixed. Repeated --disable options
// add up, while for --color and --format the last one wins.
Settings readArguments(int argc, char** argv) {
    Settings settings;
    std::string colour = "auto";
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        // "-" is tested before the option branches so that it stays a file name, which main reads
        // as standard input. After "--", names that begin with a dash are files too.
        if (optionsEnded || argument == "-" || argument.substr(0, 1) != "-") {
            settings.files.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            std::fputs(usageText, stdout);
            // The flush comes before the exit so that help that could not be written gives status
            // 2 instead of 0.
            exitProgram(std::fflush(stdout) == 0 ? 0 : 2);
        } else if (argument == "--version") {
            std::printf("fsmcheck (fsm2cpp) %s\n%s", FSM2CPP_VERSION, licenceNotice);
            exitProgram(std::fflush(stdout) == 0 ? 0 : 2);
        } else if (argument == "--werror") {
            settings.check.warningsAsErrors = true;
        } else if (argument.substr(0, 10) == "--disable=") {
            addDisabledCodes(argument.substr(10), settings.check);
        } else if (argument == "--color") {
            colour = "always";
        } else if (argument.substr(0, 8) == "--color=") {
            colour = std::string(argument.substr(8));
        } else if (argument == "--format=json") {
            settings.format = Format::JSON;
        } else if (argument == "--format=text") {
            settings.format = Format::TEXT;
        } else {
            usageError("unrecognized option '" + std::string(argument) + "'");
        }
    }
    // Decided after the loop, so the order of --color and --format does not matter. With JSON the
    // result is false whatever --color says, which keeps escape sequences out of the array.
    settings.colour = settings.format == Format::TEXT && colourWanted(colour);
    if (settings.files.empty())
        settings.files.emplace_back("-");
    return settings;
}

// GCC's colours: the place in bold, then the severity's colour for its word and the code.
struct Colours {
    bool on;
    // Returns the text unchanged when colours are off, so writeLocus builds coloured and plain
    // output along the same path.
    std::string paint(std::string_view text, const char* colour) const {
        if (!on)
            return std::string(text);
        return std::string("\33[") + colour + "m\33[K" + std::string(text) + "\33[m\33[K";
    }
};

const char* severityColour(std::string_view word) {
    if (word == "error")
        return "01;31";
    if (word == "warning")
        return "01;35";
    // Left for "note", the one other word that writeLocus is given.
    return "01;36";
}

// The source line as shown, tabs expanded to the next multiple of 8 and control bytes shown as
// <XX>, and the display columns where the place starts and ends.
struct ShownLine {
    std::string text;
    // Display columns count from 0, and caretEnd is the last column covered, not the one after it.
    int caretStart = 0;
    int caretEnd = 0;
};

// Walks the line byte by byte, keeping the display width so far, and translates the place's byte
// columns, which count from 1, into display columns. For a tab followed by "ab" and a place at
// column 2, the tab fills columns 0 to 7, so the caret starts and ends at 8.
ShownLine showLine(std::string_view line, const SourcePlace& place) {
    ShownLine shown;
    int width = 0;
    auto mark = [&](int column, int displayStart, int displayEnd) {
        if (column == place.firstColumn)
            shown.caretStart = displayStart;
        if (column >= place.firstColumn && column <= place.lastColumn)
            shown.caretEnd = displayEnd;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(line[i]);
        int start = width;
        if (byte == '\t') {
            // A tab takes at least one column: at width 3 it runs to 8, and at width 8 it runs on
            // to 16.
            int next = (width / 8 + 1) * 8;
            shown.text.append(static_cast<std::size_t>(next - width), ' ');
            width = next;
        } else if (byte < 32 || byte == 127) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "<%02x>", byte);
            shown.text += escaped;
            // The escape is always four characters, such as "<1b>", so the width grows by the same
            // amount as the text.
            width += 4;
        } else {
            shown.text += static_cast<char>(byte);
            if (byte < 0x80 || byte >= 0xc0)
                ++width; // a UTF-8 continuation byte adds no column
        }
        mark(static_cast<int>(i) + 1, start, std::max(start, width - 1));
    }
    // A place past the end of the line matches no byte in the loop, so its caret is worked out
    // here. With five plain characters and firstColumn 6, caretStart is 5 + (6 - 5 - 1) = 5, just
    // after the last character.
    if (place.firstColumn > static_cast<int>(line.size()))
        shown.caretStart = width + (place.firstColumn - static_cast<int>(line.size()) - 1);
    // caretEnd is still 0 when no byte fell within the place. Raising it keeps caretEnd -
    // caretStart from going negative, which writeLocus needs because it casts the difference to an
    // unsigned size.
    if (shown.caretEnd < shown.caretStart)
        shown.caretEnd = shown.caretStart;
    return shown;
}

// A line longer than this is shown as the part around the place, marked "..." where it is cut,
// so that a finding on a long line costs the part shown, not the whole line.
constexpr std::size_t longestLineShown = 512;
// The bytes kept on each side of the place. The place itself is not shortened, so a long one makes
// the window longer.
constexpr std::size_t contextShown = 160;

// The text is a view into the caller's line, which must outlive the window.
struct LineWindow {
    std::string_view text;
    SourcePlace place; // its columns counted within text
    bool cutBefore = false;
    bool cutAfter = false;
};

// Short lines come back whole, with the place unchanged. For a 1000-byte line and columns 500 to
// 504, first is 499 and last 503, so the window runs from offset 339 up to 664, and the place
// becomes columns 161 to 165 within it.
LineWindow windowOf(std::string_view line, const SourcePlace& place) {
    LineWindow window{line, place};
    if (line.size() <= longestLineShown)
        return window;
    // Turns the column into an offset from 0. A column below 1 counts as the first, and one past
    // the end is held at the line's size, so the substr below cannot start outside the line.
    std::size_t first = std::min<std::size_t>(std::max(place.firstColumn, 1) - 1, line.size());
    // Held at first or later, so a place whose last column lies before its first still gives a
    // window that ends after it starts.
    std::size_t last = std::max<std::size_t>(first, std::max(place.lastColumn, 1) - 1);
    std::size_t from = first > contextShown ? first - contextShown : 0;
    std::size_t to = std::min(line.size(), last + 1 + contextShown);
    window.text = line.substr(from, to - from);
    // Both columns move by the bytes cut off in front, so showLine can work on the window as if it
    // were the whole line.
    window.place.firstColumn -= static_cast<int>(from);
    window.place.lastColumn -= static_cast<int>(from);
    window.cutBefore = from > 0;
    window.cutAfter = to < line.size();
    return window;
}

// Appends three lines for one finding or note: the place with its message, the source line, and
// the caret line under it. Notes pass an empty code, which leaves out the brackets.
void writeLocus(std::string& out, const std::string& file, const SourcePlace& place,
                const char* severity, const std::string& message, const std::string& code,
                const SourceLines& lines, const Colours& colours) {
    // A column below 1 is printed as 1; windowOf applies the same floor when it picks the part of
    // the line to show.
    std::string locus = file + ":" + std::to_string(place.line) + ":" +
                        std::to_string(std::max(place.firstColumn, 1)) + ":";
    out += colours.paint(locus, "01");
    out += " ";
    out += colours.paint(std::string(severity) + ":", severityColour(severity));
    out += " " + message;
    if (!code.empty())
        out += " [" + colours.paint(code, severityColour(severity)) + "]";
    out += "\n";
    LineWindow window = windowOf(lines.line(place.line), place);
    ShownLine shown = showLine(window.text, window.place);
    std::string before = window.cutBefore ? "..." : "";
    // The line number right-aligned in five columns, or as wide as it is, as GCC shows it; the
    // caret line's margin is as wide.
    std::string number = std::to_string(place.line);
    std::size_t marginWidth = std::max<std::size_t>(number.size(), 5);
    out += std::string(marginWidth - number.size(), ' ') + number + " | " + before + shown.text +
           (window.cutAfter ? "..." : "") + "\n";
    std::string caret = "^";
    // The "^" covers the first column and a "~" each further one: caretStart 8 and caretEnd 10
    // give "^~~".
    caret.append(static_cast<std::size_t>(shown.caretEnd - shown.caretStart), '~');
    // The caret is padded by the width of the leading "..." as well, since that pushes the shown
    // text three columns to the right.
    out += std::string(marginWidth, ' ') + " | " +
           std::string(before.size() + static_cast<std::size_t>(shown.caretStart), ' ') +
           colours.paint(caret, "01;32") + "\n";
}

void writeText(std::string& out, const std::string& file, const CheckResult& result,
               const Colours& colours) {
    // Built once for the file and shared by its findings and their notes, instead of looking
    // through the text anew for each.
    SourceLines lines(result.text);
    for (const Finding& finding : result.findings) {
        const char* severity = finding.severity == Severity::ERROR ? "error" : "warning";
        writeLocus(out, file, finding.place, severity, finding.message, finding.code, lines,
                   colours);
        for (const FindingNote& note : finding.notes)
            writeLocus(out, file, note.place, "note", note.message, "", lines, colours);
    }
}

// The columns stay in bytes as the place holds them, without the expansion of tabs that the text
// form applies. end_column is raised to column when the place ends before it starts.
nlohmann::json placeJson(const SourcePlace& place) {
    return {{"line", place.line},
            {"column", place.firstColumn},
            {"end_column", std::max(place.lastColumn, place.firstColumn)}};
}

// Adds the findings to the one array shared by the files, so each entry carries its own file name.
void appendJson(nlohmann::json& all, const std::string& file, const CheckResult& result) {
    for (const Finding& finding : result.findings) {
        nlohmann::json entry = {{"file", file}};
        entry.update(placeJson(finding.place));
        entry["severity"] = finding.severity == Severity::ERROR ? "error" : "warning";
        entry["code"] = finding.code;
        entry["message"] = finding.message;
        // Set explicitly so that a finding without notes shows an empty array and not null.
        entry["notes"] = nlohmann::json::array();
        for (const FindingNote& note : finding.notes) {
            nlohmann::json shown = placeJson(note.place);
            shown["message"] = note.message;
            entry["notes"].push_back(shown);
        }
        all.push_back(entry);
    }
}

// A true result only means that stdio took the bytes, which may still be in its buffer; main's
// last flush finds a later failure.
bool writeOut(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

} // namespace

} // namespace fsm2cpp

using namespace fsm2cpp;

int main(int argc, char** argv) {
    // Has to come before the first open, so that a description file cannot be given the number of
    // a standard stream.
    ensureStandardStreams();
    installOutOfMemoryHandler();
    Settings settings = readArguments(argc, argv);
    Colours colours{settings.colour};

    // These three flags are only ever raised, so a later file that is fine does not hide an
    // earlier failure.
    bool unreadable = false;
    bool errors = false;
    bool writeFailed = false;
    nlohmann::json all = nlohmann::json::array();
    for (const std::string& file : settings.files) {
        bool isStandardInput = file == "-";
        int descriptor = isStandardInput ? 0 : open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            std::fprintf(stderr, "fsmcheck: %s: %s\n", file.c_str(), std::strerror(errno));
            unreadable = true;
            // One file that cannot be opened does not keep the remaining ones from being checked.
            continue;
        }
        CheckResult result = checkDescription(readDescriptor(descriptor), settings.check);
        if (!isStandardInput)
            close(descriptor);
        std::string shownName = isStandardInput ? "<stdin>" : file;
        // Opening can succeed where reading fails: on Linux a directory opens read-only and then
        // gives EISDIR. The findings of such a file are dropped, as they would describe incomplete
        // input.
        if (result.readErrorNumber != 0) {
            std::fprintf(stderr, "fsmcheck: %s: %s\n", shownName.c_str(),
                         std::strerror(result.readErrorNumber));
            unreadable = true;
            continue;
        }
        // Looks at the severity alone, so --werror affects the exit status only through what
        // checkDescription makes of it.
        for (const Finding& finding : result.findings)
            errors = errors || finding.severity == Severity::ERROR;
        // JSON is held back until the last file because the output is a single array; text is
        // written file by file. After a failed write no more text is written, but the other files
        // are still checked.
        if (settings.format == Format::JSON) {
            appendJson(all, shownName, result);
        } else {
            std::string out;
            writeText(out, shownName, result, colours);
            writeFailed = writeFailed || !writeOut(out);
        }
    }
    // The array is written even without findings, as "[]", so a reader always gets valid JSON.
    if (settings.format == Format::JSON)
        // Names may hold bytes that are not UTF-8; JSON shows each as U+FFFD.
        writeFailed =
            writeFailed ||
            !writeOut(all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    // The flush runs first because buffered output may fail only now. This status 2 takes
    // precedence over the result of the checks.
    if (std::fflush(stdout) != 0 || writeFailed || std::ferror(stdout)) {
        std::fprintf(stderr, "fsmcheck: standard output: %s\n", std::strerror(errno));
        exitProgram(2);
    }
    // A file that could not be read outweighs errors found: one missing file and one with errors
    // give 2, not 1.
    exitProgram(unreadable ? 2 : errors ? 1 : 0);
}
