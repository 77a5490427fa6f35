/*
 * Checks how INI text in memory is parsed, read, changed and given back; no file is touched. Read
 * rows go through ExpectReads and write rows through ExpectWrites, and both parse a new document
 * for each row, so the order of rows does not matter. Two rules run through the tests: bytes that
 * no write concerns come back as they were, and a refused write changes nothing but is remembered.
 * UTF-16 text is read and written as UTF-8 strings, yet comes back from Text() as UTF-16.
 */
#include "IniDocument.h"
#include "Utf16Text.h"

#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <string>

namespace vellomar {
namespace {

// What a document that had no line end yet ends its new lines with.
std::string NewFileText(std::string text) {
#ifdef _WIN32
    // The step is two because the insert moves the line feed one place on: in "a\nb" it is found
    // at 1, the carriage return goes in there, and the search resumes at 3. A step of one would
    // find the same line feed again and never end.
    for (std::size_t i = 0; (i = text.find('\n', i)) != std::string::npos; i += 2)
        text.insert(i, 1, '\r');
#endif
    return text;
}

struct ReadCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    // nullopt means that the key is not found in the section, which is not the same as a key with
    // an empty value: "Key=" has to give an empty string.
    std::optional<std::string> expected;
};

void ExpectReads(std::span<const ReadCase> cases) {
    for (const ReadCase& c : cases) {
        // All rows share the one expectation below, so the trace is what names the failing row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IniDocument::Parse(c.text).Read(c.section, c.key), c.expected);
    }
}

TEST(IniDocumentRead, FollowsPrivateProfileRules) {
    const std::string longValue(1500, 'x');
    // Names match without regard to case, and the first of two equal keys wins. Blanks are trimmed
    // before one matching pair of outer quotes comes off, so blanks inside the quotes stay. The
    // last row drops 477 of its 1500 bytes.
    const ReadCase cases[] = {
        {"plain", "[Primary Settings]\nBitrate=10\n", "Primary Settings", "Bitrate", "10"},
        {"key case", "[Primary Settings]\nBITRATE=10\n", "Primary Settings", "bitrate", "10"},
        {"section case", "[primary SETTINGS]\nBitrate=10\n", "Primary Settings", "Bitrate", "10"},
        {"by Filename read as By", "[ID3 Tag Settings]\nTitle by Filename=0\n", "ID3 Tag Settings",
         "Title By Filename", "0"},
        {"blanks around names and value", "  [ Primary Settings ]  \n  Bitrate   =   10  \n",
         "Primary Settings", "Bitrate", "10"},
        {"tabs", "[S]\n\tKey\t=\tvalue\t\n", "S", "Key", "value"},
        {"quotes taken off", "[S]\nKey=\"  spaced  \"\n", "S", "Key", "  spaced  "},
        {"single quotes taken off", "[S]\nKey='Intro'\n", "S", "Key", "Intro"},
        {"unmatched quotes kept", "[S]\nKey=\"x'\n", "S", "Key", "\"x'"},
        {"single quote kept", "[S]\nKey=\"open\n", "S", "Key", "\"open"},
        {"inner quotes kept", "[S]\nKey=a \"b\" c\n", "S", "Key", "a \"b\" c"},
        {"empty value", "[S]\nKey=\n", "S", "Key", ""},
        {"value with equals sign", "[S]\nKey=a=b\n", "S", "Key", "a=b"},
        {"crlf", "[S]\r\nKey=value\r\nOther=x\r\n", "S", "Key", "value"},
        {"last line without line end", "[S]\nKey=value", "S", "Key", "value"},
        {"byte order mark", "\xEF\xBB\xBF[S]\nKey=value\n", "S", "Key", "value"},
        {"first of two keys", "[S]\nKey=1\nkey=2\n", "S", "Key", "1"},
        {"key of another section", "[A]\nKey=1\n[B]\nOther=2\n", "B", "Key", std::nullopt},
        {"missing section", "[A]\nKey=1\n", "B", "Key", std::nullopt},
        {"key before any section", "Key=1\n[S]\n", "S", "Key", std::nullopt},
        {"comment is no key", "[S]\n;Key=1\n", "S", "Key", std::nullopt},
        {"empty text", "", "S", "Key", std::nullopt},
        {"value cut to 1023", "[S]\nKey=" + longValue + "\n", "S", "Key", std::string(1023, 'x')},
    };
    ExpectReads(cases);
}

TEST(IniDocumentRead, CutDoesNotSplitAUtf8Character) {
    // 1022 ASCII bytes, then a two-byte character across the limit.
    const std::string text = "[S]\nKey=" + std::string(1022, 'a') + "\xC3\xA9" + "tail\n";
    // A cut at 1023 bytes would keep \xC3 without its \xA9, so the value ends one byte earlier.
    EXPECT_EQ(IniDocument::Parse(text).Read("S", "Key"), std::string(1022, 'a'));
}

TEST(IniDocumentText, UntouchedTextComesBackByteForByte) {
    const std::string texts[] = {
        "",
        "no line end",
        "; comment\r\n[S]\r\nKey = value \r\n\r\nunknown line\r\n",
        "\xEF\xBB\xBF[S]\nKey=1\n\n\n",
        "mixed\r\nends\nand a lone \r inside\r\n",
    };
    // No write comes between Parse and Text, so even lines that are neither section nor key, and
    // mixed line ends, have to survive.
    for (const std::string& text : texts)
        EXPECT_EQ(IniDocument::Parse(text).Text(), text);
}

struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    // Rows with an empty `before` spell this with plain line feeds; ExpectWrites converts it where
    // the platform needs that.
    std::string after;
};

