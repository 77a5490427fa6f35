// Claims on output files by the identity the disk gives them, and the
// encoder's environment.
#include "EncoderEnvironment.h"
#include "OutputClaims.h"
#include "OutputFile.h"
#include "TextHelpers.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace vellomar;
namespace fs = std::filesystem;

namespace {

TEST(FoldCase, FoldsBeyondAsciiWhateverTheProgramsLocale) {
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {{"Song.MP3", "song.mp3"},
                 {"ÖRESUND - JÓGA.mp3", "öresund - jóga.mp3"},
                 {"ΑΘΗΝΑ.mp3", "αθηνα.mp3"},
                 {"МОСКВА.mp3", "москва.mp3"},
                 {"東京.mp3", "東京.mp3"},
                 // Bytes that are no UTF-8 fold as ASCII and stay otherwise.
                 {"A\xFF"
                  "B.mp3",
                  "a\xFF"
                  "b.mp3"}};
    for (const auto& c : cases)
        EXPECT_EQ(FoldCase(c.text), c.folded) << c.text;
}

class OutputIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vellomar-claims-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Music");
        fs::create_directory_symlink(m_dir / "Music", m_dir / "link-to-Music");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string P(const std::string& name) const { return (m_dir / name).string(); }
    // The identity the run claims for a pass writing `name`.
    FileIdentity Claim(const std::string& name) const {
        const OpenedOutput opened = OpenOutput(P(name));
        EXPECT_EQ(opened.Error, "") << name;
        return IdentityOf(opened.Stamp);
    }
    fs::path m_dir;
};

// Names are compared by the disk, not by their text: two names meet on one
// claim exactly when the disk opens one file for them. (A case-blind disk
// takes Οδος.mp3 and ΟΔΟΣ.mp3 for one file; here a link at the output path
// does the same, as it does for any name a folding rule would miss.)
TEST_F(OutputIdentityTest, NamesMeetOnOneClaimExactlyWhenTheDiskOpensOneFile) {
    const struct {
        const char* first;
        const char* second;
        const char* linkTo; // the second name is a link to this, else a name of its own
        bool same;
    } cases[] = {
        {"Music/x.mp3", "link-to-Music/x.mp3", nullptr, true},
        {"Music/x.mp3", "Music/./x.mp3", nullptr, true},
        {"Music/Οδος.mp3", "Music/ΟΔΟΣ.mp3", "Οδος.mp3", true},
        {"Music/Kırık.mp3", "Music/KIRIK.mp3", "Kırık.mp3", true},
        {"Music/ſong.mp3", "Music/song.mp3", "ſong.mp3", true},
        {"Music/Caf\xC3\xA9.mp3", "Music/Cafe\xCC\x81.mp3", "Caf\xC3\xA9.mp3", true}, // NFC and NFD
        {"Music/dangling.mp3", "Music/to-dangling.mp3", "dangling.mp3", true},        // link made first
        // A case-sensitive disk keeps these apart, so the run may write both.
        {"Music/Take.mp3", "link-to-Music/TAKE.mp3", nullptr, false},
        {"Music/Οδος.mp3", "Music/ΟΔΟΣ.mp3", nullptr, false},
        {"Music/x.mp3", "Music/y.mp3", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        fs::remove_all(m_dir / "Music");
        fs::create_directories(m_dir / "Music");
        if (c.linkTo)
            fs::create_symlink(c.linkTo, P(c.second));
        const bool linkFirst = std::string(c.first) == "Music/dangling.mp3";
        const FileIdentity second = linkFirst ? Claim(c.second) : FileIdentity();
        const FileIdentity first = Claim(c.first);
        EXPECT_EQ(first == (linkFirst ? second : Claim(c.second)), c.same);
        EXPECT_TRUE(fs::is_regular_file(P(c.first))) << "the first name is created, as the encoder would";
    }
}

TEST_F(OutputIdentityTest, AnExistingFileIsOpenedUnchangedAndOnlyAMissingOneIsCreated) {
    const std::string older = P("Music/older.mp3");
    { std::ofstream(older) << "an MP3 of an earlier session"; }
    const FileStamp before = StampOf(older);
    const OpenedOutput existing = OpenOutput(older);
    EXPECT_FALSE(existing.Created);
    EXPECT_EQ(existing.Stamp, before) << "looking at it changes nothing";

    const OpenedOutput fresh = OpenOutput(P("Music/new.mp3"));
    EXPECT_TRUE(fresh.Created);
    EXPECT_TRUE(fresh.Stamp.Exists);
    EXPECT_EQ(fresh.Stamp.Size, 0u);

    EXPECT_NE(OpenOutput(P("no-such-folder/x.mp3")).Error, "") << "a file that cannot be made is said so";
    EXPECT_NE(OpenOutput(P("Music")).Error, "") << "a folder is no output file";
}

TEST_F(OutputIdentityTest, AClaimHoldsUntilItsPassRemovedTheFile) {
    OutputClaims claims;
    const FileIdentity x = Claim("Music/x.mp3");
    EXPECT_FALSE(claims.Holder(x));
    claims.Claim(x, P("Music/x.wav"));
    claims.Claim(x, P("Music/X.wav"));
    EXPECT_EQ(claims.Holder(Claim("link-to-Music/x.mp3")), P("Music/x.wav")) << "the first claim stands";
    claims.Release(x);
    EXPECT_FALSE(claims.Holder(x));
}

TEST(EncoderEnvironment, TheEncoderAlwaysGetsAUtf8CharacterType) {
    const struct {
        const char* name;
        std::vector<std::string> ours;
        std::vector<std::string> expected;
    } cases[] = {
        {"no locale at all", {"PATH=/bin"}, {"PATH=/bin", "LC_CTYPE=C.UTF-8"}},
        {"a UTF-8 language", {"LANG=de_DE.UTF-8"}, {"LANG=de_DE.UTF-8"}},
        {"utf8 spelt short", {"LANG=sv_SE.utf8@euro"}, {"LANG=sv_SE.utf8@euro"}},
        {"a Latin-1 language",
         {"LANG=de_DE.ISO-8859-1", "HOME=/root"},
         {"LANG=de_DE.ISO-8859-1", "HOME=/root", "LC_CTYPE=C.UTF-8"}},
        {"LC_CTYPE C under a UTF-8 LANG",
         {"LANG=en_US.UTF-8", "LC_CTYPE=C"},
         {"LANG=en_US.UTF-8", "LC_CTYPE=C.UTF-8"}},
        {"LC_ALL wins over everything",
         {"LC_ALL=POSIX", "LC_CTYPE=en_US.UTF-8"},
         {"LC_CTYPE=en_US.UTF-8", "LC_ALL=C.UTF-8"}},
        {"LC_ALL empty counts as unset",
         {"LC_ALL=", "LC_CTYPE=en_US.UTF-8"},
         {"LC_ALL=", "LC_CTYPE=en_US.UTF-8"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncoderEnvironment(c.ours), c.expected) << c.name;
}

} // namespace
