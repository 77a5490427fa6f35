/*
 * Holds the text helpers to plain byte behaviour: the bytes of longer UTF-8 sequences are neither
 * blanks to trim nor letters to lower-case. The larger tests run a table of rows through one loop,
 * and no state passes from one test to another.
 */
#include "TextHelpers.h"

#include <gtest/gtest.h>
#include <string>

using namespace vellomar;

TEST(TextHelpers, TrimsOnlyTheGivenBlanksAtBothEnds) {
    const struct {
        const char* text;
        const char* blanks;
        const char* trimmed;
    } cases[] = {
        {" -m ", " ", "-m"},
        {"\t-m\t", " ", "\t-m\t"}, // a tab is no blank when only spaces are
        {" \t a b \t ", " \t", "a b"},
        {"   ", " ", ""},
        {"", " ", ""},
        {"x\x1A", " \x1A", "x"},
        {" \xC2\xA0 ", " ", "\xC2\xA0"}, // bytes of a longer sequence are no blanks
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimmedOf(c.text, c.blanks), c.trimmed) << '"' << c.text << '"';
}

TEST(TextHelpers, LowerCasesAsciiLettersOnly) {
    EXPECT_EQ(LowerCaseAscii("AZaz@[`{09"), "azaz@[`{09");
    // "ÄÖ" in UTF-8: no byte changes.
    EXPECT_EQ(LowerCaseAscii("\xC3\x84\xC3\x96"), "\xC3\x84\xC3\x96");
    EXPECT_EQ(LowerCaseAscii('Q'), 'q');
    EXPECT_EQ(LowerCaseAscii('\xC3'), '\xC3');
}

TEST(TextHelpers, AppendsOneToFourBytesOfUtf8) {
    const struct {
        char32_t codePoint;
        const char* utf8;
    } cases[] = {
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xB4, "\xC2\xB4"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"}, // a lone surrogate is written like any code point
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F3B5, "\xF0\x9F\x8E\xB5"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    // Starting from "x" shows that the bytes are appended and nothing is replaced. Rows sit on
    // both sides of a length change, such as 0x7F with one byte and 0x80 with two.
    for (const auto& c : cases) {
        std::string out = "x";
        AppendUtf8(out, c.codePoint);
        EXPECT_EQ(out, std::string("x") + c.utf8) << static_cast<unsigned>(c.codePoint);
    }
    // NUL is checked apart because a C string in the table would end before it.
    std::string nul;
    AppendUtf8(nul, 0);
    EXPECT_EQ(nul, std::string(1, '\0'));
}
