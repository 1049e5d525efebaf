/*
 * Turns the diagnostics of the analysis into findings, with messages, notes and repairs.
 * checkFrontEnd reports them in their stored order, and that order matters: names used as states
 * but found only after a stopped parse are held back and become notes of the syntax error reported
 * after them. An undefined super state first gets a finding without a message, which completeWith
 * words once the whole model can be searched. Echoed characters become no finding here; they are
 * gathered into runs and handed on through the context, with the flag that tells later checks
 * whether the description is complete.
 */
#include "check/brace_layout.h"
#include "check/check_steps.h"
#include "check/fixes.h"

#include "language/token.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace fsm2cpp {

namespace {

// The last word is joined with "or" and those before it with commas: the words a, b and c become
// "a, b or c". A single word comes back unchanged, and an empty list gives an empty text.
std::string joinAlternatives(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += i + 1 == words.size() ? " or " : ", ";
        text += words[i];
    }
    return text;
}

// The null result doubles as the answer to "is this a header keyword", which foundText and
// reportSyntaxError both ask. The spelling returned is one fixed form; the input may have used
// another, so foundText prefers the input's own.
const char* keywordName(int code) {
    switch (code) {
    case FSMNAME_KW:
        return "FSMName";
    case CONTEXT_KW:
        return "Context";
    case INITIAL_KW:
        return "Initial";
    case HEADER_KW:
        return "Header";
    default:
        return nullptr;
    }
}

// The cases go from the codes with a meaning of their own to the rest: a code that matches none of
// them is taken to be the character itself, so a '{' token is quoted as '{'. A new token code
// above the character range needs a case before that last line.
std::string foundText(const Diagnostic& diagnostic, std::string_view spelling) {
    int code = diagnostic.foundToken;
    if (code == END_OF_INPUT)
        return "the end of the input";
    if (code == WORD)
        return quoted(diagnostic.text);
    if (code == VERSION_LINE) {
        // The token's text can run on past a line feed, and a message has to stay on one line, so
        // it is cut at the first one. Without a line feed, find gives npos and the whole text is
        // kept.
        std::string_view line = diagnostic.text.substr(0, diagnostic.text.find('\n'));
        return "the version line " + quoted(line);
    }
    if (keywordName(code) != nullptr)
        return quoted(spelling.empty() ? keywordName(code) : spelling) +
               ", a keyword of the header";
    return quoted(std::string(1, static_cast<char>(code)));
}

const char* constructName(OpenConstruct construct) {
    switch (construct) {
    case OpenConstruct::STATE_LIST:
        return "the state list";
    case OpenConstruct::TRANSITION_LIST:
        return "the transition list";
    case OpenConstruct::ACTION_LIST:
        return "the action list";
    case OpenConstruct::NONE:
        break;
    }
    return "";
}

// A prefix test, so a longer word that merely begins with a keyword counts too. A text shorter
// than the keyword compares unequal, since substr stops at the text's end.
bool startsWithVersionKeyword(std::string_view text) {
    for (const char* keyword : versionKeywords)
        if (text.substr(0, std::char_traits<char>::length(keyword)) == keyword)
            return true;
    return false;
}

// Orders places by line, then by first column; the last column plays no part, so two places that
// start together are equal here. The overload for tokens must keep the same order, since the
// binary searches below rely on it.
bool startsBefore(const SourcePlace& a, const SourcePlace& b) {
    return a.line < b.line || (a.line == b.line && a.firstColumn < b.firstColumn);
}

bool startsBefore(const Token& token, const SourcePlace& place) {
    return token.line < place.line ||
           (token.line == place.line && token.firstColumn < place.firstColumn);
}

class FrontEndFindings {
  public:
    // The context, the analysis and the list are held by reference and have to outlive this
    // object. Findings are added through findings_, which is bound to this check, while list_
    // reaches the same findings again by index.
    FrontEndFindings(CheckContext& context, FindingList& findings)
        : context_(context), analysis_(context.analysis), lines_(context.lines),
          findings_(findings), list_(findings) {}

