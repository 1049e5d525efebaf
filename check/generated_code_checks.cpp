#include "check/generated_code_checks.h"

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

class GeneratedCodeChecks {
  public:
    GeneratedCodeChecks(const StateModel& model, FindingList& findings)
        : model_(model), findings_(findings), fsm_(model.fsmName) {}

    void run(bool complete, const SourcePlace& start);

  private:
    const HeaderItem* lastItem(HeaderItem::Kind kind) const;
    SourcePlace machinePlace(const SourcePlace& start) const;
    void checkRequiredItems(const SourcePlace& start);
    void checkHeaders();
    void checkMachineName(const SourcePlace& start);
    void checkContextName();
    void checkEvents();
    void checkActions();
    void checkStates();
    void checkStartingState(const SourcePlace& start);
    // A member of the base state class or of a state class: the machine's name must not be one,
    // since those classes name the machine's class in their members' parameters.
    bool isStateClassMember(std::string_view name) const;
    // A keyword or a "." in a name that becomes a C++ name; true when it reported one.
    bool checkIdentifier(std::string_view name, const SourcePlace& place, const char* role);

    const StateModel& model_;
    FindingList& findings_;
    const std::string& fsm_;
    std::vector<const State*> states_;
};

const HeaderItem* GeneratedCodeChecks::lastItem(HeaderItem::Kind kind) const {
    const HeaderItem* found = nullptr;
    for (const HeaderItem& item : model_.headerItems)
        if (item.kind == kind)
            found = &item;
    return found;
}

SourcePlace GeneratedCodeChecks::machinePlace(const SourcePlace& start) const {
    const HeaderItem* item = lastItem(HeaderItem::FSM_NAME);
    return item != nullptr ? item->namePlace : start;
}

bool GeneratedCodeChecks::checkIdentifier(std::string_view name, const SourcePlace& place,
                                          const char* role) {
    if (isCxxKeyword(name)) {
        findings_.add("cxx-keyword", place,
                      quoted(name) + " is a C++ keyword, and the generated code uses " + role +
                          " as a C++ name; choose another name");
        return true;
    }
    if (name.find('.') != std::string_view::npos) {
        findings_.add("invalid-cxx-name", place,
                      quoted(name) + " holds a '.', and the generated code uses " + role +
                          " as a C++ name; use letters, digits and '_' only");
        return true;
    }
    return false;
}

void GeneratedCodeChecks::checkRequiredItems(const SourcePlace& start) {
    if (lastItem(HeaderItem::FSM_NAME) == nullptr)
        findings_.add("missing-machine-name", start,
                      "the description has no FSMName item; the generated classes and files "
                      "are named after the machine: add 'FSMName Name'");
    if (lastItem(HeaderItem::CONTEXT) == nullptr)
        findings_.add("missing-context", start,
                      "the description has no Context item; the generated machine derives "
                      "from the context class: add 'Context ClassName'");
}

void GeneratedCodeChecks::checkHeaders() {
    std::string ownHeader = generatedFileName(fsm_, ".h");
    std::string ownSource = generatedFileName(fsm_, ".cpp");
    const HeaderItem* onlyOwn = nullptr;
    bool contextHeader = false;
    for (const HeaderItem& item : model_.headerItems) {
        if (item.kind != HeaderItem::HEADER)
            continue;
        if (item.text == ownSource) {
            findings_.add("header-is-implementation", item.namePlace,
                          quoted(item.text) + " is the implementation file that fsm2cpp "
                                              "writes; the generated header cannot include it: "
                                              "name the header of the context class");
        } else if (item.text == ownHeader) {
            if (onlyOwn == nullptr)
                onlyOwn = &item;
        } else {
            contextHeader = true;
            if (item.text.size() > 255)
                findings_.add("file-name-too-long", item.namePlace,
                              "the header's name is " + std::to_string(item.text.size()) +
                                  " bytes long; no file name may be longer than 255 bytes");
        }
    }
    if (contextHeader)
        return;
    if (onlyOwn != nullptr) {
        findings_.add("missing-header", onlyOwn->namePlace,
                      quoted(onlyOwn->text) + " is the header that fsm2cpp writes, and no "
                                              "other Header declares the context class; add "
                                              "'Header' with the context class's header");
        return;
    }
    const HeaderItem* context = lastItem(HeaderItem::CONTEXT);
    std::string whose = context != nullptr ? " " + quoted(context->text) : "";
    findings_.add("missing-header",
                  context != nullptr ? context->namePlace : machinePlace({1, 1, 0}),
                  "no Header item names the header that declares the context class" + whose +
                      "; add 'Header file.h'");
}

bool GeneratedCodeChecks::isStateClassMember(std::string_view name) const {
    if (name == "StateName" || name == "SetState" || name == "instance" || name == "instance_")
        return true;
    if (model_.eventNames.find(name) != nullptr)
        return true;
    return name.substr(0, 6) == "Action" && model_.actionNames.find(name.substr(6)) != nullptr;
}

