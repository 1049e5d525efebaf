/*
 * Renders the rows of the code table in two forms, plain text and man(7) source, and finds a row
 * by its name. Both forms read the same codeEntries, so a change of wording belongs in the table
 * alone. Nothing here keeps state: each rendering builds a new string, and findCode returns a
 * pointer into the table, which lives as long as the program. For the man page, a field is escaped
 * before the macros are put around it, since escaping the finished entry would disable the macros'
 * own leading dots.
 */
#include "check/codes.h"

#include <cctype>

namespace fsm2cpp {

namespace {

std::string_view severityName(Severity severity) {
    return severity == Severity::ERROR ? "error" : "warning";
}

// man(7) text: a backslash as \e, a hyphen as \-, and a line that would start with a control
// character made safe with \&.
std::string roffEscaped(std::string_view text) {
    std::string escaped;
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && (c == '.' || c == '\''))
            escaped += "\\&";
        lineStart = c == '\n';
        if (c == '\\')
            escaped += "\\e";
        else if (c == '-')
            escaped += "\\-";
        else
            escaped += c;
    }
    return escaped;
}

// One sentence a line, as man pages are written, so that roff spaces the sentences.
std::string oneSentenceALine(std::string_view text) {
    std::string lines(text);
    for (std::size_t at = lines.find(". "); at != std::string::npos; at = lines.find(". ", at))
        lines.replace(at + 1, 1, "\n");
    return lines;
}

std::string manPageEntry(const CodeEntry& entry) {
    std::string summary(entry.summary);
    // A summary is written in lower case to follow the code's name in explanationText; here it
    // stands as a sentence. The inner cast keeps a negative char out of toupper, which is
    // undefined for it.
    summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
    std::string text = ".TP\n.B " + roffEscaped(entry.name) + "\n";
    text += roffEscaped(summary) + ".\n";
    // Splitting comes before escaping, so that a sentence starting with a dot or a quote is
    // guarded at its new line start.
    text += roffEscaped(oneSentenceALine(entry.explanation)) + "\n";
    // The example must end in a line feed, or .EE would not start a line and would print as text.
    text += ".IP\n.EX\n" + roffEscaped(entry.example) + ".EE\n";
    text += ".IP\nFix: " + roffEscaped(entry.fix) + "\n";
    return text;
}

// The words of the text in lines of at most 78 bytes, each ended with a line feed.
std::string wrapped(std::string_view text) {
    std::string lines;
    std::size_t lineStart = 0;
    while (!text.empty()) {
        std::size_t end = text.find(' ');
        std::string_view word = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The 1 is the blank before the word: after 70 bytes a word of 7 still fits (78), one of 8
        // moves down. A word longer than 78 bytes gets its own line, uncut.
        if (lines.size() > lineStart && lines.size() - lineStart + 1 + word.size() > 78) {
            lines += '\n';
            lineStart = lines.size();
        } else if (lines.size() > lineStart) {
            lines += ' ';
        }
        lines += word;
    }
    return lines + "\n";
}

} // namespace

const CodeEntry* findCode(std::string_view name) {
    for (const CodeEntry& entry : codeEntries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

std::string explanationText(const CodeEntry& entry) {
    std::string text = std::string(entry.name) + " (" + std::string(severityName(entry.severity)) +
                       "): " + std::string(entry.summary) + "\n\n";
    text += wrapped(entry.explanation) + "\nExample:\n\n";
    std::string_view example = entry.example;
    while (!example.empty()) {
        std::size_t end = example.find('\n');
        text += "    " + std::string(example.substr(0, end)) + "\n";
        example.remove_prefix(end == std::string_view::npos ? example.size() : end + 1);
    }
    text += "\n" + wrapped("Fix: " + std::string(entry.fix));
    return text;
}

std::string manPageSections() {
    std::string text = ".SH ERRORS\nEach entry gives the code, what is wrong, a small example "
                       "of the mistake and the fix.\n";
    for (const CodeEntry& entry : codeEntries)
        if (entry.severity == Severity::ERROR)
            text += manPageEntry(entry);
    text += ".SH WARNINGS\n";
    for (const CodeEntry& entry : codeEntries)
        if (entry.severity == Severity::WARNING)
            text += manPageEntry(entry);
    return text;
}

} // namespace fsm2cpp
