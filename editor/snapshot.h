// One version of a document's text as an editor shows it, analysed once: the line table, the
// front end's analysis, fsmcheck's findings on it and the index of its names. Every editor
// feature (editor/features.h) reads one snapshot.
#pragma once

#include "analysis/analysis.h"
#include "check/checker.h"
#include "editor/index.h"
#include "source/line_table.h"

#include <string>

namespace fsm2cpp {

class Snapshot {
  public:
    Snapshot(std::string text, PositionEncoding encoding);
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    const std::string& text() const { return text_; }
    const LineTable& lines() const { return lines_; }
    const Analysis& analysis() const { return analysis_; }
    const CheckResult& findings() const { return findings_; }
    const DocumentIndex& index() const { return index_; }

  private:
    std::string text_; // as the editor holds it
    LineTable lines_;
    Analysis analysis_;
    CheckResult findings_;
    DocumentIndex index_;
};

} // namespace fsm2cpp
