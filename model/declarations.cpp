// The operations the parser calls for every state head, transition and action, with the naming
// rules they enforce. A violation writes one line and ends the process with status 1.
#include "model/model.h"

#include "driver/diagnostics.h"

void StateModel::checkNotSuperState(std::string_view name) const {
    FsmNode* state = findState(name);
    if (state != nullptr && isAbstract(state->kind))
        fatalMessage("Line: %d. '%.*s' can't be a super state\n", lineNumber, int(name.size()),
                     name.data());
}

void StateModel::checkNotConcreteState(std::string_view name) const {
    FsmNode* state = findState(name);
    if (state != nullptr && isConcrete(state->kind))
        fatalMessage("Line: %d. '%.*s' can't be a target of a transition.\n", lineNumber,
                     int(name.size()), name.data());
}

void StateModel::makeCurrent(FsmNode* state) {
    currentState = state;
    currentTransition = nullptr;
}

// A state without super state goes at the head of topStates. Reopening an existing state only
// makes it current again.
FsmNode* StateModel::declareTopState(std::string_view name, NodeKind kind) {
    FsmNode* state = findState(name);
    if (kind == STATE)
        checkNotSuperState(name);
    else
        checkNotConcreteState(name);
    if (state == nullptr) {
        state = newNode(kind);
        state->name = stateNames.registerName(name, state)->name;
        state->next = topStates;
        topStates = state;
    }
    return state;
}

// A derived state goes at the head of its super state's subStates; the super state must be
// declared already. Reopening ignores the super state's name beyond its check.
FsmNode* StateModel::declareDerivedState(std::string_view name, std::string_view superName,
                                         NodeKind kind) {
    FsmNode* state = findState(name);
    if (kind == SUB_STATE)
        checkNotSuperState(name);
    else
        checkNotConcreteState(name);
    checkNotConcreteState(superName);
    if (state == nullptr) {
        FsmNode* superState = findState(superName);
        if (superState == nullptr)
            fatalMessage("Line %d: '%.*s' not defined\n", lineNumber, int(superName.size()),
                         superName.data());
        state = newNode(kind);
        state->name = stateNames.registerName(name, state)->name;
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
    transition->eventName = eventNames.registerName(eventName, nullptr)->name;
    checkNotSuperState(nextStateName);
    transition->name = stateNames.registerName(nextStateName, nullptr)->name;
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
    action->actionName = actionNames.registerName(actionName, nullptr)->name;
}

void requireDeclaredStates(const StateModel& model) {
    if (const NameEntry* undeclared = firstUndeclaredState(model))
        fatalMessage("Line %d: '%s' not defined\n", undeclared->firstLine,
                     undeclared->name.c_str());
}
