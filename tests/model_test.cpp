// The state model through its operations: list and registry orders, reopening, and the
// choices the generator reads off the model. The diagnostics of the naming checks end the
// process and are tested through the binary (diagnostics_test.cpp).
#include "driver/diagnostics.h"
#include "model/model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Entries come out in registry order, which is newest first: registering a, b and then c gives
// {"c", "b", "a"}. An empty registry has a null first entry and gives an empty list.
Names names(const NameRegistry& registry) {
    Names result;
    for (const NameEntry* entry = registry.first(); entry; entry = entry->next)
        result.push_back(entry->name);
    return result;
}

// Follows the next links alone, so a super state contributes its own name but not those of its
// subStates. Tests of nesting therefore pass a node's subStates here as a separate list.
Names stateList(const FsmNode* first) {
    Names result;
    for (const FsmNode* state = first; state; state = state->next)
        result.push_back(std::string(state->name));
    return result;
}

// "event>target" for each transition of a state, in list order.
Names transitionList(const FsmNode* state) {
    Names result;
    for (const FsmNode* t = state->transitions; t; t = t->next)
        result.push_back(std::string(t->eventName) + ">" + std::string(t->name));
    return result;
}

// The transition must not be null, since its actions are read at once. A transition without
// actions gives an empty list.
Names actionList(const FsmNode* transition) {
    Names result;
    for (const FsmNode* action = transition->actions; action; action = action->next)
        result.push_back(std::string(action->actionName));
    return result;
}

class ModelTest : public ::testing::Test {
  protected:
    // lineNumber is a global that outlives the fixture, and the model records it as the firstLine
    // of a name. Without this reset, the 7 set by one test would carry over into the next one.
    void SetUp() override { lineNumber = 1; }
    StateModel model;
};

TEST_F(ModelTest, StartsEmptyWithItsDefaultSettings) {
    EXPECT_EQ(model.fsmName, "");
    EXPECT_EQ(model.contextName, "");
    EXPECT_EQ(model.initialStateName, "");
    EXPECT_EQ(model.hasInitialState, 0);
    EXPECT_EQ(model.versionText, "No Version.");
    EXPECT_EQ(model.topStates, nullptr);
    EXPECT_EQ(model.stateNames.first(), nullptr);
}

// Registering a known name neither adds an entry nor moves the old one. The six calls leave three
// entries, with "a" still last because it came first, even after a node is bound to it.
TEST_F(ModelTest, RegistryKeepsEachNameOnceAtItsFirstPlace) {
    NameRegistry registry;
    FsmNode node;
    registry.registerName("a", nullptr);
    registry.registerName("b", nullptr);
    registry.registerName("A", nullptr); // case matters
    registry.registerName("a", nullptr);
    registry.registerName("a", &node); // binds in place
    registry.registerName("b", nullptr);
    // The parentheses keep the preprocessor from splitting the braced list at its commas into
    // further macro arguments. A list of one name needs none.
    EXPECT_EQ(names(registry), (Names{"A", "b", "a"}));
    EXPECT_EQ(registry.find("a")->node, &node);
    // A registered name without a node still has an entry, whose node is null. Only an
    // unregistered name makes find itself return null, so callers have two cases to tell apart.
    EXPECT_EQ(registry.find("A")->node, nullptr);
    EXPECT_EQ(registry.find("c"), nullptr);
}

// The same text goes through all four registries. As a transition target, "Open" also meets its
// own state entry and must not add a second one.
TEST_F(ModelTest, RegistriesAreIndependent) {
    model.declareState("Open");
    model.addTransition("Open", "Open");
    model.addAction("Open");
    model.addHeader("Open");
    EXPECT_EQ(names(model.stateNames), Names{"Open"});
    EXPECT_EQ(names(model.eventNames), Names{"Open"});
    EXPECT_EQ(names(model.actionNames), Names{"Open"});
    EXPECT_EQ(names(model.headerNames), Names{"Open"});
}

// The last setInitialState decides initialStateName, but the name it replaced stays registered.
// "First" is thus the oldest entry, and declaring it later binds that entry in place instead of
// putting it before "Other".
TEST_F(ModelTest, InitialNamesAreTheOldestStateNames) {
    model.setInitialState("First");
    model.setInitialState("Second");
    EXPECT_EQ(model.initialStateName, "Second");
    EXPECT_EQ(model.hasInitialState, 1);
    model.declareState("Other");
    model.declareState("First");
    EXPECT_EQ(names(model.stateNames), (Names{"Other", "Second", "First"}));
    EXPECT_EQ(model.findState("Second"), nullptr); // registered, unbound
    EXPECT_EQ(model.findState("Nowhere"), nullptr);
    EXPECT_EQ(model.findState("First")->kind, STATE);
}

