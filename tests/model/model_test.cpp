// The state model through its operations: list and registry orders, reopening, the choices the
// generator reads off the model, and the naming rules as reported values. The texts fsm2cpp
// writes for them are tested through the binary (diagnostics_test.cpp).
#include "analysis/front_end.h"
#include "model/declarations.h"
#include "model/model.h"
#include "model/undeclared_states.h"
#include "source/short_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fsm2cpp;

namespace {

using Names = std::vector<std::string>;

Names names(const NameRegistry& registry) {
    Names result;
    for (const NameEntry* entry = registry.first(); entry; entry = entry->next)
        result.push_back(std::string(entry->name()));
    return result;
}

Names stateList(const State* first) {
    Names result;
    for (const State* state = first; state; state = state->next)
        result.push_back(std::string(state->name->name()));
    return result;
}

// "event>target" for each transition of a state, in list order.
Names transitionList(const State* state) {
    Names result;
    for (const Transition* t = state->transitions; t; t = t->next)
        result.push_back(std::string(t->event->name()) + ">" + std::string(t->target->name()));
    return result;
}

Names actionList(const Transition* transition) {
    Names result;
    for (const Action* action = transition->actions; action; action = action->next)
        result.push_back(std::string(action->name->name()));
    return result;
}

// "KIND name line" for each diagnostic.
class Collected : public DiagnosticSink {
  public:
    void report(const Diagnostic& diagnostic) override {
        static constexpr const char* kinds[] = {"echo",     "buffer",    "read",
                                                "overflow", "syntax",    "super",
                                                "concrete", "undefined", "undeclared"};
        texts.push_back(std::string(kinds[int(diagnostic.kind)]) + " " +
                        std::string(diagnostic.text) + " " +
                        std::to_string(diagnostic.reportedLine));
    }
    Names texts;
};

// The operations by name, each at the line set last; every name stands in column 1.
class Description {
  public:
    StateModel model;
    Collected diagnostics;
    int line = 1;

    void initial(std::string_view name) { builder_.setInitialState(at(name), {}, line); }
    void header(std::string_view name) { builder_.addHeader(at(name), {}, line); }
    bool state(std::string_view name) { return builder_.declareState(at(name), line); }
    bool superState(std::string_view name) { return builder_.declareSuperState(at(name), line); }
    bool subState(std::string_view name, std::string_view superName) {
        return builder_.declareSubState(at(name), at(superName), line);
    }
    bool subSuperState(std::string_view name, std::string_view superName) {
        return builder_.declareSubSuperState(at(name), at(superName), line);
    }
    // Each transition and action is completed at once, as the parser completes them at the end.
    bool transition(std::string_view event, std::string_view next) {
        bool accepted = builder_.addTransition(at(event), at(next), line);
        builder_.finish();
        return accepted;
    }
    void action(std::string_view name) {
        builder_.addAction(at(name), line);
        builder_.finish();
    }

  private:
    NameToken at(std::string_view name) const {
        return {name, {line, 1, static_cast<int>(name.size())}};
    }
    ModelBuilder builder_{model, diagnostics};
};

class ModelTest : public ::testing::Test {
  protected:
    Description d;
    StateModel& model = d.model;
};

TEST_F(ModelTest, StartsEmptyWithItsDefaultSettings) {
    EXPECT_EQ(model.fsmName, "");
    EXPECT_EQ(model.contextName, "");
    EXPECT_EQ(model.initialStateName, "");
    EXPECT_FALSE(model.hasInitialState);
    EXPECT_EQ(model.versionText, "No Version.");
    EXPECT_EQ(model.topStates, nullptr);
    EXPECT_EQ(model.stateNames.first(), nullptr);
}

TEST_F(ModelTest, RegistryKeepsEachNameOnceAtItsFirstPlace) {
    NameRegistry registry;
    NameEntry* a = registry.registerName("a", 1, {1, 4, 4});
    registry.registerName("b", 2, {});
    registry.registerName("A", 3, {}); // case matters
    EXPECT_EQ(registry.registerName("a", 4, {4, 1, 1}), a);
    registry.registerName("b", 5, {});
    EXPECT_EQ(names(registry), (Names{"A", "b", "a"}));
    EXPECT_EQ(registry.size(), 3u);
    EXPECT_EQ(registry.find("a"), a);
    EXPECT_EQ(a->firstLine, 1);
    EXPECT_EQ(a->firstPlace.firstColumn, 4);
    EXPECT_EQ(registry.find("c"), nullptr);
}

TEST_F(ModelTest, RegistryFindsEveryNameAsItsIndexGrows) {
    NameRegistry registry;
    for (int i = 0; i < 5000; ++i)
        registry.registerName("name" + std::to_string(i), i, {});
    for (int i = 0; i < 5000; ++i) {
        const NameEntry* entry = registry.find("name" + std::to_string(i));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->firstLine, i);
    }
    EXPECT_EQ(registry.find("name5000"), nullptr);
}

