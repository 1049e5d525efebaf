#include "server/document.h"

#include <algorithm>

namespace fsm2cpp {

namespace {

// A text under edit with the starts of its protocol lines kept current, so that each change's
// positions are found in the text the changes before it left without a new line table.
class EditedText {
  public:
    // The snapshot's text with a first change, copied once around it.
    EditedText(const Snapshot& snapshot, const ProtocolRange& range, std::string_view replacement)
        : starts_(snapshot.lines().lineStarts()), encoding_(snapshot.lines().encoding()) {
        const LineTable& lines = snapshot.lines();
        std::size_t begin = lines.offsetOf(range.start);
        std::size_t end = std::max(begin, lines.offsetOf(range.end));
        std::string_view before = snapshot.text();
        text_.reserve(before.size() - (end - begin) + replacement.size());
        text_.append(before.substr(0, begin)).append(replacement).append(before.substr(end));
        updateStarts(begin, end, replacement.size());
    }

    EditedText(std::string text, PositionEncoding encoding)
        : text_(std::move(text)), starts_(1, 0), encoding_(encoding) {
        addStarts(0, text_.size(), starts_);
    }

    void replace(const ProtocolRange& range, std::string_view replacement) {
        std::size_t begin = offsetOf(range.start);
        std::size_t end = std::max(begin, offsetOf(range.end));
        text_.replace(begin, end - begin, replacement);
        updateStarts(begin, end, replacement.size());
    }

    std::string take() { return std::move(text_); }

  private:
    // The line break that ends a line: a line feed, a carriage return before one, or a lone
    // carriage return.
    std::size_t lineEnd(std::size_t line) const {
        if (line + 1 >= starts_.size())
            return text_.size();
        std::size_t end = starts_[line + 1] - 1;
        if (text_[end] == '\n' && end > starts_[line] && text_[end - 1] == '\r')
            --end;
        return end;
    }

    std::size_t offsetOf(const ProtocolPosition& position) const {
        if (std::size_t(position.line) >= starts_.size())
            return text_.size();
        std::size_t start = starts_[std::size_t(position.line)];
        std::string_view line(text_.data() + start, lineEnd(std::size_t(position.line)) - start);
        return start + LineTable::offsetInLine(line, position.character, encoding_);
    }

    // The starts of the lines that the bytes from..to (exclusive) end, in order.
    void addStarts(std::size_t from, std::size_t to, std::vector<std::size_t>& into) const {
        for (std::size_t at = from; at < to; ++at) {
            char byte = text_[at];
            if (byte == '\n' || (byte == '\r' && (at + 1 == text_.size() || text_[at + 1] != '\n')))
                into.push_back(at + 1);
        }
    }

    // After begin..end became inserted bytes: the starts after the bytes from the one before
    // the change through the one after it are found anew, since a carriage return there may
    // have gained or lost its line feed; the later ones move by the change in length.
    void updateStarts(std::size_t begin, std::size_t end, std::size_t inserted) {
        std::size_t from = begin > 0 ? begin - 1 : 0;
        auto first = std::upper_bound(starts_.begin(), starts_.end(), from);
        auto last = std::upper_bound(first, starts_.end(), end + 1);
        std::vector<std::size_t> found;
        addStarts(from, std::min(begin + inserted + 1, text_.size()), found);
        long shift = long(inserted) - long(end - begin);
        std::vector<std::size_t> later(last, starts_.end());
        starts_.erase(first, starts_.end());
        starts_.insert(starts_.end(), found.begin(), found.end());
        for (std::size_t start : later)
            starts_.push_back(std::size_t(long(start) + shift));
    }

    std::string text_;
    std::vector<std::size_t> starts_;
    PositionEncoding encoding_;
};

} // namespace

std::string applyChanges(const Snapshot& snapshot, std::vector<TextChange> changes) {
    // Only the changes from the last whole new text on matter.
    auto first = changes.begin();
    for (auto at = changes.begin(); at != changes.end(); ++at)
        if (!at->range)
            first = at;
    if (first == changes.end())
        return snapshot.text();
    if (!first->range && first + 1 == changes.end())
        return std::move(first->text);
    EditedText edited = first->range
                            ? EditedText(snapshot, *first->range, first->text)
                            : EditedText(std::move(first->text), snapshot.lines().encoding());
    for (auto at = first + 1; at != changes.end(); ++at)
        edited.replace(*at->range, at->text);
    return edited.take();
}

std::shared_ptr<const Snapshot> Document::change(std::vector<TextChange> changes) {
    std::shared_ptr<const Snapshot> previous = snapshot_;
    if (!changes.empty()) {
        PositionEncoding encoding = snapshot_->lines().encoding();
        snapshot_ = std::make_shared<const Snapshot>(applyChanges(*snapshot_, std::move(changes)),
                                                     encoding);
    }
    return previous;
}

} // namespace fsm2cpp
