/*
 * Draws the surroundings of one concrete state as a Mermaid diagram, with a limit on the number of
 * transitions. It collects the state with its super states, then the transitions that leave it,
 * then those that enter it; the order matters, since the later steps rely on the super states
 * found first. The collected states are declared again, through the parser's own ModelBuilder, in
 * a small second model, which the Mermaid writer draws like any other.
 */
#include "playground/neighbourhood.h"

#include "dotgen/mermaid_writer.h"
#include "model/declarations.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace fsm2cpp {

namespace {

// The builder reports nothing for a neighbourhood taken from a model that is already sound.
class NoDiagnostics final : public DiagnosticSink {
  public:
    void report(const Diagnostic&) override {}
};

NameToken tokenOf(std::string_view name) {
    return {name, {1, 1, static_cast<int>(name.size())}};
}

// Points into the source model and owns nothing there. The list holds just the transitions kept
// for the picture, which may be fewer than the state has.
struct Drawn {
    const State* state;
    std::vector<const Transition*> transitions; // in the order written
};

class NeighbourhoodBuilder {
  public:
    NeighbourhoodBuilder(const StateModel& model, const State& current)
        : model_(model), current_(current) {}

    Neighbourhood build();

  private:
    Drawn& include(const State& state);
    bool keep();
    void collectAncestors();
    void collectOutgoing();
    void collectIncoming();
    const State* nearestDrawnAncestor(const State& state) const;
    void declare(ModelBuilder& builder, const Drawn& drawn) const;

