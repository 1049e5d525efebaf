// The table of codes, in process: every code's example draws that code at its exact place with
// its exact text, and the man page's lists of errors and warnings are the table's.
#include "check/checker.h"
#include "check/render.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

using namespace fsm2cpp;

namespace {

// Runs fsm2cpp's checker inside the test process and compares its output with expected text. Each
// row of the case table below pairs a code with the place and message it must give; the first test
// feeds the row's description, or the example stored in the code's own table entry, to checkText
// and compares the first finding of that code with both the row and the entry. The remaining tests
// look at the table itself: lookup by name, the explanation built from an entry, and the man page
// sections, which one environment variable switches from comparing to rewriting.
struct CodeCase {
    Code code;
    std::string place; // "LINE:COLUMN"
    std::string message;
    std::string description; // empty: the code's own example
};

const std::string door = "FSMName Door\nContext DoorControl\nHeader doorControl.h\n";

// A change to an example in the code table can move the expected place here, since an empty
// description means that example is checked. Two rows build their own text because they need very
// long input: the comment of 3 + 16,400 bytes exceeds the 16,382-byte window at 4:1, and the
// 300-byte header name starts at 4:8, after the seven characters of "Header ".
const CodeCase codeCases[] = {
    {Code::SYNTAX_ERROR, "5:3",
     "expected a state name, '(' or '}' to close the state list opened on line 4, found "
     "'Initial', a keyword of the header",
     ""},
    {Code::SCANNER_LIMIT, "4:1",
     "this token, with the rest of its line that the scanner examines, is longer than "
     "fsm2cpp's 16,382-byte window; shorten the name, comment or version line, or break the "
     "line",
     door + "// " + std::string(16400, 'x') + "\n{\n}\n"},
    {Code::SUPER_STATE_AS_STATE, "6:27",
     "the next state 'Powered' is a super state, which has no instance to switch to; name one "
     "of its concrete sub states",
     ""},
    {Code::STATE_AS_SUPER_STATE, "6:12",
     "'Closed' is a concrete state and cannot be a super state; derive from a state declared in "
     "parentheses",
     ""},
    {Code::UNDEFINED_SUPER_STATE, "5:12",
     "the super state 'Powered' is not declared before this head; declare (Powered) earlier in "
     "the state list",
     ""},
    {Code::UNDECLARED_STATE, "5:17",
     "'Opend' is used as a state but never declared; add a block for 'Opend' to the state list, "
     "or correct the name",
     ""},
    {Code::MISSING_MACHINE_NAME, "1:1",
     "the description has no FSMName item; the generated classes and files are named after the "
     "machine: add 'FSMName Name'",
     ""},
    {Code::MISSING_CONTEXT, "1:1",
     "the description has no Context item; the generated machine derives from the context "
     "class: add 'Context ClassName'",
     ""},
    {Code::MISSING_HEADER, "2:9",
     "no Header item names the header that declares the context class 'DoorControl'; add "
     "'Header file.h'",
     ""},
    {Code::HEADER_IS_IMPLEMENTATION, "4:8",
     "'door.cpp' is the implementation file that fsm2cpp writes; the generated header cannot "
     "include it: name the header of the context class",
     ""},
    {Code::CXX_KEYWORD, "5:12",
     "'delete' is a C++ keyword, and the generated code uses an event's name as a C++ name; "
     "choose another name",
     ""},
    {Code::INVALID_CXX_NAME, "1:9",
     "'door.v2' holds a '.', and the generated code uses the machine's name as a C++ name; use "
     "letters, digits and '_' only",
     ""},
    {Code::NAME_COLLISION, "5:12",
     "the event 'GetState' clashes with the generated code: the generated machine class "
     "already uses 'GetState' for a member of its own; rename the event",
     ""},
    {Code::DUPLICATE_TRANSITION, "7:5",
     "the state 'Closed' has a transition on 'open' already; the generated class would declare "
     "its member twice: keep one",
     ""},
    {Code::SUPER_STATE_TARGET, "5:17",
     "the next state 'Later' is a super state, which has no instance to switch to; name one of "
     "its concrete sub states",
     ""},
    {Code::NO_START_STATE, "1:1",
     "the description has no Initial item and no concrete state, so the generated machine has "
     "no state to start in; declare a concrete state",
     ""},
    {Code::BAD_VERSION_TEXT, "4:22",
     "the double quote in the version text ends the generated string early; write '\\\"' for a "
     "quote",
     ""},
    {Code::FILE_NAME_TOO_LONG, "4:8",
     "the header's name is 300 bytes long; no file name may be longer than 255 bytes",
     door + "Header " + std::string(300, 'h') + "\n{\n  Closed *\n}\n"},
    {Code::STRAY_CHARACTERS, "5:28",
     "';' is not part of the language; fsm2cpp copies it to standard output: remove it", ""},
    {Code::UNCLOSED_COMMENT, "5:29",
     "this \"/*\" opens no comment, since no \"*/\" follows on its line: a comment cannot span "
     "lines; fsm2cpp copies the \"/\" to standard output and reads the rest as the description. "
     "Close it on this line or use \"//\"",
     ""},
    {Code::REPEATED_HEADER_ITEM, "4:9",
     "this FSMName replaces the one on line 1; only the last one counts: remove one of them", ""},
    {Code::UNREACHABLE_STATE, "8:3",
     "no event leads from the starting state 'Closed' to the state 'Locked'; add a transition "
     "to it, or remove it if it is not needed",
     ""},
    {Code::ACTION_CALLS_EVENT, "5:24",
     "the action 'close' has an event's name, so the generated code calls the machine's event "
     "'close' instead of the context's action: rename one of them",
     ""},
    {Code::ACTION_CALLS_MEMBER, "5:24",
     "the action 'GetState' has the name of a member function of the generated machine class, "
     "so the generated code calls that member instead of the context's action, which never "
     "runs: rename the action",
     ""},
    {Code::PORTABILITY_KEYWORD, "5:12",
     "'concept' is a keyword of C++20, and the generated code uses an event's name as a C++ "
     "name: it compiles as C++17, but not as C++20; choose another name",
     ""},
    {Code::DOUBLE_UNDERSCORE, "5:12",
     "the event 'open__now' holds '__'; C++ reserves such names for the compiler and its "
     "library: use a single '_'",
     ""},
    {Code::VERSION_ESCAPE, "4:12",
     "'\\q' is no C++ escape sequence; the compiler warns and keeps the character alone: write "
     "'\\\\' for a backslash",
     ""},
    {Code::VERSION_ADDS_CODE, "4:10",
     "the double quote ends the generated string, and the rest of the version text goes into "
     "the generated implementation file as C++ code of its own, which the compiler then builds; "
     "write '\\\"' for a quote if it is meant as text",
     ""},
    {Code::UNKNOWN_DIRECTIVE, "1:14",
     "'syntax-error' is not the code of a warning; only warnings can be disabled", ""},
};

// Cuts at each newline and drops it. A newline at the very end adds no empty line, while one in
// the middle does: "a\n\nb\n" gives "a", "" and "b". Empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        // Without a further newline, end is npos and end - at is a huge count, which substr cuts
        // down to the rest of the text; the next statement then ends the loop.
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Gives the form that CodeCase::place uses, such as "5:17". The end of the finding's range is not
// part of it, so these tests do not check it.
std::string placeOf(const Finding& finding) {
    return std::to_string(finding.place.line) + ":" + std::to_string(finding.place.firstColumn);
}

} // namespace

