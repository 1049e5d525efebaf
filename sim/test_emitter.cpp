// The tests are tables of steps, one per path, run by a small template at the top of the file,
// so that the file stays short for large machines and several generated files can share one
// translation unit (a unity build): the template is guarded, and every name the file defines
// carries the machine's.
#include "sim/test_emitter.h"

#include "codegen/generator.h"
#include "sim/machine.h"

#include <algorithm>
#include <functional>

namespace fsm2cpp {

namespace {

// Names of the description are letters, digits, '.' and '_'; a C++ literal all the same.
void appendLiteral(std::string& out, std::string_view text) {
    // Copies the part up to the first quote or backslash in one go, which for most names is the
    // whole, and goes through the rest byte by byte. The text a"b is written as "a\"b", its own
    // quotes included.
    out += '"';
    std::size_t plain = 0;
    while (plain < text.size() && text[plain] != '"' && text[plain] != '\\')
        ++plain;
    out.append(text.data(), plain);
    for (char c : text.substr(plain)) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

std::string literal(std::string_view text) {
    std::string out;
    appendLiteral(out, text);
    return out;
}

// Walks the registry's chain and then turns the result round. stubContextFiles depends on the
// order, as the first header is the one that gets the class.
std::vector<std::string_view> oldestFirst(const NameRegistry& registry) {
    std::vector<std::string_view> names;
    for (const NameEntry* entry = registry.first(); entry != nullptr; entry = entry->next)
        names.push_back(entry->name());
    std::reverse(names.begin(), names.end());
    return names;
}

bool isEvent(const StateModel& model, std::string_view name) {
    return model.eventNames.find(name) != nullptr;
}

// The actions the context receives: the generated code calls an action by its name on the
// machine object, where an event or another member of the machine's class hides the context's.
std::vector<std::string_view> contextActions(const StateModel& model) {
    Machine machine(model, false);
    // Entries are collected rather than names, because actionTarget looks an action up by its
    // entry.
    std::vector<const NameEntry*> entries;
    for (const NameEntry* entry = model.actionNames.first(); entry != nullptr; entry = entry->next)
        entries.push_back(entry);
    std::reverse(entries.begin(), entries.end());
    std::vector<std::string_view> actions;
    for (const NameEntry* entry : entries)
        if (machine.actionTarget(entry) == Machine::none)
            actions.push_back(entry->name());
    return actions;
}

// The member of the stand-in that lists the calls: "calls", unless the machine uses that name.
std::string callsMember(const StateModel& model) {
    std::string name = "calls";
    auto used = [&](const std::string& candidate) {
        return isEvent(model, candidate) || model.actionNames.find(candidate) != nullptr ||
               candidate == model.fsmName || candidate == model.contextName ||
               candidate == "FSMError" || candidate == "GetState" || candidate == "SetState" ||
               candidate == "itsState";
    };
    while (used(name))
        name += '_';
    return name;
}

// The calls the context receives in a step, nested events included, as the stand-in records
// them, blank-separated.
std::string callsOf(const Step& step) {
    std::string calls;
    for (const ContextCall& call : contextCalls(step)) {
        if (!calls.empty())
            calls += ' ';
        if (call.error)
            calls += "FSMError(" + std::string(call.name) + ", " + std::string(call.state) + ")";
        else
            calls += call.name;
    }
    return calls;
}

// Text copied as it is into a generated gtest file. runPath returns nothing because the ASSERT
// macros leave the function they stand in, which ends the path at its first difference. The list
// of calls is cleared after each step, so every step is compared with its own calls alone. The
// number of steps is deduced from the array.
const char* const gtestSupport = R"(#ifndef FSM2CPP_PATH_TEST_GTEST
#define FSM2CPP_PATH_TEST_GTEST
namespace fsm2cpp_path_test {

template <typename Machine> struct Step {
    void (Machine::*event)();
    const char* eventName;
    const char* state; // the state after the event
    const char* calls; // the calls the stand-in context records, blank-separated
};

// Accepts every step; a checkStep of your own for the machine's class is chosen over it.
template <typename Machine> bool checkStep(Machine&, const char*, const char*) {
    return true;
}

inline std::string joined(const std::vector<std::string>& calls) {
    std::string text;
    for (const std::string& call : calls)
        text += (text.empty() ? "" : " ") + call;
    return text;
}

// Sends the path's events to a new machine and checks each step; Calls is the stand-in's list
// of calls, or null when the context is the real one.
template <typename Machine, typename Calls, std::size_t N>
void runPath(const char* start, const Step<Machine> (&steps)[N], Calls calls) {
    Machine machine;
    ASSERT_STREQ(machine.GetState().StateName(), start) << "the start state";
    for (std::size_t i = 0; i < N; ++i) {
        const Step<Machine>& step = steps[i];
        (machine.*step.event)();
        ASSERT_STREQ(machine.GetState().StateName(), step.state)
            << "the state after step " << i + 1 << ", " << step.eventName;
        if (calls != nullptr) {
            ASSERT_EQ(joined(machine.*calls), step.calls)
                << "the calls of step " << i + 1 << ", " << step.eventName;
            (machine.*calls).clear();
        }
        ASSERT_TRUE(checkStep(machine, step.eventName, step.state))
            << "checkStep after step " << i + 1 << ", " << step.eventName;
    }
}

} // namespace fsm2cpp_path_test
#endif
)";

// The counterpart without a test library: its Step has the same members in the same order, so
// emitSteps serves both. differs returns false in every case, which lets runPath report and fail
// in one statement; it gives the start state as step 0 and the first event as step 1.
const char* const plainSupport = R"(#ifndef FSM2CPP_PATH_TEST_PLAIN
#define FSM2CPP_PATH_TEST_PLAIN
namespace fsm2cpp_path_test {

template <typename Machine> struct Step {
    void (Machine::*event)();
    const char* eventName;
    const char* state; // the state after the event
    const char* calls; // the calls the stand-in context records, blank-separated
};

// Accepts every step; a checkStep of your own for the machine's class is chosen over it.
template <typename Machine> bool checkStep(Machine&, const char*, const char*) {
    return true;
}

inline std::string joined(const std::vector<std::string>& calls) {
    std::string text;
    for (const std::string& call : calls)
        text += (text.empty() ? "" : " ") + call;
    return text;
}

inline bool differs(const char* path, std::size_t step, const char* event, const char* what,
                    const std::string& actual, const std::string& expected) {
    std::fprintf(stderr, "%s, step %zu (%s): %s is '%s', expected '%s'\n", path, step, event,
                 what, actual.c_str(), expected.c_str());
    return false;
}

// Sends the path's events to a new machine and checks each step; false, and the difference on
// standard error, at the first that differs. Calls is the stand-in's list of calls, or null
// when the context is the real one.
template <typename Machine, typename Calls, std::size_t N>
bool runPath(const char* path, const char* start, const Step<Machine> (&steps)[N], Calls calls) {
    Machine machine;
    if (std::string(machine.GetState().StateName()) != start)
        return differs(path, 0, "start", "the state", machine.GetState().StateName(), start);
    for (std::size_t i = 0; i < N; ++i) {
        const Step<Machine>& step = steps[i];
        (machine.*step.event)();
        if (std::string(machine.GetState().StateName()) != step.state)
            return differs(path, i + 1, step.eventName, "the state",
                           machine.GetState().StateName(), step.state);
        if (calls != nullptr) {
            if (joined(machine.*calls) != step.calls)
                return differs(path, i + 1, step.eventName, "the calls", joined(machine.*calls),
                               step.calls);
            (machine.*calls).clear();
        }
        if (!checkStep(machine, step.eventName, step.state))
            return differs(path, i + 1, step.eventName, "checkStep", "false", "true");
    }
    return true;
}

} // namespace fsm2cpp_path_test
#endif
)";

// Writes one test file and is used for a single emit. It keeps references to the model, the paths,
// the options, the output and the flush function, so all of them must outlive it.
class Emitter {
  public:
    Emitter(const StateModel& model, const PathSet& paths, const TestOptions& options,
            std::string& out, const std::function<bool()>& flush)
        : model_(model), paths_(paths), options_(options), fsm_(model.fsmName), out_(out),
          flush_(flush) {}

