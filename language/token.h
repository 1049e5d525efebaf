// The codes the scanner returns. Punctuation is returned as the character's own code.
#pragma once

namespace fsm2cpp {

enum TokenCode : int {
    END_OF_INPUT = 0,
    WORD = 257,
    VERSION_LINE = 258,
    FSMNAME_KW = 260,
    CONTEXT_KW = 261,
    HEADER_KW = 262,
    INITIAL_KW = 263,
};

// Every spelling that is a keyword; any other mix of case is a name.
struct KeywordSpelling {
    const char* text;
    TokenCode code;
};
inline constexpr KeywordSpelling keywordSpellings[] = {
    {"FSMNAME", FSMNAME_KW}, {"fsmname", FSMNAME_KW}, {"FSMName", FSMNAME_KW},
    {"FsmName", FSMNAME_KW}, {"CONTEXT", CONTEXT_KW}, {"context", CONTEXT_KW},
    {"Context", CONTEXT_KW}, {"HEADER", HEADER_KW},   {"Header", HEADER_KW},
    {"header", HEADER_KW},   {"INITIAL", INITIAL_KW}, {"Initial", INITIAL_KW},
    {"initial", INITIAL_KW},
};

// A word that begins with one of these takes the rest of its line as a version line.
inline constexpr const char* versionKeywords[] = {"Version", "version", "VERSION"};

} // namespace fsm2cpp
