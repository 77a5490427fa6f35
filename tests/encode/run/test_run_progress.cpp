#include "LameProgress.h"
#include "RunProgress.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using vellomar::LameProgressReader;
using vellomar::RunProgress;

namespace {

// One step of a run: a share reported, a file gone through, or a stop, at a
// wall time, and the fraction the run stands at afterwards.
struct Step {
    enum Kind { Share, Through, Failed, Stop, NoWork, Work } kind;
    std::size_t file = 0;
    double share = 0;
    double fraction = 0;
};

struct RunCase {
    const char* name;
    std::vector<std::optional<double>> lengths;
    std::vector<double> weights;
    std::vector<Step> steps;
};

const std::vector<RunCase> kRuns = {
    {"lengths weigh: the long file is most of the run",
     {3600.0, 1.0, 1.0},
     {3600, 1, 1},
     {{Step::Share, 0, 0.5, 1800.0 / 3602},
      {Step::Share, 0, 0.25, 1800.0 / 3602}, // an older report arriving late never moves it back
      {Step::Through, 0, 0, 3600.0 / 3602},
      {Step::Through, 1, 0, 3601.0 / 3602},
      {Step::Through, 2, 0, 1.0}}},
    {"unknown lengths weigh as the known average",
     {10.0, std::nullopt, 30.0, 0.0},
     {10, 20, 30, 20},
     {{Step::Share, 1, 0.5, 10.0 / 80}, {Step::Through, 0, 0, 20.0 / 80}, {Step::Through, 1, 0, 30.0 / 80}}},
    {"no length known: every file weighs the same",
     {std::nullopt, std::nullopt},
     {1, 1},
     {{Step::Share, 0, 1.0, 0.5}, {Step::Through, 0, 0, 0.5}, {Step::Share, 1, 2.0, 1.0}}},
    {"a file that fails counts whole once gone through",
     {10.0, 10.0, 20.0},
     {10, 10, 20},
     {{Step::Share, 0, 0.3, 3.0 / 40},
      {Step::Failed, 0, 0, 10.0 / 40},
      {Step::Share, 0, 0.9, 10.0 / 40}, // a report after the end changes nothing
      {Step::Failed, 1, 0, 20.0 / 40},
      {Step::Share, 2, 0.5, 30.0 / 40}}},
    {"two at once: the later file may run ahead",
     {10.0, 10.0, 10.0},
     {10, 10, 10},
     {{Step::Share, 0, 0.2, 2.0 / 30},
      {Step::Share, 1, 0.6, 8.0 / 30},
      {Step::Share, 1, 1.0, 12.0 / 30},
      {Step::Through, 0, 0, 20.0 / 30},
      {Step::Through, 1, 0, 20.0 / 30},
      {Step::Share, 2, 0.1, 21.0 / 30}}},
    {"a stop leaves the fraction where the work stood",
     {10.0, 10.0, 10.0},
     {10, 10, 10},
     {{Step::Through, 0, 0, 10.0 / 30},
      {Step::Share, 1, 0.7, 17.0 / 30},
      {Step::Share, 2, 0.4, 21.0 / 30},
      {Step::Stop, 0, 0, 21.0 / 30}}},
    {"a file that is no work weighs nothing; one found to be work after all waits for the rest",
     {3600.0, 3600.0, 60.0, 60.0},
     {3600, 3600, 60, 60},
     {{Step::NoWork, 1, 0, 0.0}, // a second entry of the first file
      {Step::NoWork, 2, 0, 0.0}, // its MP3 is there: expected to be skipped
      {Step::Share, 0, 0.5, 1800.0 / 3660},
      {Step::Through, 2, 0, 1800.0 / 3660}, // skipped: adds nothing
      {Step::Share, 3, 1.0, 1860.0 / 3660},
      {Step::Through, 1, 0, 1860.0 / 3660},
      {Step::Through, 0, 0, 1.0}}},
    {"an expected skip that is encoded after all holds the fraction until it catches up",
     {10.0, 10.0},
     {10, 10},
     {{Step::NoWork, 1, 0, 0.0},
      {Step::Through, 0, 0, 1.0 - 1e-9},
      {Step::Work, 1, 0, 1.0 - 1e-9}, // 10 of 20 now: it waits at its highest
      {Step::Share, 1, 0.5, 1.0 - 1e-9},
      {Step::Through, 1, 0, 1.0}}},
};

TEST(RunProgressTest, FilesWeighByLengthAndNeverGoBack) {
    for (const RunCase& c : kRuns) {
        SCOPED_TRACE(c.name);
        RunProgress progress(c.lengths);
        for (std::size_t i = 0; i < c.weights.size(); ++i)
            EXPECT_DOUBLE_EQ(progress.Weight(i), c.weights[i]) << "file " << i;
        EXPECT_EQ(progress.Fraction(), 0.0);
        double before = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            switch (step.kind) {
            case Step::Share:
                progress.Advance(step.file, step.share);
                break;
            case Step::Through:
                progress.GoneThrough(step.file, true);
                break;
            case Step::Failed:
                progress.GoneThrough(step.file, false);
                break;
            case Step::Stop:
                progress.Stop();
                break;
            case Step::NoWork:
                progress.SetWork(step.file, false);
                break;
            case Step::Work:
                progress.SetWork(step.file, true);
                break;
            }
            EXPECT_NEAR(progress.Fraction(), step.fraction, 1e-8) << "step " << i;
            EXPECT_GE(progress.Fraction(), before) << "step " << i << ": it never goes back";
            before = progress.Fraction();
        }
    }
}

