// Whether the settings folder can be written, on Windows (run under Wine): a
// file created there and gone again decides, not an access check.

#include "SettingsLocation.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <io.h>
#include <string>
#include <windows.h>

namespace fs = std::filesystem;

namespace vellomar {
namespace {

enum class Folder {
    Plain,
    RefusesNewFiles, // an access check says yes, creating a file fails
    Missing,
    AFile,
};

struct WritableCase {
    const char* Name;
    Folder Kind;
    bool Writable;
};

void PrintTo(const WritableCase& c, std::ostream* os) {
    *os << c.Name;
}

std::size_t EntryCount(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

class FolderWritableTest : public ::testing::TestWithParam<WritableCase> {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() / ("vellomar-location-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(m_root);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // The folder to ask about; empty when this system has none of the kind.
    fs::path Make(Folder kind) {
        switch (kind) {
        case Folder::Plain:
            return m_root;
        case Folder::RefusesNewFiles: {
            // Under Wine the Linux root is drive Z:, and sysfs takes no new
            // files, not even from root, while its folders look writable.
            const fs::path sysfs = L"Z:\\sys\\kernel";
            return fs::is_directory(sysfs) ? sysfs : fs::path();
        }
        case Folder::Missing:
            return m_root / "missing";
        case Folder::AFile:
            std::ofstream(m_root / "SETTINGS.INI") << "[Primary Settings]\r\n";
            return m_root / "SETTINGS.INI";
        }
        return {};
    }

    fs::path m_root;
};

TEST_P(FolderWritableTest, ACreatedFileDecidesAndLeavesNothingBehind) {
    const WritableCase& c = GetParam();
    const fs::path folder = Make(c.Kind);
    if (folder.empty())
        GTEST_SKIP() << "no folder of this kind here";
    if (c.Kind == Folder::RefusesNewFiles) {
        ASSERT_EQ(_waccess(folder.c_str(), 2), 0) << "an access check must call this folder writable";
    }
    const std::size_t before = fs::is_directory(folder) ? EntryCount(folder) : 0;

    EXPECT_EQ(FolderWritable(folder), c.Writable);

    if (fs::is_directory(folder)) {
        EXPECT_EQ(EntryCount(folder), before) << "the probe file was left behind";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderWritableTest,
                         ::testing::Values(WritableCase{"PlainFolder", Folder::Plain, true},
                                           WritableCase{"RefusesNewFiles", Folder::RefusesNewFiles, false},
                                           WritableCase{"Missing", Folder::Missing, false},
                                           WritableCase{"AFile", Folder::AFile, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SettingsLocationWin, ARefusingFolderSendsTheSettingsToTheUsersFolder) {
    const fs::path sysfs = L"Z:\\sys\\kernel";
    if (!fs::is_directory(sysfs))
        GTEST_SKIP() << "no folder that refuses new files here";
    const fs::path appData = fs::temp_directory_path() / "vellomar-appdata" / "Vellomar";
    const SettingsLocationInput input{sysfs, appData, FolderWritable};
    const SettingsFiles chosen = ChooseSettingsFiles(input);
    EXPECT_EQ(chosen.Load, appData / "SETTINGS.INI");
    EXPECT_EQ(chosen.Save, appData / "SETTINGS.INI");
    EXPECT_FALSE(fs::exists(appData)) << "choosing must not create the folder";
}

fs::path FromEnvironment(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value && *value ? fs::path(value) : fs::path();
}

// The folders the system says it keeps programs in, found from the
// environment Windows gives every program.
TEST(SettingsLocationWin, ProgramFoldersAreSystemFolders) {
    const fs::path programFiles = FromEnvironment(L"ProgramFiles");
    const fs::path windows = FromEnvironment(L"SystemRoot");
    ASSERT_FALSE(programFiles.empty());
    ASSERT_FALSE(windows.empty());
    std::wstring lower = (programFiles / L"Vellomar").wstring();
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(towlower(c));
    struct Case {
        fs::path Folder;
        bool System;
    };
    const Case cases[] = {
        {programFiles / L"Vellomar", true},
        {fs::path(lower), true}, // names are told apart without regard to case
        {programFiles, true},
        {windows / L"System32", true},
        {fs::path(programFiles.wstring() + L" Extra") / L"Vellomar", false},
        {fs::temp_directory_path() / L"Vellomar", false},
        {L"D:\\Stick\\Vellomar", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSystemFolder(c.Folder), c.System) << c.Folder.string();
    if (const fs::path x86 = FromEnvironment(L"ProgramFiles(x86)"); !x86.empty()) {
        EXPECT_TRUE(IsSystemFolder(x86 / L"Vellomar"));
    }
}

// Where an installer left SETTINGS.INI beside the program (an older version
// wrote it there), it is read, and the user's save goes to their own folder.
TEST(SettingsLocationWin, AnOldFileInProgramFilesIsReadNotWritten) {
    const fs::path root =
        fs::temp_directory_path() / ("vellomar-old-" + std::to_string(GetCurrentProcessId()));
    const fs::path program = root / "Program Files" / "Vellomar";
    const fs::path appData = root / "AppData" / "Vellomar";
    fs::create_directories(program);
    std::ofstream(program / "SETTINGS.INI") << "[Primary Settings]\r\n";
    SettingsLocationInput input{program, appData, FolderWritable};
    input.SystemFolder = [&](const fs::path& folder) { return folder == program; };
    const SettingsFiles chosen = ChooseSettingsFiles(input);
    EXPECT_EQ(chosen.Load, program / "SETTINGS.INI");
    EXPECT_EQ(chosen.Save, appData / "SETTINGS.INI");
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

} // namespace
} // namespace vellomar
