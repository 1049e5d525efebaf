// The checks of what fsm2cpp writes: everything in a description that fsm2cpp accepts but that
// stops the generated C++ from compiling, where each kind of name lands in the generated code.
#include "check/check_steps.h"

#include "check/cxx_names.h"
#include "check/fixes.h"
#include "codegen/generated_names.h"
#include "codegen/generator.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace fsm2cpp {

namespace {

// What <stddef.h>, which the generated header includes first, declares.
const GeneratedName* systemHeaderName(std::string_view name) {
    // Null when the header declares no such name; isMacro accepts that null, so its callers can
    // pass the result straight on.
    return findGeneratedName(name, NameScope::SYSTEM_HEADER);
}

bool isMacro(const GeneratedName* entry) {
    return entry != nullptr &&
           (entry->kind == NameKind::OBJECT_MACRO || entry->kind == NameKind::FUNCTION_MACRO);
}

// A type or a macro of <stddef.h>: a name that the generated code declares in its place breaks.
bool isSystemType(std::string_view name) {
    const GeneratedName* entry = systemHeaderName(name);
    return entry != nullptr && (entry->kind == NameKind::TYPE || isMacro(entry));
}

bool isSystemNamespace(std::string_view name) {
    const GeneratedName* entry = systemHeaderName(name);
    return entry != nullptr && entry->kind == NameKind::NAMESPACE;
}

// The members of the generated FSM class, which an event's or an action's name must not take.
bool isMachineMember(std::string_view name) {
    return isGeneratedName(name, NameScope::MACHINE_CLASS);
}

bool isErrorReport(std::string_view name) {
    return isGeneratedName(name, NameScope::CONTEXT_CLASS);
}

// The header items and the states of a model, as the checks of the generated code look at them.
class MachineView {
  public:
    // Keeps references into the context, which has to outlive the view. The members are
    // initialized in the order of their declaration.
    explicit MachineView(CheckContext& context)
        : model_(context.model), start_(context.start), fsm(context.model.fsmName),
          states(context.statesDepthFirst()) {}

    // The last item of the kind, which is the one that counts; none when there is none.
    const HeaderItem* lastItem(HeaderItem::Kind kind) const {
        // The pointer goes into the model's header items. The loop runs to the end instead of
        // stopping at a match, because a later item overrides an earlier one.
        const HeaderItem* found = nullptr;
        for (const HeaderItem& item : model_.headerItems)
            if (item.kind == kind)
                found = &item;
        return found;
    }
    // Where the findings about the machine's name stand.
    SourcePlace machinePlace() const { return machinePlaceOr(start_); }
    SourcePlace machinePlaceOr(const SourcePlace& otherwise) const {
        const HeaderItem* item = lastItem(HeaderItem::FSM_NAME);
        return item != nullptr ? item->namePlace : otherwise;
    }
    // A member of the base state class or of a state class: the machine's name must not be
    // one, since those classes name the machine's class in their members' parameters.
    bool isStateClassMember(std::string_view name) const {
        // Three sources are joined: the fixed names of both kinds of state class, the events, each
        // of which gives a member of its own name, and the members made for actions.
        if (isGeneratedName(name, NameScope::BASE_STATE_CLASS) ||
            isGeneratedName(name, NameScope::STATE_CLASS))
            return true;
        if (model_.eventNames.find(name) != nullptr)
            return true;
        return isActionMember(name);
    }
    // The base state class's member for an action: Action followed by the action's name.
    bool isActionMember(std::string_view name) const {
        // The prefix is compared first, so the second substr is reached only when the name is at
        // least that long; beyond the end it would throw. With an action Lock in the model,
        // ActionLock is such a member.
        return name.substr(0, generated::actionPrefix.size()) == generated::actionPrefix &&
               model_.actionNames.find(name.substr(generated::actionPrefix.size())) != nullptr;
    }

    const StateModel& model() const { return model_; }

  private:
    const StateModel& model_;
    SourcePlace start_;

  public:
    const std::string& fsm;
    const std::vector<const State*>& states; // depth first
};

// Whether the name is the class that the generated code names after the machine and the state,
// told without making that name.
bool isStateClassName(std::string_view name, std::string_view fsm, std::string_view state) {
    // The lengths are compared first, which keeps every offset below within the name. For the
    // machine Door and the state Open, DoorOpenState has 4 + 4 + 5 = 13 bytes, and its three parts
    // are then compared in place.
    return name.size() == fsm.size() + state.size() + generated::stateSuffix.size() &&
           name.substr(0, fsm.size()) == fsm && name.substr(fsm.size(), state.size()) == state &&
           name.substr(fsm.size() + state.size()) == generated::stateSuffix;
}

// A keyword or a "." in a name that becomes a C++ name.
bool isCxxIdentifier(std::string_view name) {
    // The collision checks skip a name that fails this test: checkCxxNames reports it, and a
    // second finding would only follow from the first.
    return !isCxxKeyword(name) && name.find('.') == std::string_view::npos;
}

} // namespace