TEST(RunProgressTest, EmptyRunStandsAtNothing) {
    RunProgress progress;
    EXPECT_EQ(progress.Fraction(), 0.0);
    EXPECT_EQ(progress.SecondsLeft(10), std::nullopt);
}

// Ten files of 60 s encoded at 12 s of audio per wall second: 50 s in all.
TEST(RunProgressTest, TimeLeftFromThePaceOfThisRun) {
    RunProgress progress(std::vector<std::optional<double>>(10, 60.0));
    EXPECT_EQ(progress.SecondsLeft(0.5), std::nullopt); // nothing done yet
    progress.Advance(0, 6.0 / 60);
    EXPECT_EQ(progress.SecondsLeft(0.5), std::nullopt); // too early to tell
    progress.Advance(0, 36.0 / 60);
    ASSERT_TRUE(progress.SecondsLeft(3.0));
    // At a steady pace the time told counts down with the clock.
    for (double wall = 3.0; wall <= 45.0; wall += 0.25) {
        const double audio = 12.0 * wall;
        const auto file = static_cast<std::size_t>(audio / 60);
        for (std::size_t done = 0; done < file; ++done)
            progress.GoneThrough(done, true);
        if (file < 10)
            progress.Advance(file, (audio - 60.0 * file) / 60);
        const std::optional<double> left = progress.SecondsLeft(wall);
        ASSERT_TRUE(left);
        EXPECT_NEAR(*left, 50.0 - wall, 1e-6) << "at " << wall << " s";
    }
}

// The pace drops to a sixth at once (a slow file after fast ones, a busy
// machine): the time told follows the estimate without a jump and gets there.
TEST(RunProgressTest, TimeLeftIsSteadyWhenThePaceChanges) {
    RunProgress progress(std::vector<std::optional<double>>(2, 600.0));
    progress.Advance(0, 300.0 / 600); // 300 s of audio in 10 s: 30 s left
    const std::optional<double> first = progress.SecondsLeft(10.0);
    ASSERT_TRUE(first);
    EXPECT_NEAR(*first, 30.0, 1e-9);
    double told = *first;
    for (double wall = 10.5; wall <= 70.0; wall += 0.5) {
        // 5 s of audio per wall second from here on, where it was 30.
        progress.Advance(0, (300.0 + 5.0 * (wall - 10.0)) / 600);
        const std::optional<double> left = progress.SecondsLeft(wall);
        ASSERT_TRUE(left);
        EXPECT_LT(std::abs(*left - told), 2.0) << "at " << wall << " s: no jump";
        told = *left;
    }
    const double estimate = (1200.0 - 600.0) * 70.0 / 600.0; // 70 s
    EXPECT_NEAR(told, estimate, 0.1 * estimate);             // and it has got there
}

