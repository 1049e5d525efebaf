// fsmsim: runs a machine from its description as the code that fsm2cpp generates would run it.
// The events come from the command line, from standard input one a line, or, on a terminal,
// from an interactive prompt; --cover prints event sequences that take every transition, and
// --replay compares a stored JSON Lines trace step by step; --paths prints paths that take every
// transition, --emit-test writes tests of the generated code from them, and --table prints the
// state-by-event table. The output goes to standard output, fsmcheck's findings and fsmsim's
// messages to standard error. No file is written but the stand-in context of --stub-context.
#include "analysis/analysis.h"
#include "check/edit_distance.h"
#include "check/render.h"
#include "check/runnable.h"
#include "programs/common/command_line.h"
#include "programs/common/process.h"
#include "sim/paths.h"
#include "sim/simulator.h"
#include "sim/table.h"
#include "sim/test_emitter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifdef FSM2CPP_LINE_EDITING
#include <editline/readline.h>
#endif

namespace fsm2cpp {

namespace {

constexpr const char* usageText =
    "Usage: fsmsim [OPTION]... FILE [EVENT]...\n"
    "Run the finite state machine described in FILE (- for standard input) as the C++ code that\n"
    "fsm2cpp generates runs it, and print the trace: the start state, then for each EVENT the\n"
    "transition that ran and its actions, or FSMError when none handles it. Without EVENT the\n"
    "events come from standard input, one a line; on a terminal fsmsim asks for them (type\n"
    ":help there).\n"
    "\n"
    "  --format=FORMAT    text (the default) or json (JSON Lines, one object a line)\n"
    "  --cover            print event sequences that together take every transition that can\n"
    "                     be taken, one a line\n"
    "  --replay=TRACE     run the events of a JSON Lines trace (- for standard input) and\n"
    "                     compare each step with it\n"
    "  --list-events      print the machine's events, one a line, in the order the\n"
    "                     description first names them\n"
    "  --paths, --paths=all\n"
    "                     print paths from the start that together take every transition\n"
    "                     that can be taken, as JSON Lines; =all adds a path for every\n"
    "                     event a reachable state does not handle, ending in FSMError\n"
    "  --emit-test=KIND   write a test of the generated code with one test per path: gtest\n"
    "                     (a GoogleTest source) or plain (a program without a framework)\n"
    "  --stub-context=DIR\n"
    "                     with --emit-test, also write into DIR a stand-in for the context\n"
    "                     class that records its calls, which the test then checks\n"
    "  --table            print the state-by-event table, in Markdown (--format=json: one\n"
    "                     JSON object)\n"
    "  --no-warnings      do not show warnings about the description\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "A description that fsm2cpp rejects, or whose behaviour is not defined, is not run;\n"
    "fsmcheck's messages say why.\n"
    "Exit status: 0 done, or the replay matched; 1 the machine cannot be run, an EVENT is not\n"
    "one of its events, the replay differs, the stand-in context cannot be written, or\n"
    "standard output cannot be written; 2 a usage error, or a file that cannot be read or is\n"
    "not a trace.\n";

constexpr const char* interactiveHelp =
    "Type one or more events, separated by blanks, or a command:\n"
    "  :events         the machine's events, and which the current state handles\n"
    "  :states         the states the machine can be in\n"
    "  :reset          back to the start state\n"
    "  :force STATE    make STATE the current state\n"
    "  :help           this text\n"
    "  :quit           leave (so does Ctrl-D)\n"
    "Ctrl-C drops the line being typed.\n";

enum class Mode { RUN, COVER, REPLAY, LIST_EVENTS, PATHS, EMIT_TEST, TABLE };
enum class Format { TEXT, JSON };

struct Settings {
    Mode mode = Mode::RUN;
    Format format = Format::TEXT;
    bool warnings = true;
    std::string file;
    bool haveFile = false;
    std::vector<std::string> events;
    std::string trace;
    bool formatGiven = false;
    bool errorPaths = false; // --paths=all
    TestFramework framework = TestFramework::GTEST;
    std::string stubDirectory;
};

constexpr int usageStatus = 2;
constexpr int failedStatus = 1;

// Text from the user as a message shows it: every byte that is not printable ASCII as \xNN, so
// that no byte of it reaches the terminal as a control and none cuts the message short.
void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            out += c;
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
}

constexpr std::size_t nameShown = 80; // the bytes of a name that a message shows at most

// A name from the user, in single quotes and escaped; a long one cut, with "..." after it.
std::string shown(std::string_view name) {
    std::string text = "'";
    appendEscaped(text, name.substr(0, nameShown));
    return text + (name.size() > nameShown ? "'..." : "'");
}

// Writes a line to standard error whole, whatever bytes it holds.
void writeError(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Standard output, buffered here in large pieces. The first failed write is remembered with its
// reason, and nothing more is written after it.
class Output {
  public:
    ~Output() { flush(); }
    std::string& buffer() { return buffer_; }
    // Writes out when enough has gathered.
    void written() {
        if (buffer_.size() >= 1 << 16)
            flush();
    }
    void flush() {
        errno = 0;
        if (errorNumber_ == 0 && !buffer_.empty() &&
            std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size())
            errorNumber_ = errno != 0 ? errno : EIO;
        buffer_.clear();
        if (errorNumber_ == 0 && std::fflush(stdout) != 0)
            errorNumber_ = errno != 0 ? errno : EIO;
    }
    bool failed() const { return errorNumber_ != 0; }
    // Writes out what is left, and says so when standard output failed: the status then is 1,
    // or the given one when that says of a failure already.
    int finish(int status) {
        flush();
        if (!failed())
            return status;
        std::string message =
            std::string("fsmsim: standard output: ") + std::strerror(errorNumber_) + "\n";
        std::fwrite(message.data(), 1, message.size(), stderr);
        return status == 0 ? failedStatus : status;
    }

  private:
    std::string buffer_;
    int errorNumber_ = 0;
};

// Writes a text to standard output and ends the process: status 0, or 1 when the write fails.
[[noreturn]] void writeAndExit(const std::string& text) {
    Output output;
    output.buffer() = text;
    exitProgram(output.finish(0));
}

[[noreturn]] void usageError(const std::string& message) {
    std::string text = "fsmsim: " + message + "\nTry 'fsmsim --help' for more information.\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    exitProgram(usageStatus);
}

// The option that chose a mode other than running events.
std::string optionOf(Mode mode) {
    switch (mode) {
    case Mode::COVER:
        return "--cover";
    case Mode::REPLAY:
        return "--replay";
    case Mode::PATHS:
        return "--paths";
    case Mode::EMIT_TEST:
        return "--emit-test";
    case Mode::TABLE:
        return "--table";
    default:
        return "--list-events";
    }
}

void setMode(Settings& settings, Mode mode) {
    // --paths chooses the paths that --emit-test writes tests of.
    bool pathsOfTest = (settings.mode == Mode::PATHS && mode == Mode::EMIT_TEST) ||
                       (settings.mode == Mode::EMIT_TEST && mode == Mode::PATHS);
    if (pathsOfTest) {
        settings.mode = Mode::EMIT_TEST;
        return;
    }
    if (settings.mode != Mode::RUN && settings.mode != mode)
        usageError(optionOf(settings.mode) + " and " + optionOf(mode) + " cannot go together");
    settings.mode = mode;
}

// The value of an option given as --NAME=VALUE or as --NAME VALUE, as fsm2dot takes it; false
// when argv[i] is not that option. An empty or missing value is a usage error that says how to
// give one.
bool optionValue(const char* name, const char* needed, int argc, char** argv, int& i,
                 std::string& value) {
    std::string_view argument = argv[i];
    std::size_t length = std::strlen(name);
    if (argument.substr(0, length) != name || (argument.size() > length && argument[length] != '='))
        return false;
    if (argument.size() > length)
        value = argument.substr(length + 1);
    else if (i + 1 < argc)
        value = argv[++i];
    else
        value.clear();
    if (value.empty())
        usageError(std::string(name) + " needs " + needed);
    return true;
}

// Options may stand anywhere before "--"; the first other argument is FILE, the rest events.
Settings readArguments(int argc, char** argv) {
    Settings settings;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        std::string value;
        bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            if (settings.haveFile)
                settings.events.push_back(argument);
            else
                settings.file = argument;
            settings.haveFile = true;
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            writeAndExit(usageText);
        } else if (argument == "--version") {
            writeAndExit(versionText("fsmsim"));
        } else if (optionValue("--format", "a format: --format=text or --format=json", argc, argv,
                               i, value)) {
            if (value != "text" && value != "json")
                usageError("--format takes text or json, not " + shown(value));
            settings.format = value == "json" ? Format::JSON : Format::TEXT;
            settings.formatGiven = true;
        } else if (argument == "--paths" || argument.rfind("--paths=", 0) == 0) {
            if (argument != "--paths" && argument != "--paths=all")
                usageError("--paths takes nothing or =all, not " + shown(argument.substr(8)));
            setMode(settings, Mode::PATHS);
            settings.errorPaths = argument == "--paths=all";
        } else if (optionValue("--emit-test", "a kind: --emit-test=gtest or --emit-test=plain",
                               argc, argv, i, value)) {
            if (value != "gtest" && value != "plain")
                usageError("--emit-test takes gtest or plain, not " + shown(value));
            setMode(settings, Mode::EMIT_TEST);
            settings.framework = value == "gtest" ? TestFramework::GTEST : TestFramework::PLAIN;
        } else if (optionValue("--stub-context", "a directory: --stub-context=DIR", argc, argv, i,
                               value)) {
            settings.stubDirectory = value;
        } else if (argument == "--table") {
            setMode(settings, Mode::TABLE);
        } else if (argument == "--cover") {
            setMode(settings, Mode::COVER);
        } else if (argument == "--list-events") {
            setMode(settings, Mode::LIST_EVENTS);
        } else if (optionValue("--replay", "a trace: --replay=TRACE", argc, argv, i, value)) {
            setMode(settings, Mode::REPLAY);
            settings.trace = value;
        } else if (argument == "--no-warnings") {
            settings.warnings = false;
        } else {
            usageError("unrecognized option " + shown(argument));
        }
    }
    if (!settings.haveFile)
        usageError("no FILE: name the description's file, or - for standard input");
    if (settings.mode != Mode::RUN && !settings.events.empty())
        usageError(optionOf(settings.mode) + " takes no EVENT");
    if (settings.mode == Mode::REPLAY && settings.format == Format::JSON)
        usageError("--format=json and --replay cannot go together: the replay's report is text");
    if (settings.mode == Mode::LIST_EVENTS && settings.format == Format::JSON)
        usageError("--format=json and --list-events cannot go together: the list is text");
    if (!settings.stubDirectory.empty() && settings.mode != Mode::EMIT_TEST)
        usageError("--stub-context goes with --emit-test: the stand-in is for its test");
    if (settings.mode == Mode::PATHS && settings.formatGiven && settings.format == Format::TEXT)
        usageError("--format=text and --paths cannot go together: the paths are JSON Lines");
    if (settings.mode == Mode::EMIT_TEST && settings.formatGiven)
        usageError("--format and --emit-test cannot go together: the test is C++");
    if (settings.mode == Mode::REPLAY && settings.trace == "-" && settings.file == "-")
        usageError("the description and the trace cannot both come from standard input");
    return settings;
}