    void report(const Diagnostic& diagnostic);
    // Adds to each naming error what the finished model knows (a super state declared later).
    void completeWith(const StateModel& model);
    // Moves the runs out, so it is to be called once, after the last diagnostic has been reported.
    std::vector<EchoedRun> takeEchoedRuns() { return std::move(echoed_); }

  private:
    void reportSyntaxError(const Diagnostic& diagnostic);
    std::string expectedText(const Diagnostic& diagnostic) const;
    SourcePlace reportedPlace(const Diagnostic& diagnostic) const;
    // A head's kind error stands on the head; a next state's on the line fsm2cpp names.
    SourcePlace kindErrorPlace(const Diagnostic& diagnostic) const;
    // ", which fsm2cpp reports on line N", when the finding stands on another line.
    std::string fsm2cppLine(const Diagnostic& diagnostic) const;
    // The last token the parser took, which the token a syntax error found follows; none
    // when it took none.
    const Token* lastTakenToken() const;
    // Whether the token that starts at the place is a state's head.
    bool isStateHead(const SourcePlace& place) const;
    // A name that a head declares, though the head was left out of the model for an error
    // reported there, or that stands in the text after a syntax error the parse stopped at:
    // "never declared" would only follow from that error.
    bool isDeclaredInError(std::string_view name);
    bool isDeclaredAfterTheEnd(std::string_view name);
    void addUndeclaredStateFixes(Finding& finding, std::string_view name);
    bool isRejectedHeadBefore(std::string_view name, const SourcePlace& place);
    void collectNames();

    CheckContext& context_;
    const Analysis& analysis_;
    const SourceLines& lines_;
    CheckFindings<Check::FRONT_END> findings_;
    FindingList& list_;
    std::vector<EchoedRun> echoed_;
    struct PendingSuperState {
        // An index into the list's findings and not a pointer: findings added later can make the
        // vector move its elements.
        std::size_t finding;
        std::string name;
        SourcePlace place; // the super state's name in the head
    };
    // The super states declared before the place, nearest to the name.
    std::vector<std::string_view> nearestSuperStates(const StateModel& model,
                                                     const PendingSuperState& pending) const;
    // Filled by report and worked off by completeWith; until then the findings they point to have
    // an empty message.
    std::vector<PendingSuperState> undefinedSuperStates_;
    bool namesCollected_ = false;
    // The names of the heads the parser took, with the first place of each.
    std::unordered_map<std::string_view, SourcePlace> headNames_;
    std::unordered_set<std::string_view> unparsedWords_; // the words after a stopped parse
    // Names used as states and found only after the closing "}": notes of the syntax error
    // there, which the stray "}" explains.
    std::vector<FindingNote> declaredAfterTheEnd_;
    std::vector<std::string_view> concreteStates_; // for the names nearest an undeclared one
    // Counts the name comparisons spent on suggestions over the whole run, not for one name.
    std::size_t suggestionWork_ = 0;
};

// Runs on the first question about a name, so a description without naming errors never pays for
// the pass over its tokens. emplace keeps the entry already there, which is why a name with
// several heads keeps the place of its first.
void FrontEndFindings::collectNames() {
    if (namesCollected_)
        return;
    namesCollected_ = true;
    for (const Token& token : analysis_.tokens) {
        if (token.role == TokenRole::STATE_HEAD)
            headNames_.emplace(analysis_.textOf(token), analysis_.placeOf(token));
        else if (token.role == TokenRole::UNPARSED && token.code == WORD)
            unparsedWords_.insert(analysis_.textOf(token));
    }
}

// An accepted head declares its name, so a head of a name never declared was left out.
bool FrontEndFindings::isDeclaredInError(std::string_view name) {
    collectNames();
    return headNames_.count(name) > 0;
}

bool FrontEndFindings::isDeclaredAfterTheEnd(std::string_view name) {
    collectNames();
    return unparsedWords_.count(name) > 0;
}