// The registry's comparison and the copies of names, at every length around the pieces they
// are read in: every byte counts, and nothing beside the text is read or written.
TEST(ShortText, CopiesAndComparesEveryByteOfEveryLength) {
    for (std::size_t size = 0; size <= 40; ++size) {
        std::string text;
        for (std::size_t i = 0; i < size; ++i)
            text += char('a' + i % 26);
        std::string into(size + 2, '#');
        shortText::copy(&into[1], text.data(), size);
        EXPECT_EQ(into, "#" + text + "#") << size;
        EXPECT_TRUE(shortText::equal(text.data(), &into[1], size)) << size;
        for (std::size_t i = 0; i < size; ++i) {
            std::string other = text;
            other[i] = 'A';
            EXPECT_FALSE(shortText::equal(text.data(), other.data(), size)) << size << " " << i;
        }
    }
}

TEST_F(ModelTest, RegistriesAreIndependent) {
    d.state("Open");
    d.transition("Open", "Open");
    d.action("Open");
    d.header("Open");
    EXPECT_EQ(names(model.stateNames), Names{"Open"});
    EXPECT_EQ(names(model.eventNames), Names{"Open"});
    EXPECT_EQ(names(model.actionNames), Names{"Open"});
    EXPECT_EQ(names(model.headerNames), Names{"Open"});
}

TEST_F(ModelTest, InitialNamesAreTheOldestStateNames) {
    d.initial("First");
    d.initial("Second");
    EXPECT_EQ(model.initialStateName, "Second");
    EXPECT_TRUE(model.hasInitialState);
    d.state("Other");
    d.state("First");
    EXPECT_EQ(names(model.stateNames), (Names{"Other", "Second", "First"}));
    EXPECT_EQ(model.findState("Second"), nullptr); // registered, unbound
    EXPECT_EQ(model.findState("Nowhere"), nullptr);
    EXPECT_EQ(model.findState("First")->kind, STATE);
}

TEST_F(ModelTest, HeaderNamedTwiceIsKeptOnce) {
    d.header("a.h");
    d.header("b.h");
    d.header("a.h");
    EXPECT_EQ(names(model.headerNames), (Names{"b.h", "a.h"}));
}

TEST_F(ModelTest, TargetMentionedBeforeItsDeclarationKeepsItsPlace) {
    d.state("A");
    d.line = 3;
    d.transition("go", "B");
    d.line = 7;
    d.state("C");
    d.state("B");
    EXPECT_EQ(names(model.stateNames), (Names{"C", "B", "A"}));
    EXPECT_EQ(model.stateNames.find("B")->firstLine, 3);
    EXPECT_EQ(model.findState("B")->kind, STATE);
    EXPECT_EQ(stateList(model.topStates), (Names{"B", "C", "A"}));
    EXPECT_TRUE(undeclaredStates(model).empty());
}

TEST_F(ModelTest, ReopenedStateGetsItsLaterTransitionsFirst) {
    d.state("A");
    d.transition("e1", "A");
    d.transition("e2", "A");
    d.state("B");
    d.state("A");
    d.transition("e3", "B");
    EXPECT_EQ(stateList(model.topStates), (Names{"B", "A"}));
    EXPECT_EQ(transitionList(model.findState("A")), (Names{"e3>B", "e2>A", "e1>A"}));
    EXPECT_EQ(names(model.eventNames), (Names{"e3", "e2", "e1"}));
}