TEST(Codes, EveryCodeAtItsPlaceWithItsTextOnItsExample) {
    // A set, so that two rows for one code count once and cannot hide a code that has no row when
    // the size is compared after the loop.
    std::set<Code> covered;
    for (const CodeCase& c : codeCases) {
        const CodeEntry& entry = entryOf(c.code);
        covered.insert(c.code);
        std::string description =
            c.description.empty() ? std::string(entry.example) : c.description;
        CheckResult result = checkText(description, CheckOptions{});
        const Finding* found = nullptr;
        // A description may bring findings of other codes too, so the search goes by code. The
        // null test keeps the first match, which is the one whose place the row states. The
        // pointer refers into result, which lives until the end of this pass.
        for (const Finding& finding : result.findings)
            if (finding.code == c.code && found == nullptr)
                found = &finding;
        // Has to be fatal, because the lines below dereference found.
        ASSERT_NE(found, nullptr) << entry.name << " on\n" << description;
        EXPECT_EQ(found->codeName, entry.name);
        EXPECT_EQ(found->severity, entry.severity) << entry.name;
        EXPECT_EQ(placeOf(*found), c.place) << entry.name;
        EXPECT_EQ(found->message, c.message) << entry.name;
    }
    EXPECT_EQ(covered.size(), codeCount) << "a code without a case";
}

