// One file as its disk knows it: the value the claims, the queue and the
// run's sources compare.
#include "FileIdentity.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace vellomar;
namespace fs = std::filesystem;

namespace {

class FileIdentityTest : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side apart. Ids are reused, so a folder
    // left over from an earlier process is removed first.
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vellomar-identity-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Music");
        fs::create_directory_symlink(m_dir / "Music", m_dir / "link-to-Music");
        std::ofstream(m_dir / "Music" / "a.wav") << "a";
        std::ofstream(m_dir / "Music" / "b.wav") << "b";
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string P(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

TEST_F(FileIdentityTest, NamesOfOneFileMeetAndOtherFilesDoNot) {
    const FileIdentity a = FileIdentity::Of(P("Music/a.wav"));
    EXPECT_TRUE(a.IsFile());
    EXPECT_EQ(FileIdentity::Of(P("link-to-Music/a.wav")), a);
    EXPECT_EQ(FileIdentity::Of(P("Music/../Music/a.wav")), a);
    EXPECT_NE(FileIdentity::Of(P("Music/b.wav")), a);
    // Which of the two comes first depends on numbers the disk assigned, so the test asks only
    // that one of them sorts before the other.
    EXPECT_TRUE(a < FileIdentity::Of(P("Music/b.wav")) || FileIdentity::Of(P("Music/b.wav")) < a);
}

// With no file to ask the disk about, identity falls back to the path, and different spellings
// must still meet.
TEST_F(FileIdentityTest, APathWithNoFileIsItsNormalisedTextAndNoFilesIdentity) {
    const FileIdentity missing = FileIdentity::Of(P("Music/gone.wav"));
    EXPECT_FALSE(missing.IsFile());
    EXPECT_FALSE(missing.Empty());
    EXPECT_EQ(FileIdentity::Of(P("Music/./gone.wav")), missing);
    EXPECT_EQ(FileIdentity::Of(P("link-to-Music/gone.wav")), missing) << "links of the folders are followed";
    // The "path:" prefix keeps such a text apart from the "id:" form of an existing file.
    EXPECT_EQ(missing.Text().rfind("path:", 0), 0u) << missing;
    EXPECT_NE(FileIdentity::Of(P("Music/a.wav")), missing);
}

// Equality needs both numbers: 3, 42 and 4, 42 share the second and still differ. A
// default-constructed identity is empty, unlike that of a missing file, which has a text.
TEST(FileIdentity, PrintsOneFormAndNothingForNoFile) {
    EXPECT_EQ(FileIdentity::OfNumbers(3, 42).Text(), "id:3:42");
    EXPECT_EQ(FileIdentity::OfNumbers(3, 42), FileIdentity::OfNumbers(3, 42));
    EXPECT_NE(FileIdentity::OfNumbers(3, 42), FileIdentity::OfNumbers(4, 42));
    EXPECT_TRUE(FileIdentity().Empty());
    EXPECT_EQ(FileIdentity().Text(), "");
    std::ostringstream printed;
    printed << FileIdentity::OfNumbers(3, 42);
    EXPECT_EQ(printed.str(), "id:3:42");
}

} // namespace
