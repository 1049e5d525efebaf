/*
 * Makes random state machine descriptions from a seed, together with the events, actions, event
 * run and counts that tests compare against. Generator first plans states, actions and
 * transitions, then turns them into a list of pieces, and finally joins the pieces with the
 * separators of the chosen layout. Its choices are drawn from one random_, so a draw added,
 * removed or moved changes what a seed gives from that point on. The two functions at the end
 * choose the options for simulator and formatter tests.
 */
#include "support/random_machines.h"

#include <algorithm>
#include <set>

namespace fsmtest {

namespace {

// Names that DOT, Mermaid or PlantUML read as something else when written bare.
const std::vector<std::string> awkwardNames = {
    "end",       "state", "node",  "Graph",   "subgraph", "class",      "style",       "note",
    "direction", "a.b",   "x.y.z", "default", "click",    "Edge",       "strict",      "classDef",
    "link",      "as",    "scale", "href",    "root",     "root_start", "constructor", "toString"};

// A parent is picked among the states planned earlier, so its index is smaller than its child's:
// nesting has no cycles, and the parent's depth is known when the child's is computed.
struct State {
    std::string name;
    bool super = false;
    int parent = -1; // the index of its super state
    int depth = 0;
    std::vector<std::string> ownEvents; // events only this state handles
};

// The target is a name rather than an index, since it may name a state that does not exist.
struct Transition {
    std::string event;
    std::string target;
    std::vector<std::string> actions;
};

// A token of the description and where the tidy layouts put it.
struct Piece {
    std::string text;
    int depth = 0;            // the indent level when it starts a line
    bool startsLine = false;  // the tidy layouts put it first on its line
    bool versionLine = false; // ends its line: what follows starts on a new one
    bool glued = false;       // the plain layout writes it right after the piece before it
};

// Makes a single machine: generate appends to the members and uses up random_, so each machine
// needs an instance of its own.
class Generator {
  public:
    Generator(const std::string& name, std::uint64_t seed, const MachineOptions& options)
        : random_(seed), options_(options) {
        machine_.name = name;
        machine_.context = name + "Context";
    }

    // The order matters. Transitions pick their targets among the planned states and their actions
    // among the planned actions, and planRun needs the events and actions that the transitions
    // used.
    GeneratedMachine generate() {
        planStates();
        planActions();
        std::vector<std::vector<Transition>> transitions(states_.size());
        for (std::size_t i = 0; i < states_.size(); ++i)
            transitions[i] = planTransitions(i);
        header();
        add("{", 0, true);
        writeBlocks(transitions);
        add("}", 0, true);
        machine_.text = join();
        // Has to follow header, which settles startArrow_. The line is put in front after join, so
        // no layout or line end conversion touches it.
        if (options_.drawsLine)
            machine_.text = drawsLine(transitions) + machine_.text;
        planRun();
        return machine_;
    }

  private:
    void add(std::string text, int depth = 0, bool startsLine = false) {
        pieces_.push_back({std::move(text), depth, startsLine, false, false});
    }
    // Only the plain layout heeds the mark: it writes "(P0)", while the tidy one may write "( P0
    // )".
    void glue(std::string text) {
        add(std::move(text));
        pieces_.back().glued = true;
    }

    std::string spelling(const std::vector<std::string>& spellings) {
        return options_.anyHeader ? random_.pick(spellings) : spellings[0];
    }

    // The suffix is drawn anew at each use, so "e3" and "e3.x" may stand in one description as two
    // different events.
    std::string oddened(std::string name) {
        if (options_.oddNames && random_.chance(3))
            name += random_.chance(50) ? ".x" : random_.chance(50) ? "_y" : "__z";
        return name;
    }

