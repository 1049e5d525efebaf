// Every name that the generated code uses beside the description's own, with where it is
// declared and how the generated code uses it. fsmcheck checks the description's names against
// this list. The writers keep each fixed text in one piece, which fsm2cpp's speed depends on
// (spelled from here piece by piece, a large description took 4.4% more instructions), so a test
// holds the two together: it reads the generated files and fails on a name that is missing here
// and on a listed name that the files no longer use.
#pragma once

#include <cstddef>
#include <string_view>

namespace fsm2cpp {

namespace generated {

// The affixes of the composed names: MachineState, MachineStateNameState, ActionName.
inline constexpr std::string_view stateSuffix = "State";
inline constexpr std::string_view actionPrefix = "Action";
// The include guard, _H_Machine.
inline constexpr std::string_view includeGuardPrefix = "_H_";

inline constexpr std::string_view stateName = "StateName";
inline constexpr std::string_view setState = "SetState";
inline constexpr std::string_view getState = "GetState";
inline constexpr std::string_view currentState = "itsState";
inline constexpr std::string_view instance = "instance";
inline constexpr std::string_view instanceMember = "instance_";
inline constexpr std::string_view errorReport = "FSMError";
inline constexpr std::string_view versionString = "_versID";
// The parameters: the machine in the base state class's event members, the machine in the
// other members of the state classes, and the state in the machine's SetState.
inline constexpr std::string_view eventMachineParameter = "s";
inline constexpr std::string_view machineParameter = "c";
inline constexpr std::string_view stateParameter = "theState";
// The local variable of instance() that holds a concrete state's one instance.
inline constexpr std::string_view instanceVariable = "theInstance";

// The header that the generated header includes first, and what it declares.
inline constexpr std::string_view systemHeader = "stddef.h";

} // namespace generated

// Where a generated name is declared.
enum class NameScope {
    SYSTEM_HEADER,       // by <stddef.h>, which the generated header includes first
    HEADER_FILE,         // at the generated header's top level
    IMPLEMENTATION_FILE, // at the implementation file's top level
    BASE_STATE_CLASS,    // a member of MachineState, which every state class inherits
    STATE_CLASS,         // a member of each concrete state's class
    MACHINE_CLASS,       // a member of the machine's class, which derives from the context
    CONTEXT_CLASS,       // a member of the context class that the generated code calls
    MEMBER_PARAMETERS,   // a parameter or local variable of the generated member functions
    COMPOSED_NAMES,      // a part of the composed names
};

enum class NameKind {
    TYPE,
    NAMESPACE,
    OBJECT_MACRO,   // replaced wherever it stands
    FUNCTION_MACRO, // replaced where a "(" follows it
    FUNCTION,
    DATA, // a data member or a variable
    PARAMETER,
    AFFIX,
};

struct GeneratedName {
    std::string_view name;
    NameScope scope;
    NameKind kind;
    int parameters; // a function's parameters; 0 for anything else
    // The members of the state classes call it without qualification, so that a state's class
    // of that name, among a member's class and its bases, is found first.
    bool calledUnqualifiedByStates;
};

inline constexpr GeneratedName generatedNames[] = {
    {generated::stateSuffix, NameScope::COMPOSED_NAMES, NameKind::AFFIX, 0, false},
    {generated::actionPrefix, NameScope::COMPOSED_NAMES, NameKind::AFFIX, 0, true},
    {generated::includeGuardPrefix, NameScope::COMPOSED_NAMES, NameKind::AFFIX, 0, false},
    {generated::stateName, NameScope::BASE_STATE_CLASS, NameKind::FUNCTION, 0, false},
    {generated::setState, NameScope::BASE_STATE_CLASS, NameKind::FUNCTION, 2, true},
    {generated::instance, NameScope::STATE_CLASS, NameKind::FUNCTION, 0, false},
    {generated::instanceMember, NameScope::STATE_CLASS, NameKind::DATA, 0, false},
    {generated::setState, NameScope::MACHINE_CLASS, NameKind::FUNCTION, 1, false},
    {generated::getState, NameScope::MACHINE_CLASS, NameKind::FUNCTION, 0, false},
    {generated::currentState, NameScope::MACHINE_CLASS, NameKind::DATA, 0, false},
    {generated::errorReport, NameScope::CONTEXT_CLASS, NameKind::FUNCTION, 2, false},
    {generated::versionString, NameScope::IMPLEMENTATION_FILE, NameKind::DATA, 0, false},
    {generated::eventMachineParameter, NameScope::MEMBER_PARAMETERS, NameKind::PARAMETER, 0, false},
    {generated::machineParameter, NameScope::MEMBER_PARAMETERS, NameKind::PARAMETER, 0, false},
    {generated::stateParameter, NameScope::MEMBER_PARAMETERS, NameKind::PARAMETER, 0, false},
    {generated::instanceVariable, NameScope::MEMBER_PARAMETERS, NameKind::DATA, 0, false},
    {"size_t", NameScope::SYSTEM_HEADER, NameKind::TYPE, 0, false},
    {"ptrdiff_t", NameScope::SYSTEM_HEADER, NameKind::TYPE, 0, false},
    {"max_align_t", NameScope::SYSTEM_HEADER, NameKind::TYPE, 0, false},
    {"nullptr_t", NameScope::SYSTEM_HEADER, NameKind::TYPE, 0, false},
    {"std", NameScope::SYSTEM_HEADER, NameKind::NAMESPACE, 0, false},
    {"NULL", NameScope::SYSTEM_HEADER, NameKind::OBJECT_MACRO, 0, false},
    {"offsetof", NameScope::SYSTEM_HEADER, NameKind::FUNCTION_MACRO, 0, false},
};

// The entry of the name in the scope; none when the list does not hold it.
constexpr const GeneratedName* findGeneratedName(std::string_view name, NameScope scope) {
    for (const GeneratedName& entry : generatedNames)
        if (entry.name == name && entry.scope == scope)
            return &entry;
    return nullptr;
}

// Whether the list holds the name in the scope.
constexpr bool isGeneratedName(std::string_view name, NameScope scope) {
    return findGeneratedName(name, scope) != nullptr;
}

} // namespace fsm2cpp
