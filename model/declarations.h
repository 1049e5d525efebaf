// The operations the parser calls for every header item, state head, transition and action,
// with the naming rules they enforce. A violation is reported, and the declaration or the
// transition in error is left out of the model; the caller decides whether to go on.
#pragma once

#include "language/parse_actions.h"
#include "model/model.h"
#include "model/pending_names.h"
#include "source/diagnostic.h"

#include <string_view>

namespace fsm2cpp {

// The parser's actions, carried out on a model: a violation of a naming rule is reported, and the
// declaration or the transition in error is left out of the model.
class ModelBuilder final : public ParseActions {
  public:
    ModelBuilder(StateModel& model, DiagnosticSink& diagnostics)
        : model_(model), diagnostics_(diagnostics) {}

    void setFsmName(const NameToken& name, const SourcePlace& keyword) override;
    void setContextName(const NameToken& name, const SourcePlace& keyword) override;
    void setInitialState(const NameToken& name, const SourcePlace& keyword, int line) override;
    void addHeader(const NameToken& name, const SourcePlace& keyword, int line) override;
    // The version line as scanned: the text through its line feed.
    void setVersionText(std::string_view versionLine, const SourcePlace& place) override;

    // Each returns false when it has reported a naming error.
    bool declareState(const NameToken& name, int line) override;
    bool declareSubState(const NameToken& name, const NameToken& superName, int line) override;
    bool declareSuperState(const NameToken& name, int line) override;
    bool declareSubSuperState(const NameToken& name, const NameToken& superName, int line) override;
    bool addTransition(const NameToken& event, const NameToken& nextState, int line) override;
    void addAction(const NameToken& action, int line) override;

    // Completes what waits: call once the description has been read, or its parse has stopped,
    // before the model is read.
    void finish() override { pending_.registerAll(); }

  private:
    bool declareTopState(const NameToken& name, StateKind kind, int line);
    bool declareDerivedState(const NameToken& name, const NameToken& superName, StateKind kind,
                             int line);
    State* newState(const NameToken& name, StateKind kind, int line);
    bool acceptsKind(const State* state, const NameToken& name, StateKind kind, int line);
    bool rejects(const State* state, bool rejected, DiagnosticKind kind, const NameToken& name,
                 int line);
    void makeCurrent(State* state);
    void recordHeaderItem(HeaderItem::Kind kind, const NameToken& name, const SourcePlace& keyword);

    StateModel& model_;
    DiagnosticSink& diagnostics_;
    // Where the description currently stands. None after a declaration left out, so that the
    // transitions of its block are checked but kept nowhere.
    State* currentState_ = nullptr;
    Transition* currentTransition_ = nullptr;
    Action* lastAction_ = nullptr;

    // The names of the super states declared so far, the stateNames entries themselves: whether
    // a transition's next state is a super state is asked here at once, while its registration
    // waits with the others.
    NameIndex superStates_;
    PendingNames pending_;
};

} // namespace fsm2cpp