// The place is the super state's name in a derived state's head, after the head's own name.
bool FrontEndFindings::isRejectedHeadBefore(std::string_view name, const SourcePlace& place) {
    // True when the first head of the name starts before the head that derives from it. The search
    // finds the token at the place, then walks back to the nearest state head, which is the
    // derived state's own name. A state that names itself as its super state does not count: its
    // head is not before itself.
    collectNames();
    auto head = headNames_.find(name);
    if (head == headNames_.end())
        return false;
    const std::vector<Token>& tokens = analysis_.tokens;
    auto at = std::lower_bound(
        tokens.begin(), tokens.end(), place,
        [](const Token& token, const SourcePlace& where) { return startsBefore(token, where); });
    while (at != tokens.begin() && (at - 1)->role != TokenRole::STATE_HEAD)
        --at;
    return at != tokens.begin() && startsBefore(head->second, analysis_.placeOf(*(at - 1)));
}

// The parser takes tokens in input order and stops for good, so the tokens it took come first.
const Token* FrontEndFindings::lastTakenToken() const {
    // partition_point needs every token taken to stand before every unparsed one. When no token is
    // unparsed it gives the end, and the result is the last token of the input. The pointer goes
    // into the analysis' token vector; addUndeclaredStateFixes turns it back into an index.
    const std::vector<Token>& tokens = analysis_.tokens;
    auto firstUnparsed = std::partition_point(tokens.begin(), tokens.end(), [](const Token& token) {
        return token.role != TokenRole::UNPARSED;
    });
    return firstUnparsed == tokens.begin() ? nullptr : &*(firstUnparsed - 1);
}

bool FrontEndFindings::isStateHead(const SourcePlace& place) const {
    const std::vector<Token>& tokens = analysis_.tokens;
    auto token = std::lower_bound(
        tokens.begin(), tokens.end(), place,
        [](const Token& token, const SourcePlace& at) { return startsBefore(token, at); });
    // lower_bound gives the first token that does not start before the place, which may be a later
    // one when no token starts exactly there, so line and column are compared again before the
    // role is trusted.
    return token != tokens.end() && token->line == place.line &&
           token->firstColumn == place.firstColumn && token->role == TokenRole::STATE_HEAD;
}

// The name that a lone EXPECT_NAME asks for, from the token taken before it.
std::string FrontEndFindings::expectedText(const Diagnostic& diagnostic) const {
    // The expected tokens are a set of bits, and each bit adds one alternative to the text. The
    // word for EXPECT_NAME depends on the context: with no other bit set, the token taken before
    // decides, and otherwise the bits beside it do.
    std::uint32_t expected = diagnostic.expected;
    const Token* last = lastTakenToken();
    int lastCode = last != nullptr ? int(last->code) : int(END_OF_INPUT);
    TokenRole lastRole = last != nullptr ? last->role : TokenRole::PUNCTUATION;
    std::string name = "a name";
    if (expected == EXPECT_NAME) {
        if (lastCode == FSMNAME_KW)
            name = "a machine name";
        else if (lastCode == CONTEXT_KW)
            name = "the context class's name";
        else if (lastCode == INITIAL_KW)
            name = "a state name";
        else if (lastCode == HEADER_KW)
            name = "a header file's name";
        else if (lastCode == '(' || lastCode == ':')
            name = "a super state's name";
        else if (lastRole == TokenRole::EVENT)
            name = "the next state's name";
    } else if (expected & EXPECT_OPEN_PAREN) {
        name = "a state name";
    } else if (expected & (EXPECT_ASTERISK | EXPECT_COLON)) {
        name = "an event name";
    } else if (expected & (EXPECT_OPEN_BRACE | EXPECT_CLOSE_BRACE)) {
        name = "an action name";
    }

    // Tells whether the '}' alternative already names the open construct and its line; the closing
    // remark at the end of the text is then left out, so the message does not say it twice.
    bool closes =
        (expected & EXPECT_CLOSE_BRACE) && diagnostic.openConstruct != OpenConstruct::NONE;
    std::vector<std::string> words;
    if (expected & EXPECT_HEADER_KEYWORD)
        words.push_back("a header item (FSMName, Context, Initial, Header or a version line)");
    if (expected & EXPECT_COLON)
        words.push_back("':'");
    if (expected & EXPECT_NAME)
        words.push_back(name);
    if (expected & EXPECT_OPEN_PAREN)
        words.push_back("'('");
    if (expected & EXPECT_CLOSE_PAREN)
        words.push_back("')'");
    if (expected & EXPECT_OPEN_BRACE)
        words.push_back((expected & EXPECT_HEADER_KEYWORD) ? "'{' to open the state list" : "'{'");
    if (expected & EXPECT_ASTERISK)
        words.push_back("'*'");
    if (expected & EXPECT_CLOSE_BRACE) {
        std::string close = "'}'";
        if (closes)
            close += " to close " + std::string(constructName(diagnostic.openConstruct)) +
                     " opened on line " + std::to_string(diagnostic.openedAt.line);
        words.push_back(close);
    }
    if (expected & EXPECT_END_OF_INPUT)
        words.push_back("the end of the input after the closing '}'");
    // Columns count from 1 and the last one is included, so columns 3 to 7 are five bytes from
    // offset 2. A place that does not fit in its line, as at the end of the input, leaves the
    // spelling empty, and foundText falls back to the fixed one.
    const SourcePlace& at = diagnostic.place;
    std::string_view spelling;
    std::string_view line = lines_.line(at.line);
    if (at.firstColumn >= 1 && at.lastColumn >= at.firstColumn &&
        static_cast<std::size_t>(at.lastColumn) <= line.size())
        spelling = line.substr(static_cast<std::size_t>(at.firstColumn - 1),
                               static_cast<std::size_t>(at.lastColumn - at.firstColumn + 1));
    std::string text =
        "expected " + joinAlternatives(words) + ", found " + foundText(diagnostic, spelling);
    // Reached when the input ends inside a construct at a point where its '}' could not come next,
    // for instance where a next state's name is due. The list of alternatives alone would not tell
    // that something is left open.
    if (!closes && diagnostic.openConstruct != OpenConstruct::NONE &&
        diagnostic.foundToken == END_OF_INPUT)
        text += "; " + std::string(constructName(diagnostic.openConstruct)) + " opened on line " +
                std::to_string(diagnostic.openedAt.line) + " is still open";
    return text;
}