    void planStates() {
        std::vector<std::string> usedAwkward;
        for (std::size_t i = 0; i < options_.states; ++i) {
            State state;
            // With firstStateInherits, state 0 is made a super state and state 1 a plain state
            // inside it, whatever superPercent says.
            bool inherits = options_.firstStateInherits && i < 2;
            state.super = inherits ? i == 0 : random_.chance(options_.superPercent);
            std::vector<int> frames;
            // A frame must be shallower than deepest, since its child lies one level further in.
            // With deepest 2, a frame at depth 1 may take a state and one at depth 2 may not.
            for (std::size_t j = 0; j < states_.size(); ++j)
                if (states_[j].super && states_[j].depth < options_.deepest)
                    frames.push_back(static_cast<int>(j));
            // The random choice below takes one of the last three frames: with five frames,
            // below(3) gives 0 to 2 and so index 4, 3 or 2. With fewer than three, min keeps the
            // index from going below zero.
            if (inherits && i == 1) {
                state.parent = 0;
            } else if (!frames.empty() && random_.chance(70)) {
                // Favour the newest frames, so that nesting goes deep.
                state.parent = frames[frames.size() - 1 -
                                      random_.below(std::min<std::size_t>(frames.size(), 3))];
            }
            if (state.parent >= 0)
                state.depth = states_[std::size_t(state.parent)].depth + 1;
            // The index makes the name unique. The awkward names are each used once at most, and a
            // repeated draw keeps this one, because two states of one name would be written as
            // blocks of the same state.
            state.name = (state.super ? "P" : "S") + std::to_string(i);
            if (options_.awkwardNames && random_.chance(8)) {
                const std::string& awkward = random_.pick(awkwardNames);
                if (std::find(usedAwkward.begin(), usedAwkward.end(), awkward) ==
                    usedAwkward.end()) {
                    usedAwkward.push_back(awkward);
                    state.name = awkward;
                }
            }
            states_.push_back(state);
        }
        // Awkward names are told by their first letter, so an entry in that list must not begin
        // with a capital S or P. The count comes before the Lonely state is added, since its L
        // would be counted too.
        machine_.awkwardNames = 0;
        for (std::size_t i = 0; i < options_.states; ++i) {
            machine_.deepest = std::max(machine_.deepest, states_[i].depth);
            machine_.awkwardNames += states_[i].name[0] != 'S' && states_[i].name[0] != 'P';
        }
        // Fills up with plain top-level states, so there may be more states than options_.states.
        // Numbering goes on from the current size, which keeps the names unique.
        while (concrete().size() < options_.minConcrete)
            states_.push_back({"S" + std::to_string(states_.size()), false, -1, 0, {}});
        // Added after all parents are chosen, so nothing lies inside it. Its one event is named
        // after it, such as "lostLonely7", and no other state gets that event.
        if (options_.lonelySuperState && random_.chance(50)) {
            State lonely{"Lonely" + std::to_string(states_.size()), true, -1, 0, {}};
            lonely.ownEvents.push_back("lost" + lonely.name);
            states_.push_back(lonely);
            ++machine_.lonelySuperStates;
        }
    }

    std::vector<int> concrete() const {
        std::vector<int> found;
        for (std::size_t i = 0; i < states_.size(); ++i)
            if (!states_[i].super)
                found.push_back(static_cast<int>(i));
        return found;
    }

    // Climbs the parents up to -1. A state does not count as inside itself.
    bool isInside(int state, int frame) const {
        for (int s = states_[std::size_t(state)].parent; s != -1;
             s = states_[std::size_t(s)].parent)
            if (s == frame)
                return true;
        return false;
    }

    void planActions() {
        for (std::size_t i = 0; i < options_.actions; ++i)
            declaredActions_.push_back("a" + std::to_string(i));
        // Drawn once for the machine, so action offers event names and GetState either throughout
        // a description or not at all.
        hiddenActions_ = options_.hiddenActions && random_.chance(options_.hiddenPercent);
    }

    std::string event() { return oddened("e" + std::to_string(random_.below(options_.events))); }