    // Writes the head, the includes and the support text, then one test for each path as
    // forEachPath hands it over, and for the plain form a main. The texts must be made before the
    // first path, because the steps are put together from them. Returns false when flush reports
    // failure while the paths are written, or at the end.
    bool emit() {
        bool gtest = options_.framework == TestFramework::GTEST;
        out_ += "// Tests of the machine " + fsm_ +
                ", written by fsmsim --emit-test=" + (gtest ? "gtest" : "plain") + " from\n// " +
                options_.descriptionName + ".\n";
        out_ += "// One test per path of fsmsim --paths: together they take every transition "
                "that can be taken.\n"
                "// Each makes its own machine, sends the path's events and checks the state "
                "after every step";
        out_ += options_.checkCalls ? ",\n// and the calls the stand-in context records.\n" : ".\n";
        out_ += "//\n"
                "// Checks of your own after every step: name a header with "
                "-DFSM2CPP_PATH_CHECKS='\"checks.h\"'\n"
                "// that declares\n"
                "//     bool checkStep(" +
                fsm_ +
                "& machine, const char* event, const char* state);\n"
                "// It runs after each event with the state the machine is in; false fails "
                "the path.\n";
        out_ += "#include \"" + generatedFileName(fsm_, ".h") + "\"\n\n";
        if (gtest)
            out_ += "#include <gtest/gtest.h>\n\n#include <cstddef>\n#include <string>\n"
                    "#include <vector>\n\n";
        else
            out_ += "#include <cstddef>\n#include <cstdio>\n#include <string>\n"
                    "#include <vector>\n\n";
        // The checks header comes after the machine's header, whose class it names, and before the
        // support text. A plain function checkStep for that class is preferred to the template
        // there when both fit equally well.
        out_ += "#ifdef FSM2CPP_PATH_CHECKS\n#include FSM2CPP_PATH_CHECKS\n#endif\n\n";
        out_ += gtest ? gtestSupport : plainSupport;
        // Without call checks the argument is still a pointer to member, only null. A bare nullptr
        // would give Calls a type that machine.*calls in runPath cannot be compiled with, even
        // though that branch is not run.
        calls_ = options_.checkCalls ? "&" + model_.contextName + "::" + callsMember(model_)
                                     : "static_cast<std::vector<std::string> " +
                                           model_.contextName + "::*>(nullptr)";
        start_ = literal(paths_.start);
        if (paths_.machine() != nullptr)
            makeTexts(*paths_.machine());
        std::size_t count = 0;
        bool going = paths_.forEachPath([&](const std::vector<PathStep>& path) {
            gtest ? emitTest(count, path) : emitPathFunction(count, path);
            ++count;
            // Below 65536 bytes the next path follows at once; from there on flush is asked to
            // take the text, and false from it stops the paths.
            return out_.size() < (std::size_t(1) << 16) || flush_();
        });
        if (!going)
            return false;
        if (!gtest)
            emitMain(count);
        return flush_();
    }

