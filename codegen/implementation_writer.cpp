// The generated implementation file: the version string, the base state class's members and
// every state's singleton and transition members. One statement per item, in written order.
#include "codegen/generated_names.h"
#include "codegen/generator.h"

namespace fsm2cpp {

namespace {

using namespace generated;

void writeStateBodies(const State& state, const std::string& fsm, OutputStream& out) {
    std::string_view name = state.name->name();
    if (isConcrete(state.kind)) {
        out << fsm << name << stateSuffix << " *" << fsm << name << stateSuffix
            << "::" << instanceMember << " = 0;\n";
        out << fsm << name << stateSuffix << " *" << fsm << name << stateSuffix << "::" << instance
            << "() {\n";
        out << "\tif ( " << instanceMember << " == 0 ) {\n";
        out << "\t\t" << instanceMember << " = new " << fsm << name << stateSuffix << "();\n";
        out << "\t}\n";
        out << "\treturn " << instanceMember << ";\n";
        out << "}\n";
    }
    for (const Transition* transition = state.transitions; transition;
         transition = transition->next) {
        // The next state's name lies anywhere among all the state names: fetch it a transition
        // ahead, while this one is written.
        if (transition->next != nullptr)
            __builtin_prefetch(transition->next->target);
        out << "void " << fsm << name << stateSuffix << "::" << transition->event->name() << "("
            << fsm << "& " << machineParameter << ") {\n";
        out << "\t" << setState << "( " << machineParameter << ", *" << fsm
            << transition->target->name() << stateSuffix << "::" << instance << "() );\n";
        for (const Action* action = transition->actions; action; action = action->next)
            out << "\t" << actionPrefix << action->name->name() << "( " << machineParameter
                << " );\n";
        out << "}\n";
    }
}

} // namespace

void writeImplementation(const StateModel& model, OutputStream& out,
                         std::string_view headerFileName) {
    const std::string& fsm = model.fsmName;

    out << "#include \"" << headerFileName << "\"\n";
    out << "static char " << versionString << "[] = \"" << model.versionText << "\";\n";
    std::string_view s = eventMachineParameter;
    for (const NameEntry* event = model.eventNames.first(); event; event = event->next) {
        out << "void " << fsm << stateSuffix << "::" << event->name() << "(" << fsm << "& " << s
            << ")\n";
        out << "  {" << s << "." << errorReport << "(\"" << event->name() << "\", " << s << "."
            << getState << "()." << stateName << "());}\n";
    }
    std::string_view c = machineParameter;
    out << "void " << fsm << stateSuffix << "::" << setState << "( " << fsm << " &" << c << ", "
        << fsm << stateSuffix << " &" << s << " ) {\n";
    out << "\t" << c << "." << setState << "( " << s << " );\n";
    out << "}\n";
    for (const NameEntry* action = model.actionNames.first(); action; action = action->next) {
        out << "void " << fsm << stateSuffix << "::" << actionPrefix << action->name() << "( "
            << fsm << " &" << c << " ) {\n";
        out << "\t" << c << "." << action->name() << "();\n";
        out << "}\n";
    }

    forEachStateDepthFirst(model.topStates,
                           [&](const State& state) { writeStateBodies(state, fsm, out); });
}

} // namespace fsm2cpp