    // When hidden actions are on, eventActionPercent is tried first and GetState gets 5 percent of
    // what remains. Both are counted here, as each call's result goes into a transition.
    std::string action() {
        if (hiddenActions_ && random_.chance(options_.eventActionPercent)) {
            ++machine_.eventActions;
            return "e" + std::to_string(random_.below(options_.events));
        }
        if (hiddenActions_ && random_.chance(5)) {
            ++machine_.getStateActions;
            return "GetState";
        }
        return oddened(random_.pick(declaredActions_));
    }

    // A name a transition of a formatter's description may lead to when the rules are broken.
    std::string namingError() {
        // Each super state in turn has an even chance: the first is taken half the time, the
        // second a quarter. "Nowhere" is left when there is none or all are passed over.
        for (const State& state : states_)
            if (state.super && random_.chance(50))
                return state.name;
        return "Nowhere";
    }

    // The state a transition of state from leads to, or -1 when none fits. Some choices prefer
    // the state itself, its own inside or its own frame's neighbours. A super state may be a
    // target only when it is declared after the transition.
    int target(int from) {
        const State& state = states_[std::size_t(from)];
        // The limit ends the search when no state fits, for instance when all are super states and
        // superTargets is off. On -1 planTransitions makes up a name or drops the transition.
        for (int attempt = 0; attempt < 20; ++attempt) {
            int chosen;
            unsigned roll = random_.below(100);
            if (options_.withinLevels) {
                // The state itself is among its siblings, so the list is not empty.
                std::vector<int> siblings;
                for (std::size_t j = 0; j < states_.size(); ++j)
                    if (states_[j].parent == state.parent)
                        siblings.push_back(static_cast<int>(j));
                chosen = random_.pick(siblings);
            } else if (roll < options_.selfLoopPercent && !state.super) {
                chosen = from;
            } else if (roll < 35 && state.super && options_.superTargets) {
                // One roll serves both preferences. A super state cannot take the self-loop
                // branch, so its whole range from 0 to 34 leads here; with nothing inside, the
                // next attempt rolls again.
                std::vector<int> inside;
                for (std::size_t j = 0; j < states_.size(); ++j)
                    if (isInside(static_cast<int>(j), from))
                        inside.push_back(static_cast<int>(j));
                if (inside.empty())
                    continue;
                chosen = random_.pick(inside);
            } else {
                chosen = static_cast<int>(random_.below(states_.size()));
            }
            // Indices follow the order in which the states are first written. From state 2, super
            // state 4 is accepted, while super states 1 and 2 lead to another attempt.
            const State& to = states_[std::size_t(chosen)];
            if (!to.super || (options_.superTargets && chosen > from))
                return chosen;
        }
        return -1;
    }

