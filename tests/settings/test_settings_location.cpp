#include "SettingsLocation.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vellomar {
namespace {

// One row of the decision table: the booleans describe the machine, Load and Save the folders
// expected for it.
struct LocationCase {
    const char* Name;
    bool FileBesideExecutable;
    bool ExecutableFolderWritable; // root may write anywhere, a user not in a system folder
    bool SystemFolder;
    bool UserHasConfigFolder;
    bool UserFileExists;
    const char* Load; // "exe" or "config"
    const char* Save; // "exe", "config" or "" (nowhere)
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the bytes of the struct.
void PrintTo(const LocationCase& c, std::ostream* os) {
    *os << c.Name;
}

class SettingsLocationTest : public ::testing::TestWithParam<LocationCase> {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X characters in place, so the pattern has to
        // be a modifiable string, and the folder's real name is known only after the call.
        std::string pattern = (fs::temp_directory_path() / "vellomar-location-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // Only bin is made here. The config folder stays absent unless a case needs it, because
        // the test later checks that choosing did not create it.
        fs::create_directories(m_root / "bin");
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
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
    if (c.UserFileExists) {
        fs::create_directories(config);
        std::ofstream(config / "SETTINGS.INI") << "[Primary Settings]\n";
    }
    // An empty path tells the chooser that there is no config folder to fall back on.
    const SettingsLocationInput input{bin, c.UserHasConfigFolder ? config : fs::path(),
                                      [&](const fs::path& folder) {
                                          // The question may be asked only about the program's
                                          // folder; an expectation inside the callback catches a
                                          // chooser that probes the config folder instead.
                                          EXPECT_EQ(folder, bin)
                                              << "the writability of another folder was asked";
                                          return c.ExecutableFolderWritable;
                                      },
                                      [&](const fs::path& folder) {
                                          EXPECT_EQ(folder, bin);
                                          return c.SystemFolder;
                                      }};

    // With a file in a system folder and none of the user's own, Load is the old file and Save the
    // config folder. Once the user's file exists, both point to it.
    const SettingsFiles chosen = ChooseSettingsFiles(input);

    // Turns the table's words into full paths. An empty word becomes an empty path, which is how
    // the chooser reports that there is nowhere to save.
    const auto in = [&](std::string_view where) {
        return where.empty() ? fs::path() : (where == "exe" ? bin : config) / "SETTINGS.INI";
    };
    EXPECT_EQ(chosen.Load, in(c.Load));
    EXPECT_EQ(chosen.Save, in(c.Save));
    // Skipped when the test made the folder itself, since its presence would then prove nothing.
    if (!c.UserFileExists) {
        EXPECT_FALSE(fs::exists(config)) << "choosing must not create the folder";
    }
}

// The last argument names each instance after its case, so the names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsLocationTest,
    ::testing::Values(
        // Portable use: a file already beside the program stays in use, writable folder or not.
        LocationCase{"FileBesideReadOnlyFolder", true, false, false, true, false, "exe", "exe"},
        LocationCase{"FileBesideWritableFolder", true, true, false, true, true, "exe", "exe"},
        LocationCase{"NoFileWritableFolder", false, true, false, true, false, "exe", "exe"},
        // A folder of someone else's.
        LocationCase{"NoFileReadOnlyFolder", false, false, false, true, false, "config", "config"},
        // Neither $XDG_CONFIG_HOME nor $HOME: nowhere better to go.
        LocationCase{"NoFileReadOnlyFolderNoConfigHome", false, false, false, false, false, "exe", "exe"},
        // Installed in a system folder: root and users alike keep their own file.
        LocationCase{"SystemFolderRoot", false, true, true, true, false, "config", "config"},
        LocationCase{"SystemFolderUser", false, false, true, true, false, "config", "config"},
        LocationCase{"SystemFolderUsersOwnFile", false, false, true, true, true, "config", "config"},
        // A file an older version left there is read until the user saves.
        LocationCase{"OldFileInSystemFolderRoot", true, true, true, true, false, "exe", "config"},
        LocationCase{"OldFileInSystemFolderUser", true, false, true, true, false, "exe", "config"},
        LocationCase{"OldFileInSystemFolderAndOwnFile", true, true, true, true, true, "config", "config"},
        LocationCase{"OldFileInSystemFolderNoConfigHome", true, true, true, false, false, "exe", ""},
        LocationCase{"SystemFolderNoConfigHome", false, true, true, false, false, "exe", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// Matching goes by whole path components from the root: /usr2/bin and /optional/bin are not system
// folders, nor is a usr further down as in /home/ann/usr/bin. Dot-dot parts are resolved first, so
// /home/../usr/bin counts as /usr/bin.
TEST(SettingsLocation, SystemFolders) {
    struct Case {
        const char* Folder;
        bool System;
    };
    const Case cases[] = {
        {"/usr/bin", true},
        {"/usr/local/bin", true},
        {"/usr/lib/vellomar", true},
        {"/opt/vellomar/bin", true},
        {"/bin", true},
        {"/sbin", true},
        {"/snap/vellomar/12/usr/bin", true},
        {"/nix/store/abc-vellomar/bin", true},
        {"/app/bin", true}, // a Flatpak
        {"/usr/bin/", true},
        {"/usr/local/../bin", true},
        {"/home/ann/vellomar", false},
        {"/home/ann/usr/bin", false},
        {"/usr2/bin", false},
        {"/optional/bin", false},
        {"/tmp/vellomar", false},
        {"/media/ann/STICK/vellomar", false},
        {"/var/home/ann/vellomar", false}, // home folders of some distributions
        {"/home/../usr/bin", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSystemFolder(c.Folder), c.System) << c.Folder;
}

// An absolute XDG_CONFIG_HOME wins over HOME and gets only the program's folder name added, while
// HOME gets .config in between. With neither set the result is an empty path.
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
    // Needs a temporary folder the test user can write to, as the fixture above does too.
    EXPECT_TRUE(FolderWritable(temp));
    EXPECT_FALSE(FolderWritable(temp / "vellomar-no-such-folder"));
}

} // namespace
} // namespace vellomar
