// Random descriptions for the formatter's tests, from a seed: every construct of the grammar in
// every spelling, laid out tidily or scrambled, with comments of every kind in every place
// ("// fsmcheck:" comments too), stray characters, carriage returns, NUL bytes, empty lines,
// actions named like events, names with "__", version lines with comment
// openers in them, CR LF line ends, a last line without a line feed, a name starting with
// "Version" there, and a byte 26 with text after it. Most of them parse; some break the naming
// rules; a few do not parse at all. The same seed always gives the same text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace random_descriptions {

class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed * 2 + 1) { next(); }
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    std::size_t below(std::size_t count) { return next() % count; }
    bool chance(unsigned percent) { return below(100) < percent; }
    template <typename T> const T& pick(const std::vector<T>& from) {
        return from[below(from.size())];
    }

  private:
    std::uint64_t state_;
};

enum class Layout {
    TIDY,      // one item a line, as a person writes it, with comments
    SCRAMBLED, // any spacing, line ends and comments between any two tokens
    HOSTILE,   // scrambled, with stray characters, carriage returns and odd comments too
};

// The pieces of a description: its tokens, each a text, and whether a line end must follow.
struct Piece {
    std::string text;
    bool versionLine = false; // ends its line: the separator after it starts on a new line
    int depth = 0;            // the indent level where it starts a line in the tidy layout
    bool startsLine = false;  // the tidy layout puts it first on its line
};

class Generator {
  public:
    Generator(std::uint64_t seed, Layout layout) : random_(seed), layout_(layout) {}

    std::string description() {
        planStates();
        header();
        add("{", 0, true);
        for (std::size_t k = 0; k < states_.size(); ++k)
            stateBlock(k);
        add("}", 0, true);
        return join();
    }

  private:
    struct State {
        std::string name;
        bool super = false;
        int parent = -1; // a super state's index
    };

    void add(std::string text, int depth = 0, bool startsLine = false) {
        pieces_.push_back({std::move(text), false, depth, startsLine});
    }

    std::string keyword(const std::vector<std::string>& spellings) {
        return random_.pick(spellings);
    }

    // Names of states, events and actions; now and then a name a C++ compiler would reject,
    // which fsm2cpp takes all the same.
    std::string name(const char* stem, std::size_t count) {
        std::string text = stem + std::to_string(random_.below(count));
        if (random_.chance(3))
            text += random_.chance(50) ? ".x" : random_.chance(50) ? "_y" : "__z";
        return text;
    }

    void planStates() {
        std::size_t count = random_.below(9);
        for (std::size_t k = 0; k < count; ++k) {
            State state;
            state.super = random_.chance(25);
            state.name = (state.super ? "G" : "S") + std::to_string(k);
            std::vector<int> supers;
            for (std::size_t j = 0; j < k; ++j)
                if (states_[j].super)
                    supers.push_back(static_cast<int>(j));
            if (!supers.empty() && random_.chance(50))
                state.parent = random_.pick(supers);
            states_.push_back(state);
        }
        // Now and then a naming error: a state that derives from one not declared, or a
        // transition to a super state.
        namingError_ = random_.chance(8);
    }

    std::string target() {
        std::vector<std::string> concrete;
        for (const State& state : states_)
            if (!state.super)
                concrete.push_back(state.name);
        if (concrete.empty() || (namingError_ && random_.chance(20)))
            return random_.chance(50) ? "Nowhere" : "G0";
        return random_.pick(concrete);
    }

