/*
 * Collects findings as one flat JSON array, to which each add appends, so a single report can
 * cover several files. Text is produced only when text() is called.
 */
#include "programs/fsmcheck/json_report.h"

#include "check/render.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace fsm2cpp {

namespace {

// The columns of the first and the last byte; an empty place ends before it starts.
nlohmann::json placeJson(const SourcePlace& place) {
    // A place with firstColumn 5 and lastColumn 0 gets end_column 4, one before its start.
    return {{"line", place.line},
            {"column", place.firstColumn},
            {"end_column", std::max(place.lastColumn, place.firstColumn - 1)}};
}

} // namespace

struct JsonReport::Entries {
    nlohmann::json all = nlohmann::json::array();
};

JsonReport::JsonReport() : entries_(std::make_unique<Entries>()) {}

// Defined here, where Entries is complete, as unique_ptr needs to delete it.
JsonReport::~JsonReport() = default;

void JsonReport::add(const CheckResult& result, std::string_view fileName) {
    for (const Finding& finding : result.findings) {
        nlohmann::json entry = {{"file", std::string(fileName)}};
        // Merges the position keys into the entry itself rather than nesting them.
        entry.update(placeJson(finding.place));
        entry["severity"] = severityWord(finding.severity);
        entry["code"] = finding.codeName;
        entry["message"] = finding.message;
        entry["notes"] = nlohmann::json::array();
        for (const FindingNote& note : finding.notes) {
            nlohmann::json shown = placeJson(note.place);
            shown["message"] = note.message;
            entry["notes"].push_back(shown);
        }
        entries_->all.push_back(entry);
    }
}

std::string JsonReport::text() const {
    // Invalid UTF-8 is replaced instead of making dump throw. With no findings the text is "[]"
    // and a newline.
    return entries_->all.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string renderJson(const CheckResult& result, std::string_view fileName) {
    JsonReport report;
    report.add(result, fileName);
    return report.text();
}

} // namespace fsm2cpp
