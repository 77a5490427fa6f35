// Several runs of the built program on one disk at once, with the real
// lame: no run destroys the MP3 of a recording another run deleted, a
// file another run took is never told as kept, and links or a moved
// output folder never cost a recording.
#include "Mp3Proof.h"
#include "OutputTemporaries.h"
#include "ProgramRun.h"
#include "RecordingLength.h"
#include "WavWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace vellomar::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Serves both as the check in SetUp that decides whether the tests run and as the encoder path
// written into settings.ini, so both look at the same binary.
constexpr const char* kRealLame = "/usr/bin/lame";

// Binary mode keeps every byte for exact comparison. A file that can't be opened yields an empty
// string, so comparing a deleted WAV with its original copy fails rather than throws.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

class RunsSideBySideTest : public ::testing::Test {
protected:
    // The folder name carries the process id and the test name, so tests running in parallel
    // processes don't share files. Anything left under that name is removed first.
    void SetUp() override {
        if (!fs::exists(kRealLame))
            GTEST_SKIP() << kRealLame << " is not installed";
        m_dir = fs::temp_directory_path() / ("vellomar-runs-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "originals");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any run reads the settings.
        std::ofstream(Path("settings.ini")) << "[Primary Settings]\nLocation of LAME.EXE=" << kRealLame << "\n";
    }
    // Also runs after a skip in SetUp. m_dir is still empty then, and nothing is removed.
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // A tiny recording, and a copy of it the test proves MP3s against.
    std::string Wav(const std::string& name, double seconds) {
        const std::string path = Path(name);
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(WriteToneWav(path, seconds, 8000, 1)) << path;
        // The copy must exist before any run starts, because a run with --delete-wav may remove
        // the WAV itself. It keeps the relative name, so Original(name) finds it, subfolders
        // included.
        const fs::path copy = m_dir / "originals" / name;
        fs::create_directories(copy.parent_path());
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
        return path;
    }
    std::string Original(const std::string& name) const { return (m_dir / "originals" / name).string(); }

    // Options are taken by value, so the added environment entry stays out of the caller's copy.
    // Two threads may call this at once: it only reads m_dir, and each call builds its own
    // argument list.
    ProgramResult Encode(const Args& arguments, ProgramRunOptions options = {}) {
        Args all = {"--encode", "--settings", Path("settings.ini")};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // An MP3 moved to the trash goes to the test's own.
        options.Environment.push_back("XDG_DATA_HOME=" + Path("data"));
        return RunProgram(ProgramUnderTest(), all, options);
    }

    // Some MP3 below the folder (the trash included) holds the whole recording.
    static bool SomeMp3Holds(const fs::path& folder, const std::string& original) {
        // With the error code, a folder that does not exist, such as a trash no run has used,
        // gives an empty range and the answer false instead of an exception.
        std::error_code error;
        // The match goes by the length of the recording, not by file name, so an MP3 that was
        // renamed or moved is still found. It tells recordings apart only when their lengths
        // differ.
        for (const auto& entry : fs::recursive_directory_iterator(folder, error))
            if (entry.is_regular_file() && entry.path().extension() == ".mp3" &&
                ProveMp3(entry.path().string(), LengthOfRecording(original)).Whole)
                return true;
        return false;
    }

    // Files of the program's own kinds (temporaries, claims) left in the folder.
    static std::vector<std::string> Leftovers(const fs::path& folder) {
        std::vector<std::string> left;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(folder, error))
            if (entry.path().filename().string().find(".vellomar-") != std::string::npos)
                left.push_back(entry.path().string());
        return left;
    }

    fs::path m_dir;
};

// Every "failed, kept" line names a WAV that is there (a file found in the
// folder is named by its path within it).
void ExpectKeptLinesTrue(const ProgramResult& result, const fs::path& folder) {
    // Example: "failed, kept: t3.wav: reason" leaves "t3.wav: reason"; ".wav: " is found at 2, and
    // 2 + 4 cuts it to "t3.wav". Where the line holds an absolute path, the / operator drops the
    // folder and uses that path alone.
    for (const std::string& line : LinesOf(result.Out)) {
        if (!line.starts_with("failed, kept: "))
            continue;
        const std::string rest = line.substr(std::string("failed, kept: ").size());
        const std::string wav = rest.substr(0, rest.find(".wav: ") + 4);
        EXPECT_TRUE(fs::exists(folder / wav)) << line;
    }
}

