/*
 * Builds a SARIF log as a JSON tree in memory and turns it into text on request. The constructor
 * sets up the run with its tool, rules and base directory, each add appends one result per finding
 * of a file, and text wraps a copy of the run in the outer log, so it changes nothing. On the way,
 * byte columns become UTF-16 columns by way of the checked text's lines, and file names become
 * escaped URIs.
 */
#include "programs/fsmcheck/sarif_report.h"

#include "check/codes.h"
#include "check/render.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace fsm2cpp {

namespace {

// The length of the UTF-8 character that starts the text, or 0 when none does.
std::size_t utf8Length(std::string_view text) {
    // Where char is signed, a byte such as 0xe2 would compare as negative without this cast.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // A position past the end is no continuation, so a character cut off by the line's end yields
    // 0.
    auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xc0) == 0x80; };
    // Reads the first byte unasked, so the text must not be empty; utf16Column calls only while
    // bytes are left.
    unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    // 0xc0 and 0xc1 could start only overlong forms, so they fall through to 0, as a lone
    // continuation byte does.
    if (lead >= 0xc2 && lead <= 0xdf)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef) {
        if (!continuation(1) || !continuation(2))
            return 0;
        unsigned char second = byte(1);
        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f))
            return 0; // overlong, or a surrogate
        return 3;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        // After 0xf0 a second byte below 0x90 is overlong; after 0xf4 one above 0x8f lies past
        // U+10FFFF.
        unsigned char second = byte(1);
        if ((lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f))
            return 0;
        return 4;
    }
    return 0;
}

// The input's lines, without their line feeds.
std::vector<std::string_view> linesOf(std::string_view text) {
    // What follows the last line feed counts as a line even when empty: "a\n" gives "a" and "",
    // and an empty text gives one empty line. The views point into the caller's text.
    std::vector<std::string_view> lines;
    while (true) {
        std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return lines;
        text.remove_prefix(end + 1);
    }
}

// Splits a file's text once, so that each lookup walks only its own line. It holds views, so the
// text must outlive it.
class Columns {
  public:
    explicit Columns(std::string_view text) : lines_(linesOf(text)) {}
    int at(int line, int byteColumn) const {
        // A line outside the text has no bytes to measure, so its column passes through
        // unconverted.
        if (line < 1 || static_cast<std::size_t>(line) > lines_.size())
            return byteColumn;
        return utf16Column(lines_[static_cast<std::size_t>(line - 1)], byteColumn);
    }

  private:
    std::vector<std::string_view> lines_;
};

const char* levelOf(Severity severity) {
    return severity == Severity::ERROR ? "error" : "warning";
}

// Nested braces whose pairs start with a string become a JSON object; where an array is meant, the
// code below spells out json::array.
nlohmann::json messageOf(const std::string& text) {
    return {{"text", text}};
}

} // namespace

// Walks whole characters up to the byte before the column. In a line of "a", a four-byte character
// and "b", the "b" is at byte column 6: the walk covers 5 bytes and counts 1 + 1 + 2 = 4.
int utf16Column(std::string_view line, int byteColumn) {
    std::size_t bytes = static_cast<std::size_t>(std::max(byteColumn, 1) - 1);
    int units = 1;
    std::size_t at = 0;
    // A column inside a character carries at beyond bytes, which gives the column after that
    // character; the comparison in the return keeps the unsigned difference from wrapping.
    while (at < bytes && at < line.size()) {
        std::size_t length = utf8Length(line.substr(at));
        units += length == 4 ? 2 : 1;
        // An invalid byte still advances by one, without which the loop would not end.
        at += length == 0 ? 1 : length;
    }
    // A column past the line's end, as an insertion after its last byte: one unit a byte.
    return units + static_cast<int>(bytes > at ? bytes - at : 0);
}

std::string fileUri(std::string_view path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = !path.empty() && path[0] == '/' ? "file://" : "";
    for (char c : path) {
        unsigned char byte = static_cast<unsigned char>(c);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0xf];
        }
    }
    return uri;
}

// Defined here so that the header needs no JSON library.
struct SarifReport::Log {
    nlohmann::json run;
};