    void header() {
        std::size_t items = random_.below(7);
        for (std::size_t k = 0; k < items; ++k) {
            switch (random_.below(5)) {
            case 0:
                add(keyword({"FSMName", "FSMNAME", "fsmname", "FsmName"}), 0, true);
                add(random_.chance(80) ? "Machine" : "machine" + std::to_string(k));
                break;
            case 1:
                add(keyword({"Context", "CONTEXT", "context"}), 0, true);
                add("Base");
                break;
            case 2:
                add(keyword({"Initial", "INITIAL", "initial"}), 0, true);
                add(target());
                break;
            case 3:
                add(keyword({"Header", "HEADER", "header"}), 0, true);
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
        piece.text = keyword({"Version", "version", "VERSION"}) + random_.pick(tails);
        piece.versionLine = true;
        piece.startsLine = true;
        pieces_.push_back(piece);
    }

    void stateBlock(std::size_t index) {
        const State& state = states_[index];
        std::string parent;
        if (state.parent >= 0)
            parent = states_[static_cast<std::size_t>(state.parent)].name;
        else if (namingError_ && random_.chance(15))
            parent = "Undeclared";
        if (state.super) {
            add("(", 1, true);
            add(state.name);
            add(")");
        } else {
            add(state.name, 1, true);
        }
        if (!parent.empty()) {
            add(":");
            add(parent);
        }
        std::size_t form = random_.below(10);
        if (form == 0) {
            add("*");
        } else if (form <= 2) {
            transition(1, false);
        } else {
            add("{");
            std::size_t count = random_.below(5);
            for (std::size_t k = 0; k < count; ++k) {
                if (random_.chance(10))
                    add("*", 2, true);
                else
                    transition(2, true);
            }
            add("}", 1, true);
        }
    }

    void transition(int depth, bool startsLine) {
        add(name("e", 6), depth, startsLine);
        add(target());
        if (random_.chance(40)) {
            add(action());
            return;
        }
        add("{");
        std::size_t count = random_.below(4);
        for (std::size_t k = 0; k < count; ++k)
            add(action());
        add("}");
    }

    // An action's name; now and then an event's, which the generated code calls as the event.
    std::string action() { return random_.chance(4) ? name("e", 6) : name("a", 6); }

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
        if (code.find('=') == std::string::npos)
            text += "disable=";
        return text + code;
    }

    // What stands between two pieces in the scrambled and hostile layouts.
    std::string separator() {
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
        if (layout_ == Layout::HOSTILE && random_.chance(12))
            return random_.pick(hostile);
        if (random_.chance(4))
            return "\n" + directive() + "\n";
        if (random_.chance(15))
            return random_.pick(comments);
        return random_.pick(plain);
    }

    std::string tidySeparator(const Piece& next) {
        std::string separator;
        if (!next.startsLine)
            return random_.chance(5) ? " /* inline */ " : " ";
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
        return separator + indent;
    }

    std::string join() {
        std::string text;
        if (random_.chance(10))
            text += "// A description made for the formatter's tests.\n";
        for (std::size_t k = 0; k < pieces_.size(); ++k) {
            if (k > 0) {
                const Piece& before = pieces_[k - 1];
                std::string between =
                    layout_ == Layout::TIDY ? tidySeparator(pieces_[k]) : separator();
                if (before.versionLine)
                    between = "\n" + between;
                text += between;
            }
            text += pieces_[k].text;
        }
        ending(text);
        if (random_.chance(15))
            crLfLineEnds(text);
        return text;
    }

    void ending(std::string& text) {
        switch (random_.below(layout_ == Layout::HOSTILE ? 8 : 4)) {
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
            if (c == '\n' && (all || random_.chance(50)))
                converted += '\r';
            converted += c;
        }
        text = converted;
    }

    Random random_;
    Layout layout_;
    std::vector<State> states_;
    std::vector<Piece> pieces_;
    bool namingError_ = false;
};

inline std::string randomDescription(std::uint64_t seed, Layout layout) {
    return Generator(seed, layout).description();
}

// A description whose last line, without a line feed, holds a state named like a version line.
inline std::string versionNamedLastLine(std::uint64_t seed) {
    Random random(seed);
    std::string text = "FSMName M\n{\n  S0 {\n    go S0 a\n  }\n  S1 e Versioned";
    text += random.chance(50) ? " a" : " { a b }";
    text += random.chance(50) ? " /* c */ }" : " }";
    return text;
}

} // namespace random_descriptions