TEST_F(ModelTest, ActionsKeepTheirWrittenOrder) {
    d.state("A");
    d.transition("e", "A");
    d.action("a1");
    d.action("a2");
    d.action("a1");
    d.transition("f", "A");
    d.action("a3");
    const Transition* f = model.findState("A")->transitions;
    EXPECT_EQ(actionList(f), Names{"a3"});
    EXPECT_EQ(actionList(f->next), (Names{"a1", "a2", "a1"}));
    EXPECT_EQ(names(model.actionNames), (Names{"a3", "a2", "a1"}));
}

TEST_F(ModelTest, DerivedStatesNestUnderTheirSuperStates) {
    d.superState("Top");
    d.subSuperState("Middle", "Top");
    d.subState("Leaf", "Middle");
    d.subState("Other", "Top");
    const State* top = model.findState("Top");
    EXPECT_EQ(top->kind, SUPER_STATE);
    EXPECT_EQ(stateList(top->subStates), (Names{"Other", "Middle"}));
    const State* middle = model.findState("Middle");
    EXPECT_EQ(middle->kind, SUB_SUPER_STATE);
    EXPECT_EQ(middle->superState, top);
    EXPECT_EQ(stateList(middle->subStates), Names{"Leaf"});
    EXPECT_EQ(model.findState("Leaf")->kind, SUB_STATE);
    EXPECT_EQ(model.findState("Leaf")->superState, middle);
    EXPECT_EQ(stateList(model.topStates), Names{"Top"});
}

TEST_F(ModelTest, ReopeningKeepsKindPlaceAndSuperState) {
    d.superState("S");
    d.subState("A", "S");
    d.state("P");
    d.state("A"); // a name alone reopens the SUB_STATE
    d.transition("a", "A");
    d.subState("P", "Undeclared"); // reopens the STATE, which stays on top
    d.transition("p", "P");
    d.subSuperState("S", "Undeclared"); // reopens the SUPER_STATE
    EXPECT_EQ(transitionList(model.findState("A")), Names{"a>A"});
    EXPECT_EQ(transitionList(model.findState("P")), Names{"p>P"});
    EXPECT_TRUE(d.diagnostics.texts.empty());
    EXPECT_EQ(model.findState("A")->kind, SUB_STATE);
    EXPECT_EQ(model.findState("P")->kind, STATE);
    EXPECT_EQ(model.findState("S")->kind, SUPER_STATE);
    EXPECT_EQ(stateList(model.topStates), (Names{"P", "S"}));
    EXPECT_EQ(names(model.stateNames), (Names{"P", "A", "S"})); // Undeclared never registered
}

TEST_F(ModelTest, StateHeadClearsTheCurrentTransition) {
    d.state("A");
    d.transition("e", "A");
    d.state("A");
    d.action("late"); // belongs to no transition
    EXPECT_EQ(actionList(model.findState("A")->transitions), Names{});
    EXPECT_EQ(names(model.actionNames), Names{"late"});
}

TEST_F(ModelTest, WalkIsDepthFirstNewestFirst) {
    d.state("A");
    d.superState("B");
    d.subState("B1", "B");
    d.subSuperState("B2", "B");
    d.subState("B21", "B2");
    d.state("C");
    Names order;
    forEachStateDepthFirst(model.topStates, [&](const State& state) {
        order.push_back(std::string(state.name->name()));
    });
    EXPECT_EQ(order, (Names{"C", "B", "B2", "B21", "B1", "A"}));
}

TEST_F(ModelTest, WalkHandlesDeepNestingWithoutRecursion) {
    d.superState("S0");
    std::string previous = "S0";
    constexpr int depth = 100000;
    for (int i = 1; i < depth; ++i) {
        std::string name = "S" + std::to_string(i);
        d.subSuperState(name, previous);
        previous = name;
    }
    int visited = 0;
    forEachStateDepthFirst(model.topStates, [&](const State&) { ++visited; });
    EXPECT_EQ(visited, depth);
}