// Each write changes the text to `after` and reads back; a document that
// was empty gets the platform's line ends.
void ExpectWrites(std::span<const WriteCase> cases) {
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument document = IniDocument::Parse(c.before);
        EXPECT_TRUE(document.Write(c.section, c.key, c.value));
        EXPECT_EQ(document.Text(), c.before.empty() ? NewFileText(c.after) : c.after);
        // Reading back shows that added quotes come off again: a value stored as "\" x \"" must
        // return with its outer blanks.
        EXPECT_EQ(document.Read(c.section, c.key), c.value);
    }
}

TEST(IniDocumentWrite, ChangesOnlyWhatItMust) {
    // A replaced line keeps its spelling, the blanks up to the value and its line end, but loses
    // the blanks after the old value: "  KEY =  old  " becomes "  KEY =  new". A new key goes
    // behind the last key of its section, ahead of blank lines and comments that follow. A new
    // section gets one blank line before it unless one is there already. Values that would lose
    // outer blanks or quotes on reading are wrapped in double quotes.
    const WriteCase cases[] = {
        {"replace in place, other lines kept", "; keep me\n[S]\nA=1\nKey=old\nB=2\n[T]\nKey=t\n", "S", "key",
         "new", "; keep me\n[S]\nA=1\nKey=new\nB=2\n[T]\nKey=t\n"},
        {"replace keeps spelling and blanks", "[S]\n  KEY =  old  \n", "s", "Key", "new",
         "[S]\n  KEY =  new\n"},
        {"replace empty value", "[S]\nKey=\nB=2\n", "S", "Key", "v", "[S]\nKey=v\nB=2\n"},
        {"empty value keeps the blanks after =", "[S]\nKey = old\n", "S", "Key", "", "[S]\nKey = \n"},
        {"empty value on a line without one", "[S]\nKey = \n", "S", "Key", "", "[S]\nKey = \n"},
        {"value after blanks without a value", "[S]\nKey = \n", "S", "Key", "v", "[S]\nKey = v\n"},
        {"replace keeps crlf", "[S]\r\nKey=old\r\nB=2\r\n", "S", "Key", "new", "[S]\r\nKey=new\r\nB=2\r\n"},
        {"append after last key, before blank line and next section", "[S]\nA=1\n\n[T]\nB=2\n", "S", "Key",
         "v", "[S]\nA=1\nKey=v\n\n[T]\nB=2\n"},
        {"append before a trailing comment", "[S]\nA=1\n; about T\n[T]\n", "S", "Key", "v",
         "[S]\nA=1\nKey=v\n; about T\n[T]\n"},
        {"append to empty section", "[S]\n[T]\nB=2\n", "S", "Key", "v", "[S]\nKey=v\n[T]\nB=2\n"},
        {"append to last section without line end", "[S]\nA=1", "S", "Key", "v", "[S]\nA=1\nKey=v\n"},
        {"append with crlf", "[S]\r\nA=1\r\n", "S", "Key", "v", "[S]\r\nA=1\r\nKey=v\r\n"},
        {"append section", "[S]\nA=1\n", "T", "Key", "v", "[S]\nA=1\n\n[T]\nKey=v\n"},
        {"append section after blank line", "[S]\nA=1\n\n", "T", "Key", "v", "[S]\nA=1\n\n[T]\nKey=v\n"},
        {"append section with crlf", "[S]\r\nA=1\r\n", "T", "Key", "v", "[S]\r\nA=1\r\n\r\n[T]\r\nKey=v\r\n"},
        {"append section to file without line end", "[S]\r\nA=1", "T", "Key", "v",
         "[S]\r\nA=1\r\n\r\n[T]\r\nKey=v\r\n"},
        {"empty file", "", "S", "Key", "v", "[S]\nKey=v\n"},
        {"value with outer blanks is quoted", "", "S", "Key", " x ", "[S]\nKey=\" x \"\n"},
        {"value in quotes is quoted again", "", "S", "Key", "\"q\"", "[S]\nKey=\"\"q\"\"\n"},
        {"value in single quotes is quoted", "", "S", "Key", "'q'", "[S]\nKey=\"'q'\"\n"},
    };
    ExpectWrites(cases);
}

