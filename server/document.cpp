#include "server/document.h"

#include <algorithm>

namespace fsm2cpp {

Document::Document(std::string text, PositionEncoding encoding)
    : text_(std::move(text)), encoding_(encoding) {
    textChanged();
}

const DocumentIndex& Document::index() {
    if (index_ == nullptr)
        index_ = std::make_unique<DocumentIndex>(text_, *lines_);
    return *index_;
}

void Document::replaceText(std::string text) {
    text_ = std::move(text);
    textChanged();
}

void Document::replaceRange(const ProtocolRange& range, std::string_view replacement) {
    std::size_t begin = lines_->offsetOf(range.start);
    std::size_t end = std::max(begin, lines_->offsetOf(range.end));
    text_.replace(begin, end - begin, replacement);
    textChanged();
}

void Document::textChanged() {
    index_.reset();
    lines_ = std::make_unique<LineTable>(text_, encoding_);
}

} // namespace fsm2cpp