TEST_F(ModelTest, HeaderNamedTwiceIsKeptOnce) {
    model.addHeader("a.h");
    model.addHeader("b.h");
    model.addHeader("a.h");
    EXPECT_EQ(names(model.headerNames), (Names{"b.h", "a.h"}));
}

// The two orders differ because a name is registered at its first mention, while a node joins
// topStates at its declaration. B is mentioned before C and declared after it, so the registry
// reads C, B, A and topStates reads B, C, A. Its firstLine stays at the mention, 3, and not at the
// declaration, 7.
TEST_F(ModelTest, TargetMentionedBeforeItsDeclarationKeepsItsPlace) {
    model.declareState("A");
    lineNumber = 3;
    model.addTransition("go", "B");
    lineNumber = 7;
    model.declareState("C");
    model.declareState("B");
    EXPECT_EQ(names(model.stateNames), (Names{"C", "B", "A"}));
    EXPECT_EQ(model.stateNames.find("B")->firstLine, 3);
    EXPECT_EQ(model.findState("B")->kind, STATE);
    EXPECT_EQ(stateList(model.topStates), (Names{"B", "C", "A"}));
    EXPECT_EQ(firstUndeclaredState(model), nullptr);
}

// Declaring A again makes it the current state, so e3 goes to A and not to B, the state declared
// last before that. New transitions go to the front of the list, while A keeps its place in
// topStates.
TEST_F(ModelTest, ReopenedStateGetsItsLaterTransitionsFirst) {
    model.declareState("A");
    model.addTransition("e1", "A");
    model.addTransition("e2", "A");
    model.declareState("B");
    model.declareState("A");
    model.addTransition("e3", "B");
    EXPECT_EQ(stateList(model.topStates), (Names{"B", "A"}));
    EXPECT_EQ(transitionList(model.findState("A")), (Names{"e3>B", "e2>A", "e1>A"}));
    EXPECT_EQ(names(model.eventNames), (Names{"e3", "e2", "e1"}));
}

// Actions are appended, unlike transitions and registry entries, which go to the front. A repeated
// action stays in its transition's list, as in a1, a2, a1, but has one entry in actionNames.
TEST_F(ModelTest, ActionsKeepTheirWrittenOrder) {
    model.declareState("A");
    model.addTransition("e", "A");
    model.addAction("a1");
    model.addAction("a2");
    model.addAction("a1");
    model.addTransition("f", "A");
    model.addAction("a3");
    // The newest transition heads the list, so this is f, and f->next is e.
    const FsmNode* f = model.findState("A")->transitions;
    EXPECT_EQ(actionList(f), Names{"a3"});
    EXPECT_EQ(actionList(f->next), (Names{"a1", "a2", "a1"}));
    EXPECT_EQ(names(model.actionNames), (Names{"a3", "a2", "a1"}));
}

// A derived state is linked into the subStates of its direct super state only: Leaf appears under
// Middle, not under Top, and topStates holds Top alone. Siblings are newest first, so Other
// precedes Middle.
TEST_F(ModelTest, DerivedStatesNestUnderTheirSuperStates) {
    model.declareSuperState("Top");
    model.declareSubSuperState("Middle", "Top");
    model.declareSubState("Leaf", "Middle");
    model.declareSubState("Other", "Top");
    const FsmNode* top = model.findState("Top");
    EXPECT_EQ(top->kind, SUPER_STATE);
    EXPECT_EQ(stateList(top->subStates), (Names{"Other", "Middle"}));
    const FsmNode* middle = model.findState("Middle");
    EXPECT_EQ(middle->kind, SUB_SUPER_STATE);
    EXPECT_EQ(middle->superName, "Top");
    EXPECT_EQ(stateList(middle->subStates), Names{"Leaf"});
    EXPECT_EQ(model.findState("Leaf")->kind, SUB_STATE);
    EXPECT_EQ(model.findState("Leaf")->superName, "Middle");
    EXPECT_EQ(stateList(model.topStates), Names{"Top"});
}

