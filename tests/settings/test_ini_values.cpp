/*
 * Pins the conversion between INI text and typed settings in both directions. The first test feeds
 * strings straight to the integer parser; the second reads values out of a parsed document, where
 * a missing key or an unreadable number gives way to the caller's default; the third writes values
 * into an empty document and compares its whole text. Every test builds its own input, so they
 * share no state and run in any order.
 */
#include "IniValues.h"

#include <gtest/gtest.h>
#include <optional>

namespace vellomar {
namespace {

// Hexadecimal takes a 0x, 0X or $ prefix and no sign, so -3 parses while -0x10 does not. The whole
// text has to be a number: 12x gives nothing, not 12. One past the largest int is refused in both
// notations, so $80000000 does not wrap round to a negative value.
TEST(IniValues, IntegerParsing) {
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"0", 0},
        {"10", 10},
        {"-3", -3},
        {"+4", 4},
        {"-1", -1},
        {"007", 7},
        {"0x0A", 10},
        {"0X0a", 10},
        {"$1F", 31},
        {"$ff", 255},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$7FFFFFFF", 2147483647},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12x", std::nullopt},
        {"1 2", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"0xG", std::nullopt},
        {"-0x10", std::nullopt},
        {"1.5", std::nullopt},
        {"2147483648", std::nullopt},
        {"$80000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Compares optionals, so a refused text that came back as 0 would fail here.
        EXPECT_EQ(ParseIniInteger(c.text), c.expected);
    }
}

TEST(IniValues, ReadersFallBackToTheDefault) {
    const IniDocument document = IniDocument::Parse("[S]\n"
                                                    "Hex=0x0A\n"
                                                    "Dollar=$1F\n"
                                                    "Word=abc\n"
                                                    "Empty=\n"
                                                    "Padded =  -3  \n"
                                                    "Two=2\n"
                                                    "Zero=0\n"
                                                    "Text=  some text  \n");
    // The default 8 differs from every stored number, so a result of 8 can only be the fallback.
    EXPECT_EQ(ReadIniInteger(document, "S", "Hex", 8), 10);
    EXPECT_EQ(ReadIniInteger(document, "S", "Dollar", 8), 31);
    EXPECT_EQ(ReadIniInteger(document, "S", "Word", 8), 8);
    EXPECT_EQ(ReadIniInteger(document, "S", "Empty", 8), 8);
    EXPECT_EQ(ReadIniInteger(document, "S", "Padded", 8), -3);
    EXPECT_EQ(ReadIniInteger(document, "S", "Missing", 8), 8);

    EXPECT_TRUE(ReadIniFlag(document, "S", "Two", false)); // any non-zero number is on
    EXPECT_FALSE(ReadIniFlag(document, "S", "Zero", true));
    // The same word is read with both defaults, which shows that the default decides and not a
    // fixed answer for unreadable text.
    EXPECT_TRUE(ReadIniFlag(document, "S", "Word", true));
    EXPECT_FALSE(ReadIniFlag(document, "S", "Word", false));
    EXPECT_TRUE(ReadIniFlag(document, "S", "Missing", true));

    EXPECT_EQ(ReadIniText(document, "S", "Text"), "some text");
    EXPECT_EQ(ReadIniText(document, "S", "Missing", "fallback"), "fallback");
}

TEST(IniValues, WritersUseDecimalAndOneZero) {
    IniDocument document;
    WriteIniInteger(document, "S", "Int", -1);
    WriteIniFlag(document, "S", "On", true);
    WriteIniFlag(document, "S", "Off", false);
    WriteIniText(document, "S", "Text", "C:\\Program Files\\lame.exe");
    // The section header appears once for four writes, the keys keep the order of the calls, and
    // backslashes are not doubled.
    EXPECT_EQ(document.Text(), "[S]\nInt=-1\nOn=1\nOff=0\nText=C:\\Program Files\\lame.exe\n");
}

} // namespace
} // namespace vellomar
