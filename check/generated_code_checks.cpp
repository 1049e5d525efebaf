// The checks of what fsm2cpp writes: everything in a description that fsm2cpp accepts but that
// stops the generated C++ from compiling, where each kind of name lands in the generated code.
#include "check/checks.h"

#include "check/cxx_names.h"
#include "codegen/generator.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace fsm2cpp {

namespace {

// What <stddef.h>, which the generated header includes first, declares at global scope.
constexpr std::string_view stddefTypes[] = {"size_t", "ptrdiff_t", "max_align_t", "nullptr_t"};

bool isStddefType(std::string_view name) {
    return std::find(std::begin(stddefTypes), std::end(stddefTypes), name) != std::end(stddefTypes);
}

// The members of the generated FSM class that an event's or an action's name must not take.
bool isMachineMember(std::string_view name) {
    return name == "GetState" || name == "SetState" || name == "itsState";
}

// The header items and the states of a model, as the checks of the generated code look at them.
class MachineView {
  public:
    explicit MachineView(const CheckContext& context)
        : model_(context.model), start_(context.start), fsm(context.model.fsmName) {
        forEachStateDepthFirst(model_.topStates,
                               [&](const State& state) { states.push_back(&state); });
    }

    // The last item of the kind, which is the one that counts; none when there is none.
    const HeaderItem* lastItem(HeaderItem::Kind kind) const {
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
        if (name == "StateName" || name == "SetState" || name == "instance" || name == "instance_")
            return true;
        if (model_.eventNames.find(name) != nullptr)
            return true;
        return name.substr(0, 6) == "Action" && model_.actionNames.find(name.substr(6)) != nullptr;
    }

    const StateModel& model() const { return model_; }

  private:
    const StateModel& model_;
    SourcePlace start_;

  public:
    const std::string& fsm;
    std::vector<const State*> states; // depth first
};

// A keyword or a "." in a name that becomes a C++ name.
bool isCxxIdentifier(std::string_view name) {
    return !isCxxKeyword(name) && name.find('.') == std::string_view::npos;
}

} // namespace