    std::vector<Transition> planTransitions(std::size_t index) {
        State& state = states_[index];
        if (state.super && options_.superOnlyEvents && state.ownEvents.empty() &&
            random_.chance(60)) {
            // The name contains the state's own, so no other state handles the event. It only
            // joins the pool below; a transition still has to draw it.
            state.ownEvents.push_back("only" + state.name);
            ++machine_.superOnlyEvents;
        }
        std::vector<std::string> events = state.ownEvents;
        // Recognised by name, which works because no other planned name starts with "Lonely". Such
        // a state is offered its own event alone and so gets one transition at most.
        bool lonely = state.name.rfind("Lonely", 0) == 0;
        if (options_.distinctEvents && !lonely)
            for (std::size_t e = 0; e < options_.events; ++e)
                events.push_back("e" + std::to_string(e));
        // below leaves out its bound, so the + 1 lets maxTransitions itself occur: with 5 the
        // count is 0 to 5.
        std::size_t count = options_.everyTransition ? options_.maxTransitions
                                                     : random_.below(options_.maxTransitions + 1);
        // Each distinct event is erased once drawn, so there cannot be more transitions than
        // events. With two events in the pool, a count of 5 becomes 2.
        if (options_.distinctEvents || lonely)
            count = std::min(count, events.size());
        std::vector<Transition> planned;
        for (std::size_t t = 0; t < count; ++t) {
            Transition transition;
            if (options_.distinctEvents || lonely || (!events.empty() && random_.chance(30))) {
                // In this branch the pool is the state's own events unless distinctEvents added
                // the shared ones.
                std::size_t pick = random_.below(events.size());
                transition.event = events[pick];
                if (options_.distinctEvents || lonely)
                    events.erase(events.begin() + std::ptrdiff_t(pick));
            } else {
                transition.event = event();
            }
            int to = target(static_cast<int>(index));
            if (options_.namingErrors && namingErrors_ && random_.chance(20))
                transition.target = namingError();
            else if (to >= 0)
                transition.target = states_[std::size_t(to)].name;
            else if (options_.anyHeader)
                transition.target = namingError();
            else
                continue;
            // Comes after the continue above, so a dropped transition is not counted. It has used
            // up its turn, and its event when events are distinct, so a state may end with fewer
            // transitions than count.
            noteTarget(static_cast<int>(index), transition.target);
            std::size_t actions = random_.below(4);
            for (std::size_t a = 0; a < actions; ++a)
                transition.actions.push_back(action());
            if (options_.tagActions && random_.chance(85)) {
                // tags_ runs on through the whole machine, so a tag such as "by_S3_17" belongs to
                // a single transition, and seeing it run tells which one was taken.
                std::string tag = "by_" + state.name + "_" + std::to_string(tags_++);
                // The position may also be the end: with two actions it is 0, 1 or 2.
                transition.actions.insert(
                    transition.actions.begin() +
                        std::ptrdiff_t(random_.below(transition.actions.size() + 1)),
                    tag);
            }
            for (const std::string& name : transition.actions)
                actionsUsed_.insert(name);
            // Keeps each event once, in order of first use, so planRun picks among them without
            // favouring those with many transitions.
            if (std::find(machine_.events.begin(), machine_.events.end(), transition.event) ==
                machine_.events.end())
                machine_.events.push_back(transition.event);
            planned.push_back(transition);
        }
        return planned;
    }

    // Compares names because a made-up target has no index. State names are unique, so a target
    // adds at most one to superTargets.
    void noteTarget(int from, const std::string& target) {
        if (target == states_[std::size_t(from)].name)
            ++machine_.selfLoops;
        for (const State& state : states_)
            if (state.super && state.name == target)
                ++machine_.superTargets;
    }

    void header() {
        namingErrors_ = options_.namingErrors && random_.chance(8);
        if (options_.anyHeader) {
            anyHeader();
            return;
        }
        add("FSMName", 0, true);
        add(machine_.name);
        add("Context", 0, true);
        add(machine_.context);
        if (options_.contextHeader) {
            add("Header", 0, true);
            add(machine_.context + ".h");
        }
        std::vector<int> concreteStates = concrete(), topConcrete, supers;
        for (std::size_t i = 0; i < states_.size(); ++i) {
            if (!states_[i].super && states_[i].parent == -1)
                topConcrete.push_back(static_cast<int>(i));
            if (states_[i].super)
                supers.push_back(static_cast<int>(i));
        }
        // One roll settles the Initial item: with initialPercent 60 and initialSuperPercent 10, 0
        // to 59 names a concrete state, 60 to 69 a super state, and the rest leaves the item out.
        // Without concrete states the first range goes to the super states.
        unsigned roll = random_.below(100);
        int initial = -1;
        if (options_.withinLevels && !topConcrete.empty())
            initial = random_.pick(topConcrete); // a start arrow that stays at the top
        else if (roll < options_.initialPercent && !concreteStates.empty())
            initial = random_.pick(concreteStates);
        else if (roll < options_.initialPercent + options_.initialSuperPercent && !supers.empty())
            initial = random_.pick(supers);
        // Without an Initial item the arrow is still counted, provided there is a concrete state.
        startArrow_ =
            !concreteStates.empty() && (initial < 0 || !states_[std::size_t(initial)].super);
        if (initial >= 0) {
            add("Initial", 0, true);
            add(states_[std::size_t(initial)].name);
        }
    }

