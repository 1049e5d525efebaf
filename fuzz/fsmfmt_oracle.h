// The formatter's guarantees as one check, for the fuzzer and the tests: formatting the output
// again changes nothing; every comment and every stray character is still there, in order, and
// each comment between the same tokens, still starting its line or following its token where
// it did; the tokens are the same (a version line's text byte for byte); what fsm2cpp makes of
// the text, its files, its standard output and its diagnostics, is the same but for the line
// numbers of a naming error; and fsmcheck finds the same, its verdict and its findings, but for
// their places. The check runs the front end, the code generator and the checker in the
// process; the tests also run the real fsm2cpp on both texts.
#pragma once

#include <string>
#include <string_view>

namespace fsm2cpp {

struct OracleVerdict {
    bool formatted = false; // false: the input does not parse, and nothing was checked
    std::string output;     // the formatted text
    std::string broken;     // empty when every guarantee holds; else the first that fails
};

OracleVerdict checkFormatting(std::string_view rawText);

} // namespace fsm2cpp
