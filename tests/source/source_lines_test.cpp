// The lines of a text found by number and by the offset of a byte in them.
#include "source/source_lines.h"

#include <gtest/gtest.h>

#include <string>

using namespace fsm2cpp;

namespace {

TEST(SourceLines, TheLineThatHoldsAByte) {
    const std::string text = "ab\n\ncd\nef";
    SourceLines lines(text);
    ASSERT_EQ(lines.count(), 4);
    struct Case {
        std::size_t offset;
        int line;
    } cases[] = {
        {0, 1}, {2, 1}, // a line's first byte and its line feed
        {3, 2},         // an empty line
        {4, 3}, {6, 3}, // "cd" and its line feed
        {7, 4}, {8, 4}, // the last line, without a line feed
        {9, 4}, {50, 4} // at and past the end: the last line
    };
    for (const Case& test : cases) {
        EXPECT_EQ(lines.lineHolding(test.offset), test.line) << test.offset;
        EXPECT_LE(lines.startOf(test.line), test.offset) << test.offset;
    }
    EXPECT_EQ(SourceLines("").lineHolding(0), 1);
    EXPECT_EQ(SourceLines("\n").lineHolding(1), 2);
}

} // namespace