    // Header items of every kind, in any number and order, in every spelling.
    void anyHeader() {
        // From none to six items, each of a random kind, so an item may be missing or stand there
        // several times.
        std::size_t items = random_.below(7);
        for (std::size_t k = 0; k < items; ++k) {
            switch (random_.below(5)) {
            case 0:
                add(spelling({"FSMName", "FSMNAME", "fsmname", "FsmName"}), 0, true);
                add(random_.chance(80) ? machine_.name : "machine" + std::to_string(k));
                break;
            case 1:
                add(spelling({"Context", "CONTEXT", "context"}), 0, true);
                add(machine_.context);
                break;
            case 2: {
                add(spelling({"Initial", "INITIAL", "initial"}), 0, true);
                std::vector<int> concreteStates = concrete();
                add(concreteStates.empty() || (namingErrors_ && random_.chance(20))
                        ? namingError()
                        : states_[std::size_t(random_.pick(concreteStates))].name);
                break;
            }
            case 3:
                add(spelling({"Header", "HEADER", "header"}), 0, true);
                add(random_.chance(50) ? "base.h" : "other.hpp");
                break;
            default:
                versionLine();
                break;
            }
        }
    }

    void versionLine() {
        static const std::vector<std::string> tails = {" 1.0",
                                                       " 2.3 (example)",
                                                       "",
                                                       "ed text // not a comment",
                                                       " /* not */ a comment",
                                                       " x */ y",
                                                       "X\t \"quoted\" \\",
                                                       " ends in a blank ",
                                                       " with\ra carriage return",
                                                       " ending in a carriage return\r"};
        Piece piece;
        // Keyword and tail are one piece, so no separator can fall between them: the fourth tail
        // gives "Versioned text // not a comment".
        piece.text = spelling({"Version", "version", "VERSION"}) + random_.pick(tails);
        piece.versionLine = true;
        piece.startsLine = true;
        pieces_.push_back(piece);
    }

    // An empty parent writes no colon. A caller passes false for withParent to reopen a block
    // without repeating its super state.
    void head(const State& state, bool withParent) {
        if (state.super) {
            add("(", 1, true);
            glue(state.name);
            glue(")");
        } else {
            add(state.name, 1, true);
        }
        std::string parent;
        if (state.parent >= 0 && withParent)
            parent = states_[std::size_t(state.parent)].name;
        else if (namingErrors_ && random_.chance(15))
            parent = "Undeclared";
        if (!parent.empty()) {
            add(":");
            add(parent);
        }
    }

    // Each state's block, in order; with compact blocks some transitions go into a second block
    // of the same state further down, which reopens it.
    void writeBlocks(const std::vector<std::vector<Transition>>& transitions) {
        std::vector<std::pair<std::size_t, std::vector<Transition>>> reopened;
        for (std::size_t i = 0; i < states_.size(); ++i) {
            std::vector<Transition> first = transitions[i];
            if (options_.compactBlocks && first.size() > 1 && random_.chance(25)) {
                // The first transition stays and the others move: of three, one is written here
                // and two in the later block. Reopened blocks follow all the first ones, so they
                // do not disturb the order of declaration that target relies on.
                reopened.push_back({i, {first.begin() + 1, first.end()}});
                first.resize(1);
            }
            head(states_[i], true);
            body(first);
        }
        for (const auto& [index, later] : reopened) {
            const State& state = states_[index];
            // Reopening may repeat the super state or, for a state declared without one, name
            // one, which the model ignores.
            bool repeat = state.parent >= 0 && random_.chance(50);
            head(state, repeat);
            if (!repeat && !state.super && state.parent < 0 && states_[0].super &&
                random_.chance(30)) {
                add(":");
                add(states_[0].name);
            }
            body(later);
            ++machine_.reopenedBlocks;
        }
    }

