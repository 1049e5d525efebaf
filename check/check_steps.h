// The checks that the checker runs, in the order of the Check enum, each on what the ones
// before it found. A check adds only the codes whose rows name it (check/codes.h).
#pragma once

#include "analysis/analysis.h"
#include "check/finding_list.h"
#include "check/fixes.h"
#include "check/front_end_summary.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace fsm2cpp {

// A "// fsmcheck: ..." comment that the checker could not read, for the directives' check.
struct DirectiveProblem {
    SourcePlace place;
    std::string message;
};

// Codes silenced by "// fsmcheck: disable=CODE[,CODE]" comments: for the next line, or for the
// whole file when the comment stands before the first token.
struct Directives {
    std::unordered_set<Code> wholeFile;
    std::unordered_set<std::string> byLine; // the line silenced and the code, as "LINE:CODE"
    std::vector<DirectiveProblem> problems;
};

// The directives of the text, whose lines are given.
Directives readDirectives(std::string_view text, const SourceLines& lines, int firstTokenLine);

// The place of the first token the parser took; line 1 column 1 when it took none.
SourcePlace firstTakenTokenPlace(const Analysis& analysis);

struct CheckContext {
    CheckContext(const Analysis& analysis, bool fixes)
        : analysis(analysis), model(*analysis.model), lines(analysis.lines),
          start(firstTakenTokenPlace(analysis)),
          directives(readDirectives(analysis.text, lines, start.line)), fixes(fixes) {}

    const Analysis& analysis;
    const StateModel& model;
    const SourceLines& lines;
    SourcePlace start; // where the findings about the whole description stand
    Directives directives;
    bool fixes; // whether to make the findings' fixes
    // Set by the front end's check.
    FrontEndSummary frontEnd;
    // The description was read through its closing "}" and the front end found no error: a
    // declaration in error is left out of the model, so the checks of the whole machine would
    // only repeat that error in other words.
    bool complete = false;

    // The states, each before its sub states; made on first use.
    const std::vector<const State*>& statesDepthFirst() {
        if (!statesMade_) {
            statesMade_ = true;
            forEachStateDepthFirst(model.topStates,
                                   [&](const State& state) { states_.push_back(&state); });
        }
        return states_;
    }

    // The fixes that rename a name everywhere, given their edits after the last check.
    PendingRenames renames;

  private:
    bool statesMade_ = false;
    std::vector<const State*> states_;
};

void checkFrontEnd(CheckContext& context, FindingList& findings);
void checkDirectives(CheckContext& context, FindingList& findings);
void checkRequiredItems(CheckContext& context, FindingList& findings);
void checkFileNames(CheckContext& context, FindingList& findings);
void checkCxxNames(CheckContext& context, FindingList& findings);
void checkGeneratedNames(CheckContext& context, FindingList& findings);
void checkTransitions(CheckContext& context, FindingList& findings);
void checkVersionText(CheckContext& context, FindingList& findings);
void checkRepeatedItems(CheckContext& context, FindingList& findings);
void checkReachability(CheckContext& context, FindingList& findings);
void checkActionNames(CheckContext& context, FindingList& findings);
void checkDoubleUnderscores(CheckContext& context, FindingList& findings);
void checkEchoedText(CheckContext& context, FindingList& findings);

} // namespace fsm2cpp