// fsm2cpp names the scanner's line at the moment it found the problem, which may lie after the
// thing itself; the finding stands on that line, at its first token.
SourcePlace FrontEndFindings::reportedPlace(const Diagnostic& diagnostic) const {
    // A reported line of 0 names no line, so the diagnostic's own place is used, as it is when
    // both lines agree. Otherwise the place is one column wide, at the first byte of the reported
    // line that is not blank.
    if (diagnostic.reportedLine == diagnostic.place.line || diagnostic.reportedLine == 0)
        return diagnostic.place;
    int column = lines_.firstNonBlankColumn(diagnostic.reportedLine);
    return {diagnostic.reportedLine, column, column};
}

SourcePlace FrontEndFindings::kindErrorPlace(const Diagnostic& diagnostic) const {
    return isStateHead(diagnostic.place) ? diagnostic.place : reportedPlace(diagnostic);
}

std::string FrontEndFindings::fsm2cppLine(const Diagnostic& diagnostic) const {
    if (kindErrorPlace(diagnostic).line == reportedPlace(diagnostic).line)
        return "";
    return " (fsm2cpp reports it on line " + std::to_string(diagnostic.reportedLine) +
           ", where the token after the head stands)";
}

void FrontEndFindings::reportSyntaxError(const Diagnostic& diagnostic) {
    SourcePlace place = reportedPlace(diagnostic);
    std::string text = expectedText(diagnostic);
    // A missing brace often shows only far below the spot where it belongs, so that diagnosis goes
    // first. When there is one, the finding moves to the brace and the place fsm2cpp reports
    // becomes a note; otherwise the finding stays where fsm2cpp puts it.
    if (std::optional<BraceDiagnosis> brace = diagnoseMissingBrace(analysis_, diagnostic, text)) {
        Finding& finding = findings_.add<Code::SYNTAX_ERROR>(brace->place, brace->message);
        finding.notes = std::move(brace->notes);
        // Appended after the diagnosis' notes were moved in, since that assignment replaces the
        // whole list.
        finding.notes.push_back({place, "fsm2cpp reports the syntax error here"});
        for (const FindingNote& use : declaredAfterTheEnd_)
            finding.notes.push_back({use.place, use.message + " is used as a state here, and "
                                                              "fsm2cpp reports it as never "
                                                              "declared first: its name follows "
                                                              "only after the closing '}'"});
        finding.fixes.push_back(std::move(brace->fix));
        return;
    }
    Finding& finding = findings_.add<Code::SYNTAX_ERROR>(place, text);
    // The message held for each use is just the quoted name, stored by report; the sentence is
    // completed here.
    for (const FindingNote& use : declaredAfterTheEnd_)
        finding.notes.push_back({use.place, use.message + " is used as a state here, and fsm2cpp "
                                                          "reports it as never declared first: "
                                                          "its name follows only after the "
                                                          "closing '}'"});
    if (diagnostic.foundToken == END_OF_INPUT && diagnostic.openConstruct != OpenConstruct::NONE)
        finding.notes.push_back(
            {diagnostic.openedAt, std::string(constructName(diagnostic.openConstruct)) +
                                      "'s '{' is here, and no '}' closes it"});
    // Inside an open construct a version line is most likely a name that the scanner took for one.
    // It gets a note of its own at the token's place, so the plain note about where the token
    // stands is skipped for it.
    bool versionWord =
        diagnostic.foundToken == VERSION_LINE && diagnostic.openConstruct != OpenConstruct::NONE;
    if (place.line != diagnostic.place.line && !versionWord)
        finding.notes.push_back({diagnostic.place, "the token found stands here"});
    if (versionWord)
        finding.notes.push_back(
            {diagnostic.place, "a word that begins with Version, version or VERSION takes the rest "
                               "of its line as a version line, wherever it stands"});
    else if (diagnostic.foundToken == WORD && startsWithVersionKeyword(diagnostic.text))
        finding.notes.push_back({diagnostic.place, "a word that begins with a version keyword is a "
                                                   "version line only when a line feed ends its "
                                                   "line"});
    else if (keywordName(diagnostic.foundToken) != nullptr && (diagnostic.expected & EXPECT_NAME))
        finding.notes.push_back({diagnostic.place, "keywords are reserved in every spelling that "
                                                   "fsm2cpp knows; choose another name"});
}