TEST_F(RunsSideBySideTest, TwoRunsStartedTogetherOnOneFolderLoseNoRecording) {
    int lost = 0, deleted = 0;
    // Which run reaches a file first depends on timing, so the race is repeated on a fresh folder
    // each round.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string folder = "round" + std::to_string(round);
        std::vector<std::string> names;
        for (int i = 0; i < 8; ++i) {
            names.push_back(folder + "/t" + std::to_string(i) + ".wav");
            Wav(names.back(), 0.05 + 0.02 * i); // lengths apart: an MP3 proves only its own
        }
        ProgramResult first, second;
        const Args arguments = {"--delete-wav", "--jobs", "2", Path(folder)};
        // The thread writes only second and this thread only first, so no lock is needed. The join
        // must come before the checks: they read both results, and a failing ASSERT returns from
        // the test, which would end the process if the thread were still joinable.
        std::thread other([&] { second = Encode(arguments); });
        first = Encode(arguments);
        other.join();
        for (const ProgramResult* result : {&first, &second}) {
            ASSERT_TRUE(result->Exited);
            // Either status is accepted, since a run may fail on files the other one took.
            EXPECT_TRUE(result->Status == 0 || result->Status == 1) << result->Out << result->Err;
            // Checked after both runs have ended, so a file reported as kept must also have
            // survived the other run.
            ExpectKeptLinesTrue(*result, Path(folder));
        }
        for (const std::string& name : names) {
            const std::string wav = Path(name);
            if (fs::exists(wav)) {
                EXPECT_EQ(ReadAll(wav), ReadAll(Original(name))) << "a kept WAV is whole";
                continue;
            }
            ++deleted;
            const std::string mp3 = fs::path(wav).replace_extension(".mp3").string();
            const bool whole = fs::exists(mp3) && ProveMp3(mp3, LengthOfRecording(Original(name))).Whole;
            lost += whole ? 0 : 1;
            EXPECT_TRUE(whole) << wav << " was deleted without its whole MP3\n" << first.Out << second.Out;
        }
        EXPECT_EQ(Leftovers(Path(folder)), std::vector<std::string>{});
    }
    EXPECT_EQ(lost, 0);
    // Without at least one deletion, the check for lost recordings would pass without having
    // tested anything.
    EXPECT_GT(deleted, 0);
}

TEST_F(RunsSideBySideTest, SameNamedFoldersInTwoRunsKeepBothSounds) {
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "with --skip-encoded" : "without --skip-encoded");
        const std::string set = skip ? "skip/" : "plain/";
        // Both sources end in Album/t.wav, so with the structure kept the runs compete for one
        // output path. The lengths 0.3 and 0.5 let the proof tell whose sound an MP3 holds.
        Wav(set + "src1/Album/t.wav", 0.3);
        Wav(set + "src2/Album/t.wav", 0.5);
        const std::string out = Path(set + "out");
        fs::create_directories(out);
        Args common = {"--delete-wav", "--keep-structure", "--output-folder", out};
        if (skip)
            common.push_back("--skip-encoded");
        Args firstRun = common, secondRun = common;
        firstRun.push_back(Path(set + "src1/Album"));
        secondRun.push_back(Path(set + "src2/Album"));
        const ProgramResult first = Encode(firstRun);
        ASSERT_EQ(first.Status, 0) << first.Out << first.Err;
        // From here on the first recording exists only as its MP3, which is what the second run
        // must not destroy.
        ASSERT_FALSE(fs::exists(Path(set + "src1/Album/t.wav")));
        const ProgramResult second = Encode(secondRun);
        ASSERT_TRUE(second.Exited);
        EXPECT_TRUE(SomeMp3Holds(out, Original(set + "src1/Album/t.wav")) ||
                    SomeMp3Holds(Path("data/Trash"), Original(set + "src1/Album/t.wav")))
            << "the first run's MP3, its recording gone, was destroyed\n"
            << second.Out << second.Err;
        // The second run may keep its WAV instead; only if it was deleted must its sound be in the
        // output folder.
        if (!fs::exists(Path(set + "src2/Album/t.wav"))) {
            EXPECT_TRUE(SomeMp3Holds(out, Original(set + "src2/Album/t.wav"))) << second.Out;
        }
        // Both passes use the same lengths, so an MP3 left in the trash by the first pass would
        // satisfy the check of the second.
        fs::remove_all(Path("data"));
    }
}