    // Compact blocks may write "*" for no transitions and a lone transition without braces. Two or
    // more need the braces, and without compactBlocks every block has them.
    void body(const std::vector<Transition>& transitions) {
        bool compact = options_.compactBlocks;
        if (transitions.empty() && compact && random_.chance(50)) {
            add("*");
        } else if (transitions.size() == 1 && compact && random_.chance(40)) {
            transition(transitions[0], 1, false);
        } else {
            add("{");
            for (const Transition& each : transitions) {
                if (compact && random_.chance(10))
                    add("*", 2, true);
                transition(each, 2, true);
            }
            add("}", 1, true);
        }
    }

    void transition(const Transition& transition, int depth, bool startsLine) {
        add(transition.event, depth, startsLine);
        add(transition.target);
        // The braces may be left out for exactly one action. A transition with none gets an empty
        // pair.
        if (transition.actions.size() == 1 && random_.chance(50)) {
            add(transition.actions[0]);
            return;
        }
        add("{");
        for (const std::string& name : transition.actions)
            add(name);
        add("}");
    }

    // What a drawing of the machine shows, for the tests that count what was drawn.
    std::string drawsLine(const std::vector<std::vector<Transition>>& transitions) const {
        std::size_t count = 0, composites = 0;
        for (const std::vector<Transition>& each : transitions)
            count += each.size();
        // A composite is a state with another directly inside it. An empty super state adds to the
        // states but not to the composites.
        std::vector<bool> holds(states_.size(), false);
        for (const State& state : states_)
            if (state.parent >= 0)
                holds[std::size_t(state.parent)] = true;
        composites = std::size_t(std::count(holds.begin(), holds.end(), true));
        return "// draws: " + std::to_string(states_.size()) + " states, " + std::to_string(count) +
               " transitions, " + (startArrow_ ? "1" : "0") + " start, " +
               std::to_string(composites) + " composites\n";
    }

    // A "// fsmcheck:" comment that silences warnings on the line after it; now and then one
    // that fsmcheck does not take.
    std::string directive() {
        static const std::vector<std::string> codes = {"unreachable-state",
                                                       "stray-characters",
                                                       "repeated-header-item",
                                                       "unreachable-state,stray-characters",
                                                       "double-underscore,action-calls-event",
                                                       "unclosed-comment",
                                                       "enable=unreachable-state",
                                                       "disable=no-such-code"};
        const std::string& code = random_.pick(codes);
        std::string text = "// fsmcheck: ";
        // Codes that hold "=" bring their own verb: "enable=unreachable-state" stays as it is,
        // while "stray-characters" becomes "disable=stray-characters". The text has no line feed,
        // so each caller must end the line.
        if (code.find('=') == std::string::npos)
            text += "disable=";
        return text + code;
    }

