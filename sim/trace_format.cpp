// A trace's lines, as JSON Lines and as text. Names hold only letters, digits, "." and "_", but
// the JSON writer escapes what JSON requires all the same.
#include "sim/json_text.h"
#include "sim/simulator.h"

namespace fsm2cpp {

namespace {

// Only the value goes through appendJsonString, which brings its own quotes. The key is copied as
// it stands, so it must be text that needs no escape, like the literals passed below.
void appendJsonMember(std::string& out, std::string_view key, std::string_view value) {
    out += '"';
    out += key;
    out += "\":";
    appendJsonString(out, value);
}

} // namespace

void appendStartJson(std::string& out, std::string_view startState) {
    out += '{';
    appendJsonMember(out, "start", startState);
    out += "}\n";
}

void appendForceJson(std::string& out, std::string_view state) {
    out += '{';
    appendJsonMember(out, "force", state);
    out += "}\n";
}

namespace {

// A step that was not handled ends with "error" in place of "to", "by" and "actions". No line end
// is added here, because nested steps are written by the same function and must stay on their
// record's one line.
void appendStepObject(std::string& out, const Step& step) {
    out += '{';
    appendJsonMember(out, "event", step.event);
    out += ',';
    appendJsonMember(out, "from", step.from);
    out += ',';
    if (!step.handled) {
        appendJsonMember(out, "error",
                         step.runaway   ? "runaway"
                         : step.isEvent ? "FSMError"
                                        : "not an event");
        out += '}';
        return;
    }
    appendJsonMember(out, "to", step.next);
    out += ',';
    appendJsonMember(out, "by", step.by);
    out += ",\"actions\":[";
    // calls runs parallel to actions, but nested has entries for EVENT actions only, so it needs
    // its own index. With calls EVENT, MEMBER, EVENT, the third action takes nested[1], not
    // nested[2].
    std::size_t nested = 0;
    for (std::size_t i = 0; i < step.actions.size(); ++i) {
        if (i > 0)
            out += ',';
        if (step.calls[i] == ActionCall::EVENT) {
            appendStepObject(out, step.nested[nested++]);
        } else if (step.calls[i] == ActionCall::MEMBER) {
            out += '{';
            appendJsonMember(out, "member", step.actions[i]);
            out += '}';
        } else {
            appendJsonString(out, step.actions[i]);
        }
    }
    out += "]}";
}

} // namespace

void appendStepJson(std::string& out, const Step& step) {
    appendStepObject(out, step);
    out += '\n';
}

void appendStartText(std::string& out, std::string_view startState) {
    out += "start ";
    out += startState;
    out += '\n';
}

void appendForceText(std::string& out, std::string_view state) {
    out += "force ";
    out += state;
    out += '\n';
}

namespace {

// Each level of nesting indents by two spaces. The early returns end the line themselves, and a
// step that takes one lists no actions.
void appendStepLines(std::string& out, const Step& step, std::size_t depth) {
    out.append(depth * 2, ' ');
    out += step.event;
    out += ": ";
    out += step.from;
    if (!step.isEvent) {
        out += ": not an event\n";
        return;
    }
    if (step.runaway) {
        out += ": not run, its nested events do not end\n";
        return;
    }
    if (!step.handled) {
        out += ": not handled, FSMError(\"";
        out += step.event;
        out += "\", \"";
        out += step.from;
        out += "\")\n";
        return;
    }
    out += " -> ";
    out += step.next;
    // The state whose transition ran is named only when it is not the current one: "click: A -> B
    // { }" when by is A, but "click: A -> B (by S) { }" when by is S.
    if (step.by != step.from) {
        out += " (by ";
        out += step.by;
        out += ')';
    }
    out += " {";
    for (std::string_view action : step.actions) {
        out += ' ';
        out += action;
    }
    out += " }\n";
    // Below the line, one a line and indented, what the actions that the context does not
    // receive do instead, in the order they run.
    std::size_t nested = 0;
    for (std::size_t i = 0; i < step.actions.size(); ++i) {
        if (step.calls[i] == ActionCall::EVENT) {
            appendStepLines(out, step.nested[nested++], depth + 1);
        } else if (step.calls[i] == ActionCall::MEMBER) {
            // Same indent as a nested step's line, which is written at depth + 1.
            out.append(depth * 2 + 2, ' ');
            out += step.actions[i];
            out += ": the machine's own member runs, not the context's action; nothing changes\n";
        }
    }
}

} // namespace

void appendStepText(std::string& out, const Step& step) {
    appendStepLines(out, step, 0);
}

} // namespace fsm2cpp