// Set when Ctrl-C interrupts the interactive prompt: the line being typed is dropped, and the
// prompt shows again.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void noteInterrupt(int) {
    interrupted = 1;
}

// From here on, Ctrl-C interrupts the read that waits for a line (no SA_RESTART) instead of
// ending fsmsim.
void catchInterrupts() {
    struct sigaction action = {};
    action.sa_handler = noteInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

// Lines from a descriptor, read in blocks; before a read, which may wait, the output so far is
// written out, so that a program on the other end of a pipe sees each step of its events.
class LineReader {
  public:
    // interruptible: a read that Ctrl-C interrupts gives up the line (see catchInterrupts).
    LineReader(int descriptor, Output* output, bool interruptible = false)
        : descriptor_(descriptor), output_(output), interruptible_(interruptible) {}
    // The next line without its line end; false at the end of the input, or when Ctrl-C
    // interrupted the read (then interrupted is set, and the part of the line read is dropped).
    bool next(std::string& line) {
        line.clear();
        for (;;) {
            const char* start = block_ + position_;
            const char* end = block_ + filled_;
            const char* feed = static_cast<const char*>(std::memchr(start, '\n', end - start));
            if (feed != nullptr) {
                line.append(start, feed);
                position_ = std::size_t(feed - block_) + 1;
                trimCarriageReturn(line);
                return true;
            }
            line.append(start, end);
            position_ = filled_ = 0;
            if (ended_ || !fill()) {
                if (!ended_) {
                    line.clear();
                    return false;
                }
                // The last line, without a line feed.
                trimCarriageReturn(line);
                return !line.empty();
            }
        }
    }
    int errorNumber() const { return errorNumber_; }

  private:
    static void trimCarriageReturn(std::string& line) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
    bool fill() {
        if (output_ != nullptr)
            output_->flush();
        for (;;) {
            ssize_t count = read(descriptor_, block_, sizeof block_);
            if (count > 0) {
                filled_ = std::size_t(count);
                return true;
            }
            if (count < 0 && errno == EINTR) {
                if (interruptible_ && interrupted)
                    return false;
                continue;
            }
            if (count < 0)
                errorNumber_ = errno;
            ended_ = true;
            return false;
        }
    }

    int descriptor_;
    Output* output_;
    bool interruptible_;
    char block_[1 << 16];
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
    int errorNumber_ = 0;
};

std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    for (;;) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos)
            return words;
        std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
}