    // Both are references, so the model must outlive the builder and stay unchanged while it
    // works.
    const StateModel& model_;
    const State& current_;
    std::vector<Drawn> drawn_; // in the order declared
    std::unordered_set<const State*> ancestors_;
    std::size_t shown_ = 0;
    std::size_t leftOut_ = 0;
};

// Adds a state once, at the end, and finds it again afterwards. The reference returned is good
// only until the next call, because adding to drawn_ may move its elements.
Drawn& NeighbourhoodBuilder::include(const State& state) {
    for (Drawn& drawn : drawn_)
        if (drawn.state == &state)
            return drawn;
    drawn_.push_back({&state, {}});
    return drawn_.back();
}

// Counts a transition, and says whether it is among the first that the picture holds.
bool NeighbourhoodBuilder::keep() {
    // Outgoing and incoming transitions share this one limit. Outgoing ones are collected first,
    // so they take the room first.
    if (shown_ >= neighbourhoodTransitions) {
        ++leftOut_;
        return false;
    }
    ++shown_;
    return true;
}

// The super states, outermost first, then the current state.
void NeighbourhoodBuilder::collectAncestors() {
    std::vector<const State*> chain;
    for (const State* up = current_.superState; up != nullptr; up = up->superState)
        chain.push_back(up);
    // The walk up gives the innermost super state first. For C in B in A the chain is B, A;
    // reversed, and with C added after it, drawn_ becomes A, B, C, so each super state is declared
    // before the state that names it.
    std::reverse(chain.begin(), chain.end());
    for (const State* ancestor : chain) {
        include(*ancestor);
        ancestors_.insert(ancestor);
    }
    include(current_);
}

// What the current state does on each event: its own transitions and its super states'.
void NeighbourhoodBuilder::collectOutgoing() {
    // Taken before the loop, because include adds targets to drawn_ and those are not owners. With
    // A, B, C drawn, the loop visits C, B, A: the state's own transitions claim room before
    // inherited ones, the nearest super state's before those further out.
    std::size_t owners = drawn_.size();
    for (std::size_t i = owners; i-- > 0;) {
        const State* owner = drawn_[i].state;
        std::vector<const Transition*> written;
        for (const Transition* t = owner->transitions; t != nullptr; t = t->next)
            written.push_back(t);
        // The model lists transitions newest first; reversed, they are counted and drawn in the
        // order written.
        std::reverse(written.begin(), written.end());
        for (const Transition* transition : written) {
            // A next state that no head declares cannot be drawn. It is tested before keep, so
            // such a transition counts neither as shown nor as left out.
            const State* target = model_.findState(transition->target->name());
            if (target == nullptr || !keep())
                continue;
            // Looks the owner up again on each pass, since including a target may have moved the
            // elements of drawn_.
            include(*owner).transitions.push_back(transition);
            include(*target);
        }
    }
}

// Every transition of another state that leads into the current one.
void NeighbourhoodBuilder::collectIncoming() {
    std::string_view name = current_.name->name();
    std::vector<std::pair<const State*, const Transition*>> into;
    // The current state and its super states are passed over: their transitions into the current
    // state were already handled as outgoing and would be counted twice.
    forEachStateDepthFirst(model_.topStates, [&](const State& state) {
        if (&state == &current_ || ancestors_.count(&state) != 0)
            return;
        std::vector<const Transition*> written;
        for (const Transition* t = state.transitions; t != nullptr; t = t->next)
            written.push_back(t);
        std::reverse(written.begin(), written.end());
        for (const Transition* transition : written)
            if (transition->target->name() == name)
                into.emplace_back(&state, transition);
    });
    // A source state is included only with a transition that is kept, so the limit also keeps
    // states without arrows out of the picture. A source already drawn as a target gets the
    // transition added to its entry.
    for (const auto& [source, transition] : into)
        if (keep())
            include(*source).transitions.push_back(transition);
}

// Skips super states that are not among the current state's own. If X lies in P, P lies in A, and
// only A is in ancestors_, X is declared directly in A. Those super states stand first in drawn_,
// so the builder already knows the one returned.
const State* NeighbourhoodBuilder::nearestDrawnAncestor(const State& state) const {
    for (const State* up = state.superState; up != nullptr; up = up->superState)
        if (ancestors_.count(up) != 0)
            return up;
    return nullptr;
}

void NeighbourhoodBuilder::declare(ModelBuilder& builder, const Drawn& drawn) const {
    const State& state = *drawn.state;
    NameToken name = tokenOf(state.name->name());
    const State* around = nearestDrawnAncestor(state);
    // The kind is chosen by what is drawn around the state, not by its kind in the source model: a
    // sub state with none of its super states in ancestors_ is declared as a top-level state,
    // since the head may only name a super state that the new model has.
    if (isAbstract(state.kind)) {
        if (around != nullptr)
            builder.declareSubSuperState(name, tokenOf(around->name->name()), 1);
        else
            builder.declareSuperState(name, 1);
    } else if (around != nullptr) {
        builder.declareSubState(name, tokenOf(around->name->name()), 1);
    } else {
        builder.declareState(name, 1);
    }
    // The builder adds a transition to the state declared last, and an action to the transition
    // added last, so these calls must directly follow the head.
    for (const Transition* transition : drawn.transitions) {
        builder.addTransition(tokenOf(transition->event->name()),
                              tokenOf(transition->target->name()), 1);
        for (const Action* action = transition->actions; action; action = action->next)
            builder.addAction(tokenOf(action->name->name()), 1);
    }
}

// The Mermaid writer draws an arrow from the start point to the model's start state; a
// neighbourhood without the machine's start state has none, so its line goes.
std::string withoutStartArrow(std::string text) {
    std::size_t arrow = text.find("[*] --> ");
    if (arrow == std::string::npos)
        return text;
    // Widens the match to its whole line, including the line feed, so no blank line stays behind:
    // "a\n[*] --> Idle\nb" becomes "a\nb". The first or last line of the text has no line feed on
    // one side, hence the two npos cases.
    std::size_t lineStart = text.rfind('\n', arrow);
    std::size_t lineEnd = text.find('\n', arrow);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    text.erase(lineStart,
               lineEnd == std::string::npos ? std::string::npos : lineEnd + 1 - lineStart);
    return text;
}

Neighbourhood NeighbourhoodBuilder::build() {
    collectAncestors();
    collectOutgoing();
    collectIncoming();

    StateModel part;
    NoDiagnostics diagnostics;
    ModelBuilder builder(part, diagnostics);
    // An end column of 0 before a start of 1 makes an empty place, as there is no keyword in any
    // text.
    builder.setFsmName(tokenOf(model_.fsmName), {1, 1, 0});
    std::string_view start = startingStateName(model_);
    // None when the machine has no start state or its name is not declared. No drawn state equals
    // that, so startDrawn then stays false.
    const State* startState = model_.findState(start);
    bool startDrawn = false;
    for (const Drawn& drawn : drawn_)
        startDrawn = startDrawn || drawn.state == startState;
    // Without an Initial name, the new model would start in its oldest concrete state, which need
    // not be the machine's start. That is why the arrow is removed further down when the real one
    // is not drawn.
    if (startDrawn)
        builder.setInitialState(tokenOf(start), {1, 1, 0}, 1);
    for (const Drawn& drawn : drawn_)
        declare(builder, drawn);
    // Event, target and action names may still be waiting in the builder's queue, with null
    // pointers in their records; the writer must not read the model before this.
    builder.finish();

    Neighbourhood result;
    DrawingOptions options;
    options.highlightedState = std::string(current_.name->name());
    result.mermaid = mermaidDiagram(part, options);
    if (!startDrawn)
        result.mermaid = withoutStartArrow(std::move(result.mermaid));
    result.transitionsShown = shown_;
    result.transitionsLeftOut = leftOut_;
    return result;
}

} // namespace

// Only a concrete state can be the current one, so an unknown name or a super state gives an empty
// result.
Neighbourhood drawNeighbourhood(const StateModel& model, std::string_view current) {
    const State* state = model.findState(current);
    if (state == nullptr || !isConcrete(state->kind))
        return {};
    return NeighbourhoodBuilder(model, *state).build();
}

} // namespace fsm2cpp
