#include "format/unified_diff.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace fsm2cpp {

namespace {

constexpr std::size_t contextLines = 3;
// Past this many differing lines in one stretch, the stretch is shown as all its old lines
// replaced by all its new ones: still a correct diff, and the search stays small.
constexpr int mostEditsSearched = 2000;

struct Line {
    std::string_view text; // with its line feed, if it has one
    std::size_t hash;
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::hash<std::string_view> hash;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(start, end - start);
        lines.push_back({line, hash(line)});
        start = end;
    }
    return lines;
}

bool same(const Line& a, const Line& b) {
    return a.hash == b.hash && a.text == b.text;
}

enum class Edit : unsigned char { KEEP, REMOVE, ADD };

// The shortest edit script from a[aBegin, aEnd) to b[bBegin, bEnd), by the greedy search for
// the furthest reaching paths, or a plain replacement when it would take too many edits.
void shortestEdits(const std::vector<Line>& a, int aBegin, int aEnd, const std::vector<Line>& b,
                   int bBegin, int bEnd, std::vector<Edit>& edits) {
    int n = aEnd - aBegin;
    int m = bEnd - bBegin;
    int most = std::min(n + m, mostEditsSearched);
    std::vector<int> furthest(2 * static_cast<std::size_t>(most) + 3, 0);
    auto at = [&](int k) -> int& { return furthest[static_cast<std::size_t>(k + most + 1)]; };
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            int y = x - k;
            while (x < n && y < m && same(a[aBegin + x], b[bBegin + y]))
                ++x, ++y;
            at(k) = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
        trace.emplace_back(furthest.begin() + (most + 1 - d), furthest.begin() + (most + 2 + d));
    }
    if (found < 0) {
        edits.insert(edits.end(), static_cast<std::size_t>(n), Edit::REMOVE);
        edits.insert(edits.end(), static_cast<std::size_t>(m), Edit::ADD);
        return;
    }
    // Back from the end, one edit and its run of kept lines at a time.
    std::vector<Edit> reversed;
    int x = n;
    int y = m;
    for (int d = found; d > 0; --d) {
        const std::vector<int>& previous = trace[static_cast<std::size_t>(d - 1)];
        auto before = [&](int k) { return previous[static_cast<std::size_t>(k + d - 1)]; };
        int k = x - y;
        int previousK = (k == -d || (k != d && before(k - 1) < before(k + 1))) ? k + 1 : k - 1;
        int previousX = before(previousK);
        int previousY = previousX - previousK;
        while (x > previousX && y > previousY) {
            reversed.push_back(Edit::KEEP);
            --x, --y;
        }
        reversed.push_back(previousK == k + 1 ? Edit::ADD : Edit::REMOVE);
        x = previousX;
        y = previousY;
    }
    while (x > 0 && y > 0) {
        reversed.push_back(Edit::KEEP);
        --x, --y;
    }
    edits.insert(edits.end(), reversed.rbegin(), reversed.rend());
}

void appendLine(std::string& out, char mark, std::string_view line) {
    out += mark;
    out += line;
    if (line.empty() || line.back() != '\n')
        out += "\n\\ No newline at end of file\n";
}

// "start,count" of a hunk's side; an empty side names the line before it.
std::string range(std::size_t first, std::size_t count) {
    std::size_t start = count == 0 ? first : first + 1;
    return std::to_string(start) + "," + std::to_string(count);
}

// The common start and end, then the shortest edits in between.
std::vector<Edit> editsBetween(const std::vector<Line>& a, const std::vector<Line>& b) {
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && same(a[prefix], b[prefix]))
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           same(a[a.size() - 1 - suffix], b[b.size() - 1 - suffix]))
        ++suffix;
    std::vector<Edit> edits(prefix, Edit::KEEP);
    shortestEdits(a, static_cast<int>(prefix), static_cast<int>(a.size() - suffix), b,
                  static_cast<int>(prefix), static_cast<int>(b.size() - suffix), edits);
    edits.insert(edits.end(), suffix, Edit::KEEP);
    return edits;
}

} // namespace

std::vector<LineChange> changedLines(std::string_view before, std::string_view after) {
    std::vector<LineChange> changes;
    if (before == after)
        return changes;
    std::vector<Line> a = splitLines(before);
    std::vector<Line> b = splitLines(after);
    std::vector<Edit> edits = editsBetween(a, b);
    std::size_t oldLine = 0;
    std::size_t newLine = 0;
    for (std::size_t e = 0; e < edits.size();) {
        if (edits[e] == Edit::KEEP) {
            ++e, ++oldLine, ++newLine;
            continue;
        }
        LineChange change{oldLine, 0, newLine, 0};
        for (; e < edits.size() && edits[e] != Edit::KEEP; ++e) {
            if (edits[e] == Edit::REMOVE)
                ++change.oldCount;
            else
                ++change.newCount;
        }
        oldLine += change.oldCount;
        newLine += change.newCount;
        changes.push_back(change);
    }
    return changes;
}

namespace {

// A file's name in a header line: patch reads a name up to a tab, or else up to its first blank,
// so a name with a blank is ended by a tab (where diff puts the time).
std::string headerName(std::string_view name) {
    std::string text(name);
    if (name.find_first_of(" \t") != std::string_view::npos)
        text += '\t';
    return text;
}

} // namespace

std::string unifiedDiff(std::string_view before, std::string_view after, std::string_view oldName,
                        std::string_view newName) {
    if (before == after)
        return {};
    std::vector<Line> a = splitLines(before);
    std::vector<Line> b = splitLines(after);
    std::vector<Edit> edits = editsBetween(a, b);

    std::string out = "--- " + headerName(oldName) + "\n+++ " + headerName(newName) + "\n";
    std::size_t e = 0;
    std::size_t oldLine = 0; // lines of a and b passed
    std::size_t newLine = 0;
    while (e < edits.size()) {
        if (edits[e] == Edit::KEEP) {
            ++e, ++oldLine, ++newLine;
            continue;
        }
        // A hunk: from up to three kept lines before this change through the change whose
        // following kept lines run longer than two contexts, and three of those.
        std::size_t lead = std::min({contextLines, oldLine, newLine});
        std::size_t hunkStart = e - lead;
        std::size_t end = e;
        for (;;) {
            while (end < edits.size() && edits[end] != Edit::KEEP)
                ++end;
            std::size_t kept = end;
            while (kept < edits.size() && edits[kept] == Edit::KEEP)
                ++kept;
            if (kept == edits.size() || kept - end > 2 * contextLines) {
                end = std::min(kept, end + contextLines);
                break;
            }
            end = kept;
        }
        std::size_t oldFirst = oldLine - lead;
        std::size_t newFirst = newLine - lead;
        std::size_t oldCount = 0;
        std::size_t newCount = 0;
        for (std::size_t k = hunkStart; k < end; ++k) {
            oldCount += edits[k] != Edit::ADD;
            newCount += edits[k] != Edit::REMOVE;
        }
        out += "@@ -" + range(oldFirst, oldCount) + " +" + range(newFirst, newCount) + " @@\n";
        std::size_t i = oldFirst;
        std::size_t j = newFirst;
        for (std::size_t k = hunkStart; k < end; ++k) {
            switch (edits[k]) {
            case Edit::KEEP:
                appendLine(out, ' ', a[i++].text);
                ++j;
                break;
            case Edit::REMOVE:
                appendLine(out, '-', a[i++].text);
                break;
            case Edit::ADD:
                appendLine(out, '+', b[j++].text);
                break;
            }
        }
        oldLine = i;
        newLine = j;
        e = end;
    }
    return out;
}

} // namespace fsm2cpp