    // What stands between two pieces in the scrambled and hostile layouts.
    std::string separator() {
        // Each entry here and in comments holds a blank, a line feed or a comment, so neighbouring
        // names stay apart.
        static const std::vector<std::string> plain = {" ",  " ",    " ",      "  ",   "\t",
                                                       "\n", "\n\n", "\n\n\n", " \n ", "\n\t\t"};
        static const std::vector<std::string> comments = {
            " // a line comment\n",
            "// */ a line comment with a closer\n",
            " /* a block */ ",
            "\n/* on its own line */\n",
            "\n// own line\n\n",
            "/**/",
            " /* a */ b */ ",
            "\n  /* leading */ ",
            " /* trailing */\n",
            "\n\n// after an empty line\n// and another\n",
            " /* x *//* y */ ",
            "//\n",
            "// trailing blanks   \n",
            "\n// fsmcheck: disable=unreachable-state\n",
            "\n  // fsmcheck: disable=unreachable-state,stray-characters\n",
            "\n// fsmcheck: disable=stray-characters\n\n"};
        // These may change the tokens themselves: "1" between "e1" and "S2" gives "e11S2". The NUL
        // is built with a length because the literal alone would convert to an empty string.
        static const std::vector<std::string> hostile = {
            ";",
            " ; ",
            "1",
            " 1",
            "#",
            "\r",
            " \r ",
            "\f",
            "\v",
            std::string(1, '\0'),
            " .",
            " _",
            " / ",
            " /",
            "\x7f",
            "\xc3\xa9",
            " \r\n ",
            "\r\r\n",
            " // ends in a carriage return\r\r\n",
            " // fsmcheck: disable=stray-characters\n",
            "\n// fsmcheck: disable=unreachable-state\r\n",
            " /* */ ; /* */ "};
        // The draws run in turn, so each chance applies to what the earlier ones left, and most
        // gaps are plain blanks or line feeds.
        if (options_.layout == Layout::HOSTILE && random_.chance(12))
            return random_.pick(hostile);
        if (random_.chance(4))
            return "\n" + directive() + "\n";
        if (random_.chance(15))
            return random_.pick(comments);
        return random_.pick(plain);
    }

    std::string tidySeparator(const Piece& next) {
        if (!next.startsLine)
            return random_.chance(5) ? " /* inline */ " : " ";
        std::string separator;
        // Goes in before the line feed, which ends the comment. After it, the next piece would
        // become part of the comment.
        if (random_.chance(8))
            separator += " // trailing";
        separator += "\n";
        if (random_.chance(10))
            separator += "\n";
        std::string indent(static_cast<std::size_t>(next.depth) * 2, ' ');
        if (random_.chance(8))
            separator += indent + "// a comment on its own line\n";
        else if (random_.chance(6))
            separator += indent + directive() + "\n";
        // The indent is added again here because an inserted comment line has used its own. At
        // depth 2 both stand after four blanks.
        return separator + indent;
    }

    std::string between(const Piece& next) {
        switch (options_.layout) {
        case Layout::PLAIN:
            if (next.glued)
                return "";
            return next.startsLine ? "\n" + std::string(std::size_t(next.depth) * 2, ' ') : " ";
        case Layout::TIDY:
            return tidySeparator(next);
        default:
            return separator();
        }
    }

    // Lays out the finished pieces. The layout is consulted from here on and not during planning,
    // so it cannot change which pieces there are or their order.
    std::string join() {
        bool plain = options_.layout == Layout::PLAIN;
        std::string text;
        if (!plain && random_.chance(10))
            text += "// A description made for the formatter's tests.\n";
        for (std::size_t k = 0; k < pieces_.size(); ++k) {
            if (k > 0) {
                std::string gap = between(pieces_[k]);
                // A version line runs to its line feed, so whatever follows needs one first. The
                // plain layout needs no extra one: a header item or the opening brace comes next,
                // and both start a line.
                if (pieces_[k - 1].versionLine && !plain)
                    gap = "\n" + gap;
                text += gap;
            }
            text += pieces_[k].text;
        }
        if (plain)
            return text + "\n";
        ending(text);
        // Comes last, so that line feeds inside comments and separators are converted as well.
        if (random_.chance(15))
            crLfLineEnds(text);
        return text;
    }

    void ending(std::string& text) {
        // The endings from 4 up are for the hostile layout, the others draw 0 to 3. A single line
        // feed holds two numbers and so is twice as likely as either other tidy ending.
        switch (random_.below(options_.layout == Layout::HOSTILE ? 8 : 4)) {
        case 0:
            break; // no line feed at the end
        case 1:
            text += " // the end\n";
            break;
        case 2:
        case 3:
            text += "\n";
            break;
        case 4:
            text += " //"; // no comment without its line feed: two stray slashes
            break;
        case 5:
            text += "\n\x1a then text that fsm2cpp never reads\n";
            break;
        case 6:
            text += " \r";
            break;
        default:
            text += "\n/* closing */ /* remarks */\n\n\n";
            break;
        }
    }