TEST(Codes, NamesAreUniqueAndFoundByName) {
    std::set<std::string_view> names;
    for (const CodeEntry& entry : codeEntries) {
        // insert reports false in second when the name is already in the set, so a repeated name
        // fails here and is printed.
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        // Compares addresses: the lookup must return the table's own entry, not an equal copy of
        // it.
        EXPECT_EQ(findCode(entry.name), &entry);
        EXPECT_FALSE(entry.summary.empty() || entry.explanation.empty() || entry.fix.empty())
            << entry.name;
        EXPECT_EQ(entry.example.back(), '\n') << entry.name;
    }
    EXPECT_EQ(findCode("no-such-code"), nullptr);
}

// The explanation names the code and shows the example and the fix; what fsmcheck says about
// the example follows it.
TEST(Codes, ExplanationHoldsTheExampleAndWhatFsmcheckReports) {
    std::string text = explainCode(entryOf(Code::UNDECLARED_STATE));
    // Compares the whole first line, up to its newline: name, severity and summary. The searches
    // below start with a newline in the pattern instead, which ties each match to the beginning of
    // a line.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "undeclared-state (error): a state name that no head declares");
    EXPECT_NE(text.find("\nExample:\n\n    FSMName Door\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nFix: add a block for the state, or correct the name.\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nfsmcheck reports on the example:\n\nexample.fsm:5:17: error: 'Opend'"),
              std::string::npos)
        << text;
    // The limit applies to explanationText for each entry, whereas the checks above read the
    // result of explainCode for one code. It counts bytes, so a character of several UTF-8 bytes
    // uses up more than one of the 78.
    for (const CodeEntry& entry : codeEntries)
        for (const std::string& line : splitLines(explanationText(entry)))
            EXPECT_LE(line.size(), 78u) << entry.name << ": " << line;
}

// The page's ERRORS and WARNINGS are made from the table; FSMCHECK_UPDATE_MAN_PAGE=1 writes
// them into man/fsmcheck.1.
TEST(Codes, ManPageListsAreTheTables) {
    const std::string path = SOURCE_DIRECTORY "/man/fsmcheck.1";
    std::string page = readFile(path);
    // Both searches include the newline before the heading, so a heading counts only at the
    // beginning of a line, and start and end are the positions of those newlines.
    std::size_t start = page.find("\n.SH ERRORS\n");
    std::size_t end = page.find("\n.SH \"EXIT STATUS\"\n");
    // Both positions must be real before the arithmetic below: npos + 1 wraps round to 0 and would
    // select text from the top of the page.
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // From the "." of ".SH ERRORS" up to and including the newline before the next heading. With
    // start 10 and end 50 these are the 40 characters 11 to 50, so manPageSections() must end with
    // a newline too.
    std::string sections = page.substr(start + 1, end - start);
    // Only the presence of the variable counts; a value of 0 also selects the update. That run
    // returns before the comparison, so a second run without the variable is what checks the page.
    if (std::getenv("FSMCHECK_UPDATE_MAN_PAGE") != nullptr) {
        page.replace(start + 1, end - start, manPageSections());
        // The page is already in memory, so truncating the file loses nothing. The temporary
        // stream is flushed and closed at the end of this statement, and binary mode keeps
        // newlines from being translated.
        std::ofstream(path, std::ios::binary) << page;
        return;
    }
    EXPECT_EQ(sections, manPageSections())
        << "run the test with FSMCHECK_UPDATE_MAN_PAGE=1 to write the table into the page";
}