TEST(IniDocumentWrite, RefusesLinesThatWouldBreakTheFile) {
    const std::string before = "[S]\nKey=old\n";
    IniDocument document = IniDocument::Parse(before);
    // A line feed or carriage return would start another line, "=" in a key would move the split
    // between key and value, and "]" would end the section name early.
    EXPECT_FALSE(document.Write("S", "Key", "one\n[S]\nKey=two"));
    EXPECT_FALSE(document.Write("S", "Key", "cr\rhere"));
    EXPECT_FALSE(document.Write("S", "A=B", "1"));
    EXPECT_FALSE(document.Write("S]x", "Key", "1"));
    // The length takes the NUL into the string: 3 + 1 + 4 = 8. Without it the value would be just
    // "nul", which holds nothing to refuse.
    EXPECT_FALSE(document.Write("S", "Key", std::string("nul\0here", 8)));
    EXPECT_EQ(document.Text(), before);
    // Asserted, not expected, because front() needs at least one entry. The entry names section
    // and key but leaves out the value.
    ASSERT_EQ(document.RefusedWrites().size(), 5u);
    EXPECT_EQ(document.RefusedWrites().front(), "[S] Key");
}

TEST(IniDocumentRead, LineEndsAndValueEndsAsWindowsReadsThem) {
    // The explicit length keeps the string from ending at its NUL: 4 bytes for the section line,
    // 12 for the Key line and 8 for the last one make 24.
    const std::string nul("[S]\nKey=abc\0def\nOther=2\n", 24);
    // A blank before a NUL stays, since it is not at the end of the line. The ";" row completes
    // the earlier comment row: ";Key=1" is not found as "Key", but it is as ";Key". The literals
    // around \x1A are split because "def" would otherwise be read as more hex digits.
    const ReadCase cases[] = {
        {"cr cr lf", "[S]\r\r\nKey=1\r\r\nOther=2\r\r\n", "S", "Key", "1"},
        {"cr cr lf, next key", "[S]\r\r\nKey=1\r\r\nOther=2\r\r\n", "S", "Other", "2"},
        {"lone cr", "[S]\rKey=1\rOther=2\r", "S", "Other", "2"},
        {"lone cr after a section", "[A]\rKey=0\r[S]\rKey=1", "S", "Key", "1"},
        {"mixed", "[S]\r\nKey=1\rOther=2\n", "S", "Other", "2"},
        {"ctrl-z at the end is a blank", "[S]\nKey=abc \x1A\nOther=2\n", "S", "Key", "abc"},
        {"ctrl-z inside stays",
         "[S]\nKey=abc\x1A"
         "def\nOther=2\n",
         "S", "Key",
         "abc\x1A"
         "def"},
        {"nul ends the value", nul, "S", "Key", "abc"},
        {"nul after a blank", std::string("[S]\nKey=abc \0def\n", 17), "S", "Key", "abc "},
        {"nul, next key", nul, "S", "Other", "2"},
        {"key beginning with ;", "[S]\n;Key=1\n", "S", ";Key", "1"},
        {"key beginning with #", "[S]\n# Key = 1\n", "S", "# Key", "1"},
    };
    ExpectReads(cases);
}

