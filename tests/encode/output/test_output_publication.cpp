// The encoder's temporary, its publication under the MP3's name without
// replacing a file, the trash for an older file, and the claim on a name
// that other runs respect.
#include "NameClaim.h"
#include "OutputPublication.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace vellomar;
namespace fs = std::filesystem;

namespace {

// A path that cannot be opened reads as empty text, so comparing the result with some expected
// text also proves that the file is there.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Each test gets an output folder and a data folder of its own. The name comes from the process
// id, so tests run one after another in one process share it, and SetUp clears what may be left
// before making it anew.
class OutputPublicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vellomar-publication-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "out");
        fs::create_directories(m_dir / "data");
        // The trash is the test's own.
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    }
    // The variable belongs to the whole process. Left set, it would point later tests at a trash
    // folder that has just been removed.
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(m_dir);
    }
    std::string P(const std::string& name) const { return (m_dir / name).string(); }
    int FilesIn(const std::string& folder) const {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir / folder))
            ++count;
        return count;
    }
    fs::path m_dir;
};

// The name is built from a dot, the MP3's file name, the process id, a number and the host, and
// the parser takes it apart again. The MP3 name may itself contain spaces, dots and dashes, as "01
// - Intro.mp3" does.
TEST(TemporaryNames, AreHiddenNoMp3NamesAndOnlyOursAreTakenForOurs) {
    const std::string name = TemporaryNameFor("01 - Intro.mp3", 4711, 3, "box.example.org");
    EXPECT_EQ(name, ".01 - Intro.mp3.vellomar-4711-3@box.example.org.part");
    TemporaryName parts;
    ASSERT_TRUE(ParseTemporaryName(name, parts));
    EXPECT_EQ(parts.Mp3FileName, "01 - Intro.mp3");
    EXPECT_EQ(parts.Pid, 4711);
    EXPECT_EQ(parts.Host, "box.example.org");
    // Each of these breaks the pattern at one place, such as a process id that is no number, an
    // empty host, a missing leading dot or a different ending. Being strict matters because a
    // parsed name can lead to the file being removed.
    for (const char* other : {"01 - Intro.mp3", ".01 - Intro.mp3.part", ".a.mp3.vellomar-x-1@h.part",
                              ".a.mp3.vellomar-12-1@.part", "a.mp3.vellomar-12-1@h.part",
                              ".a.mp3.vellomar-12@h.part", ".a.mp3.vellomar-12-1@h.mp3"})
        EXPECT_FALSE(ParseTemporaryName(other, parts)) << other;
}

TEST_F(OutputPublicationTest, TheTemporaryIsMadeFreshBesideTheMp3) {
    const TemporaryOutput first = CreateTemporaryOutput(P("out/a.mp3"));
    const TemporaryOutput second = CreateTemporaryOutput(P("out/a.mp3"));
    ASSERT_EQ(first.Error, "");
    // Two temporaries for one MP3 must not meet, even within a single process; the id alone would
    // not keep them apart.
    EXPECT_NE(first.Path, second.Path);
    EXPECT_EQ(fs::path(first.Path).parent_path(), m_dir / "out");
    EXPECT_EQ(fs::path(first.Path).filename().string().front(), '.');
    EXPECT_FALSE(fs::exists(P("out/a.mp3"))) << "nothing carries the MP3's name before its proof";
    // A missing folder is reported by its own flag besides the error text, so a caller can tell
    // this case from other failures without reading the message.
    const TemporaryOutput nowhere = CreateTemporaryOutput(P("gone/a.mp3"));
    EXPECT_EQ(nowhere.Path, "");
    EXPECT_TRUE(nowhere.FolderMissing);
    EXPECT_NE(nowhere.Error, "");
}