TEST_F(RunsSideBySideTest, ALinkAtTheOutputPathNeverLeadsIntoAQueuedRecording) {
    const std::string a = Wav("in/a.wav", 0.2), b = Wav("in/b.wav", 0.3);
    fs::create_directories(Path("out"));
    // Writing a's MP3 through this link would overwrite b, which is still waiting to be encoded.
    fs::create_symlink(b, Path("out/a.mp3"));
    const ProgramResult result = Encode({"--delete-wav", "--jobs", "1", "--output-folder", Path("out"), a, b});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 1) << result.Out << result.Err;
    EXPECT_EQ(ReadAll(a), ReadAll(Original("in/a.wav"))) << "a's WAV is kept";
    EXPECT_NE(result.Out.find("failed, kept: " + a + ": its MP3 path leads to a recording of this run"),
              std::string::npos)
        << result.Out;
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(ProveMp3(Path("out/b.mp3"), LengthOfRecording(Original("in/b.wav"))).Whole)
        << "b's sound is in its own MP3";
    // One WAV was kept, so the message that the WAV files are gone must not appear.
    EXPECT_EQ(result.Out.find("In addition the WAV files have been deleted!"), std::string::npos);
}

TEST_F(RunsSideBySideTest, AnOutputFolderMovedAwayDuringThePassKeepsTheWavAndSaysSo) {
    const std::string wav = Path("in/long.wav");
    fs::create_directories(Path("in"));
    // A long recording gives the callback time to act while the encoding is still under way.
    ASSERT_TRUE(WriteToneWav(wav, 60.0, 44100, 2));
    fs::create_directories(Path("out"));
    bool moved = false;
    ProgramRunOptions options;
    options.WhileRunning = [&](pid_t, const ProgramResult&) {
        // A temporary above 100,000 bytes shows that encoding has begun. The flag limits the
        // rename to one time, as the callback may be called again.
        if (!moved && TemporarySize(Path("out/long.mp3")) > 100'000) {
            fs::rename(Path("out"), Path("out-moved"));
            moved = true;
        }
    };
    const ProgramResult result = Encode({"--delete-wav", "--output-folder", Path("out"), wav}, options);
    // If the folder was never moved, the checks below would be about an ordinary run.
    ASSERT_TRUE(moved) << result.Out << result.Err;
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 1) << result.Out;
    EXPECT_TRUE(fs::exists(wav));
    EXPECT_NE(result.Out.find("its output folder was moved or removed while it was encoded"), std::string::npos)
        << result.Out;
    EXPECT_FALSE(fs::exists(Path("out-moved/long.mp3"))) << "nothing unproven carries the MP3's name";
}

// A full disk (a small tmpfs, where this machine lets the test mount one):
// the WAV stays, the reason names the disk as full, and no MP3 name is left.
TEST_F(RunsSideBySideTest, AFullDiskIsNamedAsFullAndLeavesNoMp3) {
    const std::string wav = Path("in/long.wav");
    fs::create_directories(Path("in"));
    // For 60 seconds to fit into 256 KiB, the MP3 would have to stay below about 35 kbit/s
    // (262,144 × 8 / 60).
    ASSERT_TRUE(WriteToneWav(wav, 60.0, 44100, 2));
    fs::create_directories(Path("small"));
    const ProgramResult mounted =
        RunProgram("/bin/mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", Path("small")});
    if (!mounted.Exited || mounted.Status != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << mounted.Err;
    const ProgramResult result = Encode({"--delete-wav", "--output-folder", Path("small"), wav});
    std::vector<std::string> left;
    // The listing has to be taken before the unmount, which discards the contents of the tmpfs.
    for (const auto& entry : fs::directory_iterator(Path("small")))
        left.push_back(entry.path().filename().string());
    // Unmounted before the first ASSERT, since a failure there returns at once and would leave the
    // mount in place for TearDown to stumble over.
    RunProgram("/bin/umount", {Path("small")});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 1) << result.Out << result.Err;
    EXPECT_TRUE(fs::exists(wav));
    EXPECT_NE(result.Out.find("the disk of its output folder is full"), std::string::npos) << result.Out;
    EXPECT_EQ(left, std::vector<std::string>{}) << "the temporary and the claim go";
}

} // namespace
} // namespace vellomar::testing
