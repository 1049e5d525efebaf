/*
 * Builds a random state machine from a seed: states and their nesting, then pools of event and
 * action names, each state's transitions, the description text and last a sequence of events to
 * run. The steps share the planner's members and need that order, since transitions draw from the
 * concrete states and the pools, and the text is written from finished transitions. All random
 * choices come from one generator, so adding, dropping or moving a draw changes what follows it
 * for a given seed.
 */
#include "machine_generator.h"

#include <algorithm>
#include <set>

namespace simtest {

namespace {

// A state refers to its super state by index in states_, so the order of states_ must not change
// once planning has begun.
struct PlannedState {
    std::string name;
    bool super = false;
    int parent = -1; // the super state it derives from
    int depth = 0;
};

struct PlannedTransition {
    std::string event;
    std::string target;
    std::vector<std::string> actions;
};

// Good for one plan: the steps append to the members and nothing clears them.
class Planner {
  public:
    Planner(const std::string& name, std::uint64_t seed, bool hiddenActions)
        : random_(seed), hiddenActions_(hiddenActions) {
        machine_.name = name;
    }

    GeneratedMachine plan() {
        planStates();
        planEvents();
        // Sized only after planStates(), which may add states beyond the number it first draws.
        std::vector<std::vector<PlannedTransition>> transitions(states_.size());
        for (std::size_t i = 0; i < states_.size(); ++i)
            transitions[i] = planTransitions(i);
        write(transitions);
        planRun();
        return machine_;
    }

  private:
    void planStates() {
        std::size_t count = 3 + random_.below(random_.chance(20) ? 30 : 12);
        // The greatest depth a state may have, 1 to 4. As it is at least 1, the second state
        // always keeps its place inside the first.
        int deepest = 1 + int(random_.below(4));
        std::vector<int> supers;
        for (std::size_t i = 0; i < count; ++i) {
            PlannedState state;
            // The first two are a super state and a state inside it, so that every machine
            // inherits.
            state.super = i == 0 || (i > 1 && random_.chance(30));
            if (i == 1)
                state.parent = 0;
            else if (i > 1 && !supers.empty() && random_.chance(70))
                state.parent = supers[random_.below(supers.size())];
            // A state drawn into a parent that is already at the limit moves to the top level
            // instead. With deepest 2, a parent of depth 1 gives a state of depth 2, but a parent
            // of depth 2 gives one of depth 0.
            if (state.parent >= 0 && states_[std::size_t(state.parent)].depth >= deepest)
                state.parent = -1;
            state.depth = state.parent >= 0 ? states_[std::size_t(state.parent)].depth + 1 : 0;
            state.name = (state.super ? "P" : "S") + std::to_string(i);
            if (state.super)
                supers.push_back(int(i));
            else
                concrete_.push_back(state.name);
            states_.push_back(state);
        }
        // The second state is always concrete, so at most one is lacking here. The loop's names
        // end at count - 1, which leaves the number count free.
        if (concrete_.size() < 2) {
            states_.push_back({"S" + std::to_string(count), false, -1, 0});
            concrete_.push_back(states_.back().name);
        }
        // A super state with no state inside, whose event no concrete state handles.
        if (random_.chance(50))
            states_.push_back({"Lonely" + std::to_string(count), true, -1, 0});
    }

    void planEvents() {
        std::size_t count = 2 + random_.below(6);
        for (std::size_t i = 0; i < count; ++i)
            events_.push_back("e" + std::to_string(i));
        std::size_t actions = 1 + random_.below(6);
        for (std::size_t i = 0; i < actions; ++i)
            actions_.push_back("a" + std::to_string(i));
        // When asked for, some machines have actions named like events, which fire them, and
        // GetState, which calls the machine's member.
        hiddenActions_ = hiddenActions_ && random_.chance(35);
    }

    std::string pickAction() {
        if (hiddenActions_ && random_.chance(12))
            return events_[random_.below(events_.size())];
        // Reached only when no event was picked, so the real share is 5% of the remaining 88%,
        // about 4.4%.
        if (hiddenActions_ && random_.chance(5))
            return "GetState";
        return actions_[random_.below(actions_.size())];
    }

    std::vector<PlannedTransition> planTransitions(std::size_t index) {
        const PlannedState& state = states_[index];
        std::vector<PlannedTransition> planned;
        std::vector<std::string> events = events_;
        // Super states often have an event of their own, which only they handle.
        if (state.super && random_.chance(60))
            events.push_back("only" + state.name);
        // The only event on offer is then the state's own, such as lostLonely7, so it has at most
        // one transition.
        if (state.name.rfind("Lonely", 0) == 0)
            events = {"lost" + state.name};
        // Never more than the events on offer, so the list cannot run empty below: with 7 events 1
        // to 5 transitions, with a single event exactly 1.
        std::size_t count =
            random_.chance(15) ? 0 : 1 + random_.below(std::min<std::size_t>(events.size(), 5));
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t pick = random_.below(events.size());
            PlannedTransition transition;
            transition.event = events[pick];
            // Removing the picked event keeps a state from having two transitions for the same
            // event.
            events.erase(events.begin() + std::ptrdiff_t(pick));
            transition.target = concrete_[random_.below(concrete_.size())];
            if (random_.chance(20))
                transition.target = state.super ? transition.target : state.name;
            std::size_t actions = random_.below(4);
            for (std::size_t a = 0; a < actions; ++a) {
                transition.actions.push_back(pickAction());
                // Names from the pool start with 'a' and are added in planRun(), so only the
                // hidden ones are recorded here. The test relies on event names starting with 'e'
                // and pool names not doing so.
                if (transition.actions.back() == "GetState" || transition.actions.back()[0] == 'e')
                    machine_.actions.push_back(transition.actions.back());
            }
            if (random_.chance(85)) {
                // The counter runs across all states, so no two transitions share a tag.
                std::string tag = "by_" + state.name + "_" + std::to_string(tags_++);
                // Any position may be drawn, the end included: with two actions, below(3) gives 0,
                // 1 or 2, and 2 appends.
                transition.actions.insert(
                    transition.actions.begin() +
                        std::ptrdiff_t(random_.below(transition.actions.size() + 1)),
                    tag);
                machine_.actions.push_back(tag);
            }
            // Only events that some transition uses are listed, so the run never holds one that
            // the description lacks.
            noteEvent(transition.event);
            planned.push_back(transition);
        }
        return planned;
    }