TEST_F(OutputPublicationTest, PublishingNeverReplacesAFileOrALink) {
    const TemporaryOutput output = CreateTemporaryOutput(P("out/a.mp3"));
    Write(output.Path, "new sound");
    Write(P("out/a.mp3"), "older sound");
    Publication taken = PublishWithoutReplacing(output.Path, P("out/a.mp3"));
    EXPECT_TRUE(taken.NameTaken);
    EXPECT_FALSE(taken.Published);
    EXPECT_EQ(ReadAll(P("out/a.mp3")), "older sound");
    // A refused publication leaves the temporary whole, and that is why the same one can be tried
    // under two more names below.
    EXPECT_EQ(ReadAll(output.Path), "new sound");

    // A link there, even one that leads nowhere, is not written through.
    fs::create_symlink(P("data/elsewhere.mp3"), P("out/b.mp3"));
    taken = PublishWithoutReplacing(output.Path, P("out/b.mp3"));
    EXPECT_TRUE(taken.NameTaken);
    // Nothing may appear at the link's target either, which would happen if the name were simply
    // opened for writing.
    EXPECT_FALSE(fs::exists(P("data/elsewhere.mp3")));

    const Publication published = PublishWithoutReplacing(output.Path, P("out/c.mp3"));
    EXPECT_TRUE(published.Published);
    EXPECT_EQ(ReadAll(P("out/c.mp3")), "new sound");
    EXPECT_FALSE(fs::exists(output.Path)) << "the temporary name goes";
}

TEST_F(OutputPublicationTest, AFileAlreadyThereGoesToTheTrashNeverAway) {
    const TemporaryOutput output = CreateTemporaryOutput(P("out/a b.mp3"));
    Write(output.Path, "new sound");
    Write(P("out/a b.mp3"), "older sound");
    const Publication published = PublishOverTrashing(output.Path, P("out/a b.mp3"));
    ASSERT_TRUE(published.Published) << published.Error;
    EXPECT_EQ(ReadAll(P("out/a b.mp3")), "new sound");
    EXPECT_EQ(ReadAll(P("data/Trash/files/a b.mp3")), "older sound");
    const std::string info = ReadAll(P("data/Trash/info/a b.mp3.trashinfo"));
    // The info file records where the trashed file came from, with the space written as %20 and
    // the slashes kept. The deletion date varies, so the comparison stops just before it.
    EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + (m_dir / "out").string() + "/a%20b.mp3\nDeletionDate="))
        << info;

    // A second older file of that name takes another name in the trash.
    const TemporaryOutput again = CreateTemporaryOutput(P("out/a b.mp3"));
    Write(again.Path, "newest sound");
    ASSERT_TRUE(PublishOverTrashing(again.Path, P("out/a b.mp3")).Published);
    // What is trashed this time is the "new sound" published above. Since "a b.mp3" is taken in
    // the trash, the number goes before the extension and the first trashed file keeps its name
    // and content.
    EXPECT_EQ(ReadAll(P("data/Trash/files/a b.2.mp3")), "new sound");
    EXPECT_EQ(ReadAll(P("data/Trash/files/a b.mp3")), "older sound");

    // A folder under the name is not moved anywhere.
    fs::create_directory(P("out/d.mp3"));
    const TemporaryOutput third = CreateTemporaryOutput(P("out/d.mp3"));
    // The refusal has to come with an error text, and the folder must still stand under its name
    // afterwards.
    const Publication refused = PublishOverTrashing(third.Path, P("out/d.mp3"));
    EXPECT_FALSE(refused.Published);
    EXPECT_NE(refused.Error, "");
    EXPECT_TRUE(fs::is_directory(P("out/d.mp3")));
}

// A pid no process has: a child that has ended and been waited for.
long DeadPid() {
    // Waiting for the child matters: until then an ended process keeps its id and still looks
    // present to a check by id. The child leaves through _exit, so it does not run the exit
    // handlers it inherited from the test program.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(OutputPublicationTest, OnlyTemporariesOfDeadRunsOnThisMachineAreRemoved) {
    const std::string host = ThisHost();
    const std::string dead = TemporaryNameFor("a.mp3", DeadPid(), 1, host);
    // The parent of the test process stands in for another run that is still alive.
    const std::string live = TemporaryNameFor("b.mp3", ::getppid(), 1, host);
    const std::string own = TemporaryNameFor("c.mp3", ::getpid(), 1, host);
    // The id is dead here, but that says nothing about a process on another host, so the file must
    // stay.
    const std::string otherMachine = TemporaryNameFor("d.mp3", DeadPid(), 1, host + "-other");
    for (const std::string& name : {dead, live, own, otherMachine, std::string("e.mp3"), std::string(".e.mp3.part")})
        Write(m_dir / "out" / name, "x");
    // Of the six files one is removed. The last two do not parse as temporaries, so they stay
    // whatever processes are running.
    EXPECT_EQ(RemoveDeadTemporaries(P("out")), 1);
    EXPECT_FALSE(fs::exists(m_dir / "out" / dead));
    for (const std::string& name : {live, own, otherMachine, std::string("e.mp3"), std::string(".e.mp3.part")})
        EXPECT_TRUE(fs::exists(m_dir / "out" / name)) << name;
}

