/*
 * Checks loading and saving of settings against real files on a POSIX system, in a new temporary
 * folder for each test. A test prepares the file, saves or loads, and then compares bytes,
 * permissions or folder entries, so that a leftover helper file would show. A failed save has to
 * report it and leave what was there alone. One test saves from a forked child with fewer rights,
 * because the folder's permissions would not stop root.
 */
#include "IniFile.h"
#include "SettingsFile.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace vellomar {
namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer, and
        // `pattern` holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "vellomar-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // Only the path is set: the file does not exist until a test puts or saves it.
        m_file = m_folder / "SETTINGS.INI";
    }
    void TearDown() override {
        // The file may be missing here, and the error code keeps the cleanup from throwing.
        std::error_code ignored;
        fs::permissions(m_file, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_folder, ignored);
    }

    // Binary mode keeps the line ends as given. The stream is a temporary, so it is closed, and
    // the text written out, by the end of the statement.
    void Put(const std::string& text) { std::ofstream(m_file, std::ios::binary) << text; }
    std::string Get() const {
        std::ifstream in(m_file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The order of the entries is unspecified, so comparing the whole list is only sound when a
    // single name is expected.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    mode_t Mode() const {
        struct stat info {};
        ::stat(m_file.c_str(), &info);
        // The mask drops the file type bits; a regular file with mode 0640 would otherwise give
        // 0100640.
        return info.st_mode & 07777;
    }

    fs::path m_folder;
    fs::path m_file;
};

const std::string kWindowsFile = "[Primary Settings]\r\nBitrate=3\r\n; note\r\n\r\n[Mine]\r\nx=1\r\n";

TEST_F(IniFileTest, MissingFileReadsEmptyAndSaveCreatesIt) {
    // A missing file counts as an empty document, not as an error, so that a first start gets the
    // default settings.
    const IniFileRead read = ReadIniFile(m_file);
    ASSERT_TRUE(read.Ok) << read.Message;
    EXPECT_EQ(read.Document.Text(), "");

    const SettingsLoad load = LoadSettingsFile(m_file, {});
    ASSERT_TRUE(load.Ok);
    EXPECT_EQ(load.Settings, TEncodeSettings{});

    TEncodeSettings s;
    s.Bitrate = 10;
    const IniFileResult saved = SaveSettingsFile(m_file, s);
    ASSERT_TRUE(saved.Ok) << saved.Message;
    EXPECT_EQ(LoadSettingsFile(m_file, {}).Settings, s);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"SETTINGS.INI"});
}

TEST_F(IniFileTest, SaveKeepsForeignLinesLineEndsAndPermissions) {
    Put(kWindowsFile);
    ASSERT_EQ(::chmod(m_file.c_str(), 0640), 0);

    TEncodeSettings s;
    s.Bitrate = 5;
    const IniFileResult saved = SaveSettingsFile(m_file, s);
    ASSERT_TRUE(saved.Ok) << saved.Message;

    const std::string after = Get();
    // Bitrate changes on its own line, and the Output key, which the file lacked, follows it with
    // its default of 2, ahead of the foreign "; note" line.
    EXPECT_TRUE(after.starts_with("[Primary Settings]\r\nBitrate=5\r\nOutput=2\r\n")) << after;
    EXPECT_NE(after.find("; note\r\n\r\n[Mine]\r\nx=1\r\n"), std::string::npos) << after;
    EXPECT_EQ(Mode(), 0640u);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"SETTINGS.INI"});
}

TEST_F(IniFileTest, ReadOnlyFileIsLeftAloneWithAnError) {
    Put(kWindowsFile);
    ASSERT_EQ(::chmod(m_file.c_str(), 0444), 0);

    TEncodeSettings s;
    s.Bitrate = 5;
    const IniFileResult saved = SaveSettingsFile(m_file, s);
    EXPECT_FALSE(saved.Ok);
    EXPECT_NE(saved.Message.find(m_file.string()), std::string::npos) << saved.Message;
    EXPECT_EQ(Get(), kWindowsFile);
    // The save may not lift the write protection to get its text in.
    EXPECT_EQ(Mode(), 0444u);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"SETTINGS.INI"});
}

TEST_F(IniFileTest, FirstSaveCreatesTheMissingFolders) {
    const fs::path file = m_folder / "config" / "vellomar" / "SETTINGS.INI";
    TEncodeSettings s;
    s.Bitrate = 3;
    const IniFileResult saved = SaveSettingsFile(file, s);
    ASSERT_TRUE(saved.Ok) << saved.Message;
    EXPECT_EQ(LoadSettingsFile(file, {}).Settings.Bitrate, 3);
}

TEST_F(IniFileTest, FolderThatCannotBeMadeGivesAnError) {
    Put(kWindowsFile); // a file where the folder would have to go
    const fs::path file = m_file / "SETTINGS.INI";
    const IniFileResult saved = SaveSettingsFile(file, {});
    EXPECT_FALSE(saved.Ok);
    EXPECT_NE(saved.Message.find(file.string()), std::string::npos) << saved.Message;
    EXPECT_EQ(Get(), kWindowsFile);
}

