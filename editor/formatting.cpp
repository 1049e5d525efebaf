#include "check/render.h"
#include "editor/features.h"
#include "format/format.h"
#include "format/unified_diff.h"

namespace fsm2cpp {

namespace {

// The refusal of a text that does not parse: fsmcheck's first error, as it names the file.
FormatEdits refusal(const Snapshot& snapshot, std::string_view fileName) {
    std::string message = notFormattedMessage(snapshot.analysis(), std::string(fileName));
    FormatEdits refused;
    refused.refusal = "not formatted: " + message.substr(0, message.find('\n'));
    return refused;
}

// The offsets where the text's lines start, a line being its bytes through its line feed,
// and the text's end after them.
std::vector<std::size_t> lineStarts(std::string_view text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', at + 1))
        starts.push_back(at + 1);
    if (starts.back() != text.size())
        starts.push_back(text.size());
    return starts;
}

// The edits that turn the document's text into the other, line by line: only the lines
// that differ are replaced.
FormatEdits lineEdits(const Snapshot& snapshot, std::string_view after) {
    const std::string& before = snapshot.text();
    std::vector<std::size_t> oldStarts = lineStarts(before);
    std::vector<std::size_t> newStarts = lineStarts(after);
    auto startOf = [](const std::vector<std::size_t>& starts, std::size_t line) {
        return starts[std::min(line, starts.size() - 1)];
    };
    FormatEdits edits;
    edits.formatted = true;
    for (const LineChange& change : changedLines(before, after)) {
        std::size_t begin = startOf(oldStarts, change.oldFirst);
        std::size_t end = startOf(oldStarts, change.oldFirst + change.oldCount);
        std::size_t newBegin = startOf(newStarts, change.newFirst);
        std::size_t newEnd = startOf(newStarts, change.newFirst + change.newCount);
        edits.edits.push_back({spanOf(snapshot.lines(), begin, end),
                               std::string(after.substr(newBegin, newEnd - newBegin))});
    }
    return edits;
}

// The formatted text in the editor's form (its line ends, and the bytes after a byte 26); none
// for a text that does not parse.
std::optional<std::string> formattedText(const Snapshot& snapshot) {
    if (!canFormat(snapshot.analysis()))
        return std::nullopt;
    FormatOutcome outcome = formatText(snapshot.analysis(), snapshot.text());
    if (!outcome.formatted)
        return std::nullopt;
    return std::move(outcome.text);
}

// The tokens a range of the text touches, widened to whole parts of the description: the
// header items, a state's block from its head to its last token, the state list's "}".
// False when it touches none.
bool touchedTokens(const DocumentIndex& index, std::size_t begin, std::size_t end,
                   std::size_t& first, std::size_t& last) {
    std::vector<std::pair<std::size_t, std::size_t>> parts; // first and last token of each
    const std::vector<IndexedHead>& heads = index.heads();
    std::size_t listOpen = 0;
    while (listOpen < index.tokenCount() && index.analysis().tokens[listOpen].code != '{')
        ++listOpen;
    if (listOpen > 0)
        parts.push_back({0, listOpen - 1});
    for (const IndexedHead& head : heads)
        parts.push_back({head.firstToken, head.endToken - 1});
    std::size_t closing = heads.empty() ? listOpen + 1 : heads.back().endToken;
    if (closing < index.tokenCount())
        parts.push_back({closing, closing});
    bool found = false;
    for (const auto& [from, to] : parts) {
        if (index.token(from).begin > end || index.token(to).end < begin)
            continue;
        first = found ? first : from;
        last = to;
        found = true;
    }
    return found;
}

} // namespace

FormatEdits formattingEdits(const Snapshot& snapshot, std::string_view fileName) {
    std::optional<std::string> formatted = formattedText(snapshot);
    if (!formatted)
        return refusal(snapshot, fileName);
    return lineEdits(snapshot, *formatted);
}

// The whole document is formatted, and only the stretch between the touched parts' outer
// neighbours is taken from the result: its tokens are the same, in the same order, so the k-th
// token of one text is the k-th of the other.
FormatEdits rangeFormattingEdits(const Snapshot& snapshot, std::string_view fileName,
                                 const ProtocolRange& range) {
    const DocumentIndex& index = snapshot.index();
    std::optional<std::string> formattedOrNot = formattedText(snapshot);
    if (!formattedOrNot)
        return refusal(snapshot, fileName);
    const std::string& formatted = *formattedOrNot;
    std::size_t first = 0, last = 0;
    if (!touchedTokens(index, snapshot.lines().offsetOf(range.start),
                       snapshot.lines().offsetOf(range.end), first, last)) {
        FormatEdits none;
        none.formatted = true;
        return none;
    }
    LineTable formattedLines(formatted, snapshot.lines().encoding());
    Analysis analysis = analyze(formatted);
    DocumentIndex after(analysis, formattedLines);
    if (after.tokenCount() != index.tokenCount())
        return lineEdits(snapshot, formatted); // never: the layout keeps every token
    auto stretch = [&](const DocumentIndex& of, std::size_t textSize) {
        std::size_t from = first > 0 ? of.token(first - 1).end : 0;
        std::size_t to = last + 1 < of.tokenCount() ? of.token(last + 1).begin : textSize;
        return std::make_pair(from, to);
    };
    auto [oldFrom, oldTo] = stretch(index, snapshot.text().size());
    auto [newFrom, newTo] = stretch(after, formatted.size());
    std::string merged = snapshot.text().substr(0, oldFrom) +
                         formatted.substr(newFrom, newTo - newFrom) + snapshot.text().substr(oldTo);
    return lineEdits(snapshot, merged);
}

} // namespace fsm2cpp
