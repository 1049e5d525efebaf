/*
 * Splits a marked string into plain text and named byte offsets, then answers lookups on them. The
 * constructor does the whole parse in one pass from left to right and fills text_, points_ and
 * ranges_, which the const accessors read afterwards. The accessors for a single result go through
 * pointOffset or rangeOffsets and throw std::invalid_argument unless the name has exactly one
 * entry; the plural ones return an empty list for an unknown name. Line and character positions
 * are worked out on request by a LineTable over text_, so one parse serves both encodings.
 */
#include "annotations.h"

#include <algorithm>
#include <stdexcept>

using namespace fsm2cpp;

namespace {

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

Annotations::Annotations(std::string_view marked) {
    struct Open {
        std::string name;
        std::size_t begin;
    };
    std::vector<Open> open;
    // The name read after the last "$", kept until the next mark takes and clears it, so it never
    // reaches a second mark.
    std::string name;
    for (std::size_t at = 0; at < marked.size();) {
        if (marked[at] == '$') {
            std::size_t end = at + 1;
            while (end < marked.size() && isNameCharacter(marked[end]))
                ++end;
            name = std::string(marked.substr(at + 1, end - at - 1));
            at = end;
            // substr(at, n) is valid even at the end of the text, where it gives an empty view, so
            // a trailing "$name" throws here as well.
            if (marked.substr(at, 1) != "^" && marked.substr(at, 2) != "[[")
                throw std::invalid_argument("$" + name + " names no mark");
            continue;
        }
        if (marked[at] == '^') {
            points_[name].push_back(text_.size());
            name.clear();
            ++at;
        } else if (marked.substr(at, 2) == "[[") {
            // Offsets count the plain text gathered so far: in "a[[b]]" the range starts at 1, not
            // 3.
            open.push_back({name, text_.size()});
            name.clear();
            at += 2;
        } else if (marked.substr(at, 2) == "]]" && !open.empty()) {
            // Closes the innermost open range, which lets ranges nest. With none open, "]]" stays
            // in the text.
            ranges_[open.back().name].push_back({open.back().begin, text_.size()});
            open.pop_back();
            at += 2;
        } else {
            text_ += marked[at++];
        }
    }
    if (!open.empty())
        throw std::invalid_argument("a \"[[\" without its \"]]\"");
    // Ranges are stored as they close, inner before outer: "[[a[[b]]]]" gives {1, 2} and then {0,
    // 2}. Sorting by start restores text order; points are already found in that order.
    for (auto& [key, list] : ranges_)
        std::sort(list.begin(), list.end(),
                  [](const Offsets& a, const Offsets& b) { return a.begin < b.begin; });
}

std::size_t Annotations::pointOffset(const std::string& name) const {
    auto found = points_.find(name);
    if (found == points_.end() || found->second.size() != 1)
        throw std::invalid_argument("not one point named '" + name + "'");
    return found->second[0];
}

Annotations::Offsets Annotations::rangeOffsets(const std::string& name) const {
    auto found = ranges_.find(name);
    if (found == ranges_.end() || found->second.size() != 1)
        throw std::invalid_argument("not one range named '" + name + "'");
    return found->second[0];
}

ProtocolPosition Annotations::point(const std::string& name, PositionEncoding encoding) const {
    return LineTable(text_, encoding).positionOf(pointOffset(name));
}

ProtocolRange Annotations::range(const std::string& name, PositionEncoding encoding) const {
    Offsets offsets = rangeOffsets(name);
    return LineTable(text_, encoding).rangeOf(offsets.begin, offsets.end);
}

std::vector<ProtocolPosition> Annotations::points(const std::string& name,
                                                  PositionEncoding encoding) const {
    LineTable lines(text_, encoding);
    std::vector<ProtocolPosition> positions;
    auto found = points_.find(name);
    if (found != points_.end())
        for (std::size_t offset : found->second)
            positions.push_back(lines.positionOf(offset));
    return positions;
}

std::vector<ProtocolRange> Annotations::ranges(const std::string& name,
                                               PositionEncoding encoding) const {
    LineTable lines(text_, encoding);
    std::vector<ProtocolRange> list;
    auto found = ranges_.find(name);
    if (found != ranges_.end())
        for (const Offsets& offsets : found->second)
            list.push_back(lines.rangeOf(offsets.begin, offsets.end));
    return list;
}

namespace fsm2cpp {

std::ostream& operator<<(std::ostream& out, const ProtocolPosition& position) {
    return out << position.line << ':' << position.character;
}

std::ostream& operator<<(std::ostream& out, const ProtocolRange& range) {
    return out << range.start << '-' << range.end;
}

} // namespace fsm2cpp
