// The front end's diagnostics as findings: fsm2cpp's rejections in words that say what to
// change, each on the line fsm2cpp names.
#pragma once

#include "check/finding_list.h"
#include "language/parser.h"
#include "source/source_lines.h"

#include <vector>

namespace fsm2cpp {

// A run of adjacent bytes on one line that fsm2cpp echoes, for the checks of stray characters
// and comment openers.
struct EchoedRun {
    SourcePlace place;
    std::string bytes;
};

class FrontEndFindings : public DiagnosticSink, public TokenObserver {
  public:
    FrontEndFindings(FindingList& findings, const SourceLines& lines)
        : findings_(findings), lines_(lines) {}

    void report(const Diagnostic& diagnostic) override;
    void tokenTaken(int code, TokenRole role, std::string_view text,
                    const SourcePlace& place) override;

    // Adds to each naming error what the finished model knows (a super state declared later).
    void completeWith(const StateModel& model);

    const std::vector<EchoedRun>& echoedRuns() const { return echoed_; }
    // The place of the first token of the description; line 1 column 1 when there was none.
    SourcePlace firstTokenPlace() const { return firstToken_; }

  private:
    void reportSyntaxError(const Diagnostic& diagnostic);
    std::string expectedText(const Diagnostic& diagnostic) const;
    SourcePlace reportedPlace(const Diagnostic& diagnostic) const;

    FindingList& findings_;
    const SourceLines& lines_;
    std::vector<EchoedRun> echoed_;
    SourcePlace firstToken_{1, 1, 0};
    bool anyToken_ = false;
    int lastCode_ = END_OF_INPUT;
    TokenRole lastRole_ = TokenRole::PUNCTUATION;
    SourcePlace lastHeadPlace_;
    struct PendingSuperState {
        std::size_t finding;
        std::string name;
    };
    std::vector<PendingSuperState> undefinedSuperStates_;
};

} // namespace fsm2cpp