  private:
    std::string pathName(std::size_t index) const { return "Path" + std::to_string(index + 1); }

    // The texts of the steps' table that depend on the event, the state or the transition
    // alone, made once, so that a step costs three look-ups.
    void makeTexts(const Machine& machine) {
        for (std::int32_t event = 0; event < machine.eventCount(); ++event) {
            std::string_view name = machine.eventName(event);
            eventNames_.text() += ' ';
            eventNames_.text() += name;
            eventNames_.end();
            std::string& head = stepHeads_.text();
            head += "        {&";
            head += fsm_;
            head += "::";
            head += name;
            head += ", ";
            appendLiteral(head, name);
            head += ", ";
            stepHeads_.end();
        }
        // Super states get an entry too, though a machine is never in one, to keep the entries in
        // step with the state numbers.
        for (std::int32_t state = 0; state < machine.stateCount(); ++state) {
            appendLiteral(states_.text(), machine.stateName(state));
            states_.text() += ", ";
            states_.end();
        }
        // hidden_ and transitionCalls_ stay empty in this case, which is fine because emitSteps
        // calls appendCalls only with checkCalls set.
        if (!options_.checkCalls)
            return;
        // A transition whose actions all reach the context makes the same calls from whatever
        // state it runs, so its text can be made once. One that has an event or a member among its
        // actions gets an empty literal, which holds its place and is not used.
        for (std::int32_t index = 0; index < machine.transitionCount(); ++index) {
            bool hidden = hidesActions(index);
            hidden_.push_back(hidden);
            stepCalls_.clear();
            for (const Action* action = machine.transition(index).record->actions;
                 action != nullptr && !hidden; action = action->next) {
                if (!stepCalls_.empty())
                    stepCalls_ += ' ';
                stepCalls_ += action->name->name();
            }
            appendLiteral(transitionCalls_.text(), stepCalls_);
            transitionCalls_.end();
        }
    }