void checkRequiredItems(CheckContext& context, FindingList& list) {
    // After an error, an item can seem to be absent just because it was not taken into the model,
    // so nothing is asked for until the description is complete.
    if (!context.complete)
        return;
    CheckFindings<Check::REQUIRED_ITEMS> findings(list);
    MachineView machine(context);
    const StateModel& model = context.model;
    const SourcePlace& start = context.start;
    // The missing item goes on a line of its own before the first token.
    auto insertItem = [&](Finding& finding, const std::string& item) {
        finding.fixes.push_back(
            {"insert '" + item + "'", {insertionAt(start.line, 1, item + "\n")}});
    };
    // These names fill the fixes when the description gives none. The context's name is built on
    // the machine's, so a description that has neither item and uses neither name is offered
    // Machine and MachineControl.
    std::string fsm = machine.fsm.empty() ? unusedName(model, "Machine") : machine.fsm;
    std::string contextClass =
        model.contextName.empty() ? unusedName(model, fsm + "Control") : model.contextName;
    if (machine.lastItem(HeaderItem::FSM_NAME) == nullptr)
        insertItem(findings.add<Code::MISSING_MACHINE_NAME>(
                       start, "the description has no FSMName item; the generated classes and "
                              "files are named after the machine: add 'FSMName Name'"),
                   "FSMName " + fsm);
    if (machine.lastItem(HeaderItem::CONTEXT) == nullptr)
        insertItem(findings.add<Code::MISSING_CONTEXT>(
                       start, "the description has no Context item; the generated machine "
                              "derives from the context class: add 'Context ClassName'"),
                   "Context " + contextClass);

    std::string ownHeader = generatedFileName(machine.fsm, ".h");
    std::string ownSource = generatedFileName(machine.fsm, ".cpp");
    // Three kinds of Header item are told apart: one that names the generated source, which is an
    // error at once; one that names the generated header, of which the first is kept for the
    // finding's place; and any other, which is taken to declare the context class.
    const HeaderItem* onlyOwn = nullptr;
    bool contextHeader = false;
    for (const HeaderItem& item : model.headerItems) {
        if (item.kind != HeaderItem::HEADER)
            continue;
        // Such an item does not count as the context's header, so a description with no other
        // Header gets the finding about the absent header as well.
        if (item.text == ownSource)
            findings.add<Code::HEADER_IS_IMPLEMENTATION>(
                item.namePlace, quoted(item.text) + " is the implementation file that fsm2cpp "
                                                    "writes; the generated header cannot include "
                                                    "it: name the header of the context class");
        else if (item.text != ownHeader)
            contextHeader = true;
        else if (onlyOwn == nullptr)
            onlyOwn = &item;
    }
    // The context class's header named after it, as doorControl.h for DoorControl.
    std::string header = generatedFileName(contextClass, ".h");
    // A context class whose name leads to the machine's own file name would be offered the very
    // header that fsm2cpp writes, and the check would report it again. With Context appended to
    // the class's name, the file name differs.
    if (header == ownHeader || header == ownSource)
        header = generatedFileName(contextClass + "Context", ".h");
    if (contextHeader) {
        // A header that declares the context class is there.
    } else if (onlyOwn != nullptr) {
        insertItem(findings.add<Code::MISSING_HEADER>(onlyOwn->namePlace,
                                                      quoted(onlyOwn->text) +
                                                          " is the header that fsm2cpp writes, and "
                                                          "no other Header declares the context "
                                                          "class; add 'Header' with the context "
                                                          "class's header"),
                   "Header " + header);
    } else {
        // The finding stands at the Context item, else at the machine's name, else at the first
        // line and column. The text added to the message brings its own leading space, so that it
        // can be empty without leaving a gap.
        const HeaderItem* contextItem = machine.lastItem(HeaderItem::CONTEXT);
        std::string whose = contextItem != nullptr ? " " + quoted(contextItem->text) : "";
        insertItem(
            findings.add<Code::MISSING_HEADER>(
                contextItem != nullptr ? contextItem->namePlace : machine.machinePlaceOr({1, 1, 0}),
                "no Header item names the header that declares the context class" + whose +
                    "; add 'Header file.h'"),
            "Header " + header);
    }

    // An Initial item is enough here, even when it names a super state; checkTransitions reports
    // that case.
    if (!model.hasInitialState && startingStateName(model).empty())
        findings.add<Code::NO_START_STATE>(
            start, "the description has no Initial item and no concrete state, so the "
                   "generated machine has no state to start in; declare a concrete state");
}

