// One open document. Each version of its text is analysed once, when it arrives, into a
// snapshot (editor/snapshot.h) that the diagnostics and every request on that version share.
#pragma once

#include "editor/snapshot.h"
#include "source/line_table.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fsm2cpp {

// One change of a didChange notification: a range and its new text, or a whole new text.
struct TextChange {
    std::optional<ProtocolRange> range;
    std::string text;
};

// The text after the changes, applied in order, each range in the text the ones before it left.
std::string applyChanges(const Snapshot& snapshot, std::vector<TextChange> changes);

// What a document keeps from one request to the next: the semantic tokens last sent, which a
// delta request names by their result id.
struct DocumentCache {
    long long nextResultId = 1;
    std::string semanticTokensId;
    std::vector<std::uint32_t> semanticTokens;
};

class Document {
  public:
    Document(std::string text, PositionEncoding encoding)
        : snapshot_(std::make_shared<const Snapshot>(std::move(text), encoding)) {}

    const Snapshot& snapshot() const { return *snapshot_; }
    std::shared_ptr<const Snapshot> shared() const { return snapshot_; }

    // The changes of one notification, analysed once together. Returns the version before
    // them, for the caller to let go of when it is not busy.
    std::shared_ptr<const Snapshot> change(std::vector<TextChange> changes);

    DocumentCache& cache() { return cache_; }

  private:
    std::shared_ptr<const Snapshot> snapshot_;
    DocumentCache cache_;
};

} // namespace fsm2cpp
