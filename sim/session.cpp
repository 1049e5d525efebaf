/*
 * Runs an interactive simulation of one machine: a typed line is split into words, which are
 * either one command or a run of events for the simulator. Records of what happened are appended
 * to the caller's trace string, as JSON or text, while messages for the user come back in a Reply,
 * so the two never mix. The simulator holds the current state, which firing, :reset and :force
 * change and which the lists, the prompt and the trace records read. The helpers at the top word
 * the messages about unknown names and lay out the lists.
 */
#include "sim/session.h"

#include "source/edit_distance.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace fsm2cpp {

namespace {

constexpr std::size_t nameShown = 80;    // the bytes of a name that a message shows at most
constexpr std::size_t namesListed = 20;  // the names that a message lists at most
constexpr std::size_t promptEvents = 60; // the characters of events a prompt shows at most
constexpr std::size_t widestListed = 40; // the widest name that moves a list's notes along

// What fsmsim says of a name that is not one of the machine's names of a kind ("event", or
// "concrete state"): those names, the first twenty, and the likeliest one meant.
std::string notOneOfMessage(std::string_view name, const std::string& kind,
                            const std::vector<std::string_view>& names,
                            const std::string& machineName) {
    // The article follows the first letter of kind, which is enough for the two kinds passed here,
    // "event" and "concrete state".
    std::string message = shownName(name) + " is not " + (kind[0] == 'e' ? "an " : "a ") + kind +
                          " of " + (machineName.empty() ? "the machine" : machineName);
    if (names.empty())
        return message + ", which has no " + kind + "s";
    std::string_view nearest;
    // The distance allowed grows with the name: 0 for one byte, 1 for two or three, 2 from four
    // on. Without the cap by half the length, a two-letter name would be "near" any other
    // two-letter name.
    std::size_t nearestDistance = std::min<std::size_t>(2, name.size() / 2);
    for (std::string_view candidate : names) {
        std::size_t d = editDistance(name, candidate, nearestDistance);
        // The first candidate may lie right at the limit; after that only a strictly nearer one
        // replaces it, so of equally near names the earliest in the list is suggested.
        if (d <= nearestDistance && (nearest.empty() || d < nearestDistance)) {
            nearest = candidate;
            nearestDistance = d;
        }
    }
    if (!nearest.empty())
        message += " (did you mean '" + std::string(nearest) + "'?)";
    message += names.size() == 1 ? "; its " + kind + " is " : "; its " + kind + "s are ";
    for (std::size_t i = 0; i < names.size() && i < namesListed; ++i)
        message += (i > 0 ? ", " : "") + std::string(names[i]);
    // With 25 names, twenty are listed and the message ends in " and 5 more".
    if (names.size() > namesListed)
        message += " and " + std::to_string(names.size() - namesListed) + " more";
    return message;
}

// Names one a line, each note in a column after the longest name (the longest of 40 bytes at
// most; a longer name pushes its own note along).
std::string listed(const std::vector<std::pair<std::string_view, std::string>>& names) {
    std::size_t width = 0;
    for (const auto& [name, note] : names)
        width = std::max(width, std::min(name.size(), widestListed));
    std::string out;
    for (const auto& [name, note] : names) {
        out += "  ";
        out += name;
        // The inner min keeps the unsigned subtraction from wrapping for a name wider than the
        // column. At width 6 a name of 4 bytes gets 6 - 4 + 2 = 4 blanks; at width 40 a name of 50
        // bytes gets just the 2.
        if (!note.empty())
            out += std::string(width - std::min(name.size(), width) + 2, ' ') + note;
        out += "\n";
    }
    return out;
}

// The words offered for completion. runCommand also accepts :q and :exit, which are not offered; a
// command added there needs its word here to be completed.
const char* const commandWords[] = {":events", ":states", ":reset", ":force", ":help", ":quit"};

} // namespace

// The words are views into line, so the text behind it must outlive them. Only blanks and tabs
// separate words; an empty or blank line gives none.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    for (;;) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos)
            return words;
        // The last word has no separator after it: find_first_of then returns npos, which min
        // turns into the line's end.
        std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
}