// Unlike the check of the required items, this one does part of its work on an incomplete
// description: the machine's name is measured whenever there is one, and just the Header items
// wait for a complete one.
void checkFileNames(CheckContext& context, FindingList& list) {
    CheckFindings<Check::FILE_NAMES> findings(list);
    MachineView machine(context);
    if (context.complete) {
        std::string ownHeader = generatedFileName(machine.fsm, ".h");
        std::string ownSource = generatedFileName(machine.fsm, ".cpp");
        // The machine's own two files are passed over, since their length comes from the machine's
        // name, which is measured once below. A name of 255 bytes passes, and one of 256 is
        // reported.
        for (const HeaderItem& item : context.model.headerItems)
            if (item.kind == HeaderItem::HEADER && item.text != ownSource &&
                item.text != ownHeader && item.text.size() > 255)
                findings.add<Code::FILE_NAME_TOO_LONG>(
                    item.namePlace, "the header's name is " + std::to_string(item.text.size()) +
                                        " bytes long; no file name may be longer than 255 bytes");
    }
    if (machine.fsm.empty())
        return;
    // The source file has the longer extension of the two generated files, so when its name fits,
    // the header's name fits too.
    std::string fileName = generatedFileName(machine.fsm, ".cpp");
    if (fileName.size() > 255)
        findings.add<Code::FILE_NAME_TOO_LONG>(
            machine.machinePlace(), "the machine's file name " + std::to_string(fileName.size()) +
                                        " bytes long, and no file name may be longer than 255 "
                                        "bytes; shorten the machine name");
}

// Looks at each name by itself, as a C++ identifier; clashes between names are left to
// checkGeneratedNames. It does not wait for a complete description.
void checkCxxNames(CheckContext& context, FindingList& list) {
    CheckFindings<Check::CXX_NAMES> findings(list);
    MachineView machine(context);
    const StateModel& model = context.model;
    // The rename of every mention of the name that the finding is about.
    auto rename = [&](Finding& finding, std::string_view name,
                      std::initializer_list<TokenRole> roles) {
        // The new name is picked so that the description does not use it yet; otherwise the rename
        // could merge two names into one. The edits are not made here: the rename is queued with
        // its roles and gets them when all checks have run.
        if (!context.fixes)
            return;
        std::string newName = unusedName(model, name);
        context.renames.add(list.findings(), finding, renameTitle(name, newName), name, roles,
                            newName);
    };
    // The first test that matches ends the chain, so a name gets at most one finding. The two
    // portability cases stand before the plain keyword, because such a name still compiles as
    // C++17. The roles limit the rename to the mentions of this kind of name: an event and an
    // action may be spelled alike.
    auto check = [&](std::string_view name, const SourcePlace& place, const char* role,
                     std::initializer_list<TokenRole> roles) {
        // Both lookups give an empty text for a name they do not know, and the text they give for
        // a known one goes into the message.
        std::string_view dialect = laterKeywordDialect(name);
        std::string_view macroTarget = gnuPredefinedMacroTarget(name);
        if (!macroTarget.empty())
            rename(findings.add<Code::PORTABILITY_KEYWORD>(
                       place, quoted(name) + " is a macro that g++ predefines " +
                                  std::string(macroTarget) +
                                  " in its GNU dialects, and the generated code uses " + role +
                                  " as a C++ name: it compiles as C++17, but not as g++'s "
                                  "default -std=gnu++17; choose another name"),
                   name, roles);
        else if (!dialect.empty())
            rename(findings.add<Code::PORTABILITY_KEYWORD>(
                       place, quoted(name) + " is a keyword of " + std::string(dialect) +
                                  ", and the generated code uses " + role +
                                  " as a C++ name: it compiles as C++17, but not as " +
                                  (dialect == "C++20" ? "C++20" : "g++'s default -std=gnu++17") +
                                  "; choose another name"),
                   name, roles);
        else if (isCxxKeyword(name))
            rename(findings.add<Code::CXX_KEYWORD>(place, quoted(name) +
                                                              " is a C++ keyword, and the "
                                                              "generated code uses " +
                                                              role +
                                                              " as a C++ name; choose another "
                                                              "name"),
                   name, roles);
        else if (name.find('.') != std::string_view::npos)
            rename(findings.add<Code::INVALID_CXX_NAME>(
                       place, quoted(name) + " holds a '.', and the generated code uses " + role +
                                  " as a C++ name; use letters, digits and '_' only"),
                   name, roles);
    };
    if (!machine.fsm.empty())
        check(machine.fsm, machine.machinePlace(), "the machine's name", {TokenRole::MACHINE_NAME});
    const HeaderItem* contextItem = machine.lastItem(HeaderItem::CONTEXT);
    if (contextItem != nullptr && !model.contextName.empty())
        check(model.contextName, contextItem->namePlace, "the context's name",
              {TokenRole::CONTEXT_NAME});
    // An event or action is reported once, at its first place, however often it is used; the
    // rename then covers its other mentions.
    for (const NameEntry* event = model.eventNames.first(); event; event = event->next)
        check(event->name(), firstPlaceOf(*event), "an event's name", {TokenRole::EVENT});
    for (const NameEntry* action = model.actionNames.first(); action; action = action->next)
        check(action->name(), firstPlaceOf(*action), "an action's name", {TokenRole::ACTION});
    // A state's name is tested for a '.' alone, since it never stands by itself in the generated
    // class's name: for the machine Door, a state called new gives DoornewState, which is no
    // keyword.
    for (const State* state : machine.states) {
        std::string_view name = state->name->name();
        if (name.find('.') != std::string_view::npos)
            rename(findings.add<Code::INVALID_CXX_NAME>(
                       placeOf(state->headMention, *state->name),
                       quoted(name) + " holds a '.', and the generated code names the state's "
                                      "class after it; use letters, digits and '_' only"),
                   name,
                   {TokenRole::STATE_HEAD, TokenRole::BASE_STATE, TokenRole::NEXT_STATE,
                    TokenRole::INITIAL_STATE});
    }
}