// The description, read and analysed; exits with status 2 when the file cannot be read.
Analysis readDescription(const Settings& settings, const std::string& shownName) {
    bool standardInput = settings.file == "-";
    int descriptor = standardInput ? 0 : open(settings.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        std::fprintf(stderr, "fsmsim: %s: %s\n", shownName.c_str(), std::strerror(errno));
        exitProgram(usageStatus);
    }
    AnalysisOptions withoutTrivia; // the run needs the model and fsmcheck's findings alone
    withoutTrivia.trivia = false;
    Analysis analysis = analyzeInput(readDescriptor(descriptor), withoutTrivia);
    if (!standardInput)
        close(descriptor);
    if (analysis.readErrorNumber != 0) {
        std::fprintf(stderr, "fsmsim: %s: %s\n", shownName.c_str(),
                     std::strerror(analysis.readErrorNumber));
        exitProgram(usageStatus);
    }
    return analysis;
}

std::string placeText(const std::string& file, const SourcePlace& place) {
    return file + ":" + std::to_string(place.line) + ":" +
           std::to_string(std::max(place.firstColumn, 1)) + ":";
}

// fsmcheck's findings in GCC's form, coloured on a terminal; warnings only when wanted.
void showFindings(CheckResult result, const std::string& file, bool warnings) {
    if (!warnings)
        result.findings.erase(std::remove_if(result.findings.begin(), result.findings.end(),
                                             [](const Finding& finding) {
                                                 return finding.severity == Severity::WARNING;
                                             }),
                              result.findings.end());
    const char* term = std::getenv("TERM");
    RenderOptions options;
    options.colour = isatty(2) && term != nullptr && std::strcmp(term, "dumb") != 0;
    std::fputs(renderText(result, file, options).c_str(), stderr);
}

