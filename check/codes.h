// fsmcheck's codes: one enum, and one table that gives each code its name, severity, summary,
// the check that reports it and its explanation with an example and the fix. The checker runs
// its checks from the table, fsmcheck --explain prints a row, and the man page's lists of
// errors and warnings are made from it (a test holds the page to the table).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fsm2cpp {

// The severity in a code's row decides whether users can switch the code off: isDisabled refuses
// every row that is not a WARNING, so turning a row into an ERROR also makes existing requests to
// disable it ineffective. The option warningsAsErrors changes only the findings that are left
// after silencing, never the rows, so a warning stays possible to disable under it.
enum class Severity { ERROR, WARNING };

// In the order of the table's rows, errors first.
enum class Code : std::uint8_t {
    // Each value is the index of its row, so this one, 0, is codeEntries[0]. A code that is added
    // or moved needs its row at the same index.
    SYNTAX_ERROR,
    // The row's example describes the input in words and is not itself such an input: its comment
    // is far shorter than the limit. The same holds for the header name in the example of
    // FILE_NAME_TOO_LONG.
    SCANNER_LIMIT,
    // The order of the description separates this code from SUPER_STATE_TARGET. Here (Powered)
    // stands above the transition that names it, so the front end already knows it as a super
    // state; were it declared only below, the mistake would belong to Check::TRANSITIONS.
    SUPER_STATE_AS_STATE,
    // The reverse mix-up: the example declares Closed without parentheses and then derives Opened
    // from it.
    STATE_AS_SUPER_STATE,
    // Super states have to be declared before use, so the example is wrong merely because
    // (Powered) stands one line below "Closed : Powered". A next state has no such rule: in the
    // example of UNREACHABLE_STATE, Closed leads to Opened, whose head follows.
    UNDEFINED_SUPER_STATE,
    // Here order plays no part, as no head anywhere declares the name. In the example Opened is
    // declared, but the transition says Opend.
    UNDECLARED_STATE,
    // The examples of this code and the next two write out their header items, because
    // FSM2CPP_DOOR_ITEMS would supply the very item that has to be missing.
    MISSING_MACHINE_NAME,
    MISSING_CONTEXT,
    // Can also be reported when there is a Header item. FSMName Door makes fsm2cpp write door.h,
    // so "Header door.h" alone leads back to the generated header and leaves the context class
    // undeclared.
    MISSING_HEADER,
    // The example keeps "Header doorControl.h" beside door.cpp, so that the context class still
    // has a header and MISSING_HEADER does not apply as well.
    HEADER_IS_IMPLEMENTATION,
    // What counts is where the name ends up. As an event, delete would become a member's name; as
    // a state of the machine Door it only becomes part of the class name DoordeleteState, which is
    // valid.
    CXX_KEYWORD,
    // Wider than CXX_KEYWORD, since being only a part of a C++ name does not help here: a state
    // a.b of the machine Door would give the class name Doora.bState.
    INVALID_CXX_NAME,
    NAME_COLLISION,
    // The next states play no part: the example's two transitions lead to Opened and to Closed,
    // yet both would declare the member open.
    DUPLICATE_TRANSITION,
    // In the example, Closed names Later before the head "(Later)" shows that it is a super state.
    SUPER_STATE_TARGET,
    // The example does declare a state, but only one in parentheses, which has no instance to
    // start in.
    NO_START_STATE,
    // The error among the three codes of Check::VERSION_TEXT, so that check runs even with both of
    // its warnings disabled. In the example the quote after the 4 closes the generated literal,
    // and the bare word display follows it.
    BAD_VERSION_TEXT,
    FILE_NAME_TOO_LONG,
    // The first warning, at index 18 after the 18 errors. The assertion on the rows compares codes
    // only, so it does not notice an error placed among the warnings. The stray character of the
    // example is the ';' after the transition block.
    STRAY_CHARACTERS,
    UNCLOSED_COMMENT,
    // The last one given counts, so the example's machine is Gate and not Door. Header is not
    // among these items, as a description may have several.
    REPEATED_HEADER_ITEM,
    // In the example the machine starts in Closed, and open leads to Opened, which has no
    // transitions. Nothing leads to Locked, so Locked is the unreachable one.
    UNREACHABLE_STATE,
    // In the example close is an action in Closed and an event in Opened.
    ACTION_CALLS_EVENT,
    // The role of the name decides the severity: GetState as an event is a NAME_COLLISION error,
    // while as an action it compiles and calls the wrong function, hence a warning.
    ACTION_CALLS_MEMBER,
    // A warning because the code still builds as strict C++17, unlike with CXX_KEYWORD, which
    // comes from the same check.
    PORTABILITY_KEYWORD,
    DOUBLE_UNDERSCORE,
    // Differs from BAD_VERSION_TEXT in that the literal still compiles: \q only draws a compiler
    // warning.
    VERSION_ESCAPE,
    // In the example the quote after 1 ends the literal, the first ';' ends its declaration, "int
    // build = 7;" is the added code, and the // hides the generated closing quote.
    VERSION_ADDS_CODE,
    // Has to stay the last code, or codeCount has to name the new last one.
    UNKNOWN_DIRECTIVE,
};

