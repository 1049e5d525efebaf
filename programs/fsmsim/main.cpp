// fsmsim: runs a machine from its description as the code that fsm2cpp generates would run it.
// The events come from the command line, from standard input one a line, or, on a terminal,
// from an interactive prompt; --cover prints event sequences that take every transition, and
// --replay compares a stored JSON Lines trace step by step; --paths prints paths that take every
// transition, --emit-test writes tests of the generated code from them, and --table prints the
// state-by-event table. The output goes to standard output, fsmcheck's findings and fsmsim's
// messages to standard error. No file is written but the stand-in context of --stub-context.
#include "analysis/analysis.h"
#include "check/render.h"
#include "check/runnable.h"
#include "programs/common/command_line.h"
#include "programs/common/process.h"
#include "sim/paths.h"
#include "sim/session.h"
#include "sim/simulator.h"
#include "sim/table.h"
#include "sim/test_emitter.h"
#include "sim/trace_replay.h"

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

enum class Mode { RUN, COVER, REPLAY, LIST_EVENTS, PATHS, EMIT_TEST, TABLE };

struct Settings {
    Mode mode = Mode::RUN;
    TraceFormat format = TraceFormat::TEXT;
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

[[noreturn]] void usageError(const std::string& problem) {
    exitWithUsageError("fsmsim", problem);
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

const std::vector<OptionRule> options = {
    {"format", OptionValue::REQUIRED, {}, "a format: --format=text or --format=json"},
    {"paths", OptionValue::OPTIONAL},
    {"emit-test", OptionValue::REQUIRED, {}, "a kind: --emit-test=gtest or --emit-test=plain"},
    {"stub-context", OptionValue::REQUIRED, {}, "a directory: --stub-context=DIR"},
    {"table"},
    {"cover"},
    {"list-events"},
    {"replay", OptionValue::REQUIRED, {}, "a trace: --replay=TRACE"},
    {"no-warnings"},
};

// Takes one option into the settings, in the order given.
void takeOption(const GivenOption& option, Settings& settings) {
    const std::string value = option.value.value_or("");
    if (option.name == "format") {
        if (value != "text" && value != "json")
            usageError("--format takes text or json, not " + quotedArgument(value));
        settings.format = value == "json" ? TraceFormat::JSON : TraceFormat::TEXT;
        settings.formatGiven = true;
    } else if (option.name == "paths") {
        if (option.value && value != "all")
            usageError("--paths takes nothing or =all, not " + quotedArgument(value));
        setMode(settings, Mode::PATHS);
        settings.errorPaths = option.value.has_value();
    } else if (option.name == "emit-test") {
        if (value != "gtest" && value != "plain")
            usageError("--emit-test takes gtest or plain, not " + quotedArgument(value));
        setMode(settings, Mode::EMIT_TEST);
        settings.framework = value == "gtest" ? TestFramework::GTEST : TestFramework::PLAIN;
    } else if (option.name == "stub-context") {
        settings.stubDirectory = value;
    } else if (option.name == "table") {
        setMode(settings, Mode::TABLE);
    } else if (option.name == "cover") {
        setMode(settings, Mode::COVER);
    } else if (option.name == "list-events") {
        setMode(settings, Mode::LIST_EVENTS);
    } else if (option.name == "replay") {
        setMode(settings, Mode::REPLAY);
        settings.trace = value;
    } else if (option.name == "no-warnings") {
        settings.warnings = false;
    }
}

// The first operand is FILE, the rest events.
Settings readArguments(int argc, char** argv) {
    CommandLine line = readCommandLine(argc, argv, options);
    if (line.help)
        writeAndExit(usageText);
    if (line.version)
        writeAndExit(versionText("fsmsim"));
    if (!line.problem.empty())
        usageError(line.problem);
    Settings settings;
    for (const GivenOption& option : line.options)
        takeOption(option, settings);
    settings.haveFile = !line.operands.empty();
    if (settings.haveFile) {
        settings.file = line.operands.front();
        settings.events.assign(line.operands.begin() + 1, line.operands.end());
    }
    if (!settings.haveFile)
        usageError("no FILE: name the description's file, or - for standard input");
    if (settings.mode != Mode::RUN && !settings.events.empty())
        usageError(optionOf(settings.mode) + " takes no EVENT");
    if (settings.mode == Mode::REPLAY && settings.format == TraceFormat::JSON)
        usageError("--format=json and --replay cannot go together: the replay's report is text");
    if (settings.mode == Mode::LIST_EVENTS && settings.format == TraceFormat::JSON)
        usageError("--format=json and --list-events cannot go together: the list is text");
    if (!settings.stubDirectory.empty() && settings.mode != Mode::EMIT_TEST)
        usageError("--stub-context goes with --emit-test: the stand-in is for its test");
    if (settings.mode == Mode::PATHS && settings.formatGiven &&
        settings.format == TraceFormat::TEXT)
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

// The run of events: from the command line, from standard input, or typed at the prompt.
struct Run {
    const Settings& settings;
    const StateModel& model;
    Session session;
    Output output;

    Run(const Settings& settings, const StateModel& model)
        : settings(settings), model(model), session(model, settings.format) {}

    void writeStart() {
        session.writeStart(output.buffer());
        output.written();
    }
    // Writes what the session says on standard error, after the trace so far.
    void say(const std::string& messages) {
        output.flush();
        writeError(messages);
    }
    // Runs one event of a script; false when the script ends there: the name is no event (the
    // status is then 1), or standard output failed.
    bool take(std::string_view event, int& status) {
        if (!session.step(event, output.buffer())) {
            say("fsmsim: " + session.notAnEvent(event) + "\n");
            status = failedStatus;
            return false;
        }
        output.written();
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
            run.say(std::string("fsmsim: standard input: ") + std::strerror(reader.errorNumber()) +
                    "\n");
            return run.output.finish(usageStatus);
        }
    }
    return run.output.finish(status);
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
const Session* completionSession = nullptr;
std::vector<std::string> completionWords;

char* nextCompletion(const char*, int state) {
    static std::size_t index;
    if (state == 0)
        index = 0;
    if (index < completionWords.size())
        return strdup(completionWords[index++].c_str());
    return nullptr;
}

char** complete(const char* text, int start, int) {
    rl_attempted_completion_over = 1;
    completionWords =
        completionSession->completions(std::string_view(rl_line_buffer, std::size_t(start)), text);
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

// What Ctrl-C leaves on the line: the terminal itself echoes "^C" when it reads the line, but not
// while libedit reads it.
#ifdef FSM2CPP_LINE_EDITING
constexpr const char* interruptShown = "^C\n";
#else
constexpr const char* interruptShown = "\n";
#endif

int runInteractive(Run& run, const std::string& shownName) {
#ifdef FSM2CPP_LINE_EDITING
    completionSession = &run.session;
    rl_attempted_completion_function = complete;
    rl_outstream = stderr; // the prompt and what is typed, beside fsmsim's other messages
#endif
    run.say(run.session.greeting(shownName));
    run.writeStart();
    catchInterrupts();
    LineSource source(run);
    std::string line;
    for (;;) {
        LineSource::Read read = source.next(run.session.prompt(), line);
        if (read == LineSource::Read::INTERRUPTED) {
            // Ctrl-C: the line is dropped; the prompt shows again on a line of its own.
            run.say(interruptShown);
            continue;
        }
        if (read == LineSource::Read::END) {
            // Ctrl-D: the shell's prompt starts on a line of its own.
            run.say("\n");
            break;
        }
        Session::Reply reply = run.session.typed(line, run.output.buffer());
        run.output.written();
        if (!reply.messages.empty())
            run.say(reply.messages);
        if (reply.quit || run.output.failed())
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
    bool json = settings.format == TraceFormat::JSON;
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
    output.buffer() =
        settings.format == TraceFormat::JSON ? tableJson(table) : tableMarkdown(table);
    return output.finish(0);
}

// --replay: each record of the trace against what the machine does; the report on standard
// output, a trace that cannot be read or is none on standard error.
int runReplay(const Settings& settings, const StateModel& model, Output& output) {
    std::string shownTrace = settings.trace == "-" ? "<stdin>" : settings.trace;
    auto fail = [&](const std::string& message) {
        output.flush();
        writeError("fsmsim: " + message + "\n");
        return usageStatus;
    };
    int descriptor = settings.trace == "-" ? 0 : open(settings.trace.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return fail(shownTrace + ": " + std::strerror(errno));
    TraceReplay replay(model, shownTrace);
    LineReader reader(descriptor, nullptr);
    std::string line;
    ReplayVerdict verdict;
    while (verdict.kind == ReplayVerdict::GOING && reader.next(line))
        verdict = replay.line(line);
    if (descriptor != 0)
        close(descriptor);
    if (verdict.kind == ReplayVerdict::GOING) {
        if (reader.errorNumber() != 0)
            return fail(shownTrace + ": " + std::strerror(reader.errorNumber()));
        verdict = replay.end();
    }
    if (verdict.kind == ReplayVerdict::NOT_A_TRACE)
        return fail(verdict.text);
    output.buffer() += verdict.text;
    return verdict.kind == ReplayVerdict::MATCHED ? 0 : failedStatus;
}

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
        int status = runReplay(settings, model, output);
        exitProgram(output.finish(status));
    }
    Run run(settings, model);
    // At a terminal, fsmsim asks for the events, on standard error, so that the trace on standard
    // output may go to a file; a description read from the terminal ends with Ctrl-D, and the
    // events are then asked for on the same terminal.
    bool interactive = settings.events.empty() && isatty(0) && isatty(2);
    exitProgram(interactive ? runInteractive(run, shownName) : runScript(run));
}
