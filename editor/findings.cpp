/*
 * Turns the checker's findings into what an editor shows. editorFinding copies a finding's fields
 * and has spanOf and editorFix translate its places, notes and fixes through the line table into
 * positions of the document's text. One editorFindings overload takes a snapshot and draws the
 * findings, line table and line ends from it for the other. fixableFindings runs the same
 * conversion on the findings that carry a fix and meet a requested range.
 */
#include "editor/features.h"

#include <algorithm>

namespace fsm2cpp {

namespace {

// A replacement's line feeds as the text writes its line ends.
std::string withLineEnds(const std::string& text, LineEnds lineEnds) {
    if (lineEnds == LineEnds::LINE_FEED)
        return text;
    std::string written;
    for (char c : text) {
        // The text has to come with bare line feeds, since a carriage return goes in before each
        // one: "a\nb" becomes "a\r\nb".
        if (c == '\n')
            written += '\r';
        written += c;
    }
    return written;
}

// A fix's edits, from the front end's lines and columns to the text's spans.
EditorFix editorFix(const FixIt& fix, const LineTable& lines, LineEnds lineEnds) {
    EditorFix shown{fix.title, {}};
    for (const TextEdit& edit : fix.edits) {
        std::size_t begin = lines.frontEndOffset(edit.line, edit.column);
        std::size_t end = lines.frontEndOffset(edit.endLine, edit.endColumn);
        shown.edits.push_back(
            {spanOf(lines, begin, end), withLineEnds(edit.replacement, lineEnds)});
    }
    return shown;
}

// Both tests are strict, so ranges that merely touch still meet. An empty range, such as a cursor
// at column 7, meets a finding that ends at column 7.
bool meets(const ProtocolRange& a, const ProtocolRange& b) {
    return !(a.end < b.start) && !(b.end < a.start);
}

LineEnds lineEndsOf(const Snapshot& snapshot) {
    return snapshot.analysis().crLfLineEnds ? LineEnds::CR_LF : LineEnds::LINE_FEED;
}

} // namespace

EditorSpan spanOf(const LineTable& lines, std::size_t begin, std::size_t end) {
    // An end that lies before the begin is raised to it, so 12 and 9 give the empty span at 12
    // rather than a reversed one.
    end = std::max(begin, end);
    return {lines.rangeOf(begin, end), lines.unitsBefore(begin), lines.unitsBefore(end)};
}

EditorSpan spanOf(const LineTable& lines, const SourcePlace& place) {
    return spanOf(lines, lines.beginOf(place), lines.endOf(place));
}

EditorFinding editorFinding(const Finding& finding, const LineTable& lines, LineEnds lineEnds) {
    EditorFinding shown;
    shown.severity = finding.severity;
    shown.code = finding.codeName;
    shown.message = finding.message;
    shown.place = finding.place;
    shown.span = spanOf(lines, finding.place);
    for (const FindingNote& note : finding.notes)
        shown.notes.push_back({note.place, spanOf(lines, note.place), note.message});
    for (const FixIt& fix : finding.fixes)
        shown.fixes.push_back(editorFix(fix, lines, lineEnds));
    return shown;
}

std::vector<EditorFinding> editorFindings(const CheckResult& result, const LineTable& lines,
                                          LineEnds lineEnds) {
    std::vector<EditorFinding> shown;
    shown.reserve(result.findings.size());
    for (const Finding& finding : result.findings)
        shown.push_back(editorFinding(finding, lines, lineEnds));
    return shown;
}

std::vector<EditorFinding> editorFindings(const Snapshot& snapshot) {
    return editorFindings(snapshot.findings(), snapshot.lines(), lineEndsOf(snapshot));
}

std::vector<EditorFinding> fixableFindings(const Snapshot& snapshot, const ProtocolRange& range) {
    std::vector<EditorFinding> shown;
    // The cheap tests come first, so a finding is converted only once it is known to be kept; the
    // result stays in the order of the snapshot's findings.
    for (const Finding& finding : snapshot.findings().findings)
        if (!finding.fixes.empty() && meets(snapshot.lines().rangeOf(finding.place), range))
            shown.push_back(editorFinding(finding, snapshot.lines(), lineEndsOf(snapshot)));
    return shown;
}

} // namespace fsm2cpp