TEST_F(OutputPublicationTest, WhereOutputGoesFollowsALinkAtTheNameAndLinkedFolders) {
    fs::create_directory_symlink(m_dir / "out", m_dir / "link-to-out");
    // The link's target is relative, so it has to be resolved from the folder that holds the link
    // and not from the current directory.
    fs::create_symlink("real.mp3", m_dir / "out" / "shown.mp3"); // leads nowhere yet
    EXPECT_EQ(WhereOutputGoes(P("link-to-out/a.mp3")), P("out/a.mp3"));
    EXPECT_EQ(WhereOutputGoes(P("out/shown.mp3")), P("out/real.mp3"));
    // Here both kinds of link lie on one path: first the folder is resolved, then the link at the
    // name.
    EXPECT_EQ(WhereOutputGoes(P("link-to-out/shown.mp3")), P("out/real.mp3"));
}

TEST_F(OutputPublicationTest, ANameHasOneClaimAtATimeAndItsFileGoesWithIt) {
    NameClaim first = NameClaim::Take(P("out/a.mp3"));
    ASSERT_TRUE(first.Held()) << first.Error();
    // The second attempt comes from the same process and is refused all the same, so a claim also
    // keeps two passes of one run apart. A refused claim still says who holds the name and carries
    // the same identity as the holder's.
    const NameClaim second = NameClaim::Take(P("out/a.mp3"));
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(second.HeldElsewhere());
    EXPECT_EQ(second.HeldBy(), "process " + std::to_string(::getpid()) + " on " + ThisHost());
    EXPECT_EQ(second.Identity(), first.Identity());
    EXPECT_TRUE(NameClaim::Take(P("out/b.mp3")).Held()) << "another name is another claim";
    first.Release();
    // The claim is a file beside the MP3, under a name derived from the MP3's, and an orderly
    // release removes it.
    EXPECT_FALSE(fs::exists(m_dir / "out" / ClaimNameFor("a.mp3")));
    EXPECT_TRUE(NameClaim::Take(P("out/a.mp3")).Held());
    EXPECT_FALSE(NameClaim::Take(P("gone/a.mp3")).Held());
    EXPECT_NE(NameClaim::Take(P("gone/a.mp3")).Error(), "");
}

// Another process holds the claim until it dies, however it dies; its file
// left behind then holds nothing.
TEST_F(OutputPublicationTest, AClaimOfAnotherProcessHoldsUntilItIsKilled) {
    // The pipe sets the order: the parent's read blocks until the child has tried to take the
    // claim. Without it the parent might try first and take the name itself.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        NameClaim claim = NameClaim::Take(P("out/a.mp3"));
        const char held = claim.Held() ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        // The child must never return from here, or it would go on running the test program as a
        // second copy. The loop is needed because pause comes back after a handled signal.
        for (;;)
            ::pause();
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    const NameClaim taken = NameClaim::Take(P("out/a.mp3"));
    EXPECT_FALSE(taken.Held());
    // The holder named is the child's process id, which shows that the text comes from the claim
    // and not from the process asking.
    EXPECT_EQ(taken.HeldBy(), "process " + std::to_string(child) + " on " + ThisHost());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // A killed process cannot clean up, so its claim file is still there. Taking the name succeeds
    // all the same, which means that the file's presence alone must not count as a claim.
    EXPECT_TRUE(fs::exists(m_dir / "out" / ClaimNameFor("a.mp3")));
    EXPECT_TRUE(NameClaim::Take(P("out/a.mp3")).Held());
    ::close(ready[0]);
    ::close(ready[1]);
}

} // namespace
