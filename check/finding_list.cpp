#include "check/finding_list.h"

#include <cstdio>

namespace fsm2cpp {

const CheckCode* findCheckCode(std::string_view code) {
    for (const CheckCode& entry : checkCodes)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

Finding& FindingList::add(std::string_view code, const SourcePlace& place, std::string message) {
    const CheckCode* entry = findCheckCode(code);
    Finding finding;
    finding.severity = entry != nullptr ? entry->severity : Severity::ERROR;
    finding.code = std::string(code);
    finding.place = place;
    finding.message = std::move(message);
    findings_.push_back(std::move(finding));
    return findings_.back();
}

bool FindingList::hasErrors() const {
    for (const Finding& finding : findings_)
        if (finding.severity == Severity::ERROR)
            return true;
    return false;
}

std::string quoted(std::string_view name) {
    std::string text = "'";
    for (unsigned char byte : name) {
        if (byte < 32 || byte >= 127) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        } else {
            text += static_cast<char>(byte);
        }
    }
    text += "'";
    return text;
}

} // namespace fsm2cpp
