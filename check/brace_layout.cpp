#include "check/brace_layout.h"

#include "check/finding_list.h"
#include "language/token.h"

#include <algorithm>

namespace fsm2cpp {

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

class Layout {
  public:
    explicit Layout(const Analysis& analysis) : analysis_(analysis), tokens_(analysis.tokens) {
        auto firstUnparsed =
            std::partition_point(tokens_.begin(), tokens_.end(), [](const Token& token) {
                return token.role != TokenRole::UNPARSED;
            });
        taken_ = static_cast<std::size_t>(firstUnparsed - tokens_.begin());
    }

    // The tokens the parser took; the one after them, if any, is the one it stopped at.
    std::size_t taken() const { return taken_; }
    // The "{" of the innermost block still open after the tokens taken, or none.
    std::size_t innermostOpenBrace() const {
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < taken_; ++i) {
            if (tokens_[i].code == '{')
                open.push_back(i);
            else if (tokens_[i].code == '}' && !open.empty())
                open.pop_back();
        }
        return open.empty() ? none : open.back();
    }
    const Token& token(std::size_t index) const { return tokens_[index]; }
    SourcePlace place(std::size_t index) const { return analysis_.placeOf(tokens_[index]); }
    int line(std::size_t index) const { return tokens_[index].line; }
    bool firstOnLine(std::size_t index) const {
        return index == 0 || tokens_[index - 1].line != tokens_[index].line;
    }
    // The display column of the first token on the token's line, tabs to multiples of 8.
    int indentation(std::size_t index) const {
        while (!firstOnLine(index))
            --index;
        std::string_view text = analysis_.lines.line(line(index));
        int column = 0;
        for (int i = 0; i + 1 < tokens_[index].firstColumn && i < int(text.size()); ++i)
            column = text[static_cast<std::size_t>(i)] == '\t' ? (column / 8 + 1) * 8 : column + 1;
        return column;
    }
    // The empty place right after the token.
    SourcePlace after(std::size_t index) const {
        SourcePlace place = this->place(index);
        return {place.line, place.lastColumn + 1, place.lastColumn};
    }
    std::string text(std::size_t index) const {
        return std::string(analysis_.textOf(tokens_[index]));
    }
    // What the "{" at the index opens, from the token before it.
    const char* construct(std::size_t open) const {
        if (open == 0)
            return "the state list";
        TokenRole before = tokens_[open - 1].role;
        if (before == TokenRole::NEXT_STATE)
            return "the action list";
        if (before == TokenRole::STATE_HEAD || before == TokenRole::BASE_STATE ||
            tokens_[open - 1].code == ')')
            return "the transition list";
        return "the state list";
    }

  private:
    const Analysis& analysis_;
    const std::vector<Token>& tokens_;
    std::size_t taken_ = 0;
};

struct Candidate {
    std::size_t cause = none; // the token after which the brace is missing
    BraceDiagnosis diagnosis;
};

// Keeps the candidate whose missing brace comes first: later trouble follows from it.
void consider(Candidate& best, Candidate candidate) {
    if (candidate.cause != none && (best.cause == none || candidate.cause < best.cause))
        best = std::move(candidate);
}

class Diagnoser {
  public:
    Diagnoser(const Analysis& analysis, const Diagnostic& error, const std::string& parserText)
        : layout_(analysis), error_(error), parserText_(parserText) {
        std::size_t taken = layout_.taken();
        limit_ = taken < analysis.tokens.size() ? taken + 1 : taken;
        stopLine_ = error.reportedLine != 0 ? error.reportedLine : error.place.line;
    }

    std::optional<BraceDiagnosis> run() {
        // A "}" that closed the wrong block puts all after it out of place, so it comes first;
        // then a transition cut off from its actions, which the parser stops right after.
        Candidate best = mismatchedClose();
        if (best.cause == none)
            best = actionFromTheLineBelow();
        if (best.cause == none)
            best = transitionWithoutActions();
        if (best.cause == none) {
            consider(best, innermostOpen());
            consider(best, headWithoutBrace());
        }
        if (best.cause == none)
            return std::nullopt;
        return std::move(best.diagnosis);
    }

  private:
    std::string stops() const {
        return "fsm2cpp reads on and stops on line " + std::to_string(stopLine_) + ": " +
               parserText_;
    }
    // The first token before upTo on a later line than the "{" at open whose line is indented
    // no deeper than the "{"'s line: where its block ends as the layout reads. None when the
    // lines stay deeper.
    std::size_t blockEnd(std::size_t open, std::size_t upTo) const;
    Candidate missingClose(std::size_t open, std::size_t lastInBlock) const;
    Candidate mismatchedClose() const;
    Candidate innermostOpen() const;
    Candidate headWithoutBrace() const;
    // The head that begins the line of the token, when its body has no "{" and starts with a
    // transition on a later line.
    Candidate braceLessHead(std::size_t lineStart) const;
    Candidate transitionWithoutActions() const;
    Candidate actionFromTheLineBelow() const;
    Candidate missingActionBraces(std::size_t next, const std::string& misread,
                                  int misreadLine) const;

