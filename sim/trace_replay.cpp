/*
 * Replays a recorded trace on a simulator of its own, one line at a time. Each record's kind
 * decides whether the machine is reset, forced into a state or sent an event; the outcome is
 * written as JSON and compared with the record. The machine's state and the counts carry over
 * between calls, so lines must come in order. The caller asks for end() only while line() has
 * returned nothing but GOING, since end() looks at the counts and not at an earlier verdict.
 */
#include "sim/trace_replay.h"

#include "sim/session.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace fsm2cpp {

namespace {

std::string withArticle(std::string_view typeName) {
    if (typeName == "null")
        return "null";
    return (typeName[0] == 'a' || typeName[0] == 'o' ? "an " : "a ") + std::string(typeName);
}

// Which kind of record it is: the one key of "start", "event" and "force" that it has, whose
// value must be a string. Empty when it is a record, else what it lacks.
std::string kindOf(const nlohmann::json& record, std::string& kind) {
    // The loop does not stop at the first key found, so that a record with both "start" and
    // "event" is refused. kind must be empty on entry, as it also tells whether a key was already
    // seen.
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

} // namespace

TraceReplay::TraceReplay(const StateModel& model, std::string traceName)
    : model_(model), traceName_(std::move(traceName)), simulator_(model) {}

ReplayVerdict TraceReplay::line(std::string_view line) {
    if (ended_)
        return {};
    // Blank lines are counted too, so that where() gives the line's number in the trace as stored.
    ++lineNumber_;
    if (line.find_first_not_of(" \t") == std::string_view::npos)
        return {};
    ReplayVerdict verdict = replayRecord(line);
    ended_ = verdict.kind != ReplayVerdict::GOING;
    return verdict;
}

ReplayVerdict TraceReplay::end() const {
    if (records_ == 0)
        return {ReplayVerdict::NOT_A_TRACE,
                traceName_ + ": no records; a trace must start with {\"start\":STATE}, as "
                             "fsmsim --format=json writes it"};
    return {ReplayVerdict::MATCHED, traceName_ + ": " + std::to_string(steps_) +
                                        (steps_ == 1 ? " step" : " steps") + " as recorded\n"};
}

std::string TraceReplay::where() const {
    return traceName_ + ":" + std::to_string(lineNumber_);
}

ReplayVerdict TraceReplay::notATrace(const std::string& problem) const {
    return {ReplayVerdict::NOT_A_TRACE, where() + ": " + problem};
}

ReplayVerdict TraceReplay::replayRecord(std::string_view line) {
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    nlohmann::json expected = nlohmann::json::parse(line, nullptr, false);
    if (expected.is_discarded() || !expected.is_object())
        return notATrace("a record must be a JSON object, one a line");
    std::string kind;
    if (std::string problem = kindOf(expected, kind); !problem.empty())
        return notATrace(problem);
    // The test sees the count before this record is added. A later "start" is accepted as well and
    // resets the machine in the middle of the trace.
    if (records_++ == 0 && kind != "start")
        return notATrace("a trace must start with {\"start\":STATE}");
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
    // Comparing parsed values makes spacing and the order of keys irrelevant, while the order of
    // actions still counts.
    if (nlohmann::json::parse(actual) != expected)
        return differs(line, actual);
    return {};
}

ReplayVerdict TraceReplay::differs(std::string_view expected, const std::string& actual) const {
    std::string_view trimmed = expected;
    // line() has already passed over blank lines, so a character to keep is always found.
    trimmed.remove_prefix(trimmed.find_first_not_of(" \t"));
    trimmed = trimmed.substr(0, trimmed.find_last_not_of(" \t") + 1);
    std::string out = where() + ": the machine differs from the trace\n  expected: ";
    appendEscaped(out, trimmed);
    // actual must bring its own line end, which is why the messages above add one.
    out += "\n  actual:   " + actual;
    return {ReplayVerdict::DIFFERS, std::move(out)};
}

} // namespace fsm2cpp
