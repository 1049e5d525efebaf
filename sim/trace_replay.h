// A stored trace replayed against the machine: each JSON Lines record of fsmsim --format=json
// ({"start":...}, {"event":...,...}, {"force":...}) compared, as JSON, with what the machine
// does at that point.
#pragma once

#include "sim/simulator.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace fsm2cpp {

struct ReplayVerdict {
    enum Kind {
        GOING,       // every record so far as the machine does it
        MATCHED,     // the whole trace as recorded; text: the report
        DIFFERS,     // a record differs from the machine; text: where, expected and actual
        NOT_A_TRACE, // a line is no record, or there was none; text: what is wrong
    };
    Kind kind = GOING;
    std::string text;
};

class TraceReplay {
  public:
    // traceName: the trace as messages name it ("<stdin>" for standard input).
    TraceReplay(const StateModel& model, std::string traceName);

    // Takes the trace's next line (without its line end); blank lines are passed over. After a
    // verdict other than GOING the replay has ended, and further lines are not looked at.
    ReplayVerdict line(std::string_view line);
    // The verdict at the end of the trace, after its last line.
    ReplayVerdict end() const;

  private:
    ReplayVerdict replayRecord(std::string_view line);
    std::string where() const;
    ReplayVerdict differs(std::string_view expected, const std::string& actual) const;
    ReplayVerdict notATrace(const std::string& problem) const;

    const StateModel& model_;
    std::string traceName_;
    Simulator simulator_;
    int lineNumber_ = 0;
    std::size_t records_ = 0;
    std::size_t steps_ = 0;
    bool ended_ = false;
};

} // namespace fsm2cpp
