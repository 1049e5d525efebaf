// The edits of a change notification applied to a document in process, against one line table
// for each edit.
#include "server/document.h"
#include "source/line_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace fsm2cpp;

namespace {

// Applies one change by the table of the text before it, as the server did before it applied a
// notification's changes together.
std::string applyOneByOne(std::string text, const std::vector<TextChange>& changes,
                          PositionEncoding encoding) {
    for (const TextChange& change : changes) {
        if (!change.range) {
            text = change.text;
            continue;
        }
        LineTable lines(text, encoding);
        std::size_t begin = lines.offsetOf(change.range->start);
        std::size_t end = std::max(begin, lines.offsetOf(change.range->end));
        text.replace(begin, end - begin, change.text);
    }
    return text;
}

// The edits of one notification applied together, each in the text the ones before it left:
// the same text as one table for each edit gives, with edits that make and break CR LF pairs,
// join and split lines and hold characters of every width.
TEST(DocumentChanges, EditsOfOneNotificationAppliedTogether) {
    const char* pieces[] = {"\r", "\n", "\r\n", "a", "é", "😀", "", "bc\r", "\nd"};
    for (PositionEncoding encoding : {PositionEncoding::UTF8, PositionEncoding::UTF16}) {
        std::mt19937 random(7);
        for (int round = 0; round < 300; ++round) {
            std::string text;
            for (int i = 0; i < 12; ++i)
                text += pieces[random() % std::size(pieces)];
            Snapshot snapshot(text, encoding);
            std::vector<TextChange> changes;
            for (int k = 0; k < 1 + int(random() % 5); ++k) {
                ProtocolPosition start{int(random() % 6), int(random() % 5)};
                ProtocolPosition end = start;
                if (random() % 2)
                    end = {start.line + int(random() % 2), int(random() % 5)};
                TextChange change;
                change.range = ProtocolRange{start, end};
                change.text = pieces[random() % std::size(pieces)];
                if (random() % 20 == 0)
                    change = TextChange{std::nullopt, "whole\r\nnew"};
                changes.push_back(change);
            }
            ASSERT_EQ(applyChanges(snapshot, changes), applyOneByOne(text, changes, encoding))
                << "round " << round;
        }
    }
}

} // namespace