// The checks, in the order the checker runs them. Each reports the codes whose rows name it.
enum class Check : std::uint8_t {
    // Has to run first, because it sets frontEnd and complete in the context for the checks after
    // it. It cannot be skipped, as its codes are all errors.
    FRONT_END,          // what fsm2cpp's front end rejects
    // Disabling unknown-directive skips this check, but the directives themselves still work: the
    // constructor of CheckContext has read them before any check runs.
    DIRECTIVES,         // the "fsmcheck:" comments
    REQUIRED_ITEMS,     // the header items the generated code needs, and a state to start in
    FILE_NAMES,         // the lengths of the files' names
    // Reports two errors and one warning, so disabling the warning drops its findings afterwards
    // without skipping the check.
    CXX_NAMES,          // the names that become C++ names, as C++ words
    GENERATED_NAMES,    // the names against the names the generated code declares and uses
    TRANSITIONS,        // duplicate transitions and super states as targets
    VERSION_TEXT,       // the version text as a string literal
    REPEATED_ITEMS,     // header items given again
    REACHABILITY,       // states that no event reaches
    // Skipped only when both of its warnings are disabled for the whole description.
    ACTION_NAMES,       // actions that the generated code calls as something else
    DOUBLE_UNDERSCORES, // names that C++ reserves
    // stepsInOrder takes the number of checks from this value, so it has to stay last or be
    // replaced there.
    ECHOED_TEXT,        // bytes that fsm2cpp copies to standard output
};

// The rows fill these fields by position. The last four are all string views in a row, so the
// compiler accepts a row that swaps, say, its summary and its explanation; the order needs care
// when a row is written. The views refer to string literals, which last as long as the program.
struct CodeEntry {
    Code code;
    // isDisabled compares it exactly with the names in the options, so renaming a code stops
    // existing settings from matching it.
    std::string_view name; // as fsmcheck shows it: "undeclared-state"
    Severity severity;
    // isWanted goes by this field. A row that names another check than the one reporting its code
    // can get that check skipped while the code is still wanted.
    Check check;
    std::string_view summary;     // one line
    std::string_view explanation; // what is wrong and why, in sentences
    std::string_view example;     // a small description with the mistake, lines ending in "\n"
    std::string_view fix;         // what to change, a sentence
};

// 28 + 1 = 29 rows. The array takes its size from here, so a row too many does not compile.
inline constexpr std::size_t codeCount = static_cast<std::size_t>(Code::UNKNOWN_DIRECTIVE) + 1;

// The header items of the examples.
#define FSM2CPP_DOOR_ITEMS "FSMName Door\nContext DoorControl\nHeader doorControl.h\n"