// UTF-16LE with its byte order mark, from ASCII or UTF-8 text.
std::string Utf16File(std::string_view utf8) {
    std::string bytes = "\xFF\xFE" + Utf16LeFromUtf8(utf8);
    return bytes;
}

TEST(IniDocumentUtf16, ReadAndSavedBackAsUtf16) {
    IniDocument document = IniDocument::Parse(Utf16File("[S]\r\nKey=Лебедь é\r\nNote=🎵\r\n"));
    EXPECT_EQ(document.Read("S", "Key"), "Лебедь é");
    EXPECT_EQ(document.Read("S", "Note"), "🎵");
    // The first write replaces a value in place and the second adds a section; the note between
    // them, whose character takes two UTF-16 units, must stay as it is.
    ASSERT_TRUE(document.Write("S", "Key", "日本語"));
    ASSERT_TRUE(document.Write("T", "New", "x"));
    EXPECT_EQ(document.Text(), Utf16File("[S]\r\nKey=日本語\r\nNote=🎵\r\n\r\n[T]\r\nNew=x\r\n"));
}

TEST(IniDocumentUtf16, UntouchedFileComesBackByteForByte) {
    // substr(2) drops the byte order mark of the second piece, so that the joined file has just
    // the one at its start. The bytes 00 D8 are the single unit 0xD800.
    const std::string files[] = {
        Utf16File("[S]\nKey=1\rOther=2\r\r\n"),
        // A lone surrogate and a last byte of an odd-length file.
        Utf16File("[S]\r\nKey=") + std::string("\x00\xD8", 2) + Utf16File("\r\n").substr(2) + "\x41",
        "\xFF\xFE",
    };
    for (const std::string& file : files)
        EXPECT_EQ(IniDocument::Parse(file).Text(), file);
}

TEST(IniDocumentWrite, KeepsToTheLinesOfEveryLineEnd) {
    // A replaced line keeps even an end of "\r\r\n", while a line added after such lines gets
    // "\r\n". Where the lines end in a lone "\r", added lines do too, and the blank line before a
    // new section is a single "\r".
    const WriteCase cases[] = {
        {"cr cr lf, replace", "[S]\r\r\nKey=1\r\r\n", "S", "Key", "2", "[S]\r\r\nKey=2\r\r\n"},
        {"cr cr lf, add", "[S]\r\r\nA=1\r\r\n", "S", "Key", "2", "[S]\r\r\nA=1\r\r\nKey=2\r\n"},
        {"lone cr, replace", "[S]\rKey=1\r", "S", "Key", "2", "[S]\rKey=2\r"},
        {"lone cr, add", "[S]\rA=1\r", "S", "Key", "2", "[S]\rA=1\rKey=2\r"},
        {"lone cr, new section", "[S]\rA=1\r", "T", "Key", "2", "[S]\rA=1\r\r[T]\rKey=2\r"},
        {"key beginning with ;", "[S]\n;Key=1\n", "S", ";Key", "2", "[S]\n;Key=2\n"},
    };
    ExpectWrites(cases);
}

} // namespace
} // namespace vellomar
