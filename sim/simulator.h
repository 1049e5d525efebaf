// Runs a machine from its model exactly as the generated C++ would: it starts in the state the
// generated constructor names; an event runs the current state's own transition on it, else
// that of its nearest super state that has one, which first makes the next state current and
// then runs the actions in the order written; an event without such a transition calls
// FSMError(event, current state) and the state stays. The generated code calls each action by
// its name on the machine object, so an action named like an event runs that event, nested,
// from the state current at that point, and one named like another member function of the
// machine's class runs that member; the context receives neither. Nothing here reads or writes
// a file.
#pragma once

#include "analysis/analysis.h"
#include "model/model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fsm2cpp {

class Machine;
struct NestedEvents;

// What an action of a transition calls in the generated code.
enum class ActionCall : unsigned char {
    CONTEXT, // the context's member function: the context receives the action
    EVENT,   // the machine's member for the event of that name, which hides the context's: the
             // event runs, nested, from the state current at that point (a Step in nested)
    MEMBER,  // another member function of the machine's class (GetState), which hides the
             // context's: it runs and changes nothing
};

// What one event did, its nested events included. The names are views of the model's names,
// valid while the model lives; for a name that is no event of the machine, event is a view of
// the caller's text.
struct Step {
    std::string_view event;
    std::string_view from; // the state current when the event came
    bool isEvent = true;   // false: the name is no event of the machine, and nothing happened
    bool handled = false;  // false: the generated code calls FSMError(event, from); the state
                           // stays (or, with runaway, nothing runs)
    std::string_view to;   // the state after the step, its nested events run; from when not
                           // handled
    std::string_view next; // the transition's next state, which it makes current before its
                           // actions run; it is to unless a nested event moves on; from when not
                           // handled
    std::string_view by;   // the state whose transition ran: from or one of its super states
    std::vector<std::string_view> actions; // the transition's, in the order they run, after the
                                           // state has changed
    std::vector<ActionCall> calls;         // what each of actions calls, one for each
    std::vector<Step> nested;              // the steps of the actions that call events, in order
    // Not handled, and nothing run: the event in this state sets off nested events without end,
    // where the generated code recurses until its stack runs out, or more of them than the
    // simulator follows (NestedEvents in sim/machine.h). checkRun refuses a machine where an
    // event can do that, so only a model that checkRun did not accept gives it.
    bool runaway = false;
};

// What the context receives during a step, nested events included, in the order it receives
// it: the context's actions, each with the state current when it runs, and FSMError for each
// event not handled.
struct ContextCall {
    bool error = false;     // FSMError(name, state); else the context's action name
    std::string_view name;  // the action, or the event that was not handled
    std::string_view state; // the state current when the context was called
};
std::vector<ContextCall> contextCalls(const Step& step);

// One event of the machine, as the current state sees it.
struct EventStatus {
    std::string_view name;
    bool handled = false; // by the current state's own transition or an inherited one
    std::string_view by;  // the state whose transition would run, when handled
};

// Steps one machine. The model must be one that checkRun (check/runnable.h) accepts, and must
// outlive the simulator. Copies are independent machines.
class Simulator {
  public:
    explicit Simulator(const StateModel& model);
    ~Simulator();
    Simulator(const Simulator&);
    Simulator& operator=(const Simulator&);
    Simulator(Simulator&&) noexcept;
    Simulator& operator=(Simulator&&) noexcept;

    std::string_view startState() const;
    std::string_view currentState() const;

    Step fire(std::string_view event);
    // Back to the start state.
    void reset();
    // Makes the concrete state of that name current; false, and no change, when there is none.
    bool force(std::string_view state);

    bool isEvent(std::string_view name) const;
    // The machine's events in the order the description first names them, each with whether
    // the current state handles it.
    std::vector<EventStatus> events() const;
    // The concrete states, the only ones the machine can be in, in the order first named.
    std::vector<std::string_view> concreteStates() const;
    // Whether the name is a super state's.
    bool isSuperState(std::string_view name) const;

  private:
    struct Dispatch;
    void run(std::int32_t event, Step& step);

    std::shared_ptr<const Machine> machine_;
    std::shared_ptr<const NestedEvents> nested_; // when some action fires an event
    std::unique_ptr<Dispatch> dispatch_;         // what this simulator has resolved so far
    std::int32_t current_ = -1;
};

// JSON Lines: one object a line, always these keys in this order, without blanks:
//   {"start":"Locked"}
//   {"event":"coin","from":"Locked","to":"Unlocked","by":"Locked","actions":["unlatch"]}
//   {"event":"kick","from":"Locked","error":"FSMError"}
//   {"force":"Broken"}       (the state made current by hand, as Simulator::force does)
// "to" is the transition's next state (Step::next). An action that the context does not
// receive stands in "actions" as an object: a nested event as a step of its own, in the same
// shape, and a member of the machine's class as {"member":"GetState"}:
//   {"event":"go","from":"A","to":"B","by":"A","actions":["log",{"event":"e","from":"B",
//    "to":"C","by":"B","actions":[]},{"member":"GetState"}]}
// The state after a step is the one after its last nested event, or its "to" when it has none.
// A runaway step (never in a machine that checkRun accepts) has "error":"runaway".
// Each appends one line, its line feed included.
void appendStartJson(std::string& out, std::string_view startState);
void appendStepJson(std::string& out, const Step& step);
void appendForceJson(std::string& out, std::string_view state);

// The same as readable lines:
//   start Locked
//   coin: Locked -> Unlocked { unlatch }
//   push: Unlocked -> Locked (by Powered) { }
//   kick: Locked: not handled, FSMError("kick", "Locked")
//   force Broken
// After a step's line come, indented two more blanks, the lines of what its actions that the
// context does not receive do, in the order they run: a nested event's step, and a member:
//   go: A -> B { log e GetState }
//     e: B -> C { }
//     GetState: the machine's own member runs, not the context's action; nothing changes
void appendStartText(std::string& out, std::string_view startState);
void appendStepText(std::string& out, const Step& step);
void appendForceText(std::string& out, std::string_view state);

// Event sequences from the start that together take every pair of a reachable concrete state
// and an event it handles (its own or inherited) at least once. Each sequence is a shortest
// path to the state of its first pair not yet taken, that pair's event, and then events for as
// long as each takes a pair not taken before.
struct UntakenPair {
    std::string_view state; // a concrete state that cannot be reached from the start
    std::string_view event;
    SourcePlace statePlace; // where the state's head names it
};
struct Coverage {
    std::vector<std::vector<std::string_view>> sequences;
    std::vector<UntakenPair> untaken; // in the order of the states' heads, then of the events
    std::size_t pairs = 0;            // the pairs that can be taken, all taken by the sequences
};
Coverage coverTransitions(const StateModel& model);

} // namespace fsm2cpp
