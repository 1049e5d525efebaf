/*
 * Steps a machine by state and event numbers, turning names into numbers on the way in and back
 * into views of the model's names on the way out. The constructor builds the machine once, and
 * copies of a simulator share it. fire screens an event first and hands it to run, which changes
 * the current state and calls itself for the actions that are events, so that one event gives a
 * tree of steps. contextCalls flattens that tree into the order in which the context is called.
 * The current state is Machine::none when the machine is not valid, and then no event is handled
 * and force refuses.
 */
#include "sim/simulator.h"

#include "sim/machine.h"

namespace fsm2cpp {

// Defined here, so that the header need not know Resolver. It is reached through a pointer, which
// lets events() use the resolver although it is const.
struct Simulator::Dispatch {
    Resolver resolver;
};

Simulator::Simulator(const StateModel& model)
    : machine_(std::make_shared<const Machine>(model)), dispatch_(std::make_unique<Dispatch>()) {
    // nested_ stays null when no action fires an event, and fire takes null to mean that no event
    // can run away.
    if (machine_->valid() && machine_->actionsFireEvents())
        nested_ = std::make_shared<const NestedEvents>(followNestedEvents(*machine_));
    reset();
}

// The destructor and the moves are defaulted here and not in the header, because unique_ptr can
// delete a Dispatch only where that type is complete.
Simulator::~Simulator() = default;
Simulator::Simulator(Simulator&&) noexcept = default;
Simulator& Simulator::operator=(Simulator&&) noexcept = default;

// The machine and its nested events are const and can be shared; the resolver and the current
// state change as a simulator runs, so each copy gets its own.
Simulator::Simulator(const Simulator& other)
    : machine_(other.machine_), nested_(other.nested_),
      dispatch_(std::make_unique<Dispatch>(*other.dispatch_)), current_(other.current_) {}

Simulator& Simulator::operator=(const Simulator& other) {
    if (this != &other) {
        machine_ = other.machine_;
        nested_ = other.nested_;
        dispatch_ = std::make_unique<Dispatch>(*other.dispatch_);
        current_ = other.current_;
    }
    return *this;
}

std::string_view Simulator::startState() const {
    std::int32_t start = machine_->valid() ? machine_->startState() : Machine::none;
    return start == Machine::none ? std::string_view() : machine_->stateName(start);
}

std::string_view Simulator::currentState() const {
    return current_ == Machine::none ? std::string_view() : machine_->stateName(current_);
}

Step Simulator::fire(std::string_view event) {
    Step step;
    std::int32_t number = machine_->findEvent(event);
    if (number == Machine::none) {
        step.event = event;
        step.from = step.to = step.next = currentState();
        step.isEvent = false;
        return step;
    }
    // This check must come before run, which has no limit on its recursion and changes the state
    // before the first nested event.
    if (nested_ != nullptr && current_ != Machine::none &&
        nested_->after(current_, number) == NestedEvents::runaway) {
        step.event = machine_->eventName(number);
        step.from = step.to = step.next = currentState();
        step.runaway = true;
        return step;
    }
    run(number, step);
    return step;
}

// One event, and the events that its actions fire, each in turn; the machine's nested events
// are known to end within NestedEvents' limits, so the recursion is as deep as they nest.
void Simulator::run(std::int32_t event, Step& step) {
    step.event = machine_->eventName(event);
    step.from = currentState();
    std::int32_t index = current_ == Machine::none
                             ? Machine::none
                             : dispatch_->resolver.resolve(*machine_, current_, event);
    if (index == Machine::none) {
        step.to = step.next = step.from;
        return;
    }
    const MachineTransition& transition = machine_->transition(index);
    // The state changes before the actions run, because a nested event is resolved from current_.
    current_ = transition.target;
    step.handled = true;
    step.next = currentState();
    step.by = machine_->stateName(transition.owner);
    for (const Action* action = transition.record->actions; action != nullptr;
         action = action->next) {
        step.actions.push_back(action->name->name());
        std::int32_t target = machine_->actionTarget(action->name);
        if (target == Machine::none) {
            step.calls.push_back(ActionCall::CONTEXT);
        } else if (target == Machine::machineMember) {
            step.calls.push_back(ActionCall::MEMBER);
        } else {
            step.calls.push_back(ActionCall::EVENT);
            // The reference to the new element stays valid during the call, as the inner run
            // appends only to the inner step's own list.
            step.nested.emplace_back();
            run(target, step.nested.back());
        }
    }
    // Read again at the end, since nested events may have moved on: with go from A to B and its
    // action e from B to C, next is B and to is C.
    step.to = currentState();
}

namespace {

// Follows the state through the step: for go from A to B with the actions log, e, log, where e
// goes from B to C, the first log is given B and the second C.
void appendContextCalls(const Step& step, std::vector<ContextCall>& calls) {
    if (!step.handled) {
        if (step.isEvent && !step.runaway)
            calls.push_back({true, step.event, step.from});
        return;
    }
    std::string_view state = step.next;
    // nested has an entry only for the EVENT actions, so it needs a counter of its own beside i.
    std::size_t nested = 0;
    for (std::size_t i = 0; i < step.actions.size(); ++i) {
        if (step.calls[i] == ActionCall::CONTEXT) {
            calls.push_back({false, step.actions[i], state});
        } else if (step.calls[i] == ActionCall::EVENT) {
            const Step& inner = step.nested[nested++];
            appendContextCalls(inner, calls);
            state = inner.to;
        }
    }
}

} // namespace

std::vector<ContextCall> contextCalls(const Step& step) {
    std::vector<ContextCall> calls;
    appendContextCalls(step, calls);
    return calls;
}

void Simulator::reset() {
    current_ = machine_->valid() ? machine_->startState() : Machine::none;
}

bool Simulator::force(std::string_view state) {
    std::int32_t number = machine_->findState(state);
    // A super state is refused like an unknown name, since current_ must be a concrete state.
    if (!machine_->valid() || number == Machine::none || !machine_->isConcreteState(number))
        return false;
    current_ = number;
    return true;
}

bool Simulator::isEvent(std::string_view name) const {
    return machine_->findEvent(name) != Machine::none;
}

std::vector<EventStatus> Simulator::events() const {
    std::vector<EventStatus> statuses;
    statuses.reserve(std::size_t(machine_->eventCount()));
    for (std::int32_t event = 0; event < machine_->eventCount(); ++event) {
        EventStatus status;
        status.name = machine_->eventName(event);
        // Resolves as run does but fires nothing, so the answer matches what fire would do and the
        // state stays.
        std::int32_t index = current_ == Machine::none
                                 ? Machine::none
                                 : dispatch_->resolver.resolve(*machine_, current_, event);
        if (index != Machine::none) {
            status.handled = true;
            status.by = machine_->stateName(machine_->transition(index).owner);
        }
        statuses.push_back(status);
    }
    return statuses;
}

std::vector<std::string_view> Simulator::concreteStates() const {
    std::vector<std::string_view> names;
    for (std::int32_t state = 0; state < machine_->stateCount(); ++state)
        if (machine_->isConcreteState(state))
            names.push_back(machine_->stateName(state));
    return names;
}

bool Simulator::isSuperState(std::string_view name) const {
    std::int32_t number = machine_->findState(name);
    // An unknown name gives false too, so false does not mean that the state is concrete.
    return number != Machine::none && !machine_->isConcreteState(number);
}

} // namespace fsm2cpp
