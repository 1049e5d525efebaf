// fsmcheck's analysis of one description: every problem that fsm2cpp would reject or that would
// stop the generated C++ from compiling, and warnings, each with a code, a place and a text that
// says what to change. The language server publishes the same findings.
#pragma once

#include "analysis/analysis.h"
#include "language/input.h"
#include "source/diagnostic.h"

#include <string>
#include <string_view>
#include <vector>

namespace fsm2cpp {

enum class Severity { ERROR, WARNING };

struct FindingNote {
    SourcePlace place;
    std::string message;
};

// A change to the text after the text-mode layer: lines count from 1, columns are 1-based byte
// columns, and the end is exclusive; an insertion has its end at its start.
struct TextEdit {
    int line = 1;
    int column = 1;
    int endLine = 1;
    int endColumn = 1;
    std::string replacement;
};

// A mechanical repair of a finding: applied together, its edits make the finding go away.
struct FixIt {
    std::string title;
    std::vector<TextEdit> edits;
};

struct Finding {
    Severity severity = Severity::ERROR;
    std::string code;  // stable, explained in fsmcheck(1)
    SourcePlace place; // the line is the one fsm2cpp names, where it names one
    std::string message;
    std::vector<FindingNote> notes;
    std::vector<FixIt> fixes; // none when no repair is mechanical
};

struct CheckOptions {
    std::vector<std::string> disabledCodes; // warnings not to report
    bool warningsAsErrors = false;
};

struct CheckResult {
    std::vector<Finding> findings; // in order of position
    int readErrorNumber = 0;       // not 0: the input could not be read to its end
    std::string text;              // the input as the scanner saw it, for showing its lines
};

// Checks a description from its analysis: its tokens, diagnostics and model.
CheckResult checkAnalysis(const Analysis& analysis, const CheckOptions& options);

// Checks the description that the raw reads deliver.
CheckResult checkDescription(RawRead read, const CheckOptions& options);

// Checks a description held in memory.
inline CheckResult checkText(std::string_view text, const CheckOptions& options) {
    return checkDescription(readText(text), options);
}

// Every code a finding may carry, with its severity and a one-line summary.
struct CheckCode {
    std::string_view code;
    Severity severity;
    std::string_view summary;
};

inline constexpr CheckCode checkCodes[] = {
    {"syntax-error", Severity::ERROR, "the description does not follow the grammar"},
    {"scanner-limit", Severity::ERROR, "a token with its look-ahead outgrows the scanner"},
    {"super-state-as-state", Severity::ERROR, "a concrete state or next state is a super state"},
    {"state-as-super-state", Severity::ERROR, "a super state's name is a concrete state"},
    {"undefined-super-state", Severity::ERROR, "a derived state names an undeclared super state"},
    {"undeclared-state", Severity::ERROR, "a state name that no head declares"},
    {"missing-machine-name", Severity::ERROR, "no FSMName item"},
    {"missing-context", Severity::ERROR, "no Context item"},
    {"missing-header", Severity::ERROR, "no Header to declare the context class"},
    {"header-is-implementation", Severity::ERROR, "a Header names the generated .cpp file"},
    {"cxx-keyword", Severity::ERROR, "a C++ keyword where the name becomes a C++ name"},
    {"invalid-cxx-name", Severity::ERROR, "a '.' in a name that becomes a C++ name"},
    {"name-collision", Severity::ERROR, "a name that clashes with the generated code"},
    {"duplicate-transition", Severity::ERROR, "two transitions of one state on one event"},
    {"super-state-target", Severity::ERROR, "a next state or Initial names a super state"},
    {"no-start-state", Severity::ERROR, "no concrete state to start in"},
    {"bad-version-text", Severity::ERROR, "the version text breaks the generated string"},
    {"file-name-too-long", Severity::ERROR, "a file name longer than 255 bytes"},
    {"stray-characters", Severity::WARNING, "characters that fsm2cpp copies to standard output"},
    {"unclosed-comment", Severity::WARNING, "a \"/*\" whose line has no \"*/\""},
    {"repeated-header-item", Severity::WARNING, "a header item that replaces an earlier one"},
    {"unreachable-state", Severity::WARNING, "a state that no event can reach"},
    {"action-calls-event", Severity::WARNING, "an action named like an event"},
    {"double-underscore", Severity::WARNING, "a name with \"__\", reserved in C++"},
    {"version-escape", Severity::WARNING, "an unknown escape in the version text"},
    {"unknown-directive", Severity::WARNING, "a fsmcheck comment that names no known warning"},
};

// The code's entry, or none when there is no such code.
const CheckCode* findCheckCode(std::string_view code);

} // namespace fsm2cpp