// Whichever declare call is used, a name that already has a node reopens that node. Kind and super
// state come from the first declaration, and currentState moves to the reopened node.
TEST_F(ModelTest, ReopeningKeepsKindPlaceAndSuperState) {
    model.declareSuperState("S");
    model.declareSubState("A", "S");
    model.declareState("P");
    model.declareState("A"); // a name alone reopens the SUB_STATE
    EXPECT_EQ(model.currentState, model.findState("A"));
    model.declareSubState("P", "Undeclared"); // reopens the STATE, which stays on top
    EXPECT_EQ(model.currentState, model.findState("P"));
    model.declareSubSuperState("S", "Undeclared"); // reopens the SUPER_STATE
    EXPECT_EQ(model.findState("A")->kind, SUB_STATE);
    EXPECT_EQ(model.findState("P")->kind, STATE);
    EXPECT_EQ(model.findState("S")->kind, SUPER_STATE);
    EXPECT_EQ(stateList(model.topStates), (Names{"P", "S"}));
    EXPECT_EQ(names(model.stateNames), (Names{"P", "A", "S"})); // Undeclared never registered
}

TEST_F(ModelTest, StateHeadClearsTheCurrentTransition) {
    model.declareState("A");
    model.addTransition("e", "A");
    // Shows that the null checked below comes from reopening A and not from a transition that was
    // never set.
    EXPECT_NE(model.currentTransition, nullptr);
    model.declareState("A");
    EXPECT_EQ(model.currentTransition, nullptr);
}

TEST_F(ModelTest, WalkIsDepthFirstNewestFirst) {
    model.declareState("A");
    model.declareSuperState("B");
    model.declareSubState("B1", "B");
    model.declareSubSuperState("B2", "B");
    model.declareSubState("B21", "B2");
    model.declareState("C");
    Names order;
    forEachStateDepthFirst(model.topStates,
                           [&](const FsmNode& state) { order.push_back(std::string(state.name)); });
    // Each state is visited before its subStates, and these before its next sibling. After B comes
    // B2, its newest sub state, then B21 inside B2, and only then B1.
    EXPECT_EQ(order, (Names{"C", "B", "B2", "B21", "B1", "A"}));
}

// Each state is nested in the one before it, giving 100,000 levels. A walk that called itself once
// per level could exhaust the stack here.
TEST_F(ModelTest, WalkHandlesDeepNestingWithoutRecursion) {
    model.declareSuperState("S0");
    std::string previous = "S0";
    constexpr int depth = 100000;
    // Starts at 1 because S0 is already declared, so the number of states equals depth.
    for (int i = 1; i < depth; ++i) {
        std::string name = "S" + std::to_string(i);
        model.declareSubSuperState(name, previous);
        previous = name;
    }
    int visited = 0;
    forEachStateDepthFirst(model.topStates, [&](const FsmNode&) { ++visited; });
    EXPECT_EQ(visited, depth);
}

// Without an initial state, the choice follows the order of first mention and passes over super
// states. Here S1 is older but is a super state, so S2 is chosen.
TEST_F(ModelTest, StartingStateIsInitialOrTheFirstMentionedConcreteState) {
    model.declareSuperState("S1");
    model.declareState("S2");
    model.addTransition("e", "S4"); // S4 is mentioned before S3 is declared
    model.declareState("S3");
    model.declareState("S4");
    EXPECT_EQ(startingStateName(model), "S2");

    // Y is mentioned before Z and declared after it, but X is older than both and wins.
    StateModel targetFirst;
    targetFirst.declareState("X");
    targetFirst.addTransition("e", "Y");
    targetFirst.declareSuperState("Z");
    targetFirst.declareState("Y");
    EXPECT_EQ(startingStateName(targetFirst), "X");

    // A name set as initial is returned even though no state of that name is declared.
    StateModel withInitial;
    withInitial.setInitialState("Anything");
    EXPECT_EQ(startingStateName(withInitial), "Anything");

    // With no concrete state to choose, the result is an empty string, which callers must expect.
    StateModel onlySuperStates;
    onlySuperStates.declareSuperState("S");
    EXPECT_EQ(startingStateName(onlySuperStates), "");
}

// From the oldest, the names are Later, A, Missing and AlsoMissing. Later would be the answer had
// it not been declared in the end, so the first name without a node is Missing.
TEST_F(ModelTest, FirstUndeclaredStateIsTheOldestUnboundName) {
    model.setInitialState("Later");
    model.declareState("A");
    model.addTransition("e", "Missing");
    model.declareState("Later"); // Initial's name declared after all
    model.addTransition("f", "AlsoMissing");
    // Stops the test on null, which the next line would otherwise dereference.
    ASSERT_NE(firstUndeclaredState(model), nullptr);
    EXPECT_EQ(firstUndeclaredState(model)->name, "Missing");
}

} // namespace
