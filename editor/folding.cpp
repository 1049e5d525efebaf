#include "editor/features.h"

namespace fsm2cpp {

namespace {

// Whether only blanks and one line feed lie between two pieces of the analysis's text.
bool onTheNextLine(std::string_view text, std::size_t from, std::size_t to) {
    int lineFeeds = 0;
    for (std::size_t at = from; at < to; ++at) {
        if (text[at] == '\n')
            ++lineFeeds;
        else if (text[at] != ' ' && text[at] != '\t')
            return false;
    }
    return lineFeeds == 1;
}

// Line comments on consecutive lines. (A block comment stands on one line.)
void addCommentFolds(const Snapshot& snapshot, std::vector<FoldingRange>& ranges) {
    const DocumentIndex& index = snapshot.index();
    const Analysis& analysis = index.analysis();
    const std::vector<Trivia>& trivia = analysis.trivia;
    auto lineOf = [&](std::size_t analysisOffset) {
        return snapshot.lines().positionOf(index.offsetInText(analysisOffset)).line;
    };
    for (std::size_t i = 0; i < trivia.size(); ++i) {
        if (trivia[i].kind != TriviaKind::LINE_COMMENT)
            continue;
        std::size_t last = i;
        for (std::size_t next = i + 1; next < trivia.size(); ++next) {
            if (trivia[next].kind != TriviaKind::LINE_COMMENT)
                continue;
            if (!onTheNextLine(analysis.text, trivia[last].offset + trivia[last].length,
                               trivia[next].offset))
                break;
            last = next;
        }
        int startLine = lineOf(trivia[i].offset);
        int endLine = lineOf(trivia[last].offset);
        if (endLine > startLine)
            ranges.push_back({startLine, endLine, true});
        i = last;
    }
}

// Whether only blanks stand before the offset on its line.
bool startsItsLine(const Snapshot& snapshot, std::size_t offset) {
    const std::string& text = snapshot.text();
    while (offset > 0 && (text[offset - 1] == ' ' || text[offset - 1] == '\t'))
        --offset;
    return offset == 0 || text[offset - 1] == '\n' || text[offset - 1] == '\r';
}

} // namespace

std::vector<FoldingRange> foldingRanges(const Snapshot& snapshot) {
    const DocumentIndex& index = snapshot.index();
    const LineTable& lines = snapshot.lines();
    std::vector<FoldingRange> ranges;
    // Each "{" with its "}", those after a stopped parse too, so that folding holds while the
    // description is being written. A closing brace at the start of its line stays in sight.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < index.tokenCount(); ++i) {
        int code = index.analysis().tokens[i].code;
        if (code == '{') {
            open.push_back(i);
        } else if (code == '}' && !open.empty()) {
            int startLine = lines.positionOf(index.token(open.back()).begin).line;
            std::size_t close = index.token(i).begin;
            int endLine = lines.positionOf(close).line - (startsItsLine(snapshot, close) ? 1 : 0);
            open.pop_back();
            if (endLine > startLine)
                ranges.push_back({startLine, endLine, false});
        }
    }
    addCommentFolds(snapshot, ranges);
    return ranges;
}

} // namespace fsm2cpp