    void emitEventsComment(const std::vector<PathStep>& path) {
        // Each event's text begins with its blank, so a path of coin and push gives "// coin push"
        // after an empty line.
        out_ += "\n//";
        for (const PathStep& step : path)
            out_ += eventNames_[std::size_t(step.event)];
        out_ += '\n';
    }

    // The calls the context receives in the step, as the stand-in records them.
    void appendCalls(const PathStep& step) {
        const Machine& machine = *paths_.machine();
        if (step.transition != Machine::none && !hidden_[std::size_t(step.transition)]) {
            out_ += transitionCalls_[std::size_t(step.transition)];
            return;
        }
        stepCalls_.clear();
        if (step.transition == Machine::none) {
            // An event without a transition makes just this one call, with the state it came in,
            // for example FSMError(kick, Locked).
            stepCalls_ += "FSMError(";
            stepCalls_ += machine.eventName(step.event);
            stepCalls_ += ", ";
            stepCalls_ += machine.stateName(step.from);
            stepCalls_ += ')';
        } else {
            Simulator& simulator = paths_.simulator();
            // The simulator is shared by the steps and may stand in any state, so it is put in the
            // step's own before firing.
            simulator.force(machine.stateName(step.from));
            stepCalls_ = callsOf(simulator.fire(machine.eventName(step.event)));
        }
        appendLiteral(out_, stepCalls_);
    }

    // Whether an action of the transition is the machine's own member, or an event.
    bool hidesActions(std::int32_t transition) const {
        const Machine& machine = *paths_.machine();
        for (const Action* action = machine.transition(transition).record->actions;
             action != nullptr; action = action->next)
            if (machine.actionTarget(action->name) != Machine::none)
                return true;
        return false;
    }

    void emitSteps(const std::vector<PathStep>& path) {
        // The table is static const inside the test's own function, so each can be named steps
        // without a clash. With the event coin, a row reads {&Turnstile::coin, "coin", "Unlocked",
        // "unlatch"}.
        out_ += "    static const fsm2cpp_path_test::Step<";
        out_ += fsm_;
        out_ += "> steps[] = {\n";
        for (const PathStep& step : path) {
            out_ += stepHeads_[std::size_t(step.event)];
            out_ += states_[std::size_t(step.to)];
            if (options_.checkCalls)
                appendCalls(step);
            else
                out_ += "\"\"";
            out_ += "},\n";
        }
        out_ += "    };\n";
    }

    void emitTest(std::size_t index, const std::vector<PathStep>& path) {
        emitEventsComment(path);
        // The suite carries the machine's name and the paths count from 1, so index 0 of Turnstile
        // becomes TEST(TurnstilePaths, Path1).
        out_ += "TEST(" + fsm_ + "Paths, " + pathName(index) + ") {\n";
        emitSteps(path);
        out_ += "    fsm2cpp_path_test::runPath(" + start_ + ", steps, " + calls_ + ");\n}\n";
    }

    void emitPathFunction(std::size_t index, const std::vector<PathStep>& path) {
        emitEventsComment(path);
        // The function is static and has the machine's name in front, as TurnstilePath1, so that
        // files for other machines can stand beside it. emitMain builds the same name from the
        // same index, and the two must agree.
        out_ += "static bool " + fsm_ + pathName(index) + "() {\n";
        emitSteps(path);
        out_ += "    return fsm2cpp_path_test::runPath(" + literal(pathName(index)) + ", " +
                start_ + ", steps, " + calls_ + ");\n}\n";
    }

    // The written main runs the paths in order and returns 1 at the first that fails, without
    // running the rest; runPath has by then said what differed.
    void emitMain(std::size_t count) {
        out_ += "\nint main() {\n    bool (*const paths[])() = {\n";
        for (std::size_t i = 0; i < count; ++i) {
            out_ += "        " + fsm_ + pathName(i) + ",\n";
            if (out_.size() >= (std::size_t(1) << 16) && !flush_())
                return;
        }
        // An array without a stated size cannot be initialized from an empty list, so with no
        // paths a null entry fills it, which the written loop skips.
        if (count == 0)
            out_ += "        nullptr,\n";
        out_ += "    };\n    for (auto path : paths)\n        if (path != nullptr && !path())\n"
                "            return 1;\n    return 0;\n}\n";
    }