namespace {

class GeneratedNames {
  public:
    // fsm_ is taken from machine_, so machine_ has to stay declared before it. The loop goes over
    // the table by reference, and the pointers it stores are those of the table's own entries, not
    // of copies.
    GeneratedNames(CheckContext& context, FindingList& list)
        : machine_(context), model_(context.model), fsm_(machine_.fsm), findings_(list) {
        for (const GeneratedName& entry : generatedNames)
            if (entry.calledUnqualifiedByStates)
                calledUnqualified_.push_back(&entry);
    }

    void checkMachineName();
    void checkContextName();
    void checkEvents();
    void checkActions();
    void checkStateClasses();

  private:
    // The name of the state's class when the members of the state classes call that name
    // without qualification: a call in the class or in a class derived from it finds the
    // class instead. Empty for any other name.
    std::string calledClassName(const State& state) const;
    std::optional<std::pair<const State*, const Transition*>> firstConcreteTransition() const;
    void visitTransitions(const State& state);
    MachineView machine_;
    const StateModel& model_;
    const std::string& fsm_;
    CheckFindings<Check::GENERATED_NAMES> findings_;
    // The states on the path from the top to the state visited whose class's name is called.
    std::unordered_map<std::string, const State*> calledClassesOnPath_;
    // Limits checkStateClasses to one finding for a state, however many calls its class gets in
    // the way of.
    std::unordered_set<const State*> reported_;
    // The generated names that the members of the state classes call without qualification.
    std::vector<const GeneratedName*> calledUnqualified_;
};

// Looks for the first reason why the machine's class cannot have this name and reports that one
// alone. The chain is ordered: a branch can rely on those before it having failed, and the finding
// is made once, after the chain.
void GeneratedNames::checkMachineName() {
    if (fsm_.empty() || !isCxxIdentifier(fsm_))
        return;
    std::string clash;
    std::optional<std::pair<const State*, const Transition*>> concreteTransition;
    std::string baseClass = fsm_ + std::string(generated::stateSuffix);
    if (isSystemType(fsm_))
        clash = quoted(fsm_) + " is declared by <stddef.h>, which the generated header includes";
    else if (isSystemNamespace(fsm_))
        clash = quoted(fsm_) + " is the namespace of the C++ library";
    else if (isGeneratedName(fsm_, NameScope::STATE_CLASS)) {
        // Only a concrete state's own class has the member, and only its transitions' members
        // name the machine's class there.
        concreteTransition = firstConcreteTransition();
        // Without such a transition the clash stays empty and the name is accepted. This branch
        // has to come before the general test for state class members, which also knows these
        // names and would report them without asking for a transition.
        if (concreteTransition)
            clash = "the class of the state " + quoted(concreteTransition->first->name->name()) +
                    " has a member " + quoted(fsm_) +
                    ", which hides the machine's class where its transitions' members name it";
    } else if (machine_.isStateClassMember(fsm_))
        clash = "the generated state classes have a member " + quoted(fsm_) +
                ", which hides the machine's class where they name it";
    else if (isMachineMember(fsm_))
        clash = "the generated machine class " + quoted(fsm_) + " has a member of that name";
    else if (isGeneratedName(baseClass, NameScope::BASE_STATE_CLASS))
        clash = "the generated base class " + quoted(baseClass) + " has a member of that name";
    else if (isMachineMember(baseClass))
        clash = "the generated base class " + quoted(baseClass) +
                " takes the name of a member of the machine class";
    else if (isErrorReport(fsm_) && model_.eventNames.size() > 0)
        clash = "the generated code calls the context's FSMError on the machine, whose own name "
                "then hides it";
    if (clash.empty())
        return;
    Finding& finding = findings_.add<Code::NAME_COLLISION>(
        machine_.machinePlace(), "the machine name " + quoted(fsm_) +
                                     " clashes with the generated code: " + clash +
                                     "; choose another name");
    // Set in one branch of the chain alone; in that case the note shows which transition makes the
    // hidden class matter.
    if (concreteTransition) {
        const Transition& transition = *concreteTransition->second;
        finding.notes.push_back({placeOf(transition.eventMention, *transition.event),
                                 "the member of this transition takes the machine's class as "
                                 "its parameter"});
    }
}

// The first transition, in input order, that a concrete state has in its own block.
std::optional<std::pair<const State*, const Transition*>>
GeneratedNames::firstConcreteTransition() const {
    // The states come depth first, which need not be the order of the input, so the places are
    // compared instead of taking the first state that has a transition. The result is empty when
    // no concrete state has one.
    std::optional<std::pair<const State*, const Transition*>> first;
    auto before = [](const SourcePlace& a, const SourcePlace& b) {
        return a.line < b.line || (a.line == b.line && a.firstColumn < b.firstColumn);
    };
    for (const State* state : machine_.states) {
        if (!isConcrete(state->kind))
            continue;
        // Newest first: the last in the list is the state's first transition.
        const Transition* oldest = nullptr;
        // Walks the whole list and keeps the last element seen; null means that the state has no
        // transitions.
        for (const Transition* transition = state->transitions; transition;
             transition = transition->next)
            oldest = transition;
        if (oldest != nullptr &&
            (!first || before(placeOf(oldest->eventMention, *oldest->event),
                              placeOf(first->second->eventMention, *first->second->event))))
            first.emplace(state, oldest);
    }
    return first;
}

void GeneratedNames::checkContextName() {
    const HeaderItem* item = machine_.lastItem(HeaderItem::CONTEXT);
    if (item == nullptr || model_.contextName.empty())
        return;
    const std::string& context = model_.contextName;
    if (!isCxxIdentifier(context))
        return;
    std::string clash;
    // The context's name stands where no "(" follows, so a function-like macro is left alone.
    const GeneratedName* system = systemHeaderName(context);
    // system is not null when isSystemType holds, so reading its kind relies on the order of the
    // two tests. A function-like macro goes on through the rest of the chain, where the name may
    // still clash for another reason.
    if (isSystemType(context) && system->kind != NameKind::FUNCTION_MACRO)
        clash = quoted(context) + " is declared by <stddef.h>, which the generated header includes";
    else if (isSystemNamespace(context))
        clash = quoted(context) + " is the namespace of the C++ library";
    else if (isErrorReport(context))
        clash = "the context class declares FSMError, and a member cannot have its class's name";
    else if (context == fsm_)
        clash = "the generated machine class has that name and derives from the context";
    else if (context == fsm_ + std::string(generated::stateSuffix))
        clash = "the generated base state class has that name";
    else
        for (const State* state : machine_.states)
            if (isStateClassName(context, fsm_, state->name->name()))
                clash = "the generated class of the state " + quoted(state->name->name()) +
                        " has that name";
    if (!clash.empty())
        findings_.add<Code::NAME_COLLISION>(item->namePlace,
                                            "the context " + quoted(context) +
                                                " clashes with the generated code: " + clash +
                                                "; choose another name");
}

// Works in two passes. The first finds the clashes that depend on which state has a transition on
// the event and keeps them by event; the second goes over the events in the model's order, tests
// the clashes that need just the name, and makes the findings.
void GeneratedNames::checkEvents() {
    // An event whose member a state class declares clashes with that class's own members:
    // a data member of the concrete states' classes, or the class's own name, which ends in
    // "State". Only those events need the look at every transition.
    bool anyCanClash = false;
    // Stops at the first event that could clash, since one is enough to make the look at the
    // transitions necessary.
    for (const NameEntry* event = model_.eventNames.first(); event && !anyCanClash;
         event = event->next) {
        std::string_view name = event->name();
        const GeneratedName* member = findGeneratedName(name, NameScope::STATE_CLASS);
        // The suffix alone is not enough, since the name of a state's class has the state's name
        // before it: State is passed over, while OpenState leads to the closer look.
        anyCanClash =
            (member != nullptr && member->kind == NameKind::DATA) ||
            (name.size() > generated::stateSuffix.size() &&
             name.substr(name.size() - generated::stateSuffix.size()) == generated::stateSuffix);
    }
    std::unordered_map<const NameEntry*, std::string> clashInClass;
    // When no event can clash, the loop runs over an empty vector and the transitions are not
    // touched. Otherwise the conditional expression gives a copy of the list of states, which
    // lives as long as the loop.
    for (const State* state : anyCanClash ? machine_.states : std::vector<const State*>())
        for (const Transition* transition = state->transitions; transition;
             transition = transition->next) {
            std::string_view event = transition->event->name();
            std::string_view stateName = state->name->name();
            std::string clash;
            const GeneratedName* member = findGeneratedName(event, NameScope::STATE_CLASS);
            // The member that holds the instance belongs to the classes of concrete states, so a
            // super state may have a transition on an event of that name. The other clash needs
            // the state's own class: DoorOpenState is a problem on a transition of Open in the
            // machine Door, not on one of another state.
            if (member != nullptr && member->kind == NameKind::DATA && isConcrete(state->kind))
                clash = "the class of the state " + quoted(stateName) +
                        " keeps its instance in a member of that name";
            else if (isStateClassName(event, fsm_, stateName))
                clash = "the class of the state " + quoted(stateName) +
                        " declares a member for the event, and a member cannot have its "
                        "class's name";
            // emplace keeps the first clash found for an event, so the message names the first
            // state in depth-first order that has one.
            if (!clash.empty())
                clashInClass.emplace(transition->event, clash);
        }

    for (const NameEntry* event = model_.eventNames.first(); event; event = event->next) {
        std::string_view name = event->name();
        if (!isCxxIdentifier(name))
            continue;
        // As with the machine's name, the first reason found is the one reported, so an event gets
        // at most one finding. The clashes with a single state's class come last, after those that
        // concern the machine and the base state class.
        std::string clash;
        if (isMacro(systemHeaderName(name)))
            clash = quoted(name) + " is a macro of <stddef.h>, which the generated header includes";
        else if (isMachineMember(name) || isErrorReport(name))
            clash = "the generated machine class already uses " + quoted(name) +
                    (isErrorReport(name) ? " for the context's error report"
                                         : " for a member of its own");
        else if (name == fsm_)
            clash = "the machine class forwards each event through a member of the event's name, "
                    "and a member cannot have its class's name";
        else if (name == fsm_ + std::string(generated::stateSuffix))
            clash = "the base state class declares a member for each event, and a member cannot "
                    "have its class's name";
        else if (machine_.isActionMember(name))
            clash = "the base state class declares " + quoted(name) + " for the action " +
                    quoted(name.substr(generated::actionPrefix.size())) + " as well";
        else if (clashInClass.count(event) > 0)
            clash = clashInClass[event];
        if (!clash.empty())
            findings_.add<Code::NAME_COLLISION>(firstPlaceOf(*event),
                                                "the event " + quoted(name) +
                                                    " clashes with the generated code: " + clash +
                                                    "; rename the event");
    }
}

void GeneratedNames::checkActions() {
    std::string baseClass = fsm_ + std::string(generated::stateSuffix);
    for (const NameEntry* action = model_.actionNames.first(); action; action = action->next) {
        std::string_view name = action->name();
        if (!isCxxIdentifier(name))
            continue;
        // Two of the cases below look alike but are mirror images. For the machine ActionDoor, the
        // action DoorState gives the base state class ActionDoorState a member of that same name.
        // For the machine Door, the action DoorState is itself the name of the base state class,
        // which the context's member then hides.
        std::string clash;
        // The machine's members with no parameters compile in the action's call, and are
        // warned of by the actions' check.
        const GeneratedName* member = findGeneratedName(name, NameScope::MACHINE_CLASS);
        if (isMacro(systemHeaderName(name)))
            clash = quoted(name) + " is a macro of <stddef.h>, which the generated header includes";
        else if (member != nullptr &&
                 !(member->kind == NameKind::FUNCTION && member->parameters == 0))
            clash = "the generated machine class has a member " + quoted(name) +
                    " that hides the context's action";
        else if (name == fsm_)
            clash = "the generated code calls the action on the machine, whose class has that name";
        else if (!model_.contextName.empty() && name == model_.contextName)
            clash = "an action is a member function of the context class, and a member cannot "
                    "have its class's name";
        else if (std::string(generated::actionPrefix) + std::string(name) == baseClass)
            clash = "the base state class " + quoted(baseClass) +
                    " would get a member of its own name for it";
        else if (name == baseClass)
            clash = "the machine class derives from the context, whose member " + quoted(name) +
                    " then hides the base state class that the machine class names";
        if (!clash.empty())
            findings_.add<Code::NAME_COLLISION>(firstPlaceOf(*action),
                                                "the action " + quoted(name) +
                                                    " clashes with the generated code: " + clash +
                                                    "; rename the action");
    }
}

std::string GeneratedNames::calledClassName(const State& state) const {
    std::string_view stateName = state.name->name();
    // The length of the state's class name, known without building it; most table entries are
    // ruled out by it alone.
    std::size_t length = fsm_.size() + stateName.size() + generated::stateSuffix.size();
    // The machine's and the state's names, joined, begin with the text: checked before the
    // class's name is made, since for most states no called name fits.
    auto begins = [&](std::string_view text) {
        // Compares the text in two parts, the first against the machine's name and what is left of
        // it against the state's. For the machine S and the state et, "Set" splits into "S" and
        // "et", and both match. A text no longer than the machine's name leaves an empty second
        // part, which matches.
        std::size_t inMachine = std::min(text.size(), fsm_.size());
        return std::string_view(fsm_).substr(0, inMachine) == text.substr(0, inMachine) &&
               stateName.substr(0, text.size() - inMachine) == text.substr(inMachine);
    };
    for (const GeneratedName* called : calledUnqualified_) {
        const GeneratedName& entry = *called;
        // The called names come in two kinds. A whole name has to equal the class's name. An affix
        // is the beginning of the names called for actions, and a class that starts with it
        // clashes if the model has the action that completes it.
        bool affix = entry.kind == NameKind::AFFIX;
        std::size_t suffix = affix ? 0 : generated::stateSuffix.size();
        // For a whole name the lengths have to be equal, which also keeps the subtraction of the
        // suffix in the last test from running below zero; the tests therefore have to stay in
        // this order. An affix has to lie fully within the joined machine and state names.
        if ((affix ? length <= entry.name.size() : length != entry.name.size()) ||
            entry.name.size() > fsm_.size() + stateName.size() + suffix ||
            !begins(entry.name.substr(0, entry.name.size() - suffix)))
            continue;
        std::string name = stateClassName(fsm_, stateName);
        // For the machine S and the state et the class is SetState, the very name that the members
        // call. For the machine Act and the state ionLock it is ActionLockState, which counts if
        // the description has an action LockState.
        if (affix ? machine_.isActionMember(name) : name == entry.name)
            return name;
    }
    return {};
}

// SetState( c, ... ) and ActionName( c ) in each member of a transition.
void GeneratedNames::visitTransitions(const State& state) {
    // The usual case: no class on the path bears a called name, so nothing can be hidden and the
    // transitions need no look.
    if (calledClassesOnPath_.empty())
        return;
    auto report = [&](const std::string& called, const SourcePlace& callPlace,
                      const std::string& what, const char* renamed) {
        auto found = calledClassesOnPath_.find(called);
        // The insert runs only when the call hits a class on the path, and it fails for a state
        // already reported. The first call met is therefore the one the note shows; the list runs
        // newest first, so that need not be the first in the input.
        if (found == calledClassesOnPath_.end() || !reported_.insert(found->second).second)
            return;
        const State& named = *found->second;
        // The finding stands on the head of the state whose class is in the way, which may be a
        // super state far above, while the note points to the transition or action that makes the
        // call.
        Finding& finding = findings_.add<Code::NAME_COLLISION>(
            placeOf(named.headMention, *named.name),
            "the class of the state " + quoted(named.name->name()) + ", " + quoted(called) +
                ", clashes with the generated code: the members of the state classes call " +
                quoted(called) + " " + what +
                ", which in that class and the classes derived from it finds the class instead; "
                "rename " +
                renamed);
        finding.notes.push_back(
            {callPlace, "the generated member of this transition calls " + quoted(called)});
    };
    for (const Transition* transition = state.transitions; transition;
         transition = transition->next) {
        // Each transition is reported with this call first, at its event; the calls for its
        // actions follow, each at the action's own mention. For an action the name can be avoided
        // by renaming the action as well, which the last argument says.
        report(std::string(generated::setState),
               placeOf(transition->eventMention, *transition->event), "to change the state",
               "the state or the machine");
        for (const Action* action = transition->actions; action; action = action->next)
            report(std::string(generated::actionPrefix) + std::string(action->name->name()),
                   placeOf(action->mention, *action->name),
                   "to run the action " + quoted(action->name->name()),
                   "the state, the machine or the action");
    }
}

// Depth first, with the states on the path, so that each transition meets the classes it is a
// member of or derives from.
void GeneratedNames::checkStateClasses() {
    // The path is kept in a vector instead of the call stack, so deeply nested states need no deep
    // recursion. Each frame remembers which sub state comes next and which name it put on the
    // path, to take it off again.
    struct Frame {
        const State* state;
        const State* nextSubState;
        std::string calledName;
    };
    std::vector<Frame> path;
    auto enter = [&](const State& state) {
        // The class goes onto the path before the state's own transitions are visited, since the
        // members of that very class already find it in place of the called function.
        std::string called = calledClassName(state);
        if (!called.empty())
            calledClassesOnPath_.emplace(called, &state);
        path.push_back({&state, state.subStates, called});
        visitTransitions(state);
    };
    for (const State* top = model_.topStates; top; top = top->next) {
        enter(*top);
        while (!path.empty()) {
            Frame& frame = path.back();
            if (const State* sub = frame.nextSubState) {
                // The frame has to be advanced before enter is called: enter appends to the path,
                // which can move its frames and leave this reference dangling.
                frame.nextSubState = sub->next;
                enter(*sub);
                continue;
            }
            // Once all sub states are done, the name is taken off the path, so that the states
            // visited next, which do not derive from this class, are not reported for it.
            if (!frame.calledName.empty())
                calledClassesOnPath_.erase(frame.calledName);
            path.pop_back();
        }
    }
}

} // namespace