    Layout layout_;
    const Diagnostic& error_;
    const std::string& parserText_;
    std::size_t limit_ = 0; // one past the last token to look at: the one the parser stopped at
    int stopLine_ = 0;
};

std::size_t Diagnoser::blockEnd(std::size_t open, std::size_t upTo) const {
    int owner = layout_.indentation(open);
    for (std::size_t i = open + 1; i < upTo; ++i)
        if (layout_.firstOnLine(i) && layout_.line(i) > layout_.line(open) &&
            layout_.indentation(i) <= owner)
            return i;
    return none;
}

Candidate Diagnoser::missingClose(std::size_t open, std::size_t lastInBlock) const {
    Candidate candidate;
    candidate.cause = lastInBlock;
    BraceDiagnosis& diagnosis = candidate.diagnosis;
    std::string construct = layout_.construct(open);
    diagnosis.place = layout_.after(lastInBlock);
    diagnosis.message = "expected '}' to close " + construct + " opened on line " +
                        std::to_string(layout_.line(open)) +
                        ": the lines below return to its indentation, so its block ends here; " +
                        stops();
    diagnosis.notes.push_back({layout_.place(open), construct + "'s '{' is here"});
    const SourcePlace& at = diagnosis.place;
    diagnosis.fix = {"insert '}'", {{at.line, at.firstColumn, at.line, at.firstColumn, " }"}}};
    return candidate;
}

// A "}" first on its line that closes a "{" whose line is indented deeper closes an outer block
// as the layout reads it, so the deeper "{" lacks its "}"; one indented deeper than its "{"
// closes a block whose "{" is missing, that of the nearest line above at its indentation.
Candidate Diagnoser::mismatchedClose() const {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < layout_.taken(); ++i) {
        int code = layout_.token(i).code;
        if (code == '{') {
            open.push_back(i);
            continue;
        }
        if (code != '}' || open.empty())
            continue;
        std::size_t opener = open.back();
        open.pop_back();
        if (!layout_.firstOnLine(i) || layout_.line(i) == layout_.line(opener))
            continue;
        int indentation = layout_.indentation(i);
        if (indentation < layout_.indentation(opener))
            return missingClose(opener, blockEnd(opener, i + 1) - 1);
        if (indentation == layout_.indentation(opener))
            continue;
        for (std::size_t j = i; j-- > opener + 1;) {
            if (!layout_.firstOnLine(j) || layout_.indentation(j) > indentation)
                continue;
            if (layout_.indentation(j) == indentation) {
                Candidate head = braceLessHead(j);
                if (head.cause != none)
                    return head;
            }
            break;
        }
    }
    return {};
}

// The innermost block open where the parser stopped, when its lines returned to the
// indentation of its "{" before: its "}" belongs before that line.
Candidate Diagnoser::innermostOpen() const {
    std::size_t opener = layout_.innermostOpenBrace();
    if (opener == none)
        return {};
    int owner = layout_.indentation(opener);
    std::size_t end = blockEnd(opener, limit_);
    // A "}" at the block's own indentation closes it as it should: the trouble is elsewhere.
    if (end == none || (layout_.token(end).code == '}' && layout_.indentation(end) == owner))
        return {};
    // The layout shows a block only where its lines are indented deeper, or, for an action
    // list, which stays on one line, where its line goes on after the "{".
    bool deeper = false;
    for (std::size_t i = opener + 1; i < end && !deeper; ++i)
        deeper = layout_.firstOnLine(i) && layout_.indentation(i) > owner;
    bool actionList = std::string_view(layout_.construct(opener)) == "the action list";
    bool lineGoesOn = end > opener + 1 && layout_.line(opener + 1) == layout_.line(opener);
    if (!deeper && !(actionList && lineGoesOn))
        return {};
    return missingClose(opener, end - 1);
}

// A head alone on its line whose body starts on a deeper line with a transition, and the error
// within the lines below it: those are its block, and its "{" is missing.
Candidate Diagnoser::headWithoutBrace() const {
    if (limit_ == 0)
        return {};
    int errorIndentation = layout_.indentation(limit_ - 1);
    for (std::size_t i = limit_; i-- > 0;) {
        if (!layout_.firstOnLine(i) || layout_.indentation(i) >= errorIndentation)
            continue;
        // The first line indented less than the error's: a head without its "{", or nothing.
        return braceLessHead(i);
    }
    return {};
}

