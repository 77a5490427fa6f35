/*
 * Saves and loads a three-text DialogMemory through real files in a temporary folder that each
 * test has to itself. What is saved must load back equal, and lines of other sections must survive
 * the next save. A path that can't hold a file must load as an empty record and make the save
 * report failure.
 */
#include "DialogMemory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace vellomar {
namespace {

namespace fs = std::filesystem;

class DialogMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vellomar-dialogs-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run may have left. The folder is not created here, so the first
        // test can see the save make it.
        fs::remove_all(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(DialogMemoryTest, SavedThenLoadedKeepingTheFilesOtherLines) {
    const fs::path file = m_dir / "config" / kDialogMemoryFileName;
    EXPECT_EQ(LoadDialogMemory(file), DialogMemory()); // nothing there yet
    const DialogMemory memory{"/music/Album one", "Audio files (*.wav *.flac)", "/music"};
    ASSERT_TRUE(SaveDialogMemory(file, memory).Ok); // the folder is made
    EXPECT_EQ(LoadDialogMemory(file), memory);

    std::ofstream(file, std::ios::app) << "[Mine]\nkeep=1\n";
    // The last text is empty on purpose: a save that skipped empty values would leave "/music" to
    // be loaded.
    const DialogMemory next{"/other", "WAV Files (*.wav)", ""};
    ASSERT_TRUE(SaveDialogMemory(file, next).Ok);
    EXPECT_EQ(LoadDialogMemory(file), next);
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    EXPECT_NE(text.str().find("[Mine]\nkeep=1\n"), std::string::npos) << text.str();
}

TEST_F(DialogMemoryTest, NowhereToKeepItRemembersNothing) {
    EXPECT_FALSE(SaveDialogMemory({}, {"/a", "", ""}).Ok);
    EXPECT_EQ(LoadDialogMemory({}), DialogMemory());
    fs::create_directories(m_dir / kDialogMemoryFileName); // a folder where the file would be
    EXPECT_EQ(LoadDialogMemory(m_dir / kDialogMemoryFileName), DialogMemory());
    EXPECT_FALSE(SaveDialogMemory(m_dir / kDialogMemoryFileName, {"/a", "", ""}).Ok);
}

} // namespace
} // namespace vellomar
