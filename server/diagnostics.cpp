/*
 * Turns the checker's findings into protocol diagnostics, one for each finding and in the same
 * order. diagnosticOf also builds the copy that a code action carries, so a finding reads the same
 * in both answers.
 */
#include "server/features.h"

namespace fsm2cpp {

namespace {

// The numbers are the protocol's own and are sent as they stand.
enum DiagnosticSeverity { ERROR_SEVERITY = 1, WARNING_SEVERITY = 2 };

} // namespace

Json diagnosticOf(const Snapshot& snapshot, const std::string& uri, const Finding& finding) {
    const LineTable& lines = snapshot.lines();
    Json diagnostic = Json::object();
    diagnostic["range"] = toJson(lines.rangeOf(finding.place));
    diagnostic["severity"] =
        finding.severity == Severity::ERROR ? ERROR_SEVERITY : WARNING_SEVERITY;
    diagnostic["code"] = finding.code;
    diagnostic["source"] = "fsmcheck";
    diagnostic["message"] = finding.message;
    // Without notes the member is left out, not sent as an empty array. Notes carry no document of
    // their own, so they are located in the finding's.
    if (!finding.notes.empty()) {
        Json related = Json::array();
        for (const FindingNote& note : finding.notes) {
            Json information = Json::object();
            information["location"] = locationOf(uri, lines.rangeOf(note.place));
            information["message"] = note.message;
            related.push_back(std::move(information));
        }
        diagnostic["relatedInformation"] = std::move(related);
    }
    return diagnostic;
}

Json diagnosticsOf(const Snapshot& snapshot, const std::string& uri) {
    Json diagnostics = Json::array();
    for (const Finding& finding : snapshot.findings().findings)
        diagnostics.push_back(diagnosticOf(snapshot, uri, finding));
    return diagnostics;
}

} // namespace fsm2cpp