Candidate Diagnoser::braceLessHead(std::size_t lineStart) const {
    std::size_t head = layout_.token(lineStart).code == '(' ? lineStart + 1 : lineStart;
    if (head >= layout_.taken() || layout_.token(head).role != TokenRole::STATE_HEAD)
        return {};
    std::size_t headEnd = head;
    if (headEnd + 1 < layout_.taken() && layout_.token(headEnd + 1).code == ')')
        ++headEnd;
    if (headEnd + 2 < layout_.taken() && layout_.token(headEnd + 1).code == ':')
        headEnd += 2;
    std::size_t body = headEnd + 1;
    if (body + 1 >= limit_ || layout_.token(body).code != WORD ||
        layout_.line(body) == layout_.line(headEnd))
        return {};
    Candidate candidate;
    candidate.cause = headEnd;
    BraceDiagnosis& diagnosis = candidate.diagnosis;
    diagnosis.place = layout_.after(headEnd);
    diagnosis.message = "expected '{' after the head " + quoted(layout_.text(head)) +
                        " to open its transition list: the transitions on the lines below are "
                        "indented as its block; without it the state's body is one transition, "
                        "and " +
                        stops();
    const SourcePlace& at = diagnosis.place;
    diagnosis.fix = {"insert '{'", {{at.line, at.firstColumn, at.line, at.firstColumn, " {"}}};
    return candidate;
}

// A next state that ends its line with no action after it: the parser stops on a later line
// for want of an action, or takes the first word of the next line as the action and stops on
// that line.
Candidate Diagnoser::transitionWithoutActions() const {
    std::size_t taken = layout_.taken();
    if (taken == 0)
        return {};
    std::size_t next = none;
    std::string misread;
    bool wantsActions = error_.expected == (EXPECT_NAME | EXPECT_OPEN_BRACE);
    // At the end of the input the description is unfinished rather than cut.
    if (wantsActions && layout_.token(taken - 1).role == TokenRole::NEXT_STATE && limit_ > taken &&
        layout_.line(taken) > layout_.line(taken - 1))
        next = taken - 1;
    for (std::size_t i = limit_; next == none && i-- > 1;) {
        if (layout_.line(i) != error_.place.line)
            break;
        if (layout_.firstOnLine(i) && layout_.token(i).role == TokenRole::ACTION &&
            layout_.token(i - 1).role == TokenRole::NEXT_STATE) {
            next = i - 1;
            misread = layout_.text(i);
        }
    }
    if (next == none)
        return {};
    return missingActionBraces(next, misread, error_.place.line);
}

// One transition a line: a transition whose event and next state end their line, and whose
// action is the first word of the line below at the same indentation, is one without actions
// whose "{ }" is missing, and the parser read the next transition's event as its action. The
// first such transition in the block that the parser stopped in is the one at fault: every
// transition after it is read one word out of place.
Candidate Diagnoser::actionFromTheLineBelow() const {
    std::size_t opener = layout_.innermostOpenBrace();
    std::size_t blockStart = opener == none ? 0 : opener + 1;
    for (std::size_t i = std::max<std::size_t>(blockStart, 2); i < layout_.taken(); ++i) {
        const Token& action = layout_.token(i);
        if (action.role != TokenRole::ACTION || !layout_.firstOnLine(i) ||
            layout_.token(i - 1).role != TokenRole::NEXT_STATE ||
            layout_.token(i - 2).role != TokenRole::EVENT ||
            layout_.line(i - 2) != layout_.line(i - 1) ||
            layout_.indentation(i) != layout_.indentation(i - 1))
            continue;
        return missingActionBraces(i - 1, layout_.text(i), layout_.line(i));
    }
    return {};
}

Candidate Diagnoser::missingActionBraces(std::size_t next, const std::string& misread,
                                         int misreadLine) const {
    Candidate candidate;
    candidate.cause = next;
    BraceDiagnosis& diagnosis = candidate.diagnosis;
    diagnosis.place = layout_.after(next);
    diagnosis.message =
        "a transition without actions takes '{ }' after its next state " +
        quoted(layout_.text(next)) + "; " +
        (misread.empty() ? ""
                         : "without them " + quoted(misread) + " on line " +
                               std::to_string(misreadLine) + " is its action, and ") +
        stops();
    const SourcePlace& at = diagnosis.place;
    diagnosis.fix = {"insert '{ }'", {{at.line, at.firstColumn, at.line, at.firstColumn, " {}"}}};
    return candidate;
}

} // namespace

std::optional<BraceDiagnosis> diagnoseMissingBrace(const Analysis& analysis,
                                                   const Diagnostic& error,
                                                   const std::string& parserText) {
    if (analysis.tokens.empty())
        return std::nullopt;
    return Diagnoser(analysis, error, parserText).run();
}

} // namespace fsm2cpp
