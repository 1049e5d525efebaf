// The generated header: the base state class, one class per state in depth-first order, and
// the FSM class. One statement per item, in the order the items are written.
#include "codegen/generator.h"

namespace fsm2cpp {

namespace {

void writeStateClass(const State& state, const std::string& fsm, OutputStream& out) {
    std::string_view name = state.name->name();
    out << "\n";
    if (state.kind == SUB_STATE || state.kind == SUB_SUPER_STATE)
        out << "class " << fsm << name << "State : public " << fsm << state.superState->name->name()
            << "State {\n";
    else
        out << "class " << fsm << name << "State : public " << fsm << "State {\n";
    out << "public:\n";
    bool concrete = isConcrete(state.kind);
    if (concrete) {
        out << "  virtual const char* StateName() const\n";
        out << "  {return(\"" << name << "\");};\n";
    }
    for (const Transition* transition = state.transitions; transition;
         transition = transition->next)
        out << "  virtual void " << transition->event->name() << "(" << fsm << "&);\n";
    if (concrete) {
        out << "\tstatic " << fsm << name << "State * instance();\n";
        out << "protected:\n";
        out << "\t" << fsm << name << "State(){};  // ctor\n";
        out << "private:\n";
        out << "\tstatic " << fsm << name << "State *instance_;\n";
    }
    out << "};\n";
}

} // namespace

void writeHeader(const StateModel& model, OutputStream& out) {
    const std::string& fsm = model.fsmName;

    out << "#ifndef _H_" << fsm << "\n#define _H_" << fsm << "\n";
    out << "#include <stddef.h>\n";
    for (const NameEntry* header = model.headerNames.first(); header; header = header->next)
        out << "#include \"" << header->name() << "\"\n";
    out << "class " << fsm << ";\n";
    out << "\n";

    out << "class " << fsm << "State {\n";
    out << "public:\n";
    out << "\n";
    out << "  virtual const char* StateName() const = 0;\n";
    for (const NameEntry* event = model.eventNames.first(); event; event = event->next)
        out << "  virtual void " << event->name() << "(" << fsm << "& s);\n";
    out << "protected:\n";
    out << "\tvoid SetState( " << fsm << " &c, " << fsm << "State &s );\n";
    for (const NameEntry* action = model.actionNames.first(); action; action = action->next)
        out << "\tvoid Action" << action->name() << "( " << fsm << " &c );\n";
    out << "};\n";

    forEachStateDepthFirst(model.topStates,
                           [&](const State& state) { writeStateClass(state, fsm, out); });

    out << "class " << fsm << " : public " << model.contextName << " {\n";
    out << "  public:\n";
    out << "\tfriend class " << fsm << "State;\n";
    for (const NameEntry* event = model.eventNames.first(); event; event = event->next)
        out << "  void " << event->name() << "() {itsState->" << event->name() << "(*this);}\n";
    out << "\tconst " << fsm << "State& GetState() const {return *itsState;};\n";
    out << "\t " << fsm << "(): itsState( " << fsm << startingStateName(model)
        << "State::instance() ){}   // ctor\n";
    // The state instances are shared by every machine and live until the process ends: the
    // destructor deletes none of them.
    out << "\t~" << fsm << "() {\n";
    out << "\t}\n";
    out << "  private:\n";
    out << "    " << fsm << "State* itsState;\n";
    out << "\tvoid SetState( " << fsm << "State& theState ) { itsState = &theState; }\n";
    out << "};\n";
    out << "#endif\n";
}

} // namespace fsm2cpp