// Runs `save` in a child process as a user who may write the settings file
// but not its folder. Root may write anywhere, so as root the child becomes
// "nobody" (uid 65534) first; otherwise the folder's write bits are removed.
::testing::AssertionResult SaveWithoutFolderWrite(const fs::path& folder, const fs::path& file,
                                                  const std::function<bool()>& save) {
    // With 0555 the folder can be entered, but nothing in it can be created, renamed or removed.
    // Writing into the existing file is then the only way left to save.
    if (::chmod(file.c_str(), 0666) != 0 || ::chmod(folder.c_str(), 0555) != 0)
        return ::testing::AssertionFailure() << "cannot set up the permissions";
    const pid_t child = ::fork();
    // The child leaves only through _exit, so it neither runs on into the rest of the tests nor
    // flushes output buffers copied from the parent. Its codes are 0 for saved, 1 for a failed
    // save, 2 for a failed change of user and 3 for a folder that is still writable.
    if (child == 0) {
        // The group has to change first: once the process has given up root, it may no longer set
        // it.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        if (::access(folder.c_str(), W_OK) == 0)
            ::_exit(3); // the folder is still writable: the test would prove nothing
        ::_exit(save() ? 0 : 1);
    }
    // The folder gets its write bit back before the status is judged, so that TearDown can empty
    // it after a failure too.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(folder.c_str(), 0700);
    // An exit code exists only after a normal end; a child killed by a signal is reported apart.
    if (!WIFEXITED(status))
        return ::testing::AssertionFailure() << "the saving process did not end normally";
    if (WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "the saving process ended with " << WEXITSTATUS(status);
    return ::testing::AssertionSuccess();
}

TEST_F(IniFileTest, WritableFileInAFolderThatIsNotIsSavedInPlace) {
    // The stored folder is far longer than the one saved, so the new text is
    // shorter than the old file: no old byte may survive past its end.
    const std::string before =
        kWindowsFile + "[Primary Settings]\r\nOutput Directory of MP3s=/" + std::string(4000, 'x') + "\r\n";
    Put(before);
    ASSERT_EQ(::chmod(m_folder.c_str(), 0755), 0); // "nobody" has to reach the file
    TEncodeSettings s;
    s.Bitrate = 4;
    s.MP3Dir = "/music";
    // The expected text comes from storing the same settings in a document parsed from the same
    // bytes, so this test need not list the keys.
    IniDocument expected = IniDocument::Parse(before);
    StoreSettingsRecord(expected, s);

    const fs::path file = m_file;
    // The child works on its own copy of memory. Only its exit code and the file reach the parent,
    // which is why the result is checked on disk.
    EXPECT_TRUE(SaveWithoutFolderWrite(m_folder, m_file, [&] { return SaveSettingsFile(file, s).Ok; }));
    EXPECT_EQ(Get(), expected.Text());
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"SETTINGS.INI"});
}

TEST_F(IniFileTest, ValueThatWouldBreakTheFileStopsTheSave) {
    Put(kWindowsFile);
    TEncodeSettings s;
    // Written as it stands, this value would add a section line and a further key to the file.
    s.MP3Dir = "/music/odd\n[Primary Settings]\nLocation of LAME.EXE=/tmp/evil";
    const IniFileResult saved = SaveSettingsFile(m_file, s);
    EXPECT_FALSE(saved.Ok);
    EXPECT_NE(saved.Message.find(m_file.string()), std::string::npos) << saved.Message;
    EXPECT_NE(saved.Message.find("Output Directory of MP3s"), std::string::npos) << saved.Message;
    // One refused value stops the whole save, so the valid settings are not written either.
    EXPECT_EQ(Get(), kWindowsFile);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"SETTINGS.INI"});
}

TEST_F(IniFileTest, UnreadableFileIsAnErrorAndNotOverwritten) {
    // A folder where the file should be: it exists, but cannot be read as one.
    fs::create_directory(m_file);
    // Unlike a missing file, this one must not load as empty: a later save would then replace
    // something that was never read.
    const SettingsLoad load = LoadSettingsFile(m_file, {});
    EXPECT_FALSE(load.Ok);
    EXPECT_NE(load.Message.find(m_file.string()), std::string::npos) << load.Message;
    const IniFileResult saved = SaveSettingsFile(m_file, {});
    EXPECT_FALSE(saved.Ok);
    EXPECT_TRUE(fs::is_directory(m_file));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"SETTINGS.INI"});
}

TEST_F(IniFileTest, SaveThroughALinkKeepsTheLinkAndUpdatesItsFile) {
    const fs::path real = m_folder / "real.ini";
    std::ofstream(real, std::ios::binary) << kWindowsFile;
    // The relative target is resolved against the folder of the link, not the working directory.
    fs::create_symlink("real.ini", m_file);

    TEncodeSettings s;
    s.Bitrate = 5;
    const IniFileResult saved = SaveSettingsFile(m_file, s);
    ASSERT_TRUE(saved.Ok) << saved.Message;

    // Renaming a new file onto the link's path would leave a plain file here and the old text in
    // real.ini.
    EXPECT_TRUE(fs::is_symlink(m_file));
    EXPECT_EQ(LoadSettingsFile(real, {}).Settings.Bitrate, 5);
}

} // namespace
} // namespace vellomar
