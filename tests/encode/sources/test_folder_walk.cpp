/*
 * Builds a small library on disk and compares what the folder walk returns with the sources
 * expected, as paths relative to the library's root. The cases cover order, hidden entries, links,
 * a stop asked for midway and folders that cannot be read. Links and permissions are tried on
 * POSIX systems alone, so the expected list is one entry shorter on Windows.
 */
#include "FolderWalk.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace vellomar;
namespace fs = std::filesystem;

namespace {

// Gives UTF-8 on each platform, where path.string() on Windows would depend on the code page.
std::string Text(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A library tree with everything a folder walk must get right: nested
// folders, names in mixed case, files the queue does not take, a hidden
// folder and file, a link to a folder inside the tree, one outside it and a
// link loop.
class FolderWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name keeps the cases apart, and clearing first drops what an aborted run left
        // behind.
        m_dir = fs::temp_directory_path() / ("vellomar-walk-" + std::string(test->name()));
        fs::remove_all(m_dir);
        m_root = m_dir / "Library";
        for (const char* file :
             {"b.wav", "A.WAV", "notes.txt", "cover.jpg", "old.mp3", "Band/Album 1/01.wav",
              "Band/Album 1/02.flac", "Band/Album 10/01.ogg", "Band/Album/x.aiff", "Band/z.opus",
              "Band/Album 1/readme", ".hidden/h.wav", "Band/.h.wav", "Band/.Trash/t.wav"})
            Touch(m_root / file);
        Touch(m_dir / "Elsewhere/e.wav");
        fs::create_directories(m_root / "Empty");
#ifdef _WIN32
        // A leading dot hides nothing on Windows, so the attribute is set as well.
        Hide(m_root / ".hidden");
        Hide(m_root / "Band/.h.wav");
        Hide(m_root / "Band/.Trash");
#else
        // Sorts before "Band", yet its file is expected under "Band/Album", the real folder.
        fs::create_directory_symlink(m_root / "Band/Album", m_root / "Again");  // in the tree
        fs::create_directory_symlink(m_dir / "Elsewhere", m_root / "Band/Out"); // outside it
        fs::create_directory_symlink(m_root, m_root / "Band/Album/Loop");       // a loop
        fs::create_symlink(m_dir / "missing", m_root / "Dangling");
#endif
    }
    void TearDown() override {
        fs::remove_all(m_dir);
    }

    static void Touch(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
#ifdef _WIN32
    static void Hide(const fs::path& path) {
        ::SetFileAttributesW(path.c_str(), ::GetFileAttributesW(path.c_str()) | FILE_ATTRIBUTE_HIDDEN);
    }
#endif

    // Relative paths are worked out from the text without resolving links, so a file behind
    // "Band/Out" keeps the link's name. Each source must also name the root as the folder it was
    // added from.
    std::vector<std::string> Below(const FolderContents& contents) const {
        std::vector<std::string> paths;
        for (const QueuedSource& source : contents.Sources) {
            EXPECT_EQ(source.AddedFolder, Text(m_root));
            paths.push_back(fs::u8path(source.Path).lexically_relative(m_root).generic_string());
        }
        return paths;
    }

    fs::path m_dir;
    fs::path m_root;
};

TEST_F(FolderWalkTest, TakesEverySourceBelowInNameOrderFolderByFolder) {
    const FolderContents contents = SourcesInFolder(Text(m_root));
    // Files and folders sort together by name, ignoring case: "b.wav" precedes "Band", though "B"
    // is the smaller byte. Names are compared folder by folder, so "Album" precedes "Album 1"; as
    // whole paths the space would sort before the "/".
    std::vector<std::string> expected = {
        "A.WAV",
        "b.wav",
        "Band/Album/x.aiff",
        "Band/Album 1/01.wav",
        "Band/Album 1/02.flac",
        "Band/Album 10/01.ogg",
#ifndef _WIN32
        "Band/Out/e.wav", // a linked folder outside the tree is read once, under the link's name
#endif
        "Band/z.opus",
    };
    EXPECT_EQ(Below(contents), expected);
    EXPECT_TRUE(contents.Unreadable.empty());
    EXPECT_FALSE(contents.Stopped);
}

TEST_F(FolderWalkTest, AFolderGivenWithASeparatorOrDotsIsTheSameFolder) {
    const FolderContents plain = SourcesInFolder(Text(m_root));
    // Appending "" adds a trailing separator.
    for (const fs::path& spelled : {m_root / "", m_root / "Band" / ".."}) {
        SCOPED_TRACE(Text(spelled));
        EXPECT_EQ(SourcesInFolder(Text(spelled)).Sources, plain.Sources);
    }
}

TEST_F(FolderWalkTest, AStopEndsTheWalkBetweenFolders) {
    int asked = 0;
    // The first question is answered false and later ones true, so the walk ends with the two root
    // files that sort before "Band".
    const FolderContents contents = SourcesInFolder(Text(m_root), [&asked] { return ++asked > 1; });
    EXPECT_TRUE(contents.Stopped);
    EXPECT_EQ(Below(contents), (std::vector<std::string>{"A.WAV", "b.wav"}));
}

#ifndef _WIN32
TEST_F(FolderWalkTest, AFolderThatCannotBeReadIsNamedAndTheRestTaken) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    ::chmod((m_root / "Band/Album 1").c_str(), 0);
    // The mode is restored right after the walk, before an assertion can leave the test, since
    // TearDown must be able to empty the folder.
    const FolderContents contents = SourcesInFolder(Text(m_root));
    ::chmod((m_root / "Band/Album 1").c_str(), 0755);
    ASSERT_EQ(contents.Unreadable.size(), 1u);
    EXPECT_NE(contents.Unreadable.front().find("Album 1"), std::string::npos);
    // Eight sources less the two in "Album 1".
    EXPECT_EQ(Below(contents).size(), 6u);
}
#endif

// A missing folder is reported like an unreadable one, not thrown as an exception.
TEST(FolderWalk, AMissingFolderGivesNothingAndSaysSo) {
    const FolderContents contents =
        SourcesInFolder(Text(fs::temp_directory_path() / "vellomar-walk-no-such-folder"));
    EXPECT_TRUE(contents.Sources.empty());
    EXPECT_EQ(contents.Unreadable.size(), 1u);
}

} // namespace