TEST_F(ModelTest, StartingStateIsInitialOrTheFirstMentionedConcreteState) {
    d.superState("S1");
    d.state("S2");
    d.transition("e", "S4"); // S4 is mentioned before S3 is declared
    d.state("S3");
    d.state("S4");
    EXPECT_EQ(startingStateName(model), "S2");

    Description targetFirst;
    targetFirst.state("X");
    targetFirst.transition("e", "Y");
    targetFirst.superState("Z");
    targetFirst.state("Y");
    EXPECT_EQ(startingStateName(targetFirst.model), "X");

    Description withInitial;
    withInitial.initial("Anything");
    EXPECT_EQ(startingStateName(withInitial.model), "Anything");

    Description onlySuperStates;
    onlySuperStates.superState("S");
    EXPECT_EQ(startingStateName(onlySuperStates.model), "");
}

TEST_F(ModelTest, UndeclaredStatesAreReportedOldestFirstAtTheirFirstMention) {
    d.initial("Later");
    d.state("A");
    d.line = 4;
    d.transition("e", "Missing");
    d.state("Later"); // Initial's name declared after all
    d.line = 6;
    d.transition("f", "AlsoMissing");
    d.line = 9;
    d.transition("g", "Missing");
    reportUndeclaredStates(model, d.diagnostics);
    EXPECT_EQ(d.diagnostics.texts, (Names{"undeclared Missing 4", "undeclared AlsoMissing 6"}));
}

// Each naming rule, reported with the name at fault and the line of the call; the declaration
// or transition in error is left out, and what follows goes on.
TEST_F(ModelTest, NamingErrorsAreReportedAndLeftOut) {
    d.superState("S");
    d.state("C");
    d.line = 2;
    EXPECT_FALSE(d.state("S"));            // a super state's name as a concrete state
    EXPECT_FALSE(d.transition("e", "S"));  // a transition to a super state
    d.action("a");                         // belongs to the transition left out
    EXPECT_FALSE(d.superState("C"));       // a concrete state's name as a super state
    EXPECT_FALSE(d.subState("X", "C"));    // derived from a concrete state
    EXPECT_FALSE(d.subState("Y", "Nope")); // derived from an undeclared state
    EXPECT_FALSE(d.subSuperState("Z", "Z"));
    EXPECT_FALSE(d.subSuperState("C", "S"));
    EXPECT_FALSE(d.subState("S", "C")); // the declared name is checked first
    d.transition("f", "C");             // kept nowhere: the head before was left out
    EXPECT_EQ(d.diagnostics.texts,
              (Names{"super S 2", "super S 2", "concrete C 2", "concrete C 2", "undefined Nope 2",
                     "undefined Z 2", "concrete C 2", "super S 2"}));
    EXPECT_EQ(stateList(model.topStates), (Names{"C", "S"}));
    EXPECT_EQ(model.findState("S")->transitions, nullptr);
    EXPECT_EQ(model.findState("C")->transitions, nullptr);
    EXPECT_EQ(names(model.stateNames), (Names{"C", "S"})); // X, Y, Z left out
    EXPECT_EQ(names(model.eventNames), (Names{"f", "e"}));
    // A transition to a name that becomes a super state only later is accepted.
    d.state("C");
    EXPECT_TRUE(d.transition("g", "Later"));
    EXPECT_TRUE(d.superState("Later"));
}

// The transitions of a block whose head was left out belong to no state, not to the state of
// the block before, whichever form the head had.
TEST_F(ModelTest, TransitionsAfterAHeadLeftOutAreKeptNowhere) {
    d.superState("S");
    d.state("C");
    EXPECT_FALSE(d.state("S"));
    EXPECT_TRUE(d.transition("e", "C"));
    d.state("C");
    EXPECT_FALSE(d.subState("S", "Anything"));
    EXPECT_TRUE(d.transition("f", "C"));
    d.superState("S");
    EXPECT_FALSE(d.superState("C"));
    EXPECT_TRUE(d.transition("g", "C"));
    EXPECT_EQ(model.findState("C")->transitions, nullptr);
    EXPECT_EQ(model.findState("S")->transitions, nullptr);
    EXPECT_EQ(names(model.eventNames), (Names{"g", "f", "e"}));
}

