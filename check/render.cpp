/*
 * Builds the text shown for findings. For each finding and each of its notes, writeLocus appends a
 * heading, the source line and a caret line to one string. A place counts bytes from 1, while the
 * caret needs display columns, so windowOf first cuts a long line and shifts the place to match,
 * and showLine then expands the bytes and maps the place onto what is displayed. The explanation
 * and formatting messages select findings from a check result and pass the rest through the same
 * renderer.
 */
#include "check/render.h"

#include "source/source_lines.h"

#include <algorithm>
#include <cstdio>

namespace fsm2cpp {

namespace {

// GCC's colours: the place in bold, then the severity's colour for its word and the code.
struct Colours {
    bool on;
    std::string paint(std::string_view text, const char* colour) const {
        if (!on)
            return std::string(text);
        // The reset after the text keeps the colour from running on into whatever is appended
        // next.
        return std::string("\33[") + colour + "m\33[K" + std::string(text) + "\33[m\33[K";
    }
};

const char* severityColour(std::string_view word) {
    if (word == "error")
        return "01;31";
    if (word == "warning")
        return "01;35";
    return "01;36";
}

// The source line as shown, tabs expanded to the next multiple of 8 and control bytes shown as
// <XX>, and the display columns where the place starts and ends.
struct ShownLine {
    std::string text;
    int caretStart = 0;
    int caretEnd = 0;
};

ShownLine showLine(std::string_view line, const SourcePlace& place) {
    ShownLine shown;
    int width = 0;
    // Runs once per byte, so caretEnd moves on until the last byte inside the place. For a tab
    // followed by "ab" and the place 2 to 3, the caret starts at display column 8 and ends at 9,
    // counted from 0.
    auto mark = [&](int column, int displayStart, int displayEnd) {
        if (column == place.firstColumn)
            shown.caretStart = displayStart;
        if (column >= place.firstColumn && column <= place.lastColumn)
            shown.caretEnd = displayEnd;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Unsigned, because a plain char may be negative from 0x80 up and would then pass the
        // control byte test below.
        unsigned char byte = static_cast<unsigned char>(line[i]);
        int start = width;
        if (byte == '\t') {
            // A tab at width 3 gives 8, so five blanks; one at width 8 gives 16, so a tab adds at
            // least one blank.
            int next = (width / 8 + 1) * 8;
            shown.text.append(static_cast<std::size_t>(next - width), ' ');
            width = next;
        } else if (byte < 32 || byte == 127) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "<%02x>", byte);
            shown.text += escaped;
            width += 4;
        } else {
            shown.text += static_cast<char>(byte);
            if (byte < 0x80 || byte >= 0xc0)
                ++width; // a UTF-8 continuation byte adds no column
        }
        mark(static_cast<int>(i) + 1, start, std::max(start, width - 1));
    }
    // A place past the end matches no byte above. With the line "ab" and first column 3, the caret
    // lands at display column 2, just after the text.
    if (place.firstColumn > static_cast<int>(line.size()))
        shown.caretStart = width + (place.firstColumn - static_cast<int>(line.size()) - 1);
    // Happens when the last column lies before the first, or the place is past the line's end. A
    // single caret is then shown, and the length computed in writeLocus cannot go negative.
    if (shown.caretEnd < shown.caretStart)
        shown.caretEnd = shown.caretStart;
    return shown;
}

// A line longer than this is shown as the part around the place, marked "..." where it is cut,
// so that a finding on a long line costs the part shown, not the whole line.
constexpr std::size_t longestLineShown = 512;
constexpr std::size_t contextShown = 160;

struct LineWindow {
    std::string_view text;
    SourcePlace place; // its columns counted within text
    bool cutBefore = false;
    bool cutAfter = false;
};

// For a line of 1000 bytes and the place 401 to 410, from is 240 and to is 570, so 330 bytes are
// shown and the place becomes 161 to 170. The place itself is kept whole up to the line's end, so
// a long one can make the window exceed longestLineShown.
LineWindow windowOf(std::string_view line, const SourcePlace& place) {
    LineWindow window{line, place};
    if (line.size() <= longestLineShown)
        return window;
    // Raising the column to 1 before subtracting keeps a column of 0 from wrapping around as an
    // unsigned offset.
    std::size_t first = std::min<std::size_t>(std::max(place.firstColumn, 1) - 1, line.size());
    std::size_t last = std::max<std::size_t>(first, std::max(place.lastColumn, 1) - 1);
    std::size_t from = first > contextShown ? first - contextShown : 0;
    std::size_t to = std::min(line.size(), last + 1 + contextShown);
    window.text = line.substr(from, to - from);
    window.place.firstColumn -= static_cast<int>(from);
    window.place.lastColumn -= static_cast<int>(from);
    window.cutBefore = from > 0;
    window.cutAfter = to < line.size();
    return window;
}