constexpr std::size_t eventsNamed = 20;

// What fsmsim says of a name that is not one of the machine's names of a kind ("event", or
// "concrete state"): those names, the first twenty, and the likeliest one meant.
std::string notOneOfMessage(std::string_view name, const std::string& kind,
                            const std::vector<std::string_view>& names,
                            const std::string& machineName) {
    std::string message = shown(name) + " is not " + (kind[0] == 'e' ? "an " : "a ") + kind +
                          " of " + (machineName.empty() ? "the machine" : machineName);
    if (names.empty())
        return message + ", which has no " + kind + "s";
    std::string_view nearest;
    std::size_t nearestDistance = std::min<std::size_t>(2, name.size() / 2);
    for (std::string_view candidate : names) {
        std::size_t d = editDistance(name, candidate, nearestDistance);
        if (d <= nearestDistance && (nearest.empty() || d < nearestDistance)) {
            nearest = candidate;
            nearestDistance = d;
        }
    }
    if (!nearest.empty())
        message += " (did you mean '" + std::string(nearest) + "'?)";
    message += names.size() == 1 ? "; its " + kind + " is " : "; its " + kind + "s are ";
    for (std::size_t i = 0; i < names.size() && i < eventsNamed; ++i)
        message += (i > 0 ? ", " : "") + std::string(names[i]);
    if (names.size() > eventsNamed)
        message += " and " + std::to_string(names.size() - eventsNamed) + " more";
    return message;
}

std::string notAnEventMessage(std::string_view name, const Simulator& simulator,
                              const std::string& machineName) {
    std::vector<std::string_view> names;
    for (const EventStatus& event : simulator.events())
        names.push_back(event.name);
    return notOneOfMessage(name, "event", names, machineName);
}

// What fsmsim says of a name that cannot be forced: no state, or a super state.
std::string notAStateMessage(std::string_view name, const Simulator& simulator,
                             const std::string& machineName) {
    if (simulator.isSuperState(name))
        return shown(name) + " is a super state; the machine is only ever in a concrete state";
    return notOneOfMessage(name, "concrete state", simulator.concreteStates(), machineName);
}

struct Run {
    const Settings& settings;
    const StateModel& model;
    Simulator simulator;
    Output output;

    Run(const Settings& settings, const StateModel& model)
        : settings(settings), model(model), simulator(model) {}

    void writeStart() {
        if (settings.format == Format::JSON)
            appendStartJson(output.buffer(), simulator.currentState());
        else
            appendStartText(output.buffer(), simulator.currentState());
        output.written();
    }
    // The record of a state made current by hand, which --replay makes current again.
    void writeForce() {
        if (settings.format == Format::JSON)
            appendForceJson(output.buffer(), simulator.currentState());
        else
            appendForceText(output.buffer(), simulator.currentState());
        output.written();
    }
    // Fires one event and writes its step; false, and nothing written, when it is no event.
    bool step(std::string_view event) {
        Step step = simulator.fire(event);
        if (!step.isEvent)
            return false;
        if (settings.format == Format::JSON)
            appendStepJson(output.buffer(), step);
        else
            appendStepText(output.buffer(), step);
        output.written();
        return true;
    }
    void sayNotAnEvent(std::string_view name) {
        output.flush();
        writeError("fsmsim: " + notAnEventMessage(name, simulator, model.fsmName) + "\n");
    }
    // Runs one event of a script; false when the script ends there: the name is no event (the
    // status is then 1), or standard output failed.
    bool take(std::string_view event, int& status) {
        if (!step(event)) {
            sayNotAnEvent(event);
            status = failedStatus;
            return false;
        }
        return !output.failed();
    }
};

// The events of a script, from the command line or from standard input; an unknown event ends
// the run after the trace so far, and so does a failed write.
int runScript(Run& run) {
    run.writeStart();
    int status = 0;
    for (const std::string& event : run.settings.events)
        if (!run.take(event, status))
            return run.output.finish(status);
    if (run.settings.events.empty()) {
        LineReader reader(0, &run.output);
        std::string line;
        while (reader.next(line))
            for (std::string_view event : wordsOf(line))
                if (!run.take(event, status))
                    return run.output.finish(status);
        if (reader.errorNumber() != 0) {
            run.output.flush();
            writeError(std::string("fsmsim: standard input: ") +
                       std::strerror(reader.errorNumber()) + "\n");
            return run.output.finish(usageStatus);
        }
    }
    return run.output.finish(status);
}

// Interactive use: a prompt with the current state and the events it handles.
constexpr std::size_t promptEvents = 60; // the characters of events a prompt shows at most

