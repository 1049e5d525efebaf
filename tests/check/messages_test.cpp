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
    // Filled in the order the checker returns its findings, with no sorting here, and later
    // compared as a whole vector. A finding too many, one too few or two swapped therefore fail
    // the case just as a changed text does.
    std::vector<std::string> lines;
    // Takes the line and the first column only. Where a place ends does not show in these lines;
    // the caret and JSON tests of the program cover that.
    auto at = [](const SourcePlace& place) {
        return std::to_string(place.line) + ":" + std::to_string(place.firstColumn);
    };
    // The loop reads findings as a data member of the call's result, so the result lives until the
    // loop ends even if it is a temporary. Reaching it through a function that returns a reference
    // would not give that guarantee before C++23. The default CheckOptions let warnings such as
    // stray-characters through beside the errors.
    for (const Finding& finding : checkText(description, CheckOptions{}).findings) {
        // The severity is left out of the line, so a code that turns from warning to error changes
        // nothing here; the program's tests compare the words "error" and "warning".
        lines.push_back(at(finding.place) + " " + finding.code + ": " + finding.message);
        // Notes follow their finding directly and are indented by two blanks. That ties a note to
        // its finding in the flat list: a note attached to another finding moves to another
        // position, and the comparison fails.
        for (const FindingNote& note : finding.notes)
            lines.push_back("  " + at(note.place) + " note: " + note.message);
    }
    // A description without findings gives an empty vector, which is what the last case of the
    // table expects.
    return lines;
}

// An aggregate filled by position, so the order of the members is the order of the braces in the
// table. A new member belongs at the end, or every entry has to change.
struct MessageCase {
    // Printed when the comparison fails, which makes it the way to find the entry: the failure's
    // own line number is the same for the whole table.
    const char* what;
    std::string description;
    // Findings and notes share one list, so one finding with two notes takes three entries. Long
    // entries are adjacent literals that the compiler joins; the comma alone separates two
    // entries, and a forgotten one merges two expected lines into one.
    std::vector<std::string> findings;
};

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
     {"5:15 undefined-super-state: the super state 'Missing' is not declared before this head; "
      "declare (Missing) earlier in the state list"}},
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
    {"a ';' and a line comment, which compile",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nVersion 1\";// the rest is a "
     "comment\n{\n  A *\n}\n",
     {}},
};

} // namespace

// A single test walks the whole table, so a new case needs an entry and no new code. The version
// line entries turn on what follows the first double quote, which closes the generated string: in
// 1"u8 the word at column 11 touches the quote and is a suffix, while in 1" L"x the blank makes
// the L at column 12 start a new literal.
TEST(Messages, EachFindingAtItsPlaceWithItsTextAndNotes) {
    // EXPECT_EQ rather than ASSERT_EQ lets the loop go on after a mismatch, so one run shows all
    // the cases that a change of a message touches.
    for (const MessageCase& c : messageCases)
        EXPECT_EQ(findingsOf(c.description), c.findings) << c.what;
}