// The order of the calls is the order in which the findings are added. The five checks do not
// depend on each other's results.
void checkGeneratedNames(CheckContext& context, FindingList& list) {
    GeneratedNames names(context, list);
    names.checkMachineName();
    names.checkContextName();
    names.checkEvents();
    names.checkActions();
    names.checkStateClasses();
}

namespace {

// The transition's tokens: its event, its next state and its action part.
std::optional<TextEdit> transitionRemoval(const Analysis& analysis, const Transition& transition) {
    // tokenAt gives the number of tokens when none starts at the place, and the size test below
    // then turns that into no edit as well.
    std::size_t event = tokenAt(analysis, placeOf(transition.eventMention, *transition.event));
    const std::vector<Token>& tokens = analysis.tokens;
    if (event + 2 >= tokens.size())
        return std::nullopt;
    // The event, the next state and the action part follow each other, so the action part begins
    // two tokens after the event. With the event at 10 and a '{' at 12 that holds two actions, the
    // '}' is at 15 and tokens 10 to 15 go; without a brace, 10 to 12 go.
    std::size_t last = event + 2;
    if (tokens[last].code == '{')
        while (last < tokens.size() && tokens[last].code != '}')
            ++last;
    // No '}' was found before the tokens ended, so the extent of the transition is unknown and the
    // finding goes without a fix.
    if (last >= tokens.size())
        return std::nullopt;
    return removalOf(analysis, event, last);
}

} // namespace