std::string promptFor(const Simulator& simulator) {
    std::string handled;
    std::size_t left = 0;
    for (const EventStatus& event : simulator.events()) {
        if (!event.handled)
            continue;
        if (handled.size() + event.name.size() > promptEvents)
            ++left;
        else
            handled += (handled.empty() ? "" : " ") + std::string(event.name);
    }
    if (left > 0)
        handled += " +" + std::to_string(left);
    return std::string(simulator.currentState()) + " (" + handled + ")> ";
}

class LineSource {
  public:
    explicit LineSource(Run& run) : run_(run), reader_(0, nullptr, true) {}
    enum class Read { LINE, INTERRUPTED, END };
    // Shows the prompt and reads a line.
    Read next(const std::string& prompt, std::string& line);

  private:
    Run& run_;
    LineReader reader_;
};

#ifdef FSM2CPP_LINE_EDITING
// What Tab completes: readline's callbacks take no context, so they find it here.
const Simulator* completionSimulator = nullptr;
std::vector<std::string> completionWords;

char* nextCompletion(const char* text, int state) {
    static std::size_t index;
    if (state == 0)
        index = 0;
    std::size_t length = std::strlen(text);
    while (index < completionWords.size()) {
        const std::string& word = completionWords[index++];
        if (word.compare(0, length, text) == 0)
            return strdup(word.c_str());
    }
    return nullptr;
}

const char* const commandWords[] = {":events", ":states", ":reset", ":force", ":help", ":quit"};

char** complete(const char* text, int start, int) {
    rl_attempted_completion_over = 1;
    completionWords.clear();
    std::string before(rl_line_buffer, std::size_t(start));
    if (start == 0 && text[0] == ':')
        completionWords.assign(std::begin(commandWords), std::end(commandWords));
    else if (before.rfind(":force", 0) == 0)
        for (std::string_view state : completionSimulator->concreteStates())
            completionWords.emplace_back(state);
    else
        for (const EventStatus& event : completionSimulator->events())
            completionWords.emplace_back(event.name);
    return rl_completion_matches(text, nextCompletion);
}
#endif

LineSource::Read LineSource::next(const std::string& prompt, std::string& line) {
    interrupted = 0;
#ifdef FSM2CPP_LINE_EDITING
    (void)reader_;
    run_.output.flush();
    char* read = readline(prompt.c_str());
    if (read == nullptr)
        return interrupted ? Read::INTERRUPTED : Read::END;
    line = read;
    std::free(read);
    if (!wordsOf(line).empty())
        add_history(line.c_str());
    return Read::LINE;
#else
    run_.output.flush();
    writeError(prompt);
    if (reader_.next(line))
        return Read::LINE;
    return interrupted ? Read::INTERRUPTED : Read::END;
#endif
}

// Names one a line, each note in a column after the longest name (the longest of 40 bytes at
// most; a longer name pushes its own note along).
std::string listed(const std::vector<std::pair<std::string_view, std::string>>& names) {
    constexpr std::size_t widest = 40;
    std::size_t width = 0;
    for (const auto& [name, note] : names)
        width = std::max(width, std::min(name.size(), widest));
    std::string out;
    for (const auto& [name, note] : names) {
        out += "  ";
        out += name;
        if (!note.empty())
            out += std::string(width - std::min(name.size(), width) + 2, ' ') + note;
        out += "\n";
    }
    return out;
}

void listEvents(Run& run) {
    std::vector<std::pair<std::string_view, std::string>> names;
    for (const EventStatus& event : run.simulator.events()) {
        std::string note;
        if (!event.handled)
            note = "(not handled: FSMError)";
        else if (event.by != run.simulator.currentState())
            note = "(by " + std::string(event.by) + ")";
        names.emplace_back(event.name, note);
    }
    run.output.flush();
    writeError(names.empty() ? "  the machine has no events\n" : listed(names));
}

void listStates(Run& run) {
    std::vector<std::pair<std::string_view, std::string>> names;
    for (std::string_view state : run.simulator.concreteStates())
        names.emplace_back(state, state == run.simulator.currentState() ? "(current)" : "");
    run.output.flush();
    writeError(listed(names));
}

void say(Run& run, const std::string& message) {
    run.output.flush();
    writeError(message + "\n");
}

// One command line; false for :quit.
bool runCommand(Run& run, const std::vector<std::string_view>& words) {
    std::string_view command = words[0];
    if (command == ":quit" || command == ":q" || command == ":exit")
        return false;
    if (command == ":help") {
        run.output.flush();
        std::fputs(interactiveHelp, stderr);
    } else if (command == ":events") {
        listEvents(run);
    } else if (command == ":states") {
        listStates(run);
    } else if (command == ":reset") {
        run.simulator.reset();
        run.writeStart();
    } else if (command == ":force") {
        if (words.size() != 2)
            say(run, ":force takes one state: :force STATE");
        else if (run.simulator.force(words[1]))
            run.writeForce();
        else
            say(run, notAStateMessage(words[1], run.simulator, run.model.fsmName));
    } else {
        say(run, shown(command) + " is not a command; :help lists them");
    }
    return true;
}

