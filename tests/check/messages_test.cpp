// Messages that point at the mistake, in process: each description's findings with their exact
// places, codes, texts and notes. No cascades; a missing brace where it is missing, with the
// "{" left open and the place where fsm2cpp stops; a head's kind error on the head; stray
// characters as they read; state classes whose composed names the generated code calls.
#include "check/checker.h"

#include <gtest/gtest.h>

using namespace fsm2cpp;

namespace {

// "LINE:COLUMN code: message", then each note as "  LINE:COLUMN note: message".
std::vector<std::string> findingsOf(const std::string& description) {
    // The list is flat: a finding's line, then its notes, then the next finding. Comparing two
    // such lists therefore also checks the order of the findings and which finding each note
    // belongs to, without a nested expected type.
    std::vector<std::string> lines;
    // Findings and notes share this form, so their places read alike. Only the line and the first
    // column go into the text; nothing else about a place is compared. Both numbers start at 1: in
    // a description that begins "FSMName instance", the name follows seven letters and a blank, so
    // its place reads 1:9.
    auto at = [](const SourcePlace& place) {
        return std::to_string(place.line) + ":" + std::to_string(place.firstColumn);
    };
    // The options are the default ones, so a case shows what a plain check reports, warnings
    // included. Nothing is sorted or filtered here, so an expected list must follow the order in
    // which the checker gives its findings. The loop names the data member findings directly on
    // the call's result: for a result returned by value, that keeps the whole object alive until
    // the loop ends. Reaching the list through a member function that returns a reference would
    // not do so in C++17, and the loop would read a destroyed object.
    for (const Finding& finding : checkText(description, CheckOptions{}).findings) {
        // A finding's line starts at the margin and carries its code, as in "5:15
        // undefined-super-state: ...". It does not say whether the finding is an error or a
        // warning, so a finding that changed only from one to the other would still match. The
        // verdict as such is tested in hazard_test.cpp, through fsmcheck's exit status.
        lines.push_back(at(finding.place) + " " + finding.codeName + ": " + finding.message);
        // The two leading blanks tell a note from a finding, and the word "note" stands where a
        // finding has its code. Notes keep the order the finding holds them in, which need not be
        // the order of their lines: in the case where a block's '}' closes the state list, the
        // note at 8:3 comes before the one at 6:10.
        for (const FindingNote& note : finding.notes)
            lines.push_back("  " + at(note.place) + " note: " + note.message);
    }
    // A description that draws no finding gives an empty vector, which equals the {} that a case
    // writes when it expects silence, such as the one with FSMName instance_ and transitions in
    // super states only.
    return lines;
}

// An aggregate without constructors, so the table below fills it by position: what, description,
// findings. The first two are both written as string literals, so swapping them would still
// compile for literals, and the case would then check its own title as a description.
struct MessageCase {
    // Printed when the case fails, and the only thing that names the case there, so it should be
    // unlike the others. The pointer does not own its text; a string literal, which lasts as long
    // as the program, is what it needs.
    const char* what;
    // The whole input, from its header items to the final newline. Blanks and line breaks count,
    // since the places in the expected lines depend on them: one more blank of indentation moves
    // each later column on that line, and one more "\n" moves each line below. Where a finding is
    // at the end of the input, the last newline counts too: a text of eleven lines that ends in
    // "\n" ends at 12:1.
    std::string description;
    // The complete list, not a selection: an extra finding fails the case as surely as a lacking
    // one, which is how a case shows that one mistake does not set off others. Side findings must
    // therefore be listed or avoided. In the case with the GNU macros, no transition leads from
    // 'Closed' to 'sun', so the unreachable-state warning at 6:3 and its note stand in the list as
    // well. An empty list claims that there is nothing to report.
    std::vector<std::string> findings;
};

// The warning of a version text that ends the string and goes on with code that can build.
const std::string addsCode =
    "4:10 version-adds-code: the double quote ends the generated string, and the rest of the "
    "version text goes into the generated implementation file as C++ code of its own, which the "
    "compiler then builds; write '\\\"' for a quote if it is meant as text";

const MessageCase messageCases[] = {
    {"a head left out of the model still declares its name",
     "FSMName TrafficLight Context Lights Header lights.h Initial Red { Red : Powered { timer "
     "Green {} } Green : Powered { timer Red {} } (Powered) { powerFail Red {} } }\n",
     {"1:73 undefined-super-state: the super state 'Powered' is not declared before this head; "
      "declare (Powered) earlier in the state list",
      "  1:134 note: 'Powered' is declared only here, later",
      "1:108 undefined-super-state: the super state 'Powered' is not declared before this head; "
      "declare (Powered) earlier in the state list",
      "  1:134 note: 'Powered' is declared only here, later"}},
    {"a derived state of a head in error draws no error of its own",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  (Powered) : Missing *\n  "
     "Closed : Powered { open Closed {} }\n}\n",
     {"5:15 undefined-super-state: the super state 'Missing' is never declared; declare "
      "(Missing) before this head, or correct the name"}},
    {"a name declared after the closing brace is a note of the error there",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  Closed { open Opened {} }\n}\n "
     " Opened *\n}\n",
     {"7:3 syntax-error: expected the end of the input after the closing '}', found 'Opened'",
      "  5:17 note: 'Opened' is used as a state here, and fsm2cpp reports it as never declared "
      "first: its name follows only after the closing '}'"}},
    {"a missing '}' of an action list, before a line at its indentation",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  Idle {\n    coin Paying { "
     "addCredit }\n  }\n  Paying {\n    coin Paying { addCredit }\n    select Dispensing { "
     "dispense clearCredit\n  }\n  Dispensing {\n    done Idle {}\n  }\n}\n",
     {"10:45 syntax-error: expected '}' to close the action list opened on line 10: the lines "
      "below return to its indentation, so its block ends here; fsm2cpp reads on and stops on line "
      "12: expected the next state's name, found '{'",
      "  10:23 note: the action list's '{' is here",
      "  12:14 note: fsm2cpp reports the syntax error here"}},
    {"a missing '}' at the end of the input",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  Idle {\n    coin Paying {}\n  "
     "}\n  Paying {\n    select Idle { dispense\n  }\n}\n",
     {"9:27 syntax-error: expected '}' to close the action list opened on line 9: the lines below "
      "return to its indentation, so its block ends here; fsm2cpp reads on and stops on line 12: "
      "expected a state name, '(' or '}' to close the state list opened on line 4, found the end "
      "of the input",
      "  9:17 note: the action list's '{' is here",
      "  12:1 note: fsm2cpp reports the syntax error here"}},
    {"a missing '{' after a head, with its transitions indented below",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  Idle\n    coin Paying { "
     "addCredit }\n    refund Idle {}\n  }\n  Paying *\n}\n",
     {"5:7 syntax-error: expected '{' after the head 'Idle' to open its transition list: the "
      "transitions on the lines below are indented as its block; without it the state's body is "
      "one transition, and fsm2cpp reads on and stops on line 7: expected the next state's name, "
      "found '{'",
      "  7:17 note: fsm2cpp reports the syntax error here"}},
    {"a missing '{' after a head whose block's '}' closes the state list",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  Idle\n    coin Paying { "
     "addCredit }\n  }\n  Paying *\n}\n",
     {"5:7 syntax-error: expected '{' after the head 'Idle' to open its transition list: the "
      "transitions on the lines below are indented as its block; without it the state's body is "
      "one transition, and fsm2cpp reads on and stops on line 8: expected the end of the input "
      "after the closing '}', found 'Paying'",
      "  8:3 note: fsm2cpp reports the syntax error here",
      "  6:10 note: 'Paying' is used as a state here, and fsm2cpp reports it as never declared "
      "first: its name follows only after the closing '}'"}},
    {"a transition without actions before the '}'",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  Closed {\n    passiveOpen "
     "Listen\n  }\n  Listen {\n    close Closed {}\n  }\n}\n",
     {"6:23 syntax-error: a transition without actions takes '{ }' after its next state 'Listen'; "
      "fsm2cpp reads on and stops on line 7: expected an action name or '{', found '}'",
      "  7:3 note: fsm2cpp reports the syntax error here"}},
    {"a transition without actions before the next transition",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  Closed {\n    passiveOpen "
     "Listen\n    activeOpen SynSent {}\n  }\n  Listen *\n  SynSent *\n}\n",
     {"6:23 syntax-error: a transition without actions takes '{ }' after its next state 'Listen'; "
      "without them 'activeOpen' on line 7 is its action, and fsm2cpp reads on and stops on line "
      "7: expected the next state's name, found '{'",
      "  7:24 note: fsm2cpp reports the syntax error here"}},
    {"a transition without '{ }' before a one-action transition, found from the layout",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  Idle {\n    taken Idle\n    "
     "repair Idle thank\n  }\n}\n",
     {"6:15 syntax-error: a transition without actions takes '{ }' after its next state 'Idle'; "
      "without them 'repair' on line 7 is its action, and fsm2cpp reads on and stops on line 8: "
      "expected an action name or '{', found '}'",
      "  8:3 note: fsm2cpp reports the syntax error here"}},
    {"the same, with the parser stopping two lines further on",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  Idle {\n    taken Idle\n    "
     "repair Idle thank\n    kick Idle {}\n  }\n}\n",
     {"6:15 syntax-error: a transition without actions takes '{ }' after its next state 'Idle'; "
      "without them 'repair' on line 7 is its action, and fsm2cpp reads on and stops on line 8: "
      "expected the next state's name, found '{'",
      "  8:15 note: fsm2cpp reports the syntax error here"}},
    {"the README's own example of a transition without '{ }'",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  Closed {\n    open Opened\n"
     "    lock Locked bolt\n  }\n  Opened *\n  Locked *\n}\n",
     {"6:16 syntax-error: a transition without actions takes '{ }' after its next state 'Opened'; "
      "without them 'lock' on line 7 is its action, and fsm2cpp reads on and stops on line 8: "
      "expected an action name or '{', found '}'",
      "  8:3 note: fsm2cpp reports the syntax error here"}},
    {"a head with one transition without '{ }', and the next head below it",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  Closed open Opened\n  Opened "
     "close Closed {}\n}\n",
     {"5:21 syntax-error: a transition without actions takes '{ }' after its next state 'Opened'; "
      "without them 'Opened' on line 6 is its action, and fsm2cpp reads on and stops on line 6: "
      "expected the next state's name, found '{'",
      "  6:23 note: fsm2cpp reports the syntax error here"}},
    {"a misspelt super state in a head",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  (Powered) *\n  Idle : Powerd "
     "{ on Idle {} }\n}\n",
     {"6:10 undefined-super-state: the super state 'Powerd' is never declared; did you mean "
      "'Powered'?"}},
    {"a misspelt super state, the nearest of those declared before",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  (Powered) *\n  (Paused) *\n  "
     "Idle : Pawsed *\n  (Pawse) *\n}\n",
     {"7:10 undefined-super-state: the super state 'Pawsed' is never declared; did you mean "
      "'Paused'?"}},
    {"FSMName instance, where a concrete state has a transition of its own",
     "FSMName instance\nContext C\nHeader c.h\n{\n  (P) { off Idle {} }\n  Idle : P { on Busy {} "
     "}\n  Busy : P *\n}\n",
     {"1:9 name-collision: the machine name 'instance' clashes with the generated code: the class "
      "of the state 'Idle' has a member 'instance', which hides the machine's class where its "
      "transitions' members name it; choose another name",
      "  6:14 note: the member of this transition takes the machine's class as its parameter"}},
    {"FSMName instance, and a concrete state's transition in a reopened block",
     "FSMName instance\nContext C\nHeader c.h\n{\n  (P) { off Idle {} on Busy {} }\n  Idle : P *\n"
     "  Busy : P *\n  Busy { stop Idle {} }\n}\n",
     {"1:9 name-collision: the machine name 'instance' clashes with the generated code: the class "
      "of the state 'Busy' has a member 'instance', which hides the machine's class where its "
      "transitions' members name it; choose another name",
      "  8:10 note: the member of this transition takes the machine's class as its parameter"}},
    {"FSMName instance_, with transitions in super states only, compiles",
     "FSMName instance_\nContext C\nHeader c.h\n{\n  (P) { off Idle {} on Busy {} }\n  Idle : P "
     "*\n  Busy : P *\n}\n",
     {}},
    {"names that g++ predefines as macros in its GNU dialects",
     "FSMName i386\nContext WIN32\nHeader c.h\n{\n  Closed { unix Closed linux }\n  sun *\n}\n",
     {"1:9 portability-keyword: 'i386' is a macro that g++ predefines on 32-bit x86 in its GNU "
      "dialects, and the generated code uses the machine's name as a C++ name: it compiles as "
      "C++17, but not as g++'s default -std=gnu++17; choose another name",
      "2:9 portability-keyword: 'WIN32' is a macro that g++ predefines on Windows in its GNU "
      "dialects, and the generated code uses the context's name as a C++ name: it compiles as "
      "C++17, but not as g++'s default -std=gnu++17; choose another name",
      "5:12 portability-keyword: 'unix' is a macro that g++ predefines on Unix-like systems in its "
      "GNU dialects, and the generated code uses an event's name as a C++ name: it compiles as "
      "C++17, but not as g++'s default -std=gnu++17; choose another name",
      "5:24 portability-keyword: 'linux' is a macro that g++ predefines on Linux in its GNU "
      "dialects, and the generated code uses an action's name as a C++ name: it compiles as "
      "C++17, but not as g++'s default -std=gnu++17; choose another name",
      "6:3 unreachable-state: no event leads from the starting state 'Closed' to the state 'sun'; "
      "add a transition to it, or remove it if it is not needed",
      "  5:3 note: the machine starts in 'Closed'"}},
    {"a head's kind error on the head, past a comment",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  (S) *\n  S\n  /* a comment */ "
     "{\n  }\n}\n",
     {"6:3 super-state-as-state: 'S' is a super state; a head without parentheses cannot reopen it "
      "as a concrete state: write (S) or choose another name (fsm2cpp reports it on line 7, where "
      "the token after the head stands)",
      "  5:4 note: 'S' is declared as a super state here"}},
    {"a head's kind error on the head, past a stray character",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  A *\n  (A)\n  ; {\n  }\n}\n",
     {"6:4 state-as-super-state: 'A' is a concrete state; it cannot be reopened as a super state: "
      "drop the parentheses or choose another name (fsm2cpp reports it on line 7, where the token "
      "after the head stands)",
      "  5:3 note: 'A' is declared as a concrete state here",
      "7:3 stray-characters: ';' is not part of the language; fsm2cpp copies it to standard "
      "output: remove it"}},
    {"stray characters as UTF-8, one character or more",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\n{\n  A go A {} ☕\n  B go A {} "
     "\xff\xfe"
     "\n}\n",
     {"5:13 stray-characters: '☕' is not part of the language; fsm2cpp copies it to standard "
      "output: remove it",
      "6:3 unreachable-state: no event leads from the starting state 'A' to the state 'B'; add a "
      "transition to it, or remove it if it is not needed",
      "  5:3 note: the machine starts in 'A'",
      "6:13 stray-characters: '\\xff\\xfe' are not part of the language; fsm2cpp copies them to "
      "standard output: remove them"}},
    {"a state class named SetState",
     "FSMName Se\nContext C\nHeader c.h\n{\n  t { go t {} }\n}\n",
     {"5:3 name-collision: the class of the state 't', 'SetState', clashes with the generated "
      "code: the members of the state classes call 'SetState' to change the state, which in that "
      "class and the classes derived from it finds the class instead; rename the state or the "
      "machine",
      "  5:7 note: the generated member of this transition calls 'SetState'"}},
    {"a state class named like the base class's member for an action",
     "FSMName Action\nContext C\nHeader c.h\n{\n  (X) { up Sub XState }\n  Sub : X *\n}\n",
     {"5:4 name-collision: the class of the state 'X', 'ActionXState', clashes with the generated "
      "code: the members of the state classes call 'ActionXState' to run the action 'XState', "
      "which in that class and the classes derived from it finds the class instead; rename the "
      "state, the machine or the action",
      "  5:16 note: the generated member of this transition calls 'ActionXState'"}},
    {"a literal suffix after the quote",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\"u8\"x\n{\n  A *\n}\n",
     {"4:11 bad-version-text: the word right after the double quote makes the generated string a "
      "user-defined literal, which no literal operator defines; write '\\\"' for a quote, or a "
      "blank before the next literal"}},
    {"R after the quote is a suffix, not a raw string",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\"R\"(x)\n{\n  A *\n}\n",
     {"4:11 bad-version-text: the word right after the double quote makes the generated string a "
      "user-defined literal, which no literal operator defines; write '\\\"' for a quote, or a "
      "blank before the next literal"}},
    {"a raw string's delimiter that g++ refuses",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\" R\"$(x)$\n{\n  A *\n}\n",
     {"4:12 bad-version-text: the raw string's delimiter in the version text holds a character "
      "that the compiler does not take there; use letters, digits and punctuation other than '$', "
      "'@' and '`'"}},
    {"a wide literal joined to the string",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\" L\"x\n{\n  A *\n}\n",
     {"4:12 bad-version-text: the version text joins a literal of wide, UTF-16 or UTF-32 "
      "characters to the generated string, which then cannot initialize its char array; write a "
      "plain or u8 literal"}},
    {"a ';' that leaves the generated quote open",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\";\n{\n  A *\n}\n",
     {"4:10 bad-version-text: the version text ends the generated declaration, and the closing "
      "quote that fsm2cpp writes after it opens a string that does not end; end the text with '//' "
      "or write '\\\"' for a quote"}},
    // Text after the quote that is code of its own: a warning where the line can build,
    // an error where it cannot whatever the code means.
    {"an empty declaration after the quote",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\";;//\n{\n  A *\n}\n",
     {addsCode}},
    {"a second declarator, closed by the generated quote",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\", y[] = \"2\n{\n  A "
     "*\n}\n",
     {addsCode}},
    {"a declaration of its own",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\"; int k;//\n{\n  A "
     "*\n}\n",
     {addsCode}},
    {"a declaration without its ';'",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\"; int k//\n{\n  A "
     "*\n}\n",
     {"4:17 bad-version-text: the code that the version text adds does not end its declaration "
      "with ';' before the line comment; add ';'"}},
    {"a statement outside a function",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\"; return;//\n{\n  A "
     "*\n}\n",
     {"4:13 bad-version-text: the version text goes on after the generated declaration with "
      "'return', which cannot begin a declaration outside a function; write '\\\"' for the quote "
      "that ends the string"}},
    {"a bracket left open",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\"; int k = (1;//\n{\n  "
     "A *\n}\n",
     {"4:21 bad-version-text: the code that the version text adds leaves this '(' open at the end "
      "of the generated line; close it, or write '\\\"' for the quote that ends the string"}},
    {"a block comment that does not end",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\"; int k; /* x\n{\n  "
     "A *\n}\n",
     {"4:20 bad-version-text: the block comment in the version text does not end on its line, and "
      "runs on through the generated code; close it with '*/'"}},
    {"a character that C++ has no use for outside a literal",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\"; @//\n{\n  A *\n}\n",
     {"4:13 bad-version-text: the version text puts '@' into the generated code outside a "
      "literal, where the compiler does not take it; write '\\\"' for the quote before it"}},
    {"a ';' and a line comment, which compile",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\";// the rest is a "
     "comment\n{\n  A *\n}\n",
     {}},
};

} // namespace

TEST(Messages, EachFindingAtItsPlaceWithItsTextAndNotes) {
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows each case that a change in
    // the checker affects; an ASSERT would stop at the first. On a failure the first list printed
    // is what the checker gave and the second what the table expects. The cases are taken by
    // reference, since each holds a string and a vector that a copy would duplicate. A new case
    // needs only an entry in the table.
    for (const MessageCase& c : messageCases)
        EXPECT_EQ(findingsOf(c.description), c.findings) << c.what;
}