void GeneratedCodeChecks::checkMachineName(const SourcePlace& start) {
    if (fsm_.empty())
        return;
    SourcePlace place = machinePlace(start);
    std::string fileName = generatedFileName(fsm_, ".cpp");
    if (fileName.size() > 255)
        findings_.add("file-name-too-long", place,
                      "the machine's file name " + std::to_string(fileName.size()) +
                          " bytes long, and no file name may be longer than 255 bytes; "
                          "shorten the machine name");
    if (checkIdentifier(fsm_, place, "the machine's name"))
        return;
    std::string clash;
    if (isStddefType(fsm_) || fsm_ == "NULL" || fsm_ == "offsetof")
        clash = quoted(fsm_) + " is declared by <stddef.h>, which the generated header includes";
    else if (fsm_ == "std")
        clash = "'std' is the namespace of the C++ library";
    else if (isStateClassMember(fsm_))
        clash = "the generated state classes have a member " + quoted(fsm_) +
                ", which hides the machine's class where they name it";
    else if (isMachineMember(fsm_))
        clash = "the generated machine class " + quoted(fsm_) + " has a member of that name";
    else if (isMachineMember(fsm_ + "State"))
        clash = "the generated base class " + quoted(fsm_ + "State") +
                " takes the name of a member of the machine class";
    else if (fsm_ + "State" == "SetState")
        clash = "the generated base class " + quoted(fsm_ + "State") + " has a member of that name";
    else if (fsm_ == "FSMError" && model_.eventNames.size() > 0)
        clash = "the generated code calls the context's FSMError on the machine, whose own name "
                "then hides it";
    if (!clash.empty())
        findings_.add("name-collision", place,
                      "the machine name " + quoted(fsm_) +
                          " clashes with the generated code: " + clash + "; choose another name");
}

void GeneratedCodeChecks::checkContextName() {
    const HeaderItem* item = lastItem(HeaderItem::CONTEXT);
    if (item == nullptr || model_.contextName.empty())
        return;
    const std::string& context = model_.contextName;
    if (checkIdentifier(context, item->namePlace, "the context's name"))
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
        for (const State* state : states_)
            if (context == stateClassName(fsm_, state->name->name()))
                clash = "the generated class of the state " + quoted(state->name->name()) +
                        " has that name";
    if (!clash.empty())
        findings_.add("name-collision", item->namePlace,
                      "the context " + quoted(context) +
                          " clashes with the generated code: " + clash + "; choose another name");
}

void GeneratedCodeChecks::checkEvents() {
    std::unordered_set<std::string_view> actionMembers;
    for (const NameEntry* action = model_.actionNames.first(); action; action = action->next)
        actionMembers.insert(action->name());
    // An event whose member a state class declares clashes with that class's own members.
    std::unordered_map<const NameEntry*, std::string> clashInClass;
    for (const State* state : states_)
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
        SourcePlace place = firstPlaceOf(*event);
        if (checkIdentifier(name, place, "an event's name"))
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
            findings_.add("name-collision", place,
                          "the event " + quoted(name) +
                              " clashes with the generated code: " + clash + "; rename the event");
    }
}

void GeneratedCodeChecks::checkActions() {
    for (const NameEntry* action = model_.actionNames.first(); action; action = action->next) {
        std::string_view name = action->name();
        SourcePlace place = firstPlaceOf(*action);
        if (checkIdentifier(name, place, "an action's name"))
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
            findings_.add("name-collision", place,
                          "the action " + quoted(name) +
                              " clashes with the generated code: " + clash + "; rename the action");
    }
}

void GeneratedCodeChecks::checkStates() {
    for (const State* state : states_) {
        std::string_view name = state->name->name();
        SourcePlace head = placeOf(state->headMention, *state->name);
        if (name.find('.') != std::string_view::npos)
            findings_.add("invalid-cxx-name", head,
                          quoted(name) + " holds a '.', and the generated code names the state's "
                                         "class after it; use letters, digits and '_' only");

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
            Finding& finding = findings_.add(
                "duplicate-transition", placeOf(transition->eventMention, *transition->event),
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
            Finding& finding = findings_.add(
                "super-state-target", placeOf(transition->targetMention, *transition->target),
                "the next state " + quoted(transition->target->name()) +
                    " is a super state, which has no instance to switch to; name one of its "
                    "concrete sub states");
            finding.notes.push_back(
                {placeOf(target->headMention, *target->name),
                 quoted(target->name->name()) + " is declared as a super state here"});
        }
    }
}

void GeneratedCodeChecks::checkStartingState(const SourcePlace& start) {
    if (model_.hasInitialState) {
        const State* initial = model_.findState(model_.initialStateName);
        if (initial == nullptr || !isAbstract(initial->kind))
            return;
        const HeaderItem* item = lastItem(HeaderItem::INITIAL);
        Finding& finding = findings_.add(
            "super-state-target", item->namePlace,
            "Initial names the super state " + quoted(model_.initialStateName) +
                ", which has no instance to start in; name one of its concrete sub states");
        finding.notes.push_back(
            {placeOf(initial->headMention, *initial->name),
             quoted(model_.initialStateName) + " is declared as a super state here"});
        return;
    }
    if (startingStateName(model_).empty())
        findings_.add("no-start-state", start,
                      "the description has no Initial item and no concrete state, so the "
                      "generated machine has no state to start in; declare a concrete state");
}

void GeneratedCodeChecks::run(bool complete, const SourcePlace& start) {
    forEachStateDepthFirst(model_.topStates,
                           [&](const State& state) { states_.push_back(&state); });
    if (complete) {
        checkRequiredItems(start);
        checkHeaders();
        checkStartingState(start);
    }
    checkMachineName(start);
    checkContextName();
    checkEvents();
    checkActions();
    checkStates();
    const HeaderItem* version = lastItem(HeaderItem::VERSION);
    if (version != nullptr)
        checkVersionText(model_.versionText, version->keywordPlace, findings_);
}

} // namespace

void checkGeneratedCode(const StateModel& model, bool complete, const SourcePlace& start,
                        FindingList& findings) {
    GeneratedCodeChecks(model, findings).run(complete, start);
}

} // namespace fsm2cpp