void checkRequiredItems(CheckContext& context, FindingList& list) {
    if (!context.complete)
        return;
    CheckFindings<Check::REQUIRED_ITEMS> findings(list);
    MachineView machine(context);
    const StateModel& model = context.model;
    const SourcePlace& start = context.start;
    if (machine.lastItem(HeaderItem::FSM_NAME) == nullptr)
        findings.add<Code::MISSING_MACHINE_NAME>(
            start, "the description has no FSMName item; the generated classes and files "
                   "are named after the machine: add 'FSMName Name'");
    if (machine.lastItem(HeaderItem::CONTEXT) == nullptr)
        findings.add<Code::MISSING_CONTEXT>(
            start, "the description has no Context item; the generated machine derives "
                   "from the context class: add 'Context ClassName'");

    std::string ownHeader = generatedFileName(machine.fsm, ".h");
    std::string ownSource = generatedFileName(machine.fsm, ".cpp");
    const HeaderItem* onlyOwn = nullptr;
    bool contextHeader = false;
    for (const HeaderItem& item : model.headerItems) {
        if (item.kind != HeaderItem::HEADER)
            continue;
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
    if (contextHeader) {
        // A header that declares the context class is there.
    } else if (onlyOwn != nullptr) {
        findings.add<Code::MISSING_HEADER>(
            onlyOwn->namePlace, quoted(onlyOwn->text) + " is the header that fsm2cpp writes, and "
                                                        "no other Header declares the context "
                                                        "class; add 'Header' with the context "
                                                        "class's header");
    } else {
        const HeaderItem* contextItem = machine.lastItem(HeaderItem::CONTEXT);
        std::string whose = contextItem != nullptr ? " " + quoted(contextItem->text) : "";
        findings.add<Code::MISSING_HEADER>(
            contextItem != nullptr ? contextItem->namePlace : machine.machinePlaceOr({1, 1, 0}),
            "no Header item names the header that declares the context class" + whose +
                "; add 'Header file.h'");
    }

    if (!model.hasInitialState && startingStateName(model).empty())
        findings.add<Code::NO_START_STATE>(
            start, "the description has no Initial item and no concrete state, so the "
                   "generated machine has no state to start in; declare a concrete state");
}

void checkFileNames(CheckContext& context, FindingList& list) {
    CheckFindings<Check::FILE_NAMES> findings(list);
    MachineView machine(context);
    if (context.complete) {
        std::string ownHeader = generatedFileName(machine.fsm, ".h");
        std::string ownSource = generatedFileName(machine.fsm, ".cpp");
        for (const HeaderItem& item : context.model.headerItems)
            if (item.kind == HeaderItem::HEADER && item.text != ownSource &&
                item.text != ownHeader && item.text.size() > 255)
                findings.add<Code::FILE_NAME_TOO_LONG>(
                    item.namePlace, "the header's name is " + std::to_string(item.text.size()) +
                                        " bytes long; no file name may be longer than 255 bytes");
    }
    if (machine.fsm.empty())
        return;
    std::string fileName = generatedFileName(machine.fsm, ".cpp");
    if (fileName.size() > 255)
        findings.add<Code::FILE_NAME_TOO_LONG>(
            machine.machinePlace(), "the machine's file name " + std::to_string(fileName.size()) +
                                        " bytes long, and no file name may be longer than 255 "
                                        "bytes; shorten the machine name");
}

void checkCxxNames(CheckContext& context, FindingList& list) {
    CheckFindings<Check::CXX_NAMES> findings(list);
    MachineView machine(context);
    const StateModel& model = context.model;
    auto check = [&](std::string_view name, const SourcePlace& place, const char* role) {
        std::string_view dialect = laterKeywordDialect(name);
        if (!dialect.empty())
            findings.add<Code::PORTABILITY_KEYWORD>(
                place, quoted(name) + " is a keyword of " + std::string(dialect) +
                           ", and the generated code uses " + role +
                           " as a C++ name: it compiles as C++17, but not as " +
                           (dialect == "C++20" ? "C++20" : "g++'s default -std=gnu++17") +
                           "; choose another name");
        else if (isCxxKeyword(name))
            findings.add<Code::CXX_KEYWORD>(place, quoted(name) +
                                                       " is a C++ keyword, and the generated code "
                                                       "uses " +
                                                       role +
                                                       " as a C++ name; choose another name");
        else if (name.find('.') != std::string_view::npos)
            findings.add<Code::INVALID_CXX_NAME>(
                place, quoted(name) + " holds a '.', and the generated code uses " + role +
                           " as a C++ name; use letters, digits and '_' only");
    };
    if (!machine.fsm.empty())
        check(machine.fsm, machine.machinePlace(), "the machine's name");
    const HeaderItem* contextItem = machine.lastItem(HeaderItem::CONTEXT);
    if (contextItem != nullptr && !model.contextName.empty())
        check(model.contextName, contextItem->namePlace, "the context's name");
    for (const NameEntry* event = model.eventNames.first(); event; event = event->next)
        check(event->name(), firstPlaceOf(*event), "an event's name");
    for (const NameEntry* action = model.actionNames.first(); action; action = action->next)
        check(action->name(), firstPlaceOf(*action), "an action's name");
    for (const State* state : machine.states) {
        std::string_view name = state->name->name();
        if (name.find('.') != std::string_view::npos)
            findings.add<Code::INVALID_CXX_NAME>(
                placeOf(state->headMention, *state->name),
                quoted(name) + " holds a '.', and the generated code names the state's class "
                               "after it; use letters, digits and '_' only");
    }
}

namespace {

class GeneratedNames {
  public:
    GeneratedNames(const CheckContext& context, FindingList& list)
        : machine_(context), model_(context.model), fsm_(machine_.fsm), findings_(list) {}

    void checkMachineName();
    void checkContextName();
    void checkEvents();
    void checkActions();

  private:
    MachineView machine_;
    const StateModel& model_;
    const std::string& fsm_;
    CheckFindings<Check::GENERATED_NAMES> findings_;
};

void GeneratedNames::checkMachineName() {
    if (fsm_.empty() || !isCxxIdentifier(fsm_))
        return;
    std::string clash;
    if (isStddefType(fsm_) || fsm_ == "NULL" || fsm_ == "offsetof")
        clash = quoted(fsm_) + " is declared by <stddef.h>, which the generated header includes";
    else if (fsm_ == "std")
        clash = "'std' is the namespace of the C++ library";
    else if (machine_.isStateClassMember(fsm_))
        clash = "the generated state classes have a member " + quoted(fsm_) +
                ", which hides the machine's class where they name it";
    else if (isMachineMember(fsm_))
        clash = "the generated machine class " + quoted(fsm_) + " has a member of that name";
    else if (isMachineMember(fsm_ + "State"))
        clash = "the generated base class " + quoted(fsm_ + "State") +
                " takes the name of a member of the machine class";
    else if (fsm_ == "FSMError" && model_.eventNames.size() > 0)
        clash = "the generated code calls the context's FSMError on the machine, whose own name "
                "then hides it";
    if (!clash.empty())
        findings_.add<Code::NAME_COLLISION>(machine_.machinePlace(),
                                            "the machine name " + quoted(fsm_) +
                                                " clashes with the generated code: " + clash +
                                                "; choose another name");
}

void GeneratedNames::checkContextName() {
    const HeaderItem* item = machine_.lastItem(HeaderItem::CONTEXT);
    if (item == nullptr || model_.contextName.empty())
        return;
    const std::string& context = model_.contextName;
    if (!isCxxIdentifier(context))
        return;
    std::string clash;
    if (isStddefType(context) || context == "NULL")
        clash = quoted(context) + " is declared by <stddef.h>, which the generated header includes";
    else if (context == "std")
        clash = "'std' is the namespace of the C++ library";
    else if (context == "FSMError")
        clash = "the context class declares FSMError, and a member cannot have its class's name";
    else if (context == fsm_)
        clash = "the generated machine class has that name and derives from the context";
    else if (context == fsm_ + "State")
        clash = "the generated base state class has that name";
    else
        for (const State* state : machine_.states)
            if (context == stateClassName(fsm_, state->name->name()))
                clash = "the generated class of the state " + quoted(state->name->name()) +
                        " has that name";
    if (!clash.empty())
        findings_.add<Code::NAME_COLLISION>(item->namePlace,
                                            "the context " + quoted(context) +
                                                " clashes with the generated code: " + clash +
                                                "; choose another name");
}

void GeneratedNames::checkEvents() {
    std::unordered_set<std::string_view> actionMembers;
    for (const NameEntry* action = model_.actionNames.first(); action; action = action->next)
        actionMembers.insert(action->name());
    // An event whose member a state class declares clashes with that class's own members.
    std::unordered_map<const NameEntry*, std::string> clashInClass;
    for (const State* state : machine_.states)
        for (const Transition* transition = state->transitions; transition;
             transition = transition->next) {
            std::string_view event = transition->event->name();
            std::string_view stateName = state->name->name();
            std::string clash;
            if (event == "instance_" && isConcrete(state->kind))
                clash = "the class of the state " + quoted(stateName) +
                        " keeps its instance in a member of that name";
            else if (event.size() == fsm_.size() + stateName.size() + 5 &&
                     event == stateClassName(fsm_, stateName))
                clash = "the class of the state " + quoted(stateName) +
                        " declares a member for the event, and a member cannot have its "
                        "class's name";
            if (!clash.empty())
                clashInClass.emplace(transition->event, clash);
        }

    for (const NameEntry* event = model_.eventNames.first(); event; event = event->next) {
        std::string_view name = event->name();
        if (!isCxxIdentifier(name))
            continue;
        std::string clash;
        if (name == "NULL" || name == "offsetof")
            clash = quoted(name) + " is a macro of <stddef.h>, which the generated header includes";
        else if (isMachineMember(name) || name == "FSMError")
            clash = "the generated machine class already uses " + quoted(name) +
                    (name == "FSMError" ? " for the context's error report"
                                        : " for a member of its own");
        else if (name == fsm_)
            clash = "the machine class forwards each event through a member of the event's name, "
                    "and a member cannot have its class's name";
        else if (name == fsm_ + "State")
            clash = "the base state class declares a member for each event, and a member cannot "
                    "have its class's name";
        else if (name.substr(0, 6) == "Action" && actionMembers.count(name.substr(6)) > 0)
            clash = "the base state class declares " + quoted(name) + " for the action " +
                    quoted(name.substr(6)) + " as well";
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
    for (const NameEntry* action = model_.actionNames.first(); action; action = action->next) {
        std::string_view name = action->name();
        if (!isCxxIdentifier(name))
            continue;
        std::string clash;
        if (name == "NULL" || name == "offsetof")
            clash = quoted(name) + " is a macro of <stddef.h>, which the generated header includes";
        else if (name == "SetState" || name == "itsState")
            clash = "the generated machine class has a member " + quoted(name) +
                    " that hides the context's action";
        else if (name == fsm_)
            clash = "the generated code calls the action on the machine, whose class has that name";
        else if (!model_.contextName.empty() && name == model_.contextName)
            clash = "an action is a member function of the context class, and a member cannot "
                    "have its class's name";
        else if ("Action" + std::string(name) == fsm_ + "State")
            clash = "the base state class " + quoted(fsm_ + "State") +
                    " would get a member of its own name for it";
        else if (name == fsm_ + "State")
            clash = "the machine class derives from the context, whose member " + quoted(name) +
                    " then hides the base state class that the machine class names";
        if (!clash.empty())
            findings_.add<Code::NAME_COLLISION>(firstPlaceOf(*action),
                                                "the action " + quoted(name) +
                                                    " clashes with the generated code: " + clash +
                                                    "; rename the action");
    }
}

} // namespace

void checkGeneratedNames(CheckContext& context, FindingList& list) {
    GeneratedNames names(context, list);
    names.checkMachineName();
    names.checkContextName();
    names.checkEvents();
    names.checkActions();
}

void checkTransitions(CheckContext& context, FindingList& list) {
    CheckFindings<Check::TRANSITIONS> findings(list);
    MachineView machine(context);
    const StateModel& model = context.model;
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

    for (const State* state : machine.states) {
        std::string_view name = state->name->name();
        // Two transitions on one event declare the same member twice.
        std::vector<const Transition*> inOrder;
        for (const Transition* transition = state->transitions; transition;
             transition = transition->next)
            inOrder.push_back(transition);
        std::reverse(inOrder.begin(), inOrder.end());
        std::unordered_map<const NameEntry*, const Transition*> byEvent;
        for (const Transition* transition : inOrder) {
            auto [earlier, isNew] = byEvent.emplace(transition->event, transition);
            if (isNew)
                continue;
            Finding& finding = findings.add<Code::DUPLICATE_TRANSITION>(
                placeOf(transition->eventMention, *transition->event),
                "the state " + quoted(name) + " has a transition on " +
                    quoted(transition->event->name()) +
                    " already; the generated class would declare its member twice: keep one");
            finding.notes.push_back(
                {placeOf(earlier->second->eventMention, *transition->event),
                 "the earlier transition on " + quoted(transition->event->name()) + " is here"});
        }

        for (const Transition* transition : inOrder) {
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