TEST_F(ModelTest, BothAbstractKindsRejectTransitionsAndConcreteHeads) {
    d.superState("Top");
    d.subSuperState("Inner", "Top");
    d.state("C");
    EXPECT_FALSE(d.transition("e", "Top"));
    EXPECT_FALSE(d.transition("e", "Inner"));
    EXPECT_FALSE(d.state("Inner"));
    EXPECT_FALSE(d.subState("Inner", "Top"));
    d.subState("Leaf", "Inner");
    EXPECT_FALSE(d.superState("Leaf"));
    EXPECT_FALSE(d.subSuperState("Leaf", "Top"));
    EXPECT_EQ(d.diagnostics.texts.size(), 6u);
}

} // namespace

namespace {

// Through the parser, which completes the model at the end: more transitions in a row than the
// builder keeps waiting, to names mentioned for the first time, some twice, one a super state.
TEST(ModelThroughParser, NextStatesKeepTheOrderAndLinesOfTheirFirstMention) {
    std::string text = "{ (Super) { } A {\n";
    Names expectedTargets;
    for (int i = 0; i < 50; ++i) {
        std::string target = "T" + std::to_string(i % 37);
        text += "e" + std::to_string(i) + " " + target + " {}\n";
        expectedTargets.insert(expectedTargets.begin(), "e" + std::to_string(i) + ">" + target);
    }
    text += "f Super {} } }";
    Collected diagnostics;
    FrontEnd frontEnd(readText(text), diagnostics);
    const StateModel& model = frontEnd.model;
    EXPECT_TRUE(frontEnd.parser.parseDescription());
    EXPECT_EQ(diagnostics.texts, Names{"super Super 52"});
    EXPECT_EQ(transitionList(model.findState("A")), expectedTargets);
    Names stateNames = names(model.stateNames);
    ASSERT_EQ(stateNames.size(), 39u);
    EXPECT_EQ(stateNames.front(), "T36");
    EXPECT_EQ(stateNames[36], "T0");
    EXPECT_EQ(model.stateNames.find("T5")->firstLine, 7);
    EXPECT_EQ(model.stateNames.find("T5")->firstPlace.firstColumn, 4);
    EXPECT_EQ(undeclaredStates(model).size(), 37u);
}

// Names too long to wait are registered at once, after those that wait: the order of first
// mention holds for events, next states and actions, short and long mixed.
TEST(ModelThroughParser, LongNamesKeepTheOrderOfFirstMention) {
    const std::string longName(70, 'x');
    std::string text = "{ A {\n";
    Names expectedStates, expectedEvents, expectedActions;
    for (int i = 0; i < 12; ++i) {
        std::string n = std::to_string(i);
        std::string event = i % 3 == 0 ? longName + "e" + n : "e" + n;
        std::string target = i % 4 == 1 ? longName + "T" + n : "T" + n;
        std::string action = i % 5 == 2 ? longName + "a" + n : "a" + n;
        text += event + " " + target + " " + action + "\n";
        expectedEvents.insert(expectedEvents.begin(), event);
        expectedStates.insert(expectedStates.begin(), target);
        expectedActions.insert(expectedActions.begin(), action);
    }
    expectedStates.push_back("A");
    text += "} }";
    Collected diagnostics;
    FrontEnd frontEnd(readText(text), diagnostics);
    EXPECT_TRUE(frontEnd.parser.parseDescription());
    EXPECT_EQ(names(frontEnd.model.eventNames), expectedEvents);
    EXPECT_EQ(names(frontEnd.model.stateNames), expectedStates);
    EXPECT_EQ(names(frontEnd.model.actionNames), expectedActions);
    EXPECT_EQ(frontEnd.model.stateNames.find(longName + "T5")->firstLine, 7);
}

} // namespace
