// The operations the parser calls for every state head, transition and action, with the naming
// rules they enforce. A violation writes one line and ends the process with status 1.
#include "model/model.h"

#include "driver/diagnostics.h"

namespace {

// The two checks on what a name denotes, given the state that it is bound to (or none).
void rejectSuperState(const FsmNode* state, std::string_view name) {
    if (state != nullptr && isAbstract(state->kind))
        fatalMessage("Line: %d. '%.*s' can't be a super state\n", lineNumber, int(name.size()),
                     name.data());
}

void rejectConcreteState(const FsmNode* state, std::string_view name) {
    if (state != nullptr && isConcrete(state->kind))
        fatalMessage("Line: %d. '%.*s' can't be a target of a transition.\n", lineNumber,
                     int(name.size()), name.data());
}

// A concrete state's name must not be a super state's, and a super state's not a concrete one's.
void rejectOtherKind(const FsmNode* state, std::string_view name, NodeKind kind) {
    if (isConcrete(kind))
        rejectSuperState(state, name);
    else
        rejectConcreteState(state, name);
}

} // namespace

void StateModel::checkNotSuperState(std::string_view name) const {
    rejectSuperState(findState(name), name);
}

void StateModel::checkNotConcreteState(std::string_view name) const {
    rejectConcreteState(findState(name), name);
}

void StateModel::makeCurrent(FsmNode* state) {
    currentState = state;
    currentTransition = nullptr;
}

// A new state record bound to the name's entry.
FsmNode* StateModel::newState(NameEntry& entry, NodeKind kind) {
    FsmNode* state = newNode(kind);
    state->name = entry.name;
    entry.node = state;
    if (isAbstract(kind))
        superStateNames_.registerName(entry.name, state);
    return state;
}

// A state without super state goes at the head of topStates. Reopening an existing state only
// makes it current again. The name is registered (unbound) before the check: a failed check
// ends the process, so this looks the name up once without changing what a run does.
FsmNode* StateModel::declareTopState(std::string_view name, NodeKind kind) {
    NameEntry* entry = stateNames.registerName(name, nullptr);
    FsmNode* state = entry->node;
    rejectOtherKind(state, name, kind);
    if (state == nullptr) {
        state = newState(*entry, kind);
        state->next = topStates;
        topStates = state;
    }
    return state;
}

// A derived state goes at the head of its super state's subStates; the super state must be
// declared already. Reopening ignores the super state's name beyond its check.
FsmNode* StateModel::declareDerivedState(std::string_view name, std::string_view superName,
                                         NodeKind kind) {
    NameEntry* entry = stateNames.registerName(name, nullptr);
    FsmNode* state = entry->node;
    rejectOtherKind(state, name, kind);
    FsmNode* superState = findState(superName);
    rejectConcreteState(superState, superName);
    if (state == nullptr) {
        if (superState == nullptr)
            fatalMessage("Line %d: '%.*s' not defined\n", lineNumber, int(superName.size()),
                         superName.data());
        state = newState(*entry, kind);
        state->superName = superState->name;
        state->next = superState->subStates;
        superState->subStates = state;
    }
    return state;
}

void StateModel::declareState(std::string_view name) {
    makeCurrent(declareTopState(name, STATE));
}

void StateModel::declareSuperState(std::string_view name) {
    makeCurrent(declareTopState(name, SUPER_STATE));
}

void StateModel::declareSubState(std::string_view name, std::string_view superName) {
    makeCurrent(declareDerivedState(name, superName, SUB_STATE));
}

void StateModel::declareSubSuperState(std::string_view name, std::string_view superName) {
    makeCurrent(declareDerivedState(name, superName, SUB_SUPER_STATE));
}

void StateModel::addTransition(std::string_view eventName, std::string_view nextStateName) {
    FsmNode* transition = newNode(TRANSITION);
    transition->next = currentState->transitions;
    currentState->transitions = transition;
    transition->eventName = eventNames.registerText(eventName);
    if (const NameEntry* superState = superStateNames_.find(nextStateName))
        rejectSuperState(superState->node, nextStateName);
    transition->name = stateNames.registerText(nextStateName);
    currentTransition = transition;
    lastAction = nullptr;
}

void StateModel::addAction(std::string_view actionName) {
    FsmNode* action = newNode(ACTION);
    if (lastAction == nullptr)
        currentTransition->actions = action;
    else
        lastAction->next = action;
    lastAction = action;
    action->actionName = actionNames.registerText(actionName);
}

void requireDeclaredStates(const StateModel& model) {
    if (const NameEntry* undeclared = firstUndeclaredState(model))
        fatalMessage("Line %d: '%s' not defined\n", undeclared->firstLine,
                     undeclared->name.c_str());
}
