// The last step of a pass: the MP3 and its folder reach the disk before the
// WAV goes, and a flush that fails keeps the WAV.
#include "DiskDouble.h"
#include "DurableDelete.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace vellomar;
namespace fs = std::filesystem;

namespace {

class DurableDeleteTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vellomar-durable-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "out");
        std::ofstream(m_dir / "a.wav") << "RIFF";
        std::ofstream(m_dir / "out" / "a.mp3") << "ID3";
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string P(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

// Either flush failing keeps the WAV, with the system's text.
TEST_F(DurableDeleteTest, AFlushThatFailsKeepsTheWav) {
    for (const bool folderOnly : {false, true}) {
        SCOPED_TRACE(folderOnly ? "the folder's flush fails" : "both flushes fail");
        vellomar::testing::DiskDouble disk;
        (folderOnly ? disk.cannotFlushFolder : disk.cannotFlush).insert(P("out/a.mp3"));
        const std::string reason = DeleteAfterFlushing(disk, P("out/a.mp3"), P("a.wav"));
        EXPECT_EQ(reason, "its MP3 could not be flushed to disk: " +
                              std::make_error_code(std::errc::io_error).message());
        EXPECT_TRUE(fs::exists(P("a.wav")));
        EXPECT_EQ(std::count(disk.calls.begin(), disk.calls.end(), "Remove a.wav"), 0)
            << "nothing is removed after a failed flush";
    }
    vellomar::testing::DiskDouble disk;
    EXPECT_EQ(DeleteAfterFlushing(disk, P("out/a.mp3"), P("a.wav")), "");
    EXPECT_FALSE(fs::exists(P("a.wav")));
}

// Folders made for the MP3 reach the disk too: the folder that holds each
// is flushed, and one that cannot be keeps the WAV.
TEST_F(DurableDeleteTest, FoldersMadeForTheMp3AreFlushedBeforeTheWavGoes) {
    fs::create_directories(m_dir / "out" / "A" / "B");
    std::ofstream(m_dir / "out" / "A" / "B" / "a.mp3") << "ID3";
    const std::vector<std::string> made = {P("out/A"), P("out/A/B")};
    vellomar::testing::DiskDouble failing;
    failing.cannotFlushFolder.insert(P("out/A"));
    EXPECT_NE(DeleteAfterFlushing(failing, P("out/A/B/a.mp3"), P("a.wav"), made), "");
    EXPECT_TRUE(fs::exists(P("a.wav")));
    vellomar::testing::DiskDouble disk;
    EXPECT_EQ(DeleteAfterFlushing(disk, P("out/A/B/a.mp3"), P("a.wav"), made), "");
    EXPECT_EQ(disk.folders, (std::vector<std::string>{P("out/A/B"), P("out"), P("out/A")}));
    EXPECT_FALSE(fs::exists(P("a.wav")));
}

// The real disk flushes the file itself: a file the system cannot flush
// (a device) is reported, not taken as flushed.
TEST_F(DurableDeleteTest, TheRealDiskReportsAFileItCannotFlush) {
    EXPECT_EQ(RealDisk().FlushFile(P("out/a.mp3")), "");
    EXPECT_NE(RealDisk().FlushFile("/dev/null"), "");
    EXPECT_NE(RealDisk().FlushFile(P("out/gone.mp3")), "");
}

// The folder flushed is the MP3's own, wherever the program stands.
TEST_F(DurableDeleteTest, TheRealDiskFlushesTheMp3sOwnFolder) {
    EXPECT_EQ(RealDisk().FlushFolderOf(P("out/a.mp3")), "");
    EXPECT_NE(RealDisk().FlushFolderOf(P("gone/a.mp3")), "") << "a folder that is not there is not flushed";
}

} // namespace