// A failed file is gone through but was not encoded: it shortens the run
// without speeding up the pace.
TEST(RunProgressTest, FailedFileDoesNotSpeedUpThePace) {
    RunProgress progress({100.0, 100.0, 100.0});
    progress.GoneThrough(0, true);  // 100 s of audio in 10 s
    progress.GoneThrough(1, false); // refused at once
    const std::optional<double> left = progress.SecondsLeft(10.0);
    ASSERT_TRUE(left);
    EXPECT_NEAR(*left, 10.0, 1e-9);
}

// A run started again: two files skipped and one queued twice weigh nothing,
// so the time left is that of the one file that is really encoded, and a
// stop tells none.
TEST(RunProgressTest, TimeLeftCountsOnlyTheWorkStillToDo) {
    RunProgress progress({7200.0, 7200.0, 7200.0, 60.0});
    progress.SetWork(1, false); // queued twice
    progress.SetWork(2, false); // already encoded
    progress.GoneThrough(2, false);
    progress.Advance(3, 0.5); // 30 s of audio in 3 s of encoding
    const std::optional<double> left = progress.SecondsLeft(3.0);
    ASSERT_TRUE(left);
    EXPECT_NEAR(*left, (7200.0 + 30.0) * 3.0 / 30.0, 1e-6);
    progress.Stop();
    EXPECT_EQ(progress.SecondsLeft(4.0), std::nullopt);
}

// lame's progress display as it really arrives, cut into pieces of every size.
TEST(LameProgressReaderTest, LatestReportWhereverTheOutputIsCut) {
    const std::string output =
        "LAME 3.100 64bits (http://lame.sf.net)\nEncoding tone.wav to tone.mp3\n"
        "\r    Frame          |  CPU time/estim | REAL time/estim | play/CPU |    ETA \n"
        "     0/       ( 0%)|    0:00/     :  |    0:00/     :  |         x|     :  \r\n"
        " 32 [0] \x1b[K\n-----\x1b[K\n   kbps      %     %\x1b[K\n"
        "    0.0           \x1b[K\x1b[A\x1b[A\x1b[A\r     0/1150   ( 0%)|    0:00/    0:00|    0:00/    0:00|"
        "   0.0000x|    0:00 \n-------00:27----\x1b[K\n"
        "  128.0      100.0        98.5   1.0   0.5\x1b[K\x1b[A\x1b[A\x1b[A\r   300/1150   (26%)|    0:00/   "
        " "
        "0:00|    0:00/    0:00|   140.01x|    0:00 \n 80 [ 49] ****** (50%)|\x1b[K\n";
    for (std::size_t piece = 1; piece <= output.size(); ++piece) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        LameProgressReader reader;
        std::optional<double> last;
        for (std::size_t at = 0; at < output.size(); at += piece) {
            reader.Feed(std::string_view(output).substr(at, piece));
            if (reader.Latest()) {
                const double share = reader.Latest()->Share();
                if (last) {
                    EXPECT_GE(share, *last);
                }
                last = share;
            }
        }
        ASSERT_TRUE(reader.Latest());
        EXPECT_EQ(reader.Latest()->FramesDone, 300);
        EXPECT_EQ(reader.Latest()->FramesTotal, 1150);
        EXPECT_EQ(reader.Latest()->Percent, 26);
        EXPECT_DOUBLE_EQ(reader.Latest()->Share(), 300.0 / 1150);
    }
}

TEST(LameProgressReaderTest, PercentWhereTheFramesAreNotKnown) {
    LameProgressReader reader;
    EXPECT_FALSE(reader.Latest());
    reader.Feed("\r     7/       (42%)|");
    ASSERT_TRUE(reader.Latest());
    EXPECT_DOUBLE_EQ(reader.Latest()->Share(), 0.42);
    reader.Feed("\r 2000000000000/4000000000000 (50%)|"); // no overflow on huge counts
    EXPECT_DOUBLE_EQ(reader.Latest()->Share(), 0.5);
}

} // namespace
