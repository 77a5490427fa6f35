// The run's JSON Lines report: every line a JSON reader takes, whatever
// bytes a path holds, and each line on disk, whole, as soon as its file is
// booked.
#include "JsonLinesReport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace vellomar;
namespace fs = std::filesystem;

namespace {

TEST(JsonString, EscapesWhatJsonMustAndKeepsWellFormedUtf8) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"", R"("")"},
        {"/music/a b.wav", R"("/music/a b.wav")"},
        {R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
        {"line\nbreak\r\ttab", R"("line\nbreak\r\ttab")"},
        {std::string("nul\0bell\x07"
                     "esc\x1b"
                     "del\x7f",
                     17),
         R"("nul\u0000bell\u0007esc\u001bdel\u007f")"},
        {"Jóga 東京 \xF0\x9F\x8E\xB5", "\"Jóga 東京 \xF0\x9F\x8E\xB5\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(JsonString(c.text), c.json);
    }
}

// A path is bytes: whatever does not decode becomes U+FFFD, one for each
// byte that begins no well-formed sequence, and the rest stays as it is.
TEST(JsonString, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"Latin-1 \xE9t\xE9.wav", "\"Latin-1 " + r + "t" + r + ".wav\""},
        {"\xFF\xFE", "\"" + r + r + "\""},
        {"cut \xE6\x9D", "\"cut " + r + r + "\""}, // a sequence cut short at the end
        {"\xE6\x9D"
         "a",
         "\"" + r + r + "a\""},                              // cut short before an ASCII byte
        {"overlong \xC0\xAF", "\"overlong " + r + r + "\""}, // "/" in two bytes
        {"\xE0\x80\xAF", "\"" + r + r + r + "\""},           // "/" in three bytes
        {"surrogate \xED\xA0\x80", "\"surrogate " + r + r + r + "\""},
        {"beyond \xF4\x90\x80\x80", "\"beyond " + r + r + r + r + "\""},
        {"\xF5\x80", "\"" + r + r + "\""},
        {"lone \x80 continuation", "\"lone " + r + " continuation\""},
        {"\"\xFF\\", "\"\\\"" + r + "\\\\\""}, // escapes next to a bad byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(JsonString(c.text), c.json);
        EXPECT_FALSE(IsWellFormedUtf8(c.text));
        EXPECT_TRUE(IsWellFormedUtf8(JsonString(c.text)));
    }
    EXPECT_TRUE(IsWellFormedUtf8("\xEF\xBF\xBD \xF4\x8F\xBF\xBF \xED\x9F\xBF"));
}

BookedFile EncodedFile() {
    BookedFile file;
    file.Outcome = BookedFile::Result::Encoded;
    file.WavPath = "/music/Band - Song.wav";
    file.Mp3Path = "/mp3/Band - Song.mp3";
    file.Deleted = true;
    file.AudioSeconds = 180.0;
    file.SecondsTaken = 12.3456;
    file.Mp3Bytes = 2880000;
    return file;
}

TEST(ReportLine, AnEncodedFileWithEveryField) {
    EXPECT_EQ(ReportLine(EncodedFile()),
              R"({"source":"/music/Band - Song.wav","mp3":"/mp3/Band - Song.mp3","result":"encoded",)"
              R"("outcome":"encoded","reason":null,"deleted":true,"audio_seconds":180.000,)"
              R"("seconds_taken":12.346,"mp3_bytes":2880000,"bitrate_kbps":128.0})"
              "\n");
}

TEST(ReportLine, AFailedFileHasItsReasonAndNoMp3Figures) {
    BookedFile file = EncodedFile();
    file.Outcome = BookedFile::Result::Failed;
    file.Deleted = false;
    file.Reason = "lame: \"disk full\"";
    file.Mp3Bytes.reset();
    file.AudioSeconds.reset();
    file.SecondsTaken = 0.5;
    EXPECT_EQ(ReportLine(file),
              R"({"source":"/music/Band - Song.wav","mp3":"/mp3/Band - Song.mp3","result":"failed",)"
              R"("outcome":"failed","reason":"lame: \"disk full\"","deleted":false,"audio_seconds":null,)"
              R"("seconds_taken":0.500,"mp3_bytes":null,"bitrate_kbps":null})"
              "\n");
}

TEST(ReportLine, EveryResultHasItsName) {
    EXPECT_EQ(ReportResultName(BookedFile::Result::Encoded), "encoded");
    EXPECT_EQ(ReportResultName(BookedFile::Result::Failed), "failed");
    EXPECT_EQ(ReportResultName(BookedFile::Result::QueuedTwice), "queued twice");
    EXPECT_EQ(ReportResultName(BookedFile::Result::AlreadyEncoded), "already encoded");
}