SarifReport::SarifReport(std::string_view toolVersion, std::string_view baseDirectory)
    : log_(std::make_unique<Log>()) {
    // A rule's position in this array is what add writes as ruleIndex, so the numeric values of
    // the finding codes must follow the order of codeEntries.
    nlohmann::json rules = nlohmann::json::array();
    for (const CodeEntry& entry : codeEntries)
        rules.push_back({{"id", std::string(entry.name)},
                         {"shortDescription", messageOf(std::string(entry.summary))},
                         {"fullDescription", messageOf(std::string(entry.explanation))},
                         {"help", messageOf(explainCode(entry))},
                         {"defaultConfiguration", {{"level", levelOf(entry.severity)}}}});
    // A relative URI replaces what follows the base's last slash: without the added one, "x.fsm"
    // under "/home/me" would resolve to "/home/x.fsm".
    std::string base(baseDirectory);
    if (base.empty() || base.back() != '/')
        base += '/';
    log_->run = {
        {"tool",
         {{"driver",
           {{"name", "fsmcheck"}, {"version", std::string(toolVersion)}, {"rules", rules}}}}},
        {"originalUriBaseIds", {{"%SRCROOT%", {{"uri", fileUri(base)}}}}},
        {"columnKind", "utf16CodeUnits"},
        {"results", nlohmann::json::array()},
    };
}

// Stands here because unique_ptr can destroy Log only where the type is complete.
SarifReport::~SarifReport() = default;

// Places are looked up in result.text, so findings and text must belong together. A file without
// findings leaves no trace in the log.
void SarifReport::add(const CheckResult& result, std::string_view fileName) {
    // Shared by all locations and fixes of this file. Only a relative name carries uriBaseId,
    // which refers to the base that the constructor recorded.
    nlohmann::json artifact;
    if (fileName == "-")
        artifact = {{"description", messageOf("standard input")}};
    else if (!fileName.empty() && fileName[0] == '/')
        artifact = {{"uri", fileUri(fileName)}};
    else
        artifact = {{"uri", fileUri(fileName)}, {"uriBaseId", "%SRCROOT%"}};
    Columns columns(result.text);
    auto region = [&](int line, int column, int endLine, int endColumn) {
        return nlohmann::json{{"startLine", line},
                              {"startColumn", columns.at(line, column)},
                              {"endLine", endLine},
                              {"endColumn", columns.at(endLine, endColumn)}};
    };
    // A place's last column is inclusive, and an empty place ends before it starts.
    auto location = [&](const SourcePlace& place) {
        // SARIF's end column is exclusive, hence the + 1: columns 5 to 7 end at 8. An empty place
        // at 5 has last column 4 and ends at 5, and the max holds the end there for a smaller last
        // column too.
        int end = std::max(place.lastColumn, place.firstColumn - 1) + 1;
        return nlohmann::json{
            {"physicalLocation",
             {{"artifactLocation", artifact},
              {"region", region(place.line, place.firstColumn, place.line, end)}}}};
    };
    for (const Finding& finding : result.findings) {
        nlohmann::json shown = {
            {"ruleId", finding.codeName},
            {"ruleIndex", static_cast<int>(finding.code)},
            {"level", levelOf(finding.severity)},
            {"message", messageOf(finding.message)},
            {"locations", nlohmann::json::array({location(finding.place)})},
        };
        if (!finding.notes.empty()) {
            nlohmann::json related = nlohmann::json::array();
            for (const FindingNote& note : finding.notes) {
                nlohmann::json place = location(note.place);
                // The size before the push numbers the notes 0, 1, 2 within their result.
                place["id"] = static_cast<int>(related.size());
                place["message"] = messageOf(note.message);
                related.push_back(place);
            }
            shown["relatedLocations"] = related;
        }
        // Standard input has no file that a fix could change.
        if (!finding.fixes.empty() && fileName != "-") {
            nlohmann::json fixes = nlohmann::json::array();
            for (const FixIt& fix : finding.fixes) {
                nlohmann::json replacements = nlohmann::json::array();
                // An edit's end column goes to region as it is, without the + 1 that location
                // applies to a place.
                for (const TextEdit& edit : fix.edits)
                    replacements.push_back({{"deletedRegion", region(edit.line, edit.column,
                                                                     edit.endLine, edit.endColumn)},
                                            {"insertedContent", {{"text", edit.replacement}}}});
                fixes.push_back({{"description", messageOf(fix.title)},
                                 {"artifactChanges",
                                  nlohmann::json::array({{{"artifactLocation", artifact},
                                                          {"replacements", replacements}}})}});
            }
            shown["fixes"] = fixes;
        }
        log_->run["results"].push_back(shown);
    }
}

std::string SarifReport::text() const {
    nlohmann::json log = {
        {"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
        {"version", "2.1.0"},
        {"runs", nlohmann::json::array({log_->run})},
    };
    return log.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace fsm2cpp