// The table, a row for each code in the order of the enum.
inline constexpr CodeEntry codeEntries[codeCount] = {
    {Code::SYNTAX_ERROR, "syntax-error", Severity::ERROR, Check::FRONT_END,
     "the description does not follow the grammar",
     "The text names the token found, or the end of the input, says in words what could have "
     "stood there, and names the line where the construct left open began. When a brace is "
     "missing, a note shows the \"{\" left open and the line where its \"}\" most likely "
     "belongs. A keyword in any of its spellings cannot be a name; a word that begins with "
     "Version, version or VERSION takes the rest of its line as a version line, wherever it "
     "stands.",
     FSM2CPP_DOOR_ITEMS "{\n  Initial Closed\n}\n", "write what the text expects."},
    {Code::SCANNER_LIMIT, "scanner-limit", Severity::ERROR, Check::FRONT_END,
     "a token with its look-ahead outgrows the scanner",
     "A name, a line comment, a version line, or a line with a block comment, is longer than "
     "the 16,382 bytes that the scanner of fsm2cpp can hold. The example stands for a line "
     "comment of 16,400 bytes.",
     FSM2CPP_DOOR_ITEMS "// (a comment of 16,400 bytes on one line)\n{\n}\n", "shorten it."},
    {Code::SUPER_STATE_AS_STATE, "super-state-as-state", Severity::ERROR, Check::FRONT_END,
     "a concrete state or next state is a super state",
     "A plain head, or a transition's next state, names a super state declared before; a super "
     "state has no instance to be in.",
     FSM2CPP_DOOR_ITEMS "{\n  (Powered) *\n  Closed : Powered { open Powered {} }\n}\n",
     "name a concrete state, or write the super state in parentheses."},
    {Code::STATE_AS_SUPER_STATE, "state-as-super-state", Severity::ERROR, Check::FRONT_END,
     "a super state's name is a concrete state",
     "A head in parentheses, or the super state after a colon, names a concrete state.",
     FSM2CPP_DOOR_ITEMS "{\n  Closed *\n  Opened : Closed *\n}\n",
     "derive from a state declared in parentheses."},
    {Code::UNDEFINED_SUPER_STATE, "undefined-super-state", Severity::ERROR, Check::FRONT_END,
     "a derived state names an undeclared super state",
     "A new derived state names a super state that is not declared before it. A super state "
     "declared later is to be declared earlier; a name declared nowhere is taken for a "
     "misspelling, with the super states declared before the head nearest to it as \"did you "
     "mean\". The derived state still counts as declared, so its name draws no further error.",
     FSM2CPP_DOOR_ITEMS "{\n  Closed : Powered *\n  (Powered) *\n}\n",
     "declare the super state first."},
    {Code::UNDECLARED_STATE, "undeclared-state", Severity::ERROR, Check::FRONT_END,
     "a state name that no head declares",
     "A name used by Initial or as a next state is declared by no head; every such name is "
     "reported, at its first mention, with the declared names nearest to it.",
     FSM2CPP_DOOR_ITEMS "{\n  Closed { open Opend {} }\n  Opened *\n}\n",
     "add a block for the state, or correct the name."},
    {Code::MISSING_MACHINE_NAME, "missing-machine-name", Severity::ERROR, Check::REQUIRED_ITEMS,
     "no FSMName item",
     "The description has no FSMName item; the generated classes and files are named after the "
     "machine.",
     "Context DoorControl\nHeader doorControl.h\n{\n  Closed *\n}\n", "add 'FSMName Door'."},
    {Code::MISSING_CONTEXT, "missing-context", Severity::ERROR, Check::REQUIRED_ITEMS,
     "no Context item",
     "The description has no Context item; the generated machine derives from the context "
     "class.",
     "FSMName Door\nHeader doorControl.h\n{\n  Closed *\n}\n", "add 'Context DoorControl'."},
    {Code::MISSING_HEADER, "missing-header", Severity::ERROR, Check::REQUIRED_ITEMS,
     "no Header to declare the context class",
     "No Header item names a header that can declare the context class, or the only one names "
     "the header that fsm2cpp writes itself (FSMName Door with Header door.h).",
     "FSMName Door\nContext DoorControl\n{\n  Closed *\n}\n", "add 'Header doorControl.h'."},
    {Code::HEADER_IS_IMPLEMENTATION, "header-is-implementation", Severity::ERROR,
     Check::REQUIRED_ITEMS, "a Header names the generated .cpp file",
     "A Header item names the implementation file that fsm2cpp writes, which the generated "
     "header cannot include.",
     "FSMName Door\nContext DoorControl\nHeader doorControl.h\nHeader door.cpp\n{\n  Closed "
     "*\n}\n",
     "name the context class's header."},
    {Code::CXX_KEYWORD, "cxx-keyword", Severity::ERROR, Check::CXX_NAMES,
     "a C++ keyword where the name becomes a C++ name",
     "A keyword of C++17 stands where the name becomes a C++ name: the machine's, the "
     "context's, an event's or an action's name. A state's name goes only into its class's name "
     "and a string, so a keyword is fine there.",
     FSM2CPP_DOOR_ITEMS "{\n  Closed { delete Closed {} }\n}\n", "choose another name."},
    {Code::INVALID_CXX_NAME, "invalid-cxx-name", Severity::ERROR, Check::CXX_NAMES,
     "a '.' in a name that becomes a C++ name",
     "A name that becomes a C++ name, or a part of one, holds a '.'.",
     "FSMName door.v2\nContext DoorControl\nHeader doorControl.h\n{\n  Closed *\n}\n",
     "use letters, digits and '_' only."},
    {Code::NAME_COLLISION, "name-collision", Severity::ERROR, Check::GENERATED_NAMES,
     "a name that clashes with the generated code",
     "A name clashes with what the generated code declares, includes or uses: a type or macro "
     "of <stddef.h> (size_t, NULL, offsetof, ...), std, the members of the generated classes "
     "(GetState, SetState, itsState, StateName, FSMError, Action followed by an action's "
     "name, and instance and instance_, which only the class of a concrete state with "
     "transitions of its own makes clash with the machine's name), or the generated classes' own "
     "names: the machine's, "
     "MachineState, and MachineStateNameState for each state, which may also compose into a "
     "name that the generated code uses, as FSMName Se with a state t gives a class SetState.",
     FSM2CPP_DOOR_ITEMS "{\n  Closed { GetState Closed {} }\n}\n",
     "rename the event, action, state, machine or context."},
    {Code::DUPLICATE_TRANSITION, "duplicate-transition", Severity::ERROR, Check::TRANSITIONS,
     "two transitions of one state on one event",
     "A state has two transitions on one event, also across reopened blocks. The generated "
     "class would declare the member twice.",
     FSM2CPP_DOOR_ITEMS
     "{\n  Closed {\n    open Opened {}\n    open Closed {}\n  }\n  Opened *\n}\n",
     "keep one."},
    {Code::SUPER_STATE_TARGET, "super-state-target", Severity::ERROR, Check::TRANSITIONS,
     "a next state or Initial names a super state",
     "A next state, or Initial, names a super state that is declared only later, which has no "
     "instance.",
     FSM2CPP_DOOR_ITEMS "{\n  Closed { wait Later {} }\n  (Later) *\n}\n",
     "name a concrete sub state."},
    {Code::NO_START_STATE, "no-start-state", Severity::ERROR, Check::REQUIRED_ITEMS,
     "no concrete state to start in",
     "There is no Initial item and no concrete state, so the machine has no state to start in.",
     FSM2CPP_DOOR_ITEMS "{\n  (Powered) *\n}\n", "declare a concrete state."},
    {Code::BAD_VERSION_TEXT, "bad-version-text", Severity::ERROR, Check::VERSION_TEXT,
     "the version text breaks the generated string",
     "The version text, which goes between the quotes of a generated string literal unchanged, "
     "breaks it: a trailing backslash, a \\x without hex digits, an incomplete universal "
     "character name, a carriage return, a raw string that does not end or whose delimiter "
     "the compiler refuses, a double quote followed by a word (a user-defined literal), or a "
     "double quote that ends the literal and is followed neither by another plain or u8 "
     "literal nor by ',' or ';' with code that can build (version-adds-code).",
     FSM2CPP_DOOR_ITEMS "Version 2.1 for the 4\" display\n{\n  Closed *\n}\n",
     "write \\\\ for a backslash and \\\" for a quote."},
    {Code::FILE_NAME_TOO_LONG, "file-name-too-long", Severity::ERROR, Check::FILE_NAMES,
     "a file name longer than 255 bytes",
     "The machine's implementation file name, or a header's name, is longer than 255 bytes. The "
     "example stands for a header's name of 300 bytes.",
     FSM2CPP_DOOR_ITEMS "Header (a name of 300 bytes)\n{\n  Closed *\n}\n", "shorten the name."},
    {Code::STRAY_CHARACTERS, "stray-characters", Severity::WARNING, Check::ECHOED_TEXT,
     "characters that fsm2cpp copies to standard output",
     "Characters that are not part of the language, which fsm2cpp copies to standard output.",
     FSM2CPP_DOOR_ITEMS "{\n  Closed { open Closed {} };\n}\n", "remove them."},
    {Code::UNCLOSED_COMMENT, "unclosed-comment", Severity::WARNING, Check::ECHOED_TEXT,
     "a \"/*\" whose line has no \"*/\"",
     "A /* whose line has no */: comments cannot span lines, so the rest is read as the "
     "description.",
     FSM2CPP_DOOR_ITEMS "{\n  Closed { open Closed {} } /*\n}\n",
     "close it on its line, or use //."},
    {Code::REPEATED_HEADER_ITEM, "repeated-header-item", Severity::WARNING, Check::REPEATED_ITEMS,
     "a header item that replaces an earlier one",
     "An FSMName, Context, Initial or version line given again replaces the earlier one.",
     FSM2CPP_DOOR_ITEMS "FSMName Gate\n{\n  Closed *\n}\n", "remove one of them."},
    {Code::UNREACHABLE_STATE, "unreachable-state", Severity::WARNING, Check::REACHABILITY,
     "a state that no event can reach",
     "No chain of events leads from the starting state to this concrete state, counting the "
     "transitions that sub states take from their super states.",
     FSM2CPP_DOOR_ITEMS
     "Initial Closed\n{\n  Closed { open Opened {} }\n  Opened *\n  Locked *\n}\n",
     "add a transition to it, or remove it."},
    {Code::ACTION_CALLS_EVENT, "action-calls-event", Severity::WARNING, Check::ACTION_NAMES,
     "an action named like an event",
     "An action has the name of an event, so the generated code calls the machine's event "
     "instead of the context's action: the code compiles, and the action never runs.",
     FSM2CPP_DOOR_ITEMS "{\n  Closed { open Opened close }\n  Opened { close Closed {} }\n}\n",
     "rename one of them."},
    {Code::ACTION_CALLS_MEMBER, "action-calls-member", Severity::WARNING, Check::ACTION_NAMES,
     "an action named like a machine member function",
     "An action has the name of a member function of the generated machine class (GetState), "
     "so the generated code calls that member instead of the context's action: the code "
     "compiles, and the action never runs.",
     FSM2CPP_DOOR_ITEMS "{\n  Closed { open Closed GetState }\n}\n", "rename the action."},
    {Code::PORTABILITY_KEYWORD, "portability-keyword", Severity::WARNING, Check::CXX_NAMES,
     "a name that later C++ or GNU C++ reserves",
     "A name that becomes a C++ name is a keyword from C++20 on (concept, requires, co_await, "
     "co_yield, co_return, char8_t, consteval, constinit), a keyword of GNU C++ (typeof), or "
     "a macro that g++ and clang++ predefine in their GNU dialects and not in strict C++ "
     "(unix, linux, i386, mips, MIPSEB, MIPSEL, sparc, sun, WIN32, WIN64, WINNT, each on its "
     "targets). The generated code compiles as C++17, and fails as C++20 or, for typeof and "
     "the macros, in g++'s default -std=gnu++17. The module words import and module are no "
     "keywords where the "
     "generated code puts a name, and compile in every dialect.",
     FSM2CPP_DOOR_ITEMS "{\n  Closed { concept Closed {} }\n}\n", "choose another name."},
    {Code::DOUBLE_UNDERSCORE, "double-underscore", Severity::WARNING, Check::DOUBLE_UNDERSCORES,
     "a name with \"__\", reserved in C++",
     "A name holds __, which C++ reserves for the compiler and its library.",
     FSM2CPP_DOOR_ITEMS "{\n  Closed { open__now Closed {} }\n}\n", "use a single _."},
    {Code::VERSION_ESCAPE, "version-escape", Severity::WARNING, Check::VERSION_TEXT,
     "an unknown escape in the version text",
     "The version text holds an escape that C++ does not know, such as \\q, or one out of range "
     "for a char; the compiler warns.",
     FSM2CPP_DOOR_ITEMS "Version 1.0\\q\n{\n  Closed *\n}\n", "write \\\\ for a backslash."},
    {Code::VERSION_ADDS_CODE, "version-adds-code", Severity::WARNING, Check::VERSION_TEXT,
     "a version text that adds C++ code of its own",
     "A double quote in the version text ends the generated string literal, and the rest of "
     "the text goes into the generated implementation file as code: a second declarator after "
     "a ',', or declarations after a ';'. fsmcheck does not compile that code; it reports an "
     "error where the line cannot build whatever the code means (a literal or block comment "
     "that does not end, a stray character, brackets that do not pair, a declaration that "
     "starts with a statement, no ';' at its end) and warns of the rest, which builds as the "
     "compiler accepts the added code. A text that only ends the string and comments out the "
     "rest, as 1\";//, adds no code.",
     FSM2CPP_DOOR_ITEMS "Version 1\"; int build = 7;//\n{\n  Closed *\n}\n",
     "write \\\" for a quote that belongs to the version."},
    {Code::UNKNOWN_DIRECTIVE, "unknown-directive", Severity::WARNING, Check::DIRECTIVES,
     "a fsmcheck comment that names no known warning",
     "A fsmcheck: comment that does not read disable=, or names no warning; errors cannot be "
     "disabled.",
     "// fsmcheck: disable=syntax-error\n" FSM2CPP_DOOR_ITEMS "{\n  Closed *\n}\n",
     "name warnings only, as in '// fsmcheck: disable=unreachable-state'."},
};

#undef FSM2CPP_DOOR_ITEMS

// Each row stands at its code's index, so that entryOf is an index.
constexpr bool codeRowsInOrder() {
    // Also catches a row too few: the array's last entry would then be zero-initialised and hold
    // the code 0, SYNTAX_ERROR, where index 28 is expected.
    for (std::size_t i = 0; i < codeCount; ++i)
        if (static_cast<std::size_t>(codeEntries[i].code) != i)
            return false;
    return true;
}
static_assert(codeRowsInOrder(), "the rows of codeEntries follow the order of Code");

// The code has to be one of the enumerators, as the index is not checked: a number of 29 or more
// cast to Code would read past the table. The reference is to the table's own row, so callers may
// keep it.
constexpr const CodeEntry& entryOf(Code code) {
    return codeEntries[static_cast<std::size_t>(code)];
}
// The entry of the code's name, or none when no code has that name.
const CodeEntry* findCode(std::string_view name);

// What fsmcheck --explain prints: the code, its severity and summary, the explanation, the
// example and the fix.
std::string explanationText(const CodeEntry& entry);
// The man page's sections ERRORS and WARNINGS, in man(7) macros, from the table.
std::string manPageSections();

} // namespace fsm2cpp
