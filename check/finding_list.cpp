/*
 * Builds findings from the code registry and turns raw bytes into text that can be shown.
 * FindingList::add looks up the severity and name of a code, so a check supplies just the code,
 * place and message. Both quoting helpers write unprintable bytes as \xNN. quoted escapes every
 * byte outside printable ASCII, while quotedText first tries to read a whole UTF-8 character.
 */
#include "check/finding_list.h"

#include <cstdio>

namespace fsm2cpp {

Finding& FindingList::add(Code code, const SourcePlace& place, std::string message) {
    const CodeEntry& entry = entryOf(code);
    Finding finding;
    finding.severity = entry.severity;
    finding.code = code;
    finding.codeName = std::string(entry.name);
    finding.place = place;
    finding.message = std::move(message);
    findings_.push_back(std::move(finding));
    // The reference holds only until the next add, which may reallocate the vector. Notes and
    // fixes must be put in before then.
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
    // Read as unsigned, so that a byte such as 0xc3 compares above 127 and prints as \xc3, not as
    // a sign-extended number.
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

namespace {

// The length of the valid UTF-8 sequence of two to four bytes at the start, or 0.
std::size_t utf8Length(std::string_view bytes) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    auto continuation = [&](std::size_t i) { return i < bytes.size() && (byte(i) & 0xc0) == 0x80; };
    unsigned char lead = byte(0);
    // The leads 0xc0 and 0xc1 could only start overlong forms, and those from 0xf5 up only values
    // past U+10FFFF, so they give 0.
    std::size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                         : lead >= 0xe0 && lead <= 0xef ? 3
                         : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                        : 0;
    for (std::size_t i = 1; i < length; ++i)
        if (!continuation(i))
            return 0;
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if (length >= 3) {
        // The loop above has shown that this byte exists. Examples refused here are e0 80 80
        // (overlong), ed a0 80 (the surrogate U+D800) and f4 90 80 80 (U+110000).
        unsigned char second = byte(1);
        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) ||
            (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f))
            return 0;
    }
    return length;
}

} // namespace

QuotedText quotedText(std::string_view bytes) {
    QuotedText quoted{"'", 0};
    while (!bytes.empty()) {
        std::size_t length = utf8Length(bytes);
        // A byte that starts no valid sequence is taken alone, and reading resumes at the very
        // next byte. The bytes c3 a9 07 give "é" and \x07, two characters.
        if (length == 0)
            length = 1;
        unsigned char byte = static_cast<unsigned char>(bytes[0]);
        if (length > 1 || (byte >= 32 && byte < 127)) {
            quoted.text.append(bytes.substr(0, length));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            quoted.text += escaped;
        }
        bytes.remove_prefix(length);
        ++quoted.characters;
    }
    quoted.text += "'";
    return quoted;
}

} // namespace fsm2cpp
