// The generated header: the base state class, one class per state in depth-first order, and
// the FSM class. One statement per item, in the order the items are written.
#include "codegen/generator.h"
#include "codegen/record_prefetch.h"

namespace fsm2cpp {

namespace {

// C++ needs a base class to be complete before another derives from it, so this has to run for a
// super state before its sub states.
void writeStateClass(const State& state, const std::string& fsm, OutputStream& out) {
    std::string_view name = state.name->name();
    out.put("\n");
    // With machine Door, a sub state Open of Active becomes "class DoorOpenState : public
    // DoorActiveState"; a state outside any super state derives from DoorState. An event a state
    // doesn't override thus falls to its super state's member, and last to the base class's.
    if (state.kind == SUB_STATE || state.kind == SUB_SUPER_STATE)
        out.put("class ", fsm, name, "State : public ", fsm, state.superState->name->name(),
                "State {\n");
    else
        out.put("class ", fsm, name, "State : public ", fsm, "State {\n");
    out.put("public:\n");
    // An abstract state's class gets no StateName, so it keeps the base's pure virtual one and
    // cannot be instantiated.
    bool concrete = isConcrete(state.kind);
    if (concrete) {
        out.put("  virtual const char* StateName() const\n");
        out.put("  {return(\"", name, "\");};\n");
    }
    for (const Transition* transition = state.transitions; transition;
         transition = transition->next) {
        prefetchRecordsBelow(*transition);
        out.put("  virtual void ", transition->event->name(), "(", fsm, "&);\n");
    }
    if (concrete) {
        out.put("\tstatic ", fsm, name, "State * instance();\n");
        out.put("protected:\n");
        out.put("\t", fsm, name, "State(){};  // ctor\n");
        out.put("private:\n");
        out.put("\tstatic ", fsm, name, "State *instance_;\n");
    }
    out.put("};\n");
}

} // namespace

void writeHeader(const StateModel& model, OutputStream& out) {
    const std::string& fsm = model.fsmName;

    out.put("#ifndef _H_", fsm, "\n#define _H_", fsm, "\n");
    out.put("#include <stddef.h>\n");
    for (const NameEntry* header = model.headerNames.first(); header; header = header->next)
        out.put("#include \"", header->name(), "\"\n");
    // The state classes take the machine by reference, but its own class comes last.
    out.put("class ", fsm, ";\n");
    out.put("\n");

    out.put("class ", fsm, "State {\n");
    out.put("public:\n");
    out.put("\n");
    out.put("  virtual const char* StateName() const = 0;\n");
    // Not pure, unlike StateName: writeImplementation gives each a body that calls FSMError, which
    // runs when no class of the current state overrides the event.
    for (const NameEntry* event = model.eventNames.first(); event; event = event->next)
        out.put("  virtual void ", event->name(), "(", fsm, "& s);\n");
    out.put("protected:\n");
    // The machine's own SetState is private and friendship isn't inherited, so derived states must
    // change state through this base member.
    out.put("\tvoid SetState( ", fsm, " &c, ", fsm, "State &s );\n");
    for (const NameEntry* action = model.actionNames.first(); action; action = action->next)
        out.put("\tvoid Action", action->name(), "( ", fsm, " &c );\n");
    out.put("};\n");

    forEachStateDepthFirst(model.topStates,
                           [&](const State& state) { writeStateClass(state, fsm, out); });

    // Must follow the state classes: its inline constructor calls the starting state's instance(),
    // which only concrete states declare.
    out.put("class ", fsm, " : public ", model.contextName, " {\n");
    out.put("  public:\n");
    out.put("\tfriend class ", fsm, "State;\n");
    // The virtual call through itsState picks the current state's behaviour.
    for (const NameEntry* event = model.eventNames.first(); event; event = event->next)
        out.put("  void ", event->name(), "() {itsState->", event->name(), "(*this);}\n");
    out.put("\tconst ", fsm, "State& GetState() const {return *itsState;};\n");
    out.put("\t ", fsm, "(): itsState( ", fsm, startingStateName(model),
            "State::instance() ){}   // ctor\n");
    // The state instances are shared by every machine and live until the process ends: the
    // destructor deletes none of them.
    out.put("\t~", fsm, "() {\n");
    out.put("\t}\n");
    out.put("  private:\n");
    out.put("    ", fsm, "State* itsState;\n");
    out.put("\tvoid SetState( ", fsm, "State& theState ) { itsState = &theState; }\n");
    out.put("};\n");
    out.put("#endif\n");
}

} // namespace fsm2cpp
