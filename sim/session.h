// A run of the simulator as fsmsim's user drives it: events from a script or typed at a prompt,
// the prompt's commands (:events, :states, :reset, :force, :help, :quit), what Tab offers, and
// what is said of a name that is not the machine's. Plain values in and out: the program reads
// the lines and writes the texts.
#pragma once

#include "sim/simulator.h"

#include <string>
#include <string_view>
#include <vector>

namespace fsm2cpp {

enum class TraceFormat { TEXT, JSON };

// The blank-separated words of a line (blanks: spaces and tabs).
std::vector<std::string_view> wordsOf(std::string_view line);

// Appends text from the user as a message shows it: every byte that is not printable ASCII as
// \xNN, so that no byte of it reaches the terminal as a control and none cuts the message short.
void appendEscaped(std::string& out, std::string_view text);

// A name from the user as a message shows it: in single quotes, every byte that is not
// printable ASCII as \xNN, a name longer than 80 bytes cut, with "..." after the quote.
std::string shownName(std::string_view name);

// What fsmsim says of a name that is not one of the machine's events: those events, the first
// twenty, and the likeliest one meant. machineName may be empty.
std::string notAnEventMessage(std::string_view name, const Simulator& simulator,
                              const std::string& machineName);

// What fsmsim says of a name that cannot be made the current state: no state, or a super state.
std::string notAStateMessage(std::string_view name, const Simulator& simulator,
                             const std::string& machineName);

// What the interactive prompt's :help shows.
inline constexpr const char sessionHelp[] =
    "Type one or more events, separated by blanks, or a command:\n"
    "  :events         the machine's events, and which the current "
    "state handles\n"
    "  :states         the states the machine can be in\n"
    "  :reset          back to the start state\n"
    "  :force STATE    make STATE the current state\n"
    "  :help           this text\n"
    "  :quit           leave (so does Ctrl-D)\n"
    "Ctrl-C drops the line being typed.\n";

class Session {
  public:
    Session(const StateModel& model, TraceFormat format);

    // Appends the record of the current state as the start, as the trace begins with it.
    void writeStart(std::string& trace) const;
    // Fires one event and appends its step; false, and nothing appended, when it is no event.
    bool step(std::string_view event, std::string& trace);
    std::string notAnEvent(std::string_view name) const;

    // What one line typed at the prompt does: its events fired in turn, up to one that is no
    // event, or its command run. The steps and the states made current are appended to trace;
    // what the session says (lists, help, what is wrong) comes back, with whether to leave.
    struct Reply {
        std::string messages; // for standard error, after the trace
        bool quit = false;
    };
    Reply typed(std::string_view line, std::string& trace);

    // The first line of an interactive session, for the description named so.
    std::string greeting(const std::string& descriptionName) const;
    // The prompt: the current state and the events it handles (so many as fit in 60 characters,
    // then how many more).
    std::string prompt() const;
    // What Tab offers for the word that starts at the end of `before` and begins with `word`:
    // the commands for a ':' first on the line, the concrete states after :force, else the
    // events.
    std::vector<std::string> completions(std::string_view before, std::string_view word) const;

    const Simulator& simulator() const { return simulator_; }

  private:
    Reply runCommand(const std::vector<std::string_view>& words, std::string& trace);
    std::string eventList() const;
    std::string stateList() const;

    const StateModel& model_;
    TraceFormat format_;
    Simulator simulator_;
};

} // namespace fsm2cpp
