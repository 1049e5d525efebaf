#include "check/finding_list.h"

#include <cstdio>

namespace fsm2cpp {

Finding& FindingList::add(Code code, const SourcePlace& place, std::string message) {
    const CodeEntry& entry = entryOf(code);
    Finding finding;
    finding.severity = entry.severity;
    finding.id = code;
    finding.code = std::string(entry.name);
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