// What Ctrl-C leaves on the line: the terminal itself echoes "^C" when it reads the line, but not
// while libedit reads it.
#ifdef FSM2CPP_LINE_EDITING
constexpr const char* interruptShown = "^C\n";
#else
constexpr const char* interruptShown = "\n";
#endif

int runInteractive(Run& run, const std::string& shownName) {
#ifdef FSM2CPP_LINE_EDITING
    completionSimulator = &run.simulator;
    rl_attempted_completion_function = complete;
    rl_outstream = stderr; // the prompt and what is typed, beside fsmsim's other messages
#endif
    say(run, (run.model.fsmName.empty() ? std::string("The machine") : run.model.fsmName) +
                 " from " + shownName + ". Type events, or :help.");
    run.writeStart();
    catchInterrupts();
    LineSource source(run);
    std::string line;
    for (;;) {
        LineSource::Read read = source.next(promptFor(run.simulator), line);
        if (read == LineSource::Read::INTERRUPTED) {
            // Ctrl-C: the line is dropped; the prompt shows again on a line of its own.
            run.output.flush();
            writeError(interruptShown);
            continue;
        }
        if (read == LineSource::Read::END) {
            // Ctrl-D: the shell's prompt starts on a line of its own.
            run.output.flush();
            writeError("\n");
            break;
        }
        std::vector<std::string_view> words = wordsOf(line);
        if (words.empty())
            continue;
        if (words[0][0] == ':') {
            if (!runCommand(run, words))
                break;
            continue;
        }
        for (std::string_view event : words)
            if (!run.step(event)) {
                run.sayNotAnEvent(event);
                break;
            }
        if (run.output.failed())
            break;
    }
    return run.output.finish(0);
}

// --list-events: the machine's events one a line, in the order the description first names
// them, for scripts and completions.
int listAllEvents(const StateModel& model) {
    Output output;
    for (const EventStatus& event : Simulator(model).events()) {
        output.buffer() += event.name;
        output.buffer() += '\n';
        output.written();
    }
    return output.finish(0);
}

// The note of --cover when no sequence takes anything: the start state handles no event.
std::string nothingToCoverNote(const StateModel& model, const std::string& shownName) {
    std::string_view start = Simulator(model).startState();
    const State* state = model.findState(start);
    return placeText(shownName, placeOf(state->headMention, *state->name)) +
           " note: no transition can be taken: the start state '" + std::string(start) +
           "' handles no event, so there is no sequence to write\n";
}

// --cover: the sequences on standard output; the pairs that cannot be taken as notes, on
// standard error in GCC's form, or in the JSON Lines.
int runCover(const Settings& settings, const StateModel& model, const std::string& shownName) {
    Coverage coverage = coverTransitions(model);
    Output output;
    bool json = settings.format == Format::JSON;
    for (const auto& sequence : coverage.sequences) {
        if (output.failed())
            break;
        std::string& out = output.buffer();
        out += json ? "{\"sequence\":[" : "";
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            if (i > 0)
                out += json ? "," : " ";
            out += json ? "\"" + std::string(sequence[i]) + "\"" : std::string(sequence[i]);
        }
        out += json ? "]}\n" : "\n";
        output.written();
    }
    std::string notes;
    UntakenReasons reasons(model);
    if (coverage.pairs == 0)
        notes += nothingToCoverNote(model, shownName);
    for (const UntakenPair& pair : coverage.untaken) {
        if (json)
            output.buffer() += "{\"unreachable\":\"" + std::string(pair.state) + "\",\"event\":\"" +
                               std::string(pair.event) + "\"}\n";
        else
            notes += placeText(shownName, pair.statePlace) + " note: " + reasons.note(pair) + "\n";
        output.written();
    }
    output.flush();
    writeError(notes);
    return output.finish(0);
}

// The notes of --cover and --paths on standard error: the pairs that no path can take, or that
// the start state handles no event.
std::string untakenNotes(const std::vector<UntakenPair>& untaken, std::size_t pairs,
                         const StateModel& model, const std::string& shownName) {
    std::string notes;
    UntakenReasons reasons(model);
    if (pairs == 0)
        notes += nothingToCoverNote(model, shownName);
    for (const UntakenPair& pair : untaken)
        notes += placeText(shownName, pair.statePlace) + " note: " + reasons.note(pair) + "\n";
    return notes;
}

// --paths: the paths as JSON Lines on standard output, the notes of --cover on standard error.
int runPaths(const Settings& settings, const StateModel& model, const std::string& shownName) {
    PathSet paths = transitionPaths(model, settings.errorPaths);
    Output output;
    writePathsJson(paths, output.buffer(), [&] {
        output.flush();
        return !output.failed();
    });
    writeError(untakenNotes(paths.untaken, paths.pairs, model, shownName));
    return output.finish(0);
}

