// Our INI reader and writer against the system's own private-profile
// functions (GetPrivateProfileStringW, WritePrivateProfileStringW; run under
// Wine), on the same files: each reads what the other wrote, and both read
// the same from files a Windows editor can produce. The one difference is
// ours on purpose: values with outer blanks or quotes are written quoted, so
// they read back exactly as written.

#include "IniDocument.h"
#include "IniFile.h"
#include "WideText.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <windows.h>

namespace fs = std::filesystem;

namespace vellomar {
namespace {

// UTF-16LE with its byte order mark, as Notepad saves "Unicode".
std::string Utf16File(const std::string& utf8) {
    std::string bytes = "\xFF\xFE";
    for (const wchar_t unit : WideFromUtf8(utf8)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return bytes;
}

constexpr wchar_t kMissing[] = L"\x01(missing)";

std::optional<std::string> SystemRead(const fs::path& file, const std::string& section,
                                      const std::string& key) {
    wchar_t buffer[2048] = {};
    GetPrivateProfileStringW(WideFromUtf8(section).c_str(), WideFromUtf8(key).c_str(), kMissing, buffer, 2048,
                             file.c_str());
    const std::wstring value(buffer);
    if (value == kMissing)
        return std::nullopt;
    return Utf8FromWide(value);
}

std::optional<std::string> OurRead(const fs::path& file, const std::string& section, const std::string& key) {
    const IniFileRead read = ReadIniFile(file);
    EXPECT_TRUE(read.Ok) << read.Message;
    return read.Document.Read(section, key);
}

void OurWrite(const fs::path& file, const std::string& section, const std::string& key,
              const std::string& value) {
    IniFileRead read = ReadIniFile(file);
    ASSERT_TRUE(read.Ok) << read.Message;
    ASSERT_TRUE(read.Document.Write(section, key, value));
    const IniFileResult saved = WriteIniFile(file, read.Document);
    ASSERT_TRUE(saved.Ok) << saved.Message;
}

void SystemWrite(const fs::path& file, const std::string& section, const std::string& key,
                 const std::string& value) {
    ASSERT_TRUE(WritePrivateProfileStringW(WideFromUtf8(section).c_str(), WideFromUtf8(key).c_str(),
                                           WideFromUtf8(value).c_str(), file.c_str()));
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

struct Row {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    const char* other;                // a second key that a write must leave readable
    std::optional<std::string> write; // a value to write under key, if any
    bool quotedByUs = false;          // the deliberate quoting difference applies
};

class IniAgainstSystem : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vellomar-ini-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    // A fresh name for every file: the system caches the last profile it read.
    fs::path NewFile(const std::string& bytes) {
        const fs::path file = m_dir / ("file" + std::to_string(m_count++) + ".ini");
        WriteBytes(file, bytes);
        return file;
    }
    fs::path m_dir;
    int m_count = 0;
};

TEST_F(IniAgainstSystem, BothReadAndWriteTheSameFilesAlike) {
    const std::string lines = "[S]\r\nKey=1\r\nOther=two words\r\n";
    const Row rows[] = {
        {"CR LF", lines, "S", "Key", "Other", "new value"},
        {"LF", "[S]\nKey=1\nOther=two words\n", "S", "Key", "Other", "new value"},
        {"CR CR LF", "[S]\r\r\nKey=1\r\r\nOther=two words\r\r\n", "S", "Key", "Other", "new value"},
        {"lone CR", "[S]\rKey=1\rOther=two words\r", "S", "Key", "Other", "new value"},
        {"mixed line ends", "[S]\r\nKey=1\rOther=two words\n[T]\r\r\nX=y", "S", "Key", "Other", "new value"},
        {"no line end at the end", "[S]\r\nOther=two words\r\nKey=1", "S", "Key", "Other", "new value"},
        {"UTF-16LE", Utf16File("[S]\r\nKey=Лебедь\r\nOther=é à\r\n"), "S", "Key", "Other", "日本語 é"},
        {"UTF-16LE, LF", Utf16File("[S]\nKey=1\nOther=Ёлка\n"), "S", "Key", "Other", "new"},
        {"UTF-16LE, new key", Utf16File("[S]\r\nOther=Ёлка\r\n"), "S", "Key", "Other", "Лебедь"},
        {"UTF-8 byte order mark",
         "\xEF\xBB\xBF[S]\r\nKey=Caf\xC3\xA9\r\nOther=x\r\n",
         "S",
         "Key",
         "Other",
         {}},
        {"Ctrl-Z inside a value",
         "[S]\r\nKey=abc\x1A"
         "def\r\nOther=two words\r\n",
         "S", "Key", "Other", "new value"},
        {"Ctrl-Z at the end of the file", "[S]\r\nOther=two words\r\nKey=1\x1A", "S", "Key", "Other", "v"},
        {"NUL ends a value", std::string("[S]\r\nKey=abc \0def\r\nOther=two words\r\n", 32), "S", "Key",
         "Other", "new value"},
        {"key beginning with ;", "[S]\r\n;Key=1\r\nOther=two words\r\n", "S", ";Key", "Other", "2"},
        {"key beginning with #", "[S]\r\n#Key=1\r\nOther=two words\r\n", "S", "#Key", "Other", "2"},
        {"names in other case", "[s]\r\nKEY=1\r\nother=two words\r\n", "S", "Key", "Other", "new value"},
        {"blanks around names and value", "  [ S ]  \r\n  Key  =  a  b  \r\nOther = two words\r\n", "S",
         "Key", "Other", "new value"},
        {"value in double quotes", "[S]\r\nKey=\"quoted\"\r\nOther=two words\r\n", "S", "Key", "Other", {}},
        {"value in single quotes", "[S]\r\nKey='quoted'\r\nOther=two words\r\n", "S", "Key", "Other", {}},
        {"unmatched quote", "[S]\r\nKey=\"open\r\nOther=two words\r\n", "S", "Key", "Other", {}},
        {"first of two keys", "[S]\r\nKey=1\r\nkey=2\r\nOther=two words\r\n", "S", "Key", "Other", "3"},
        {"key in a later section", "[A]\r\nKey=1\r\n\r\n[S]\r\nOther=two words\r\n", "S", "Key", "Other",
         "v"},
        {"missing section", "[A]\r\nKey=1\r\n", "S", "Key", "Other", "v"},
        {"empty file", "", "S", "Key", "Other", "v"},
        {"value with outer blanks", lines, "S", "Key", "Other", " spaced ", true},
        {"value in quotes", lines, "S", "Key", "Other", "\"q\"", true},
        {"value in single quotes written", lines, "S", "Key", "Other", "'q'", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path read = NewFile(row.file);
        for (const char* key : {row.key, row.other})
            EXPECT_EQ(OurRead(read, row.section, key), SystemRead(read, row.section, key))
                << "reading " << key;
        if (!row.write)
            continue;

        const fs::path ours = NewFile(row.file);
        const fs::path system = NewFile(row.file);
        OurWrite(ours, row.section, row.key, *row.write);
        SystemWrite(system, row.section, row.key, *row.write);
        for (const char* key : {row.key, row.other}) {
            SCOPED_TRACE(std::string("after writing, reading ") + key);
            // We read what the system wrote as the system does.
            EXPECT_EQ(OurRead(system, row.section, key), SystemRead(system, row.section, key));
            if (row.quotedByUs && std::string(key) == row.key) {
                // The system reads our quoted value back exactly as written,
                // its own trimmed and unquoted.
                EXPECT_EQ(SystemRead(ours, row.section, key), *row.write);
                EXPECT_EQ(OurRead(ours, row.section, key), *row.write);
                EXPECT_NE(SystemRead(system, row.section, key), *row.write);
            } else {
                // The system sees in our file what it sees in its own.
                EXPECT_EQ(SystemRead(ours, row.section, key), SystemRead(system, row.section, key));
            }
        }
    }
}

} // namespace
} // namespace vellomar
