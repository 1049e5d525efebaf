// The generated implementation file: the version string, the base state class's members and
// every state's singleton and transition members. One statement per item, in written order.
#include "codegen/generator.h"

namespace fsm2cpp {

namespace {

void writeStateBodies(const State& state, const std::string& fsm, OutputStream& out) {
    std::string_view name = state.name->name();
    if (isConcrete(state.kind)) {
        out << fsm << name << "State *" << fsm << name << "State::instance_ = 0;\n";
        out << fsm << name << "State *" << fsm << name << "State::instance() {\n";
        // Made once on first use, race-free (a function-local static), and never deleted, so
        // that machines in any number and in any threads share it safely.
        out << "\tstatic " << fsm << name << "State *const theInstance = new " << fsm << name
            << "State();\n";
        out << "\treturn theInstance;\n";
        out << "}\n";
    }
    for (const Transition* transition = state.transitions; transition;
         transition = transition->next) {
        // The next state's name lies anywhere among all the state names: fetch it a transition
        // ahead, while this one is written.
        if (transition->next != nullptr)
            __builtin_prefetch(transition->next->target);
        out << "void " << fsm << name << "State::" << transition->event->name() << "(" << fsm
            << "& c) {\n";
        out << "\tSetState( c, *" << fsm << transition->target->name() << "State::instance() );\n";
        for (const Action* action = transition->actions; action; action = action->next)
            out << "\tAction" << action->name->name() << "( c );\n";
        out << "}\n";
    }
}

} // namespace

void writeImplementation(const StateModel& model, OutputStream& out,
                         std::string_view headerFileName) {
    const std::string& fsm = model.fsmName;

    out << "#include \"" << headerFileName << "\"\n";
    out << "static char _versID[] = \"" << model.versionText << "\";\n";
    for (const NameEntry* event = model.eventNames.first(); event; event = event->next) {
        out << "void " << fsm << "State::" << event->name() << "(" << fsm << "& s)\n";
        out << "  {s.FSMError(\"" << event->name() << "\", s.GetState().StateName());}\n";
    }
    out << "void " << fsm << "State::SetState( " << fsm << " &c, " << fsm << "State &s ) {\n";
    out << "\tc.SetState( s );\n";
    out << "}\n";
    for (const NameEntry* action = model.actionNames.first(); action; action = action->next) {
        out << "void " << fsm << "State::Action" << action->name() << "( " << fsm << " &c ) {\n";
        out << "\tc." << action->name() << "();\n";
        out << "}\n";
    }

    forEachStateDepthFirst(model.topStates,
                           [&](const State& state) { writeStateBodies(state, fsm, out); });
}

} // namespace fsm2cpp