void FrontEndFindings::report(const Diagnostic& diagnostic) {
    std::string name = quoted(diagnostic.text);
    switch (diagnostic.kind) {
    // Adjacent bytes are joined into one run: bytes at columns 5, 6 and 7 of a line become one
    // place from 5 to 7 with three bytes. A gap or a new line starts another run. This works with
    // the last run alone, so it needs the diagnostics in input order.
    case DiagnosticKind::EchoedCharacter: {
        const SourcePlace& at = diagnostic.place;
        char byte = diagnostic.text.empty() ? '\0' : diagnostic.text[0];
        if (!echoed_.empty() && echoed_.back().place.line == at.line &&
            echoed_.back().place.lastColumn + 1 == at.firstColumn) {
            echoed_.back().place.lastColumn = at.firstColumn;
            echoed_.back().bytes += byte;
        } else {
            echoed_.push_back({{at.line, at.firstColumn, at.firstColumn}, std::string(1, byte)});
        }
        return;
    }
    case DiagnosticKind::ReadFailed:
        return; // the checker reads the whole input before it scans
    case DiagnosticKind::BufferUnavailable:
        findings_.add<Code::SCANNER_LIMIT>(
            reportedPlace(diagnostic),
            "fsm2cpp's scanner could not get its input buffer: out of memory");
        return;
    case DiagnosticKind::BufferOverflow:
        findings_.add<Code::SCANNER_LIMIT>(
            reportedPlace(diagnostic),
            "this token, with the rest of its line that the scanner examines, is longer "
            "than fsm2cpp's 16,382-byte window; shorten the name, comment or version "
            "line, or break the line");
        return;
    case DiagnosticKind::SyntaxError:
        reportSyntaxError(diagnostic);
        return;
    // One kind of diagnostic covers two mistakes, told apart by the token at its place: a state's
    // head without parentheses that reopens a super state, or a transition that names a super
    // state as its next state. The repair differs, so the text does too.
    case DiagnosticKind::CannotBeSuperState: {
        std::string text =
            isStateHead(diagnostic.place)
                ? name +
                      " is a super state; a head without parentheses cannot reopen it as a "
                      "concrete state: write (" +
                      std::string(diagnostic.text) + ") or choose another name"
                : "the next state " + name +
                      " is a super state, which has no instance to switch to; name one of "
                      "its concrete sub states";
        Finding& finding = findings_.add<Code::SUPER_STATE_AS_STATE>(
            kindErrorPlace(diagnostic), text + fsm2cppLine(diagnostic));
        finding.notes.push_back(
            {diagnostic.declaredAt, name + " is declared as a super state here"});
        return;
    }
    case DiagnosticKind::CannotBeTarget: {
        std::string text = isStateHead(diagnostic.place)
                               ? name + " is a concrete state; it cannot be reopened as a super "
                                        "state: drop the parentheses or choose another name"
                               : name + " is a concrete state and cannot be a super state; "
                                        "derive from a state declared in parentheses";
        Finding& finding = findings_.add<Code::STATE_AS_SUPER_STATE>(
            kindErrorPlace(diagnostic), text + fsm2cppLine(diagnostic));
        finding.notes.push_back(
            {diagnostic.declaredAt, name + " is declared as a concrete state here"});
        return;
    }
    case DiagnosticKind::NotDefined: {
        if (isRejectedHeadBefore(diagnostic.text, diagnostic.place))
            return; // the super state's own head was in error, and said so
        // The text waits for the whole model: a super state declared later, or a misspelt one.
        findings_.add<Code::UNDEFINED_SUPER_STATE>(reportedPlace(diagnostic), "");
        // The finding just added is the last in the list, so its index is the size less one. The
        // name is copied into a string, because the diagnostic is a view handed in for this call.
        undefinedSuperStates_.push_back(
            {list_.findings().size() - 1, std::string(diagnostic.text), diagnostic.place});
        return;
    }
    case DiagnosticKind::NeverDeclared:
        // The order of the questions decides what the user sees. A name whose head was in error is
        // dropped, as that error was reported; a name found after a stopped parse waits for the
        // syntax error; what is left is truly undeclared and gets a finding with fixes.
        if (isDeclaredInError(diagnostic.text))
            return;
        if (isDeclaredAfterTheEnd(diagnostic.text)) {
            declaredAfterTheEnd_.push_back({diagnostic.place, name});
            return;
        }
        addUndeclaredStateFixes(
            findings_.add<Code::UNDECLARED_STATE>(
                reportedPlace(diagnostic), name +
                                               " is used as a state but never declared; "
                                               "add a block for " +
                                               name + " to the state list, or correct the name"),
            diagnostic.text);
        return;
    }
}