void checkTransitions(CheckContext& context, FindingList& list) {
    CheckFindings<Check::TRANSITIONS> findings(list);
    MachineView machine(context);
    const StateModel& model = context.model;
    // Here hasInitialState has to mean that the model has an Initial item, since the item found
    // below is used without a test for null. A name that belongs to no state gives a null state
    // and is passed over.
    if (context.complete && model.hasInitialState) {
        const State* initial = model.findState(model.initialStateName);
        if (initial != nullptr && isAbstract(initial->kind)) {
            const HeaderItem* item = machine.lastItem(HeaderItem::INITIAL);
            Finding& finding = findings.add<Code::SUPER_STATE_TARGET>(
                item->namePlace, "Initial names the super state " + quoted(model.initialStateName) +
                                     ", which has no instance to start in; name one of its "
                                     "concrete sub states");
            finding.notes.push_back(
                {placeOf(initial->headMention, *initial->name),
                 quoted(model.initialStateName) + " is declared as a super state here"});
        }
    }

    // Both vectors are declared outside the loop and cleared for each state, so their memory is
    // used again.
    std::vector<const Transition*> inOrder;
    std::vector<std::pair<const NameEntry*, std::size_t>> byEvent;
    for (const State* state : machine.states) {
        std::string_view name = state->name->name();
        inOrder.clear();
        for (const Transition* transition = state->transitions; transition;
             transition = transition->next)
            inOrder.push_back(transition);
        // The list runs newest first; from here on an index is the transition's position in the
        // state's block, which the sorting below relies on to tell the first of its event.
        std::reverse(inOrder.begin(), inOrder.end());
        // Two transitions on one event declare the same member twice: each after the first
        // is reported, with the first as the earlier one. The events sorted, each run's first
        // is the first of its event.
        byEvent.clear();
        for (std::size_t i = 0; i < inOrder.size(); ++i)
            byEvent.emplace_back(inOrder[i]->event, i);
        // Sorts by the address of the event's entry, then by position. The order of the addresses
        // means nothing; it just brings equal events together, with the positions rising within
        // each run.
        std::sort(byEvent.begin(), byEvent.end());
        std::vector<std::pair<std::size_t, std::size_t>> repeats; // the repeat, the first
        for (std::size_t i = 1; i < byEvent.size(); ++i)
            if (byEvent[i].first == byEvent[i - 1].first) {
                // The neighbour is the first of its event only for the second in a run. From the
                // third on, the neighbour is itself a repeat, so its recorded first is taken over.
                // Events A, B, A, A at 0 to 3 give the pairs (2, 0) and (3, 0).
                std::size_t first = byEvent[i - 1].second;
                if (!repeats.empty() && inOrder[repeats.back().first]->event == byEvent[i].first)
                    first = repeats.back().second;
                repeats.emplace_back(byEvent[i].second, first);
            }
        // Back to the order of the input, since the pairs were made in the order of the addresses,
        // which can differ from one run to the next.
        std::sort(repeats.begin(), repeats.end());
        for (const auto& [repeat, first] : repeats) {
            const Transition* transition = inOrder[repeat];
            Finding& finding = findings.add<Code::DUPLICATE_TRANSITION>(
                placeOf(transition->eventMention, *transition->event),
                "the state " + quoted(name) + " has a transition on " +
                    quoted(transition->event->name()) +
                    " already; the generated class would declare its member twice: keep one");
            finding.notes.push_back(
                {placeOf(inOrder[first]->eventMention, *transition->event),
                 "the earlier transition on " + quoted(transition->event->name()) + " is here"});
            // The later transition is the one the fix removes, and the first stays. When the
            // tokens of the transition cannot be told, the finding stands without a fix.
            if (std::optional<TextEdit> removal = transitionRemoval(context.analysis, *transition))
                finding.fixes.push_back({"remove this transition", {*removal}});
        }

        for (std::size_t i = 0; i < inOrder.size(); ++i) {
            // The targets lie anywhere among the states: fetch each a transition ahead.
            if (i + 1 < inOrder.size())
                __builtin_prefetch(inOrder[i + 1]->target);
            const Transition* transition = inOrder[i];
            // An undeclared next state has no state behind its name, and checkFrontEnd deals with
            // it; a concrete one is what a transition needs. Repeated transitions are looked at
            // here too, so one of them can get both findings.
            const State* target = transition->target->state;
            if (target == nullptr || !isAbstract(target->kind))
                continue;
            Finding& finding = findings.add<Code::SUPER_STATE_TARGET>(
                placeOf(transition->targetMention, *transition->target),
                "the next state " + quoted(transition->target->name()) +
                    " is a super state, which has no instance to switch to; name one of its "
                    "concrete sub states");
            finding.notes.push_back(
                {placeOf(target->headMention, *target->name),
                 quoted(target->name->name()) + " is declared as a super state here"});
        }
    }
}

} // namespace fsm2cpp
