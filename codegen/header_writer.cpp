// The generated header: the base state class, one class per state in depth-first order, and
// the FSM class. One statement per item, in the order the items are written.
#include "codegen/generated_names.h"
#include "codegen/generator.h"

namespace fsm2cpp {

namespace {

using namespace generated;

void writeStateClass(const State& state, const std::string& fsm, OutputStream& out) {
    std::string_view name = state.name->name();
    out << "\n";
    if (state.kind == SUB_STATE || state.kind == SUB_SUPER_STATE)
        out << "class " << fsm << name << stateSuffix << " : public " << fsm
            << state.superState->name->name() << stateSuffix << " {\n";
    else
        out << "class " << fsm << name << stateSuffix << " : public " << fsm << stateSuffix
            << " {\n";
    out << "public:\n";
    bool concrete = isConcrete(state.kind);
    if (concrete) {
        out << "  virtual const char* " << stateName << "() const\n";
        out << "  {return(\"" << name << "\");};\n";
    }
    for (const Transition* transition = state.transitions; transition;
         transition = transition->next)
        out << "  virtual void " << transition->event->name() << "(" << fsm << "&);\n";
    if (concrete) {
        out << "\tstatic " << fsm << name << stateSuffix << " * " << instance << "();\n";
        out << "protected:\n";
        out << "\t" << fsm << name << stateSuffix << "(){};  // ctor\n";
        out << "private:\n";
        out << "\tstatic " << fsm << name << stateSuffix << " *" << instanceMember << ";\n";
    }
    out << "};\n";
}

} // namespace

void writeHeader(const StateModel& model, OutputStream& out) {
    const std::string& fsm = model.fsmName;

    out << "#ifndef " << includeGuardPrefix << fsm << "\n#define " << includeGuardPrefix << fsm
        << "\n";
    out << "#include <" << systemHeader << ">\n";
    for (const NameEntry* header = model.headerNames.first(); header; header = header->next)
        out << "#include \"" << header->name() << "\"\n";
    out << "class " << fsm << ";\n";
    out << "\n";

    out << "class " << fsm << stateSuffix << " {\n";
    out << "public:\n";
    out << "\n";
    out << "  virtual const char* " << stateName << "() const = 0;\n";
    for (const NameEntry* event = model.eventNames.first(); event; event = event->next)
        out << "  virtual void " << event->name() << "(" << fsm << "& " << eventMachineParameter
            << ");\n";
    out << "protected:\n";
    out << "\tvoid " << setState << "( " << fsm << " &" << machineParameter << ", " << fsm
        << stateSuffix << " &" << eventMachineParameter << " );\n";
    for (const NameEntry* action = model.actionNames.first(); action; action = action->next)
        out << "\tvoid " << actionPrefix << action->name() << "( " << fsm << " &"
            << machineParameter << " );\n";
    out << "};\n";

    forEachStateDepthFirst(model.topStates,
                           [&](const State& state) { writeStateClass(state, fsm, out); });

    out << "class " << fsm << " : public " << model.contextName << " {\n";
    out << "  public:\n";
    out << "\tfriend class " << fsm << stateSuffix << ";\n";
    for (const NameEntry* event = model.eventNames.first(); event; event = event->next)
        out << "  void " << event->name() << "() {" << currentState << "->" << event->name()
            << "(*this);}\n";
    out << "\tconst " << fsm << stateSuffix << "& " << getState << "() const {return *"
        << currentState << ";};\n";
    out << "\t " << fsm << "(): " << currentState << "( " << fsm << startingStateName(model)
        << stateSuffix << "::" << instance << "() ){}   // ctor\n";
    out << "\t~" << fsm << "() {\n";
    for (const NameEntry* state = model.stateNames.first(); state; state = state->next)
        if (isConcrete(state->state->kind))
            out << "\t\tdelete " << fsm << state->name() << stateSuffix << "::" << instance
                << "();\n";
    out << "\t}\n";
    out << "  private:\n";
    out << "    " << fsm << stateSuffix << "* " << currentState << ";\n";
    out << "\tvoid " << setState << "( " << fsm << stateSuffix << "& " << stateParameter << " ) { "
        << currentState << " = &" << stateParameter << "; }\n";
    out << "};\n";
    out << "#endif\n";
}

} // namespace fsm2cpp