void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    for (char c : text) {
        // Where char is signed, a byte from 128 up would be negative and its shift would index
        // outside hex. As unsigned, the byte 0xE9 comes out as \xe9 and a line feed as \x0a.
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

std::string shownName(std::string_view name) {
    std::string text = "'";
    // The cut counts bytes of the name before escaping, so 80 unprintable bytes still show as 320
    // characters.
    appendEscaped(text, name.substr(0, nameShown));
    return text + (name.size() > nameShown ? "'..." : "'");
}

std::string notAnEventMessage(std::string_view name, const Simulator& simulator,
                              const std::string& machineName) {
    std::vector<std::string_view> names;
    for (const EventStatus& event : simulator.events())
        names.push_back(event.name);
    return notOneOfMessage(name, "event", names, machineName);
}

std::string notAStateMessage(std::string_view name, const Simulator& simulator,
                             const std::string& machineName) {
    // Asked first, because a super state is a name the machine does have, and a list of concrete
    // states would not explain the refusal.
    if (simulator.isSuperState(name))
        return shownName(name) + " is a super state; the machine is only ever in a concrete state";
    return notOneOfMessage(name, "concrete state", simulator.concreteStates(), machineName);
}

Session::Session(const StateModel& model, TraceFormat format)
    : model_(model), format_(format), simulator_(model) {}

void Session::writeStart(std::string& trace) const {
    if (format_ == TraceFormat::JSON)
        appendStartJson(trace, simulator_.currentState());
    else
        appendStartText(trace, simulator_.currentState());
}

// False means that the name is no event of the machine, and trace is then left as it was.
bool Session::step(std::string_view event, std::string& trace) {
    Step step = simulator_.fire(event);
    if (!step.isEvent)
        return false;
    if (format_ == TraceFormat::JSON)
        appendStepJson(trace, step);
    else
        appendStepText(trace, step);
    return true;
}

std::string Session::notAnEvent(std::string_view name) const {
    return notAnEventMessage(name, simulator_, model_.fsmName);
}

Session::Reply Session::typed(std::string_view line, std::string& trace) {
    std::vector<std::string_view> words = wordsOf(line);
    if (words.empty())
        return {};
    if (words[0][0] == ':')
        return runCommand(words, trace);
    // Events run one by one, not as a unit: if the second of three words is unknown, the first has
    // already run and stands in the trace, and the third is dropped. A word starting with ':' is a
    // command only in first place; further on it is looked up as an event.
    for (std::string_view event : words)
        if (!step(event, trace))
            return {"fsmsim: " + notAnEvent(event) + "\n"};
    return {};
}

Session::Reply Session::runCommand(const std::vector<std::string_view>& words, std::string& trace) {
    std::string_view command = words[0];
    if (command == ":quit" || command == ":q" || command == ":exit")
        return {"", true};
    if (command == ":help")
        return {sessionHelp};
    if (command == ":events")
        return {eventList()};
    if (command == ":states")
        return {stateList()};
    if (command == ":reset") {
        // The reset must precede the record, since writeStart reads the simulator's current state.
        simulator_.reset();
        writeStart(trace);
        return {};
    }
    if (command == ":force") {
        // The count includes :force itself. The commands above ignore extra words.
        if (words.size() != 2)
            return {":force takes one state: :force STATE\n"};
        if (!simulator_.force(words[1]))
            return {notAStateMessage(words[1], simulator_, model_.fsmName) + "\n"};
        // The record of a state made current by hand, which --replay makes current again.
        if (format_ == TraceFormat::JSON)
            appendForceJson(trace, simulator_.currentState());
        else
            appendForceText(trace, simulator_.currentState());
        return {};
    }
    return {shownName(command) + " is not a command; :help lists them\n"};
}

std::string Session::eventList() const {
    std::vector<std::pair<std::string_view, std::string>> names;
    for (const EventStatus& event : simulator_.events()) {
        std::string note;
        if (!event.handled)
            note = "(not handled: FSMError)";
        else if (event.by != simulator_.currentState())
            note = "(by " + std::string(event.by) + ")";
        names.emplace_back(event.name, note);
    }
    return names.empty() ? "  the machine has no events\n" : listed(names);
}

std::string Session::stateList() const {
    std::vector<std::pair<std::string_view, std::string>> names;
    for (std::string_view state : simulator_.concreteStates())
        names.emplace_back(state, state == simulator_.currentState() ? "(current)" : "");
    return listed(names);
}

std::string Session::greeting(const std::string& descriptionName) const {
    return (model_.fsmName.empty() ? std::string("The machine") : model_.fsmName) + " from " +
           descriptionName + ". Type events, or :help.\n";
}

std::string Session::prompt() const {
    std::string handled;
    std::size_t left = 0;
    for (const EventStatus& event : simulator_.events()) {
        if (!event.handled)
            continue;
        // A name that does not fit is counted and skipped, but the loop goes on, so a shorter one
        // after it may still be shown. With 55 characters so far, a name of 8 is counted (63 >
        // 60), and a following one of 3 is added.
        if (handled.size() + event.name.size() > promptEvents)
            ++left;
        else
            handled += (handled.empty() ? "" : " ") + std::string(event.name);
    }
    if (left > 0)
        handled += " +" + std::to_string(left);
    return std::string(simulator_.currentState()) + " (" + handled + ")> ";
}

std::vector<std::string> Session::completions(std::string_view before,
                                              std::string_view word) const {
    // What is offered depends on the text before the word: commands for a first word starting with
    // ':', concrete states after :force, events otherwise.
    std::vector<std::string> candidates;
    if (before.empty() && !word.empty() && word[0] == ':')
        candidates.assign(std::begin(commandWords), std::end(commandWords));
    else if (before.substr(0, 6) == ":force")
        for (std::string_view state : simulator_.concreteStates())
            candidates.emplace_back(state);
    else
        for (const EventStatus& event : simulator_.events())
            candidates.emplace_back(event.name);
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](const std::string& candidate) {
                                        // An empty word matches every candidate, and a candidate
                                        // shorter than the word never matches.
                                        return candidate.compare(0, word.size(), word) != 0;
                                    }),
                     candidates.end());
    return candidates;
}

} // namespace fsm2cpp
