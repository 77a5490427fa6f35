// Whether the settings folder can be written, on Windows (run under Wine): a
// file created there and gone again decides, not an access check.

#include "SettingsLocation.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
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
    EXPECT_EQ(ChooseSettingsFile(input), appData / "SETTINGS.INI");
    EXPECT_FALSE(fs::exists(appData)) << "choosing must not create the folder";
}

} // namespace
} // namespace vellomar
