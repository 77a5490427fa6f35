#include "SettingsLocation.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vellomar {
namespace {

struct LocationCase {
    const char* Name;
    bool FileBesideExecutable;
    bool ExecutableFolderWritable;
    bool UserHasConfigFolder;
    const char* Expected; // "exe" or "config"
};

void PrintTo(const LocationCase& c, std::ostream* os) {
    *os << c.Name;
}

class SettingsLocationTest : public ::testing::TestWithParam<LocationCase> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vellomar-location-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "bin");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    fs::path m_root;
};

TEST_P(SettingsLocationTest, ChoosesTheFolder) {
    const LocationCase& c = GetParam();
    const fs::path bin = m_root / "bin";
    const fs::path config = m_root / "home" / ".config" / "vellomar";
    if (c.FileBesideExecutable)
        std::ofstream(bin / "SETTINGS.INI") << "[Primary Settings]\n";
    fs::path asked;
    const SettingsLocationInput input{bin, c.UserHasConfigFolder ? config : fs::path(),
                                      [&](const fs::path& folder) {
                                          asked = folder;
                                          return c.ExecutableFolderWritable;
                                      }};

    const fs::path chosen = ChooseSettingsFile(input);

    EXPECT_EQ(chosen, (std::string(c.Expected) == "exe" ? bin : config) / "SETTINGS.INI");
    if (!c.FileBesideExecutable && c.UserHasConfigFolder) {
        EXPECT_EQ(asked, bin) << "the writability of another folder was asked";
    }
    EXPECT_FALSE(fs::exists(config)) << "choosing must not create the folder";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLocationTest,
    ::testing::Values(
        // Portable use: a file already beside the program stays in use, writable folder or not.
        LocationCase{"FileBesideReadOnlyFolder", true, false, true, "exe"},
        LocationCase{"FileBesideWritableFolder", true, true, true, "exe"},
        LocationCase{"NoFileWritableFolder", false, true, true, "exe"},
        // Installed in a system folder.
        LocationCase{"NoFileReadOnlyFolder", false, false, true, "config"},
        // Neither $XDG_CONFIG_HOME nor $HOME: nowhere better to go.
        LocationCase{"NoFileReadOnlyFolderNoConfigHome", false, false, false, "exe"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SettingsLocation, XdgFolderFromTheEnvironment) {
    struct Case {
        const char* XdgConfigHome;
        const char* Home;
        const char* Expected;
    };
    const Case cases[] = {
        {"/home/ann/conf", "/home/ann", "/home/ann/conf/vellomar"},
        {"", "/home/ann", "/home/ann/.config/vellomar"},
        // A relative $XDG_CONFIG_HOME is invalid and is ignored.
        {"conf", "/home/ann", "/home/ann/.config/vellomar"},
        {"/xdg", "", "/xdg/vellomar"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XdgSettingsFolder(c.XdgConfigHome, c.Home), fs::path(c.Expected))
            << "XDG_CONFIG_HOME='" << c.XdgConfigHome << "' HOME='" << c.Home << "'";
}

TEST(SettingsLocation, FolderWritableFollowsAccess) {
    // What access(2) says, nothing stricter: root may write a 0555 folder.
    const fs::path temp = fs::temp_directory_path();
    EXPECT_TRUE(FolderWritable(temp));
    EXPECT_FALSE(FolderWritable(temp / "vellomar-no-such-folder"));
}

} // namespace
} // namespace vellomar