    // Every line end as CR LF, or, now and then, only some of them.
    void crLfLineEnds(std::string& text) {
        bool all = random_.chance(70);
        std::string converted;
        for (char c : text) {
            // A line feed that already follows a carriage return gets another, so "\r\n" becomes
            // "\r\r\n".
            if (c == '\n' && (all || random_.chance(50)))
                converted += '\r';
            converted += c;
        }
        text = converted;
    }

    void planRun() {
        // Declared actions are listed even when no transition uses them; tags, odd names and event
        // names used as actions came in with the transitions. The set drops duplicates and sorts
        // the names.
        actionsUsed_.insert(declaredActions_.begin(), declaredActions_.end());
        machine_.actions.assign(actionsUsed_.begin(), actionsUsed_.end());
        // A machine without transitions has no events to pick from, so its run stays empty.
        if (machine_.events.empty())
            return;
        // With runLength 130 the run has 20 to 149 events. Each is drawn without regard to the
        // current state, so some may find no transition there.
        std::size_t length = 20 + random_.below(options_.runLength);
        for (std::size_t i = 0; i < length; ++i)
            machine_.run.push_back(random_.pick(machine_.events));
    }

    Random random_;
    MachineOptions options_;
    GeneratedMachine machine_;
    std::vector<State> states_;
    std::vector<std::string> declaredActions_;
    std::set<std::string> actionsUsed_;
    std::vector<Piece> pieces_;
    bool hiddenActions_ = false;
    bool namingErrors_ = false;
    // anyHeader does not set it, so a description with such a header keeps the default.
    bool startArrow_ = true;
    std::size_t tags_ = 0;
};

} // namespace

GeneratedMachine generateMachine(const std::string& name, std::uint64_t seed,
                                 const MachineOptions& options) {
    return Generator(name, seed, options).generate();
}

GeneratedMachine simulatorMachine(const std::string& name, std::uint64_t seed, bool hiddenActions) {
    // The sizes come from a generator of their own. The changed seed keeps its draws from
    // repeating those that Generator makes with the plain seed.
    Random shape(seed ^ 0x5eed5eedu);
    MachineOptions options;
    // Usually 3 to 14 states, and for one seed in five up to 32. The Lonely state may come on top.
    options.states = 3 + shape.below(shape.chance(20) ? 30 : 12);
    options.deepest = 1 + int(shape.below(4));
    options.events = 2 + shape.below(6);
    options.actions = 1 + shape.below(6);
    options.maxTransitions = 5;
    options.firstStateInherits = true;
    // Together with firstStateInherits this gives at least two plain states, the first of them
    // inside a super state.
    options.minConcrete = 2;
    options.lonelySuperState = true;
    options.superOnlyEvents = true;
    options.distinctEvents = true;
    // Passing true only permits hidden actions; hiddenPercent then decides for each machine, so
    // some have none.
    options.hiddenActions = hiddenActions;
    options.tagActions = true;
    options.compactBlocks = true;
    options.contextHeader = true;
    options.selfLoopPercent = 20;
    options.hiddenPercent = 55;
    options.runLength = 130;
    return generateMachine(name, seed, options);
}

// The same seed gives the same pieces under every layout, since shape and planning do not depend
// on it, so a test can compare two spellings of one description.
std::string formatterDescription(std::uint64_t seed, Layout layout) {
    Random shape(seed ^ 0xf0f0f0f0u);
    MachineOptions options;
    // From 0 to 8 states: a description without states is a case for the formatter too.
    options.states = shape.below(9);
    options.superPercent = 25;
    options.maxTransitions = 4;
    options.compactBlocks = true;
    options.hiddenActions = true;
    options.anyHeader = true;
    options.namingErrors = true;
    options.oddNames = true;
    options.layout = layout;
    return generateMachine("Machine", seed, options).text;
}

} // namespace fsmtest