// Writes a whole file through a temporary one beside it and a rename, so that a reader never
// sees half of it; false, with the reason in errno, when it cannot.
bool writeWholeFile(const std::string& path, const std::string& text) {
    std::string temporary = path + ".fsmsim-new";
    int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t count = write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            int saved = count < 0 ? errno : EIO;
            close(descriptor);
            unlink(temporary.c_str());
            errno = saved;
            return false;
        }
        written += std::size_t(count);
    }
    if (close(descriptor) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        int saved = errno;
        unlink(temporary.c_str());
        errno = saved;
        return false;
    }
    return true;
}

// The file's contents, or false when it cannot be read (errno says why).
bool readWholeFile(const std::string& path, std::string& text) {
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    text.clear();
    char block[1 << 14];
    for (;;) {
        ssize_t count = read(descriptor, block, sizeof block);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            int saved = count < 0 ? errno : 0;
            close(descriptor);
            errno = saved;
            return count == 0;
        }
        text.append(block, std::size_t(count));
    }
}

// The directory and those above it that are missing.
bool makeDirectories(const std::string& directory) {
    for (std::size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
        std::string prefix = directory.substr(0, slash);
        struct stat status = {};
        if (stat(prefix.c_str(), &status) != 0 && mkdir(prefix.c_str(), 0755) != 0 &&
            errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// --stub-context: the stand-in's files in the directory. A file is rewritten only when its
// text changes, and never when it is not one that fsmsim wrote: that may be the real context.
bool writeStubContext(const Settings& settings, const StateModel& model,
                      const std::string& shownName) {
    std::vector<StubFile> files = stubContextFiles(model, shownName);
    if (files.empty()) {
        writeError("fsmsim: " + shownName +
                   ": the description names no Header, so the stand-in context has no file "
                   "to go in\n");
        return false;
    }
    if (!makeDirectories(settings.stubDirectory)) {
        writeError("fsmsim: " + settings.stubDirectory + ": " + std::strerror(errno) + "\n");
        return false;
    }
    for (const StubFile& file : files) {
        std::string path = settings.stubDirectory + "/" + file.name;
        std::string old;
        if (readWholeFile(path, old)) {
            if (old == file.text)
                continue;
            if (old.rfind(stubMarker, 0) != 0) {
                writeError("fsmsim: " + path +
                           ": not a stand-in that fsmsim wrote; left as it is, and no test "
                           "written\n");
                return false;
            }
        } else if (errno != ENOENT) {
            writeError("fsmsim: " + path + ": " + std::strerror(errno) + "\n");
            return false;
        }
        if (!writeWholeFile(path, file.text)) {
            writeError("fsmsim: " + path + ": " + std::strerror(errno) + "\n");
            return false;
        }
    }
    return true;
}

// --emit-test: the stand-in context first, when asked for, then the test on standard output.
int runEmitTest(const Settings& settings, const StateModel& model, const std::string& shownName) {
    if (!settings.stubDirectory.empty() && !writeStubContext(settings, model, shownName))
        return failedStatus;
    PathSet paths = transitionPaths(model, settings.errorPaths);
    TestOptions options;
    options.framework = settings.framework;
    options.checkCalls = !settings.stubDirectory.empty();
    options.descriptionName = shownName;
    Output output;
    emitPathTest(model, paths, options, output.buffer(), [&] {
        output.flush();
        return !output.failed();
    });
    writeError(untakenNotes(paths.untaken, paths.pairs, model, shownName));
    return output.finish(0);
}

// --table: the state-by-event table, in Markdown or as one JSON object.
int runTable(const Settings& settings, const StateModel& model) {
    MachineTable table = machineTable(model);
    Output output;
    output.buffer() = settings.format == Format::JSON ? tableJson(table) : tableMarkdown(table);
    return output.finish(0);
}

// --replay: each record of the trace against what the machine does.
class Replay {
  public:
    Replay(const Settings& settings, const StateModel& model, Output& output)
        : settings_(settings), model_(model), simulator_(model), output_(output) {}

    int run() {
        int descriptor =
            settings_.trace == "-" ? 0 : open(settings_.trace.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            return fail(usageStatus, shownTrace() + ": " + std::strerror(errno));
        LineReader reader(descriptor, nullptr);
        std::string line;
        int status = -1;
        while (status < 0 && reader.next(line)) {
            ++lineNumber_;
            if (line.find_first_not_of(" \t") != std::string::npos)
                status = replayRecord(line);
        }
        if (descriptor != 0)
            close(descriptor);
        if (status >= 0)
            return status;
        if (reader.errorNumber() != 0)
            return fail(usageStatus, shownTrace() + ": " + std::strerror(reader.errorNumber()));
        if (records_ == 0)
            return fail(usageStatus, shownTrace() + ": no records; a trace must start with " +
                                         "{\"start\":STATE}, as fsmsim --format=json writes it");
        output_.buffer() += shownTrace() + ": " + std::to_string(steps_) +
                            (steps_ == 1 ? " step" : " steps") + " as recorded\n";
        return 0;
    }

  private:
    std::string shownTrace() const { return settings_.trace == "-" ? "<stdin>" : settings_.trace; }
    std::string where() const { return shownTrace() + ":" + std::to_string(lineNumber_); }

    int fail(int status, const std::string& message) {
        output_.flush();
        writeError("fsmsim: " + message + "\n");
        return status;
    }

    // -1 to go on, else the exit status.
    int replayRecord(const std::string& line) {
        nlohmann::json expected = nlohmann::json::parse(line, nullptr, false);
        if (expected.is_discarded() || !expected.is_object())
            return fail(usageStatus, where() + ": a record must be a JSON object, one a line");
        std::string kind;
        if (std::string problem = kindOf(expected, kind); !problem.empty())
            return fail(usageStatus, where() + ": " + problem);
        if (records_++ == 0 && kind != "start")
            return fail(usageStatus, where() + ": a trace must start with {\"start\":STATE}");
        std::string actual;
        if (kind == "start") {
            simulator_.reset();
            appendStartJson(actual, simulator_.currentState());
        } else if (kind == "force") {
            std::string state = expected["force"];
            if (!simulator_.force(state))
                return differs(line, notAStateMessage(state, simulator_, model_.fsmName) + "\n");
            appendForceJson(actual, simulator_.currentState());
        } else {
            ++steps_;
            std::string event = expected["event"];
            Step step = simulator_.fire(event);
            if (!step.isEvent)
                return differs(line, notAnEventMessage(event, simulator_, model_.fsmName) + "\n");
            appendStepJson(actual, step);
        }
        if (nlohmann::json::parse(actual) != expected)
            return differs(line, actual);
        return -1;
    }

    // Which kind of record it is: the one key of "start", "event" and "force" that it has,
    // whose value must be a string. Empty when it is a record, else what it lacks.
    static std::string kindOf(const nlohmann::json& record, std::string& kind) {
        static constexpr const char* kinds[] = {"start", "event", "force"};
        for (const char* key : kinds) {
            auto value = record.find(key);
            if (value == record.end())
                continue;
            if (!kind.empty())
                return "a record must have just one of \"start\", \"event\" and \"force\"";
            if (!value->is_string())
                return "\"" + std::string(key) + "\" must be a string, not " +
                       withArticle(value->type_name());
            kind = key;
        }
        if (kind.empty())
            return "a record must have \"start\", \"event\" or \"force\"";
        return "";
    }
    static std::string withArticle(std::string_view typeName) {
        if (typeName == "null")
            return "null";
        return (typeName[0] == 'a' || typeName[0] == 'o' ? "an " : "a ") + std::string(typeName);
    }

    int differs(const std::string& expected, const std::string& actual) {
        std::string_view trimmed = expected;
        trimmed.remove_prefix(trimmed.find_first_not_of(" \t"));
        trimmed = trimmed.substr(0, trimmed.find_last_not_of(" \t") + 1);
        std::string& out = output_.buffer();
        out += where() + ": the machine differs from the trace\n  expected: ";
        appendEscaped(out, trimmed);
        out += "\n  actual:   " + actual;
        return failedStatus;
    }

    const Settings& settings_;
    const StateModel& model_;
    Simulator simulator_;
    Output& output_;
    int lineNumber_ = 0;
    std::size_t records_ = 0;
    std::size_t steps_ = 0;
};

} // namespace

} // namespace fsm2cpp

using namespace fsm2cpp;

int main(int argc, char** argv) {
    // A filter: SIGPIPE keeps its default, so that a reader that has gone ends fsmsim quietly.
    ensureStandardStreamsOfFilter();
    installOutOfMemoryHandler();
    Settings settings = readArguments(argc, argv);
    std::string shownName = settings.file == "-" ? "<stdin>" : settings.file;
    Analysis analysis = readDescription(settings, shownName);
    RunCheck check = checkRun(analysis);
    showFindings(std::move(check.findings), shownName, settings.warnings);
    if (!check.runnable) {
        std::fprintf(stderr, "fsmsim: %s: the machine is not run\n", shownName.c_str());
        exitProgram(failedStatus);
    }
    const StateModel& model = *analysis.model;

    if (settings.mode == Mode::COVER)
        exitProgram(runCover(settings, model, shownName));
    if (settings.mode == Mode::LIST_EVENTS)
        exitProgram(listAllEvents(model));
    if (settings.mode == Mode::PATHS)
        exitProgram(runPaths(settings, model, shownName));
    if (settings.mode == Mode::EMIT_TEST)
        exitProgram(runEmitTest(settings, model, shownName));
    if (settings.mode == Mode::TABLE)
        exitProgram(runTable(settings, model));
    if (settings.mode == Mode::REPLAY) {
        Output output;
        int status = Replay(settings, model, output).run();
        exitProgram(output.finish(status));
    }
    Run run(settings, model);
    // At a terminal, fsmsim asks for the events, on standard error, so that the trace on standard
    // output may go to a file; a description read from the terminal ends with Ctrl-D, and the
    // events are then asked for on the same terminal.
    bool interactive = settings.events.empty() && isatty(0) && isatty(2);
    exitProgram(interactive ? runInteractive(run, shownName) : runScript(run));
}