    void noteEvent(const std::string& event) {
        if (std::find(machine_.events.begin(), machine_.events.end(), event) ==
            machine_.events.end())
            machine_.events.push_back(event);
    }

    std::string transitionText(const PlannedTransition& transition) {
        std::string text = transition.event + " " + transition.target + " ";
        // Only a single action may stand without braces: "e2 S4 a0" or "e2 S4 { a0 }". No actions
        // give "{ }".
        if (transition.actions.size() == 1 && random_.chance(50))
            return text + transition.actions[0];
        text += "{";
        for (const std::string& action : transition.actions)
            text += " " + action;
        return text + " }";
    }

    std::string headOf(const PlannedState& state) {
        std::string name = state.super ? "(" + state.name + ")" : state.name;
        if (state.parent >= 0)
            name += " : " + states_[std::size_t(state.parent)].name;
        return name;
    }

    // Each state's block, in order; some transitions go into a second block of the same state
    // further down, which reopens it.
    void write(const std::vector<std::vector<PlannedTransition>>& transitions) {
        machine_.context = machine_.name + "Context";
        std::string& text = machine_.text;
        text = "FSMName " + machine_.name + "\nContext " + machine_.context + "\nHeader " +
               machine_.context + ".h\n";
        if (random_.chance(60))
            text += "Initial " + concrete_[random_.below(concrete_.size())] + "\n";
        text += "{\n";
        std::vector<std::string> reopened;
        for (std::size_t i = 0; i < states_.size(); ++i) {
            std::vector<PlannedTransition> first = transitions[i];
            std::vector<PlannedTransition> later;
            if (first.size() > 1 && random_.chance(25)) {
                // Copied before the resize drops them. The first block keeps one transition, and
                // the two blocks together hold each transition once.
                later.assign(first.begin() + 1, first.end());
                first.resize(1);
            }
            writeBlock(headOf(states_[i]), first);
            if (!later.empty()) {
                std::string head = states_[i].super ? "(" + states_[i].name + ")" : states_[i].name;
                // Reopening may repeat the super state or, for a state declared without one,
                // name one, which the model ignores.
                if (states_[i].parent >= 0 && random_.chance(50))
                    head = headOf(states_[i]);
                else if (!states_[i].super && states_[i].parent < 0 && random_.chance(30))
                    head += " : " + states_[0].name;
                std::string block;
                writeBlockInto(block, head, later);
                reopened.push_back(block);
            }
        }
        // Appended after every state's first block, so a reopened state has always been declared
        // before.
        for (const std::string& block : reopened)
            text += block;
        text += "}\n";
    }

    void writeBlock(const std::string& head, const std::vector<PlannedTransition>& transitions) {
        writeBlockInto(machine_.text, head, transitions);
    }

    void writeBlockInto(std::string& text, const std::string& head,
                        const std::vector<PlannedTransition>& transitions) {
        if (transitions.empty()) {
            text += "  " + head + (random_.chance(50) ? " *\n" : " { }\n");
        } else if (transitions.size() == 1 && random_.chance(40)) {
            text += "  " + head + " " + transitionText(transitions[0]) + "\n";
        } else {
            text += "  " + head + " {\n";
            for (const PlannedTransition& transition : transitions)
                text += "    " + transitionText(transition) + "\n";
            // Adds a bare star line after the transitions, as another form of the block.
            if (random_.chance(10))
                text += "    *\n";
            text += "  }\n";
        }
    }

    void planRun() {
        // The set removes repeats and sorts the names. Pool actions are all added, even those no
        // transition picked.
        std::set<std::string> actions(machine_.actions.begin(), machine_.actions.end());
        actions.insert(actions_.begin(), actions_.end());
        machine_.actions.assign(actions.begin(), actions.end());
        std::size_t length = 20 + random_.below(100);
        // If every state drew no transitions there is no event to choose, and below(0) would
        // divide by zero. The run then stays empty, while the action list is already complete.
        if (machine_.events.empty())
            return;
        for (std::size_t i = 0; i < length; ++i)
            machine_.run.push_back(machine_.events[random_.below(machine_.events.size())]);
    }

    Random random_;
    bool hiddenActions_;
    GeneratedMachine machine_;
    std::vector<PlannedState> states_;
    // Names of the concrete states, the only source of targets and of Initial; planStates() leaves
    // at least two.
    std::vector<std::string> concrete_;
    // The events shared by all states but the lonely one; a super state's own event is not among
    // them, so it is never picked as a hidden action.
    std::vector<std::string> events_;
    std::vector<std::string> actions_;
    std::size_t tags_ = 0;
};

} // namespace

GeneratedMachine generateMachine(const std::string& name, std::uint64_t seed, bool hiddenActions) {
    return Planner(name, seed, hiddenActions).plan();
}

} // namespace simtest