// The declared states nearest to the name, each replacing every mention of it, then a block
// for it before the closing "}" of the state list.
void FrontEndFindings::addUndeclaredStateFixes(Finding& finding, std::string_view name) {
    if (!context_.fixes)
        return;
    // Collected once and kept for the next undeclared names. Super states are left out, since
    // neither a transition nor Initial may name one.
    if (concreteStates_.empty())
        for (const NameEntry* entry = analysis_.model->stateNames.first(); entry;
             entry = entry->next)
            if (entry->state != nullptr && isConcrete(entry->state->kind))
                concreteStates_.push_back(entry->name());
    // Each comparison is short, but a description with thousands of undeclared names and
    // states would pay for all pairs; past a budget only the block is offered.
    suggestionWork_ += concreteStates_.size();
    if (suggestionWork_ <= 5000000)
        for (std::string_view nearest : nearestNames(name, concreteStates_, 3))
            context_.renames.add(
                list_.findings(), finding, "did you mean '" + std::string(nearest) + "'?", name,
                {TokenRole::NEXT_STATE, TokenRole::INITIAL_STATE}, std::string(nearest));
    const Token* closing = lastTakenToken();
    // The block goes before the closing brace, so when the last token taken is no '}' there is no
    // place for it and just the renames are offered.
    if (closing == nullptr || closing->code != '}')
        return;
    std::size_t index = static_cast<std::size_t>(closing - analysis_.tokens.data());
    // No token before the brace on its line means that whole lines can be inserted above it.
    // Otherwise the block goes in front of the brace on the same line, as "Ajar { } }" for the
    // name Ajar.
    bool ownLine = index == 0 || analysis_.tokens[index - 1].line != closing->line;
    // The new block copies the blanks before the first state's head, tabs included. Two spaces are
    // used when that line begins without blanks or no head was taken. With them, a block for Ajar
    // is "  Ajar {", a line feed and "  }".
    std::string indent = "  ";
    for (const Token& token : analysis_.tokens)
        if (token.role == TokenRole::STATE_HEAD) {
            std::string_view line = lines_.line(token.line);
            std::size_t blanks = line.find_first_not_of(" \t");
            if (blanks != std::string_view::npos && blanks > 0)
                indent = std::string(line.substr(0, blanks));
            break;
        }
    std::string block = std::string(name) + " {\n" + indent + "}";
    TextEdit edit =
        ownLine ? insertionAt(closing->line, 1, indent + block + "\n")
                : insertionAt(closing->line, closing->firstColumn, std::string(name) + " { } ");
    finding.fixes.push_back({"add a block for '" + std::string(name) + "'", {edit}});
}

