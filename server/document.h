// One open document: its text as the client last sent it, its line structure, and the index of
// its names, built when a request first needs it after a change.
#pragma once

#include "server/index.h"
#include "source/line_table.h"

#include <memory>
#include <optional>
#include <string>

namespace fsm2cpp {

class Document {
  public:
    Document(std::string text, PositionEncoding encoding);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const std::string& text() const { return text_; }
    const LineTable& lines() const { return *lines_; }
    const DocumentIndex& index();

    void replaceText(std::string text);
    // Replaces the text between two protocol positions, as an incremental change does.
    void replaceRange(const ProtocolRange& range, std::string_view replacement);

  private:
    void textChanged();

    std::string text_;
    PositionEncoding encoding_;
    std::unique_ptr<LineTable> lines_;
    std::unique_ptr<DocumentIndex> index_;
};

} // namespace fsm2cpp
