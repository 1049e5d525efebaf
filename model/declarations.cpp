#include "model/declarations.h"

namespace fsm2cpp {

namespace {

Mention mentionAt(const SourcePlace& place) {
    return {place.line, place.firstColumn};
}

} // namespace

void ModelBuilder::recordHeaderItem(HeaderItem::Kind kind, const NameToken& name,
                                    const SourcePlace& keyword) {
    model_.headerItems.push_back({kind, std::string(name.text), keyword, name.place});
}

void ModelBuilder::setFsmName(const NameToken& name, const SourcePlace& keyword) {
    model_.fsmName.assign(name.text.data(), name.text.size());
    recordHeaderItem(HeaderItem::FSM_NAME, name, keyword);
}

void ModelBuilder::setContextName(const NameToken& name, const SourcePlace& keyword) {
    model_.contextName.assign(name.text.data(), name.text.size());
    recordHeaderItem(HeaderItem::CONTEXT, name, keyword);
}

void ModelBuilder::setInitialState(const NameToken& name, const SourcePlace& keyword, int line) {
    pending_.registerAll();
    model_.initialStateName.assign(name.text.data(), name.text.size());
    model_.hasInitialState = true;
    model_.stateNames.registerName(name.text, line, name.place);
    recordHeaderItem(HeaderItem::INITIAL, name, keyword);
}

void ModelBuilder::addHeader(const NameToken& name, const SourcePlace& keyword, int line) {
    model_.headerNames.registerName(name.text, line, name.place);
    recordHeaderItem(HeaderItem::HEADER, name, keyword);
}

// The text is kept up to its first line feed, the keyword included.
void ModelBuilder::setVersionText(std::string_view versionLine, const SourcePlace& place) {
    std::string_view text = versionLine.substr(0, versionLine.find('\n'));
    model_.versionText.assign(text.data(), text.size());
    model_.headerItems.push_back({HeaderItem::VERSION, model_.versionText, place, {}});
}

// Reports kind for the name when rejected; true when the name passes.
bool ModelBuilder::rejects(const State* state, bool rejected, DiagnosticKind kind,
                           const NameToken& name, int line) {
    if (!rejected)
        return false;
    Diagnostic diagnostic;
    diagnostic.kind = kind;
    diagnostic.place = name.place;
    diagnostic.reportedLine = line;
    diagnostic.text = name.text;
    if (state != nullptr)
        diagnostic.declaredAt = placeOf(state->headMention, *state->name);
    diagnostics_.report(diagnostic);
    return true;
}

// A concrete state's name must not be a super state's, and a super state's not a concrete one's.
bool ModelBuilder::acceptsKind(const State* state, const NameToken& name, StateKind kind,
                               int line) {
    if (state == nullptr)
        return true;
    if (isConcrete(kind))
        return !rejects(state, isAbstract(state->kind), DiagnosticKind::CannotBeSuperState, name,
                        line);
    return !rejects(state, isConcrete(state->kind), DiagnosticKind::CannotBeTarget, name, line);
}

void ModelBuilder::makeCurrent(State* state) {
    currentState_ = state;
    currentTransition_ = nullptr;
}

// A new state record, bound to the name's entry, which is added when the name is new.
State* ModelBuilder::newState(const NameToken& name, StateKind kind, int line) {
    NameEntry* entry = model_.stateNames.registerName(name.text, line, name.place);
    State* state = model_.stateArena.make<State>();
    state->kind = kind;
    state->name = entry;
    state->headMention = mentionAt(name.place);
    entry->state = state;
    if (isAbstract(kind))
        superStates_.insert(entry);
    return state;
}

// A state without super state goes at the head of topStates. Reopening an existing state only
// makes it current again.
bool ModelBuilder::declareTopState(const NameToken& name, StateKind kind, int line) {
    pending_.registerAll();
    State* state = model_.findState(name.text);
    if (!acceptsKind(state, name, kind, line)) {
        makeCurrent(nullptr);
        return false;
    }
    if (state == nullptr) {
        state = newState(name, kind, line);
        state->next = model_.topStates;
        model_.topStates = state;
    }
    makeCurrent(state);
    return true;
}

// A derived state goes at the head of its super state's subStates; the super state must be
// declared already. Reopening ignores the super state's name beyond its check.
bool ModelBuilder::declareDerivedState(const NameToken& name, const NameToken& superName,
                                       StateKind kind, int line) {
    pending_.registerAll();
    State* state = model_.findState(name.text);
    State* superState = model_.findState(superName.text);
    bool accepted = acceptsKind(state, name, kind, line) &&
                    !rejects(superState, superState && isConcrete(superState->kind),
                             DiagnosticKind::CannotBeTarget, superName, line) &&
                    !(state == nullptr && rejects(nullptr, superState == nullptr,
                                                  DiagnosticKind::NotDefined, superName, line));
    if (!accepted) {
        makeCurrent(nullptr);
        return false;
    }
    if (state == nullptr) {
        state = newState(name, kind, line);
        state->superState = superState;
        state->next = superState->subStates;
        superState->subStates = state;
    }
    makeCurrent(state);
    return true;
}

bool ModelBuilder::declareState(const NameToken& name, int line) {
    return declareTopState(name, STATE, line);
}

bool ModelBuilder::declareSuperState(const NameToken& name, int line) {
    return declareTopState(name, SUPER_STATE, line);
}

bool ModelBuilder::declareSubState(const NameToken& name, const NameToken& superName, int line) {
    return declareDerivedState(name, superName, SUB_STATE, line);
}

bool ModelBuilder::declareSubSuperState(const NameToken& name, const NameToken& superName,
                                        int line) {
    return declareDerivedState(name, superName, SUB_SUPER_STATE, line);
}

// A transition may not lead to a state already declared as a super state. The transition of a
// block whose head was left out is checked and kept nowhere. Its names are registered later.
bool ModelBuilder::addTransition(const NameToken& event, const NameToken& nextState, int line) {
    currentTransition_ = nullptr;
    lastAction_ = nullptr;
    Transition* transition = currentState_ ? model_.arena.make<Transition>() : nullptr;
    pending_.add(model_.eventNames, transition ? &transition->event : nullptr, event.text,
                 nameHash(event.text), line, event.place);
    std::uint32_t targetHash = nameHash(nextState.text);
    if (const NameEntry* superState = superStates_.find(nextState.text, targetHash)) {
        rejects(superState->state, true, DiagnosticKind::CannotBeSuperState, nextState, line);
        return false;
    }
    pending_.add(model_.stateNames, transition ? &transition->target : nullptr, nextState.text,
                 targetHash, line, nextState.place);
    if (transition != nullptr) {
        transition->eventMention = mentionAt(event.place);
        transition->targetMention = mentionAt(nextState.place);
        transition->next = currentState_->transitions;
        currentState_->transitions = transition;
        currentTransition_ = transition;
    }
    return true;
}

// Actions keep the order written. The actions of a transition left out are kept nowhere.
void ModelBuilder::addAction(const NameToken& action, int line) {
    Action* record = currentTransition_ ? model_.arena.make<Action>() : nullptr;
    pending_.add(model_.actionNames, record ? &record->name : nullptr, action.text,
                 nameHash(action.text), line, action.place);
    if (record == nullptr)
        return;
    record->mention = mentionAt(action.place);
    if (lastAction_ == nullptr)
        currentTransition_->actions = record;
    else
        lastAction_->next = record;
    lastAction_ = record;
}

} // namespace fsm2cpp