std::vector<std::string_view>
FrontEndFindings::nearestSuperStates(const StateModel& model,
                                     const PendingSuperState& pending) const {
    // Super states declared after the place are no candidates: renaming to one of them would leave
    // the same error. The order of the model's names breaks ties in nearestNames.
    std::vector<std::string_view> before;
    for (const NameEntry* entry = model.stateNames.first(); entry; entry = entry->next)
        if (entry->state != nullptr && isAbstract(entry->state->kind) &&
            startsBefore(placeOf(entry->state->headMention, *entry), pending.place))
            before.push_back(entry->name());
    return nearestNames(pending.name, before, 3);
}

// A super state declared later is to be declared earlier; any other name is misspelt, or
// missing from the state list.
void FrontEndFindings::completeWith(const StateModel& model) {
    // Words the findings that report left empty, so it has to run once, after the last diagnostic.
    // Each takes one of three courses: declared later, never declared with no name near it, or
    // never declared with a likely misspelling.
    for (const PendingSuperState& pending : undefinedSuperStates_) {
        Finding& finding = list_.findings()[pending.finding];
        std::string name = quoted(pending.name);
        const State* state = model.findState(pending.name);
        if (state != nullptr) {
            finding.message = "the super state " + name +
                              " is not declared before this head; declare (" + pending.name +
                              ") earlier in the state list";
            if (isAbstract(state->kind))
                finding.notes.push_back({placeOf(state->headMention, *state->name),
                                         name + " is declared only here, later"});
            continue;
        }
        std::vector<std::string_view> nearest = nearestSuperStates(model, pending);
        if (nearest.empty()) {
            finding.message = "the super state " + name + " is never declared; declare (" +
                              pending.name + ") before this head, or correct the name";
            continue;
        }
        finding.message = "the super state " + name + " is never declared; did you mean " +
                          quoted(nearest.front()) + "?";
        if (!context_.fixes)
            continue;
        // The message names just the nearest candidate, while up to three are offered as fixes.
        // They replace the name where it stands as a super state and leave heads and next states
        // alone, since the name was looked up in that role.
        for (std::string_view candidate : nearest)
            context_.renames.add(list_.findings(), finding,
                                 "did you mean " + quoted(candidate) + "?", pending.name,
                                 {TokenRole::BASE_STATE}, std::string(candidate));
    }
}

} // namespace

void checkFrontEnd(CheckContext& context, FindingList& findings) {
    const Analysis& analysis = context.analysis;
    FrontEndFindings frontEnd(context, findings);
    // The steps depend on each other: completeWith needs the super states that the reports left
    // pending, and the completeness flag is set last, when every finding of this check is in the
    // list. An error already in the list also makes the description incomplete.
    for (const StoredDiagnostic& stored : analysis.diagnostics)
        frontEnd.report(stored.view());
    frontEnd.completeWith(*analysis.model);
    context.frontEnd.echoedRuns = frontEnd.takeEchoedRuns();
    context.complete = analysis.descriptionComplete && !findings.hasErrors();
}

} // namespace fsm2cpp
