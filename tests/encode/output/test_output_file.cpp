/*
 * These tests cover the questions asked about an output file on disk: whether its first bytes look
 * like MP3 data, whether two paths mean one file, whether a file was written between two looks at
 * it, and whether a flush really took place. Apart from the byte check they work on real files in
 * a fresh temporary folder. Stamps are taken before and after a change and then compared, so the
 * order of the steps matters.
 */
#include "DurableDelete.h"
#include "OutputFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace vellomar;
namespace fs = std::filesystem;

namespace {

TEST(BeginsLikeMp3, TellsMp3HeadersFromOtherData) {
    const struct {
        const char* name;
        // The ID3 cases pass a length of 10 because their bytes contain zeros, and a string made
        // from the bare literal would end at the first of them.
        std::string bytes;
        bool mp3;
    } cases[] = {
        {"MPEG-1 layer III frame", std::string("\xFF\xFB\x90\x64", 4), true},
        {"MPEG-2 layer III frame", std::string("\xFF\xF3\x48\xC4", 4), true},
        {"ID3v2.3 tag", std::string("ID3\x03\x00\x00\x00\x00\x10\x7F", 10), true},
        {"ID3v2 with a size byte over 127", std::string("ID3\x03\x00\x00\x00\x00\x80\x00", 10), false},
        {"ID3 version 5", std::string("ID3\x05\x00\x00\x00\x00\x00\x00", 10), false},
        {"reserved MPEG version", std::string("\xFF\xEB\x90\x64", 4), false},
        {"reserved layer", std::string("\xFF\xF9\x90\x64", 4), false},
        {"bad bitrate", std::string("\xFF\xFB\xF0\x64", 4), false},
        {"reserved sampling rate", std::string("\xFF\xFB\x9C\x64", 4), false},
        {"WAV data", "RIFF\x24\x08\x00\x00WAVE", false},
        {"too short", std::string("\xFF\xFB", 2), false},
        {"empty", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BeginsLikeMp3Bytes(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
                  c.mp3)
            << c.name;
}

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vellomar-output-XXXXXX").string();
        // mkdtemp writes the name it chose into the buffer it is given, so the pattern must be a
        // string that can be changed. It becomes the folder's path once the call has succeeded.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The stream closes at the end of its statement, so the text is in the file before the path is
    // returned. Writing to a name that exists empties and refills that same file; it does not make
    // a new one.
    std::string File(const std::string& name, const std::string& text = "x") {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

// Three situations are covered. If both paths exist, the file behind them decides; if one exists,
// they differ; if neither does, the folder is resolved and the remaining names are compared as
// text. The case pairs need a temporary folder on a file system that tells case apart.
TEST_F(OutputFileTest, SameFileAsTheFileSystemSeesIt) {
    File("x.mp3");
    File("x.MP3");
    fs::create_directory(m_dir / "out");
    fs::create_symlink(m_dir / "x.mp3", m_dir / "link.mp3");
    fs::create_directory_symlink(m_dir / "out", m_dir / "linked");
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {Path("x.mp3"), Path("x.mp3"), true},
        {Path("x.mp3"), Path("link.mp3"), true},       // another name of one file
        {Path("x.mp3"), Path("x.MP3"), false},         // two files on a file system that tells case apart
        {Path("x.mp3"), Path("missing.mp3"), false},   // one there, one not
        {Path("out//a.mp3"), Path("out/a.mp3"), true}, // an output folder ending in a separator
        {Path("out/./a.mp3"), Path("out/../out/a.mp3"), true}, // neither there yet: the normalised text
        {Path("out/a.mp3"), Path("out/A.mp3"), false},
        {Path("linked/a.mp3"), Path("out/a.mp3"), true}, // neither there, one place through a linked folder
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST_F(OutputFileTest, WrittenBetweenSeesCreationAndChange) {
    const std::string path = Path("a.mp3");
    const FileStamp missing = StampOf(path);
    EXPECT_FALSE(missing.Exists);
    // A file missing at both looks counts as not written.
    EXPECT_FALSE(WrittenBetween(missing, StampOf(path)));

    File("a.mp3", "first");
    // Moving the time back an hour makes sure that the next write gets a different time, even
    // where file times are coarse.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const FileStamp older = StampOf(path);
    EXPECT_EQ(older.Modified, fs::last_write_time(path));
    EXPECT_EQ(older.Size, 5U);
    EXPECT_TRUE(WrittenBetween(missing, older)) << "created";
    EXPECT_FALSE(WrittenBetween(older, StampOf(path))) << "untouched";

    // The same five bytes go in again, so the size stays 5 and the newer time has to give the
    // write away.
    File("a.mp3", "first");
    EXPECT_TRUE(WrittenBetween(older, StampOf(path))) << "same size, written again";

    const std::string replaced = File("b.mp3", "first");
    // Size and time are now both equal to the older stamp. The stamp must therefore also carry
    // something that tells one file from another, or this replacement would go unseen.
    fs::last_write_time(replaced, older.Modified);
    fs::rename(replaced, path);
    EXPECT_TRUE(WrittenBetween(older, StampOf(path))) << "replaced by another file of the same size and time";
}

// The system disk flushes for real: a file the system cannot sync (a device
// such as /dev/null answers fsync with EINVAL) is reported, never taken as
// flushed, so no WAV goes on a flush that did not happen.
TEST_F(OutputFileTest, TheSystemDiskReportsAFlushThatDidNotHappen) {
    const std::string mp3 = (m_dir / "a.mp3").string();
    std::ofstream(mp3) << "frames";
    EXPECT_EQ(RealDisk().FlushFile(mp3), "");
    EXPECT_EQ(RealDisk().FlushFolderOf(mp3), "");
    EXPECT_NE(RealDisk().FlushFile("/dev/null"), "") << "fsync itself must answer";
    EXPECT_NE(RealDisk().FlushFile((m_dir / "missing.mp3").string()), "");
    // Removing a file that is not there gives an error text as well, not a silent success.
    EXPECT_NE(RealDisk().Remove((m_dir / "missing.wav").string()), "");
}

} // namespace