void writeLocus(std::string& out, std::string_view file, const SourcePlace& place,
                const char* severity, const std::string& message, std::string_view code,
                const SourceLines& lines, const Colours& colours) {
    std::string locus = std::string(file) + ":" + std::to_string(place.line) + ":" +
                        std::to_string(std::max(place.firstColumn, 1)) + ":";
    out += colours.paint(locus, "01");
    out += " ";
    out += colours.paint(std::string(severity) + ":", severityColour(severity));
    out += " " + message;
    if (!code.empty())
        out += " [" + colours.paint(code, severityColour(severity)) + "]";
    out += "\n";
    LineWindow window = windowOf(lines.line(place.line), place);
    ShownLine shown = showLine(window.text, window.place);
    std::string before = window.cutBefore ? "..." : "";
    // The line number right-aligned in five columns, or as wide as it is, as GCC shows it; the
    // caret line's margin is as wide.
    std::string number = std::to_string(place.line);
    std::size_t marginWidth = std::max<std::size_t>(number.size(), 5);
    out += std::string(marginWidth - number.size(), ' ') + number + " | " + before + shown.text +
           (window.cutAfter ? "..." : "") + "\n";
    // The caret itself covers the first column and the tildes the rest: from 4 to 7 gives "^~~~".
    // The padding below includes the width of the leading "...", which shifts the source text by
    // as much.
    std::string caret = "^";
    caret.append(static_cast<std::size_t>(shown.caretEnd - shown.caretStart), '~');
    out += std::string(marginWidth, ' ') + " | " +
           std::string(before.size() + static_cast<std::size_t>(shown.caretStart), ' ') +
           colours.paint(caret, "01;32") + "\n";
}

} // namespace

const char* severityWord(Severity severity) {
    return severity == Severity::ERROR ? "error" : "warning";
}

std::string renderText(const CheckResult& result, std::string_view fileName,
                       const RenderOptions& options) {
    SourceLines lines(result.text);
    Colours colours{options.colour};
    std::string out;
    for (const Finding& finding : result.findings) {
        const char* severity = severityWord(finding.severity);
        writeLocus(out, fileName, finding.place, severity, finding.message, finding.codeName, lines,
                   colours);
        // Notes follow their own finding and pass an empty code, which leaves out the brackets.
        for (const FindingNote& note : finding.notes)
            writeLocus(out, fileName, note.place, "note", note.message, "", lines, colours);
    }
    return out;
}

std::string explainCode(const CodeEntry& entry) {
    std::string text = explanationText(entry);
    CheckResult result = checkText(entry.example, CheckOptions{});
    // The example may trigger other findings too; only those with the explained code are kept, and
    // the section is left out when none remain.
    auto other = [&](const Finding& finding) { return finding.code != entry.code; };
    result.findings.erase(std::remove_if(result.findings.begin(), result.findings.end(), other),
                          result.findings.end());
    if (!result.findings.empty())
        text += "\nfsmcheck reports on the example:\n\n" +
                renderText(result, "example.fsm", RenderOptions{});
    return text;
}

std::string notFormattedMessage(const Analysis& analysis, std::string_view fileName) {
    CheckResult result = checkAnalysis(analysis, CheckOptions());
    std::vector<Finding> errors;
    for (Finding& finding : result.findings)
        if (finding.severity == Severity::ERROR)
            errors.push_back(std::move(finding));
    // Only the findings are replaced: result.text stays, since renderText takes the quoted source
    // lines from it.
    result.findings = std::move(errors);
    // Without an error to show, renderText would return an empty string, so a general message
    // stands in.
    if (result.findings.empty())
        return std::string(fileName) + ": error: the description cannot be formatted\n";
    return renderText(result, fileName, RenderOptions());
}

} // namespace fsm2cpp