    const StateModel& model_;
    const PathSet& paths_;
    const TestOptions& options_;
    const std::string& fsm_;
    std::string& out_;
    const std::function<bool()>& flush_;
    std::string calls_; // the test's argument for the stand-in's list of calls
    std::string start_;
    std::string stepCalls_;     // a step's calls, reused
    TextTable eventNames_;      // " coin"
    TextTable stepHeads_;       // "        {&Turnstile::coin, \"coin\", "
    TextTable states_;          // "\"Unlocked\", "
    TextTable transitionCalls_; // "\"unlatch countCoin\"", where hidden_ is false
    std::vector<bool> hidden_;  // whether an action of the transition is an event or a member
};

// Turns small ASCII letters into capitals, keeps capitals and digits, and makes anything else an
// underscore: turnstile.h gives FSM2CPP_STUB_TURNSTILE_H.
std::string guardOf(std::string_view header) {
    std::string guard = "FSM2CPP_STUB_";
    for (char c : header)
        guard += (c >= 'a' && c <= 'z')                             ? char(c - 'a' + 'A')
                 : (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c
                                                                    : '_';
    return guard;
}

} // namespace

bool emitPathTest(const StateModel& model, const PathSet& paths, const TestOptions& options,
                  std::string& out, const std::function<bool()>& flush) {
    // The Emitter lives only for this expression, so the references it holds do not outlast the
    // arguments.
    return Emitter(model, paths, options, out, flush).emit();
}

std::string emitPathTest(const StateModel& model, const PathSet& paths,
                         const TestOptions& options) {
    std::string out;
    // This flush takes nothing out and never fails, so the whole text gathers in out and the
    // result need not be looked at.
    emitPathTest(model, paths, options, out, [] { return true; });
    return out;
}

std::vector<StubFile> stubContextFiles(const StateModel& model,
                                       const std::string& descriptionName) {
    std::vector<StubFile> files;
    std::vector<std::string_view> headers = oldestFirst(model.headerNames);
    // Without a header there is no file name to give the class, so the result is empty.
    if (headers.empty())
        return files;
    const std::string& context = model.contextName;
    std::string calls = callsMember(model);
    std::string text = std::string(stubMarker) + "\n// The context class " + context + " of " +
                       descriptionName + ":\n// each action records its name, and FSMError its " +
                       "arguments, in " + calls + ", which the tests\n// of fsmsim --emit-test " +
                       "check. Replace it by the real class when there is one.\n";
    std::string guard = guardOf(headers[0]);
    text +=
        "#ifndef " + guard + "\n#define " + guard + "\n\n#include <string>\n#include <vector>\n\n";
    text += "class " + context + " {\n  public:\n";
    text += "    // Every call of the machine's, in order: an action's name, or "
            "FSMError(event, state).\n";
    // Public, because the generated test takes a pointer to this member and reads and clears the
    // list through it.
    text += "    std::vector<std::string> " + calls + ";\n\n";
    // Only actions that reach the context get a function; each records its own name, as in void
    // unlatch() { calls.push_back("unlatch"); }.
    for (std::string_view action : contextActions(model))
        text += "    void " + std::string(action) + "() { " + calls + ".push_back(" +
                literal(action) + "); }\n";
    // Here the quotes belong to the C++ that is written, which joins event and state when it runs,
    // in the form that callsOf and appendCalls expect.
    text += "    void FSMError(const char* event, const char* state) {\n        " + calls +
            ".push_back(std::string(\"FSMError(\") + event + \", \" + state + \")\");\n    }\n";
    text += "};\n\n#endif\n";
    files.push_back({std::string(headers[0]), std::move(text)});
    for (std::size_t i = 1; i < headers.size(); ++i)
        files.push_back({std::string(headers[i]), std::string(stubMarker) +
                                                      "\n// Empty: the stand-in context is in " +
                                                      std::string(headers[0]) + ".\n"});
    return files;
}

} // namespace fsm2cpp
