// The generated implementation file: the version string, the base state class's members and
// every state's singleton and transition members. One statement per item, in written order.
#include "codegen/generator.h"
#include "codegen/record_prefetch.h"

namespace fsm2cpp {

namespace {

void writeStateBodies(const State& state, const std::string& fsm, OutputStream& out) {
    std::string_view name = state.name->name();
    if (isConcrete(state.kind)) {
        out.put(fsm, name, "State *", fsm, name, "State::instance_ = 0;\n");
        out.put(fsm, name, "State *", fsm, name, "State::instance() {\n");
        // Made once on first use, race-free (a function-local static), and never deleted, so
        // that machines in any number and in any threads share it safely.
        out.put("\tstatic ", fsm, name, "State *const theInstance = new ", fsm, name, "State();\n");
        out.put("\treturn theInstance;\n");
        out.put("}\n");
    }
    for (const Transition* transition = state.transitions; transition;
         transition = transition->next) {
        // The next state's name lies anywhere among all the state names: fetch it a transition
        // ahead, while this one is written.
        if (transition->next != nullptr)
            __builtin_prefetch(transition->next->target);
        prefetchRecordsBelow(*transition);
        out.put("void ", fsm, name, "State::", transition->event->name(), "(", fsm, "& c) {\n");
        out.put("\tSetState( c, *", fsm, transition->target->name(), "State::instance() );\n");
        for (const Action* action = transition->actions; action; action = action->next)
            out.put("\tAction", action->name->name(), "( c );\n");
        out.put("}\n");
    }
}

} // namespace

void writeImplementation(const StateModel& model, OutputStream& out,
                         std::string_view headerFileName) {
    const std::string& fsm = model.fsmName;

    out.put("#include \"", headerFileName, "\"\n");
    out.put("static char _versID[] = \"", model.versionText, "\";\n");
    for (const NameEntry* event = model.eventNames.first(); event; event = event->next) {
        out.put("void ", fsm, "State::", event->name(), "(", fsm, "& s)\n");
        out.put("  {s.FSMError(\"", event->name(), "\", s.GetState().StateName());}\n");
    }
    out.put("void ", fsm, "State::SetState( ", fsm, " &c, ", fsm, "State &s ) {\n");
    out.put("\tc.SetState( s );\n");
    out.put("}\n");
    for (const NameEntry* action = model.actionNames.first(); action; action = action->next) {
        out.put("void ", fsm, "State::Action", action->name(), "( ", fsm, " &c ) {\n");
        out.put("\tc.", action->name(), "();\n");
        out.put("}\n");
    }

    forEachStateDepthFirst(model.topStates,
                           [&](const State& state) { writeStateBodies(state, fsm, out); });
}

} // namespace fsm2cpp
