// The line table: lines ended by LF, CR LF and a lone CR, characters of one to four bytes in
// both encodings, the clamping of positions past a line's end, and the front end's places in a
// text with carriage returns.
#include "source/line_table.h"

#include <gtest/gtest.h>

#include <string>

using namespace fsm2cpp;

namespace {

// "é" is two bytes and one UTF-16 unit; "😀" four bytes and two units.
const std::string mixed = "ab\r\ncé😀d\rx\n\ny";

TEST(LineTable, PositionsOfOffsetsInBothEncodings) {
    struct Case {
        std::size_t offset;
        ProtocolPosition utf8, utf16;
    } cases[] = {
        {0, {0, 0}, {0, 0}},  // "a"
        {2, {0, 2}, {0, 2}},  // the CR of CR LF ends line 0
        {3, {0, 2}, {0, 2}},  // its LF belongs to no line: the line's end
        {4, {1, 0}, {1, 0}},  // "c"
        {5, {1, 1}, {1, 1}},  // "é"
        {6, {1, 3}, {1, 2}},  // inside "é": after it
        {7, {1, 3}, {1, 2}},  // "😀"
        {9, {1, 7}, {1, 4}},  // inside "😀": after it
        {11, {1, 7}, {1, 4}}, // "d"
        {12, {1, 8}, {1, 5}}, // the lone CR
        {13, {2, 0}, {2, 0}}, // "x"
        {15, {3, 0}, {3, 0}}, // the empty line
        {16, {4, 0}, {4, 0}}, // "y"
        {17, {4, 1}, {4, 1}}, // the end of the text
        {99, {4, 1}, {4, 1}}, // past it
    };
    LineTable utf8(mixed, PositionEncoding::UTF8), utf16(mixed, PositionEncoding::UTF16);
    EXPECT_EQ(utf8.lineCount(), 5);
    for (const Case& test : cases) {
        EXPECT_EQ(utf8.positionOf(test.offset), test.utf8) << test.offset;
        EXPECT_EQ(utf16.positionOf(test.offset), test.utf16) << test.offset;
    }
}

// A range whose ends fall inside characters covers them whole.
TEST(LineTable, RangesInsideCharactersCoverThemWhole) {
    LineTable utf8(mixed, PositionEncoding::UTF8), utf16(mixed, PositionEncoding::UTF16);
    EXPECT_EQ(utf8.rangeOf(6, 6), (ProtocolRange{{1, 1}, {1, 3}}));
    EXPECT_EQ(utf16.rangeOf(6, 6), (ProtocolRange{{1, 1}, {1, 2}}));
    EXPECT_EQ(utf8.rangeOf(9, 10), (ProtocolRange{{1, 3}, {1, 7}}));
    EXPECT_EQ(utf16.rangeOf(9, 10), (ProtocolRange{{1, 2}, {1, 4}}));
}

TEST(LineTable, OffsetsOfPositionsClampToTheLineAndToCharacterStarts) {
    struct Case {
        const char* what;
        PositionEncoding encoding;
        ProtocolPosition position;
        std::size_t offset;
    } cases[] = {
        {"a line's start", PositionEncoding::UTF16, {1, 0}, 4},
        {"after a two-unit character", PositionEncoding::UTF16, {1, 4}, 11},
        {"inside a surrogate pair", PositionEncoding::UTF16, {1, 3}, 7},
        {"inside a UTF-8 sequence", PositionEncoding::UTF8, {1, 4}, 7},
        {"past the end of a CR LF line", PositionEncoding::UTF16, {0, 90}, 2},
        {"past the end of a lone-CR line", PositionEncoding::UTF8, {1, 90}, 12},
        {"past the last line", PositionEncoding::UTF16, {9, 0}, 17},
    };
    for (const Case& test : cases) {
        LineTable lines(mixed, test.encoding);
        EXPECT_EQ(lines.offsetOf(test.position), test.offset) << test.what;
    }
    LineTable lines(mixed, PositionEncoding::UTF16);
    EXPECT_TRUE(lines.hasLine({4, 99}));
    EXPECT_FALSE(lines.hasLine({5, 0}));
    EXPECT_FALSE(lines.hasLine({-1, 0}));
}

// The front end's lines end at LF only, and its columns count the bytes without the CR of a
// CR LF; a lone CR is a byte of its line.
TEST(LineTable, FrontEndPlacesInATextWithCarriageReturns) {
    // "x" at offset 11 and "y", after the lone CR, at 13; "end" on the protocol's line 3.
    const std::string text = "FSMName D\r\nx\ry\r\nend";
    LineTable lines(text, PositionEncoding::UTF16);
    EXPECT_EQ(lines.beginOf(SourcePlace{2, 1, 1}), 11u);
    EXPECT_EQ(lines.beginOf(SourcePlace{2, 3, 3}), 13u);
    EXPECT_EQ(lines.rangeOf(SourcePlace{2, 3, 3}), (ProtocolRange{{2, 0}, {2, 1}}));
    EXPECT_EQ(lines.rangeOf(SourcePlace{3, 1, 3}), (ProtocolRange{{3, 0}, {3, 3}}));
    // Columns past the bytes of a CR LF line: its line feed's is the carriage return's offset,
    // the next one the next line's start; and back.
    EXPECT_EQ(lines.frontEndOffset(1, 10), 9u);
    EXPECT_EQ(lines.frontEndOffset(1, 11), 11u);
    for (std::size_t offset : {9u, 10u})
        EXPECT_EQ(lines.frontEndPlaceOf(offset).firstColumn, 10) << offset;
    EXPECT_EQ(lines.frontEndPlaceOf(11).line, 2);
    // A place past the last line is the end of the text; an empty place is empty.
    EXPECT_EQ(lines.beginOf(SourcePlace{9, 1, 0}), text.size());
    EXPECT_EQ(lines.endOf(SourcePlace{3, 2, 1}), lines.beginOf(SourcePlace{3, 2, 1}));
}

// The UTF-16 characters of a long line come from checkpoints; they agree with a count from the
// line's start everywhere, and an ASCII text needs none.
TEST(LineTable, LongLinesCountUtf16UnitsFromCheckpoints) {
    std::string line;
    for (int i = 0; i < 500; ++i)
        line += i % 7 == 0 ? "😀" : i % 5 == 0 ? "é" : "a";
    std::string text = "x\n" + line + "\n";
    LineTable lines(text, PositionEncoding::UTF16);
    int units = 0;
    for (std::size_t at = 2;;) {
        ASSERT_EQ(lines.positionOf(at), (ProtocolPosition{1, units})) << at;
        ASSERT_EQ(lines.offsetOf({1, units}), at) << units;
        if (at == 2 + line.size())
            break;
        auto lead = static_cast<unsigned char>(text[at]);
        at += lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        units += lead >= 0xF0 ? 2 : 1;
    }
    std::string ascii(100000, 'a');
    EXPECT_EQ(LineTable(ascii, PositionEncoding::UTF16).positionOf(99999),
              (ProtocolPosition{0, 99999}));
}

} // namespace