// A failed file's outcome says what became of its recording, as the
// terminal's line does; every other outcome is its result.
TEST(ReportLine, TheOutcomeTellsAFailedFileLeftToAnotherRunOrGone) {
    struct Case {
        BookedFile::Result result;
        bool leftToAnotherRun;
        bool sourceGone;
        std::string outcome;
    };
    const Case cases[] = {
        {BookedFile::Result::Failed, false, false, "failed"},
        {BookedFile::Result::Failed, true, false, "left to another run"},
        {BookedFile::Result::Failed, false, true, "gone"},
        // Taken by another run after it was left to one: gone is what holds now.
        {BookedFile::Result::Failed, true, true, "gone"},
        {BookedFile::Result::Encoded, false, false, "encoded"},
        {BookedFile::Result::AlreadyEncoded, false, false, "already encoded"},
        {BookedFile::Result::QueuedTwice, false, false, "queued twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        BookedFile file = EncodedFile();
        file.Outcome = c.result;
        file.LeftToAnotherRun = c.leftToAnotherRun;
        file.SourceGone = c.sourceGone;
        EXPECT_EQ(ReportOutcomeName(file), c.outcome);
        const std::string line = ReportLine(file);
        EXPECT_NE(line.find(R"(","outcome":")" + c.outcome + R"(",)"), std::string::npos) << line;
        EXPECT_NE(line.find(R"("result":")" + std::string(ReportResultName(c.result)) + "\""),
                  std::string::npos)
            << "the result stays what it was: " << line;
    }
}

// The text had to change, so the exact bytes go beside it: a script can
// still find the file.
TEST(ReportLine, APathThatIsNotUtf8AlsoGivesItsBytes) {
    BookedFile file = EncodedFile();
    file.WavPath = "/m/\xE9t\xE9.wav";
    file.Mp3Path = "/m/\xE9t\xE9.mp3";
    const std::string line = ReportLine(file);
    EXPECT_TRUE(IsWellFormedUtf8(line));
    EXPECT_NE(line.find(R"("source":"/m/)"
                        "\xEF\xBF\xBDt\xEF\xBF\xBD"
                        R"(.wav","source_hex":"2f6d2fe974e92e776176")"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find(R"("mp3_hex":"2f6d2fe974e92e6d7033")"), std::string::npos) << line;
    EXPECT_EQ(ReportLine(EncodedFile()).find("_hex"), std::string::npos);
}

TEST(ReportLine, TheBitrateIsTheMp3sAverage) {
    EXPECT_DOUBLE_EQ(AverageKbps(2880000, 180), 128);
    EXPECT_DOUBLE_EQ(AverageKbps(24000, 1), 192);
    EXPECT_EQ(AverageKbps(0, 180), 0);
    EXPECT_EQ(AverageKbps(1000, 0), 0);
    BookedFile file = EncodedFile();
    file.AudioSeconds = 0;
    EXPECT_NE(ReportLine(file).find(R"("bitrate_kbps":null)"), std::string::npos);
}

class JsonLinesReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("vellomar-report-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static std::string Contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path m_dir;
};

// What another process reads while the run goes on is what a kill would leave.
TEST_F(JsonLinesReportTest, EachLineIsOnDiskWholeWhenAddReturns) {
    const fs::path path = m_dir / "report.jsonl";
    std::string error;
    const auto report = JsonLinesReport::Create(path.string(), error);
    ASSERT_TRUE(report) << error;
    EXPECT_EQ(Contents(path), "");

    BookedFile first = EncodedFile();
    ASSERT_TRUE(report->Add(first));
    EXPECT_EQ(Contents(path), ReportLine(first));

    BookedFile second = EncodedFile();
    second.WavPath = "/music/two.wav";
    ASSERT_TRUE(report->Add(second));
    EXPECT_EQ(Contents(path), ReportLine(first) + ReportLine(second));
    EXPECT_EQ(report->Error(), "");
}

TEST_F(JsonLinesReportTest, AnOldReportIsEmptiedNotAddedTo) {
    const fs::path path = m_dir / "report.jsonl";
    std::ofstream(path) << "{\"source\":\"from an earlier run\"}\n";
    std::string error;
    const auto report = JsonLinesReport::Create(path.string(), error);
    ASSERT_TRUE(report) << error;
    EXPECT_EQ(Contents(path), "");
}

TEST_F(JsonLinesReportTest, AReportThatCannotBeCreatedSaysWhy) {
    std::string error;
    EXPECT_FALSE(JsonLinesReport::Create((m_dir / "missing" / "report.jsonl").string(), error));
    EXPECT_NE(error, "");
}

// A full disk: the line is refused, the report says why and takes no more.
TEST_F(JsonLinesReportTest, ALineThatCannotBeWrittenStopsTheReport) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    std::string error;
    const auto report = JsonLinesReport::Create("/dev/full", error);
    ASSERT_TRUE(report) << error;
    EXPECT_FALSE(report->Add(EncodedFile()));
    EXPECT_NE(report->Error(), "");
    EXPECT_FALSE(report->Add(EncodedFile()));
}

#ifndef _WIN32
// A line the disk takes only in part (here a file-size limit; a full disk
// alike) is cut off again: the report ends with its last whole line.
TEST_F(JsonLinesReportTest, ALineWrittenInPartIsTakenAwayAgain) {
    const fs::path path = m_dir / "report.jsonl";
    const std::string line = ReportLine(EncodedFile());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for one whole line and part of the next.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(line.size() + line.size() / 2),
                           static_cast<rlim_t>(line.size() + line.size() / 2)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const auto report = JsonLinesReport::Create(path.string(), error);
        const bool firstTaken = report && report->Add(EncodedFile());
        const bool secondRefused = report && !report->Add(EncodedFile()) && !report->Error().empty();
        ::_exit(firstTaken && secondRefused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the first line was refused or the second taken";
    EXPECT_EQ(Contents(path), line);
}
#endif

} // namespace
