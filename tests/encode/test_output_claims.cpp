// Claims on output paths, and the encoder's environment.
#include "EncoderEnvironment.h"
#include "OutputClaims.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace vellomar;
namespace fs = std::filesystem;

namespace {

// The texts are UTF-8 and the test sets no locale, so a byte-wise tolower() would leave the Ö,
// Greek and Cyrillic rows unfolded. Text without case, such as 東京, must come back unchanged.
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

// Gives the tests real folders, because that link-to-Music and Music are one place can be learnt
// only from the disk.
class ClaimKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vellomar-claims-" + std::to_string(::getpid()));
        // Leftovers of an earlier process with the same id go first; create_directory_symlink()
        // would throw if the link were still there.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Music");
        fs::create_directory_symlink(m_dir / "Music", m_dir / "link-to-Music");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // Joins the path and creates nothing, so the keys below are asked for files that do not exist
    // yet, as is usual for an output before its encoding.
    std::string P(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

TEST_F(ClaimKeyTest, OneFileByAnyPathOrCaseHasOneKey) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Music/x.mp3", "link-to-Music/x.mp3", true},
        {"Music/x.mp3", "link-to-Music/X.MP3", true},
        {"Music/x.mp3", "Music/./sub/../x.mp3", true},
        {"Missing/x.mp3", "Missing/../Missing/X.mp3", true},
        {"link-to-Music/new/x.mp3", "Music/new/x.mp3", true}, // a missing folder below a link
        {"Music/x.mp3", "Music/y.mp3", false},
        {"Music/x.mp3", "x.mp3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClaimKeyOf(P(c.a)) == ClaimKeyOf(P(c.b)), c.same) << c.a << " / " << c.b;
}

TEST_F(ClaimKeyTest, AClaimIsHeldForTheWholeRun) {
    OutputClaims claims;
    EXPECT_FALSE(claims.Holder(ClaimKeyOf(P("Music/x.mp3"))));
    claims.Claim(ClaimKeyOf(P("Music/x.mp3")), P("Music/x.wav"));
    claims.Claim(ClaimKeyOf(P("Music/y.mp3")), P("Music/y.wav"));
    // The lookup goes through the link and in another case, yet finds the WAV path given to
    // Claim() for Music/x.mp3; the second claim has not displaced the first.
    EXPECT_EQ(claims.Holder(ClaimKeyOf(P("link-to-Music/X.mp3"))), P("Music/x.wav"));
    EXPECT_EQ(claims.Holder(ClaimKeyOf(P("Music/Y.mp3"))), P("Music/y.wav"));
}

// The variable that decides is the one replaced. Under LC_ALL=POSIX a new LC_CTYPE would have no
// effect, so the old LC_ALL entry is dropped and LC_ALL=C.UTF-8 is appended, while LC_CTYPE stays.
// The lists are compared in order, so a replaced entry must end up last.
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
