/*
 * Runs real child processes, for the most part a fake encoder, and checks what the caller learns
 * about them and that nothing of them stays behind. The fake takes its orders from environment
 * variables inherited at the start, so a test sets them before it starts the child; it reports
 * through files in a temporary folder made for each test. Some tests use RunEncoderProcess, which
 * does the whole run in one call. Others drive EncoderProcess themselves with Pump and Poll until
 * Poll tells of the end, and only then read the outcome. Counting children and open descriptors
 * afterwards shows whether the cleanup was complete.
 */
#include "EncoderProcess.h"
#include "WavWriter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using vellomar::EncoderOutcome;
using vellomar::EncoderProcess;
using vellomar::EncoderProcessOptions;
using vellomar::RunEncoderProcess;

namespace {

// What the fake encoder writes by default for an input it cannot read (these
// tests write none): one silent MPEG-1 layer III frame of 417 bytes.
const std::string kFakeMp3 = std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');

// A file that cannot be opened reads as an empty string, so a log that was never written gives
// LoggedRuns zero runs instead of an error.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text, fs::perms perms) {
    // The unnamed stream is closed at the end of this statement. The text is then on file, and no
    // descriptor open for writing is left, which would make Linux refuse to execute the file.
    std::ofstream(path, std::ios::binary) << text;
    // Replaces the whole mode, so the result doesn't depend on the umask.
    fs::permissions(path, perms);
}

// The separator is the byte 0x1F, which leaves blanks, quotes and shell characters in an argument
// untouched. Empty fields are kept: two separators in a row give an empty string between them, as
// an empty argument needs.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = line.find('\x1F', start);
        // For the last field end is npos, and the length becomes a huge number that substr cuts
        // down to the rest of the line.
        fields.push_back(line.substr(start, end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

// The lines the fake logged, one per run, each split into its arguments.
std::vector<std::vector<std::string>> LoggedRuns(const fs::path& log) {
    // One line is taken for one run, so arguments used with this log must not contain a line feed.
    std::vector<std::vector<std::string>> runs;
    std::istringstream lines(ReadAll(log));
    for (std::string line; std::getline(lines, line);)
        runs.push_back(SplitFields(line));
    return runs;
}

// "<fd> <target>" lines written by the fake into FAKE_LAME_FDS.
std::map<int, std::string> ChildDescriptors(const fs::path& listing) {
    std::map<int, std::string> fds;
    std::istringstream lines(ReadAll(listing));
    for (std::string line; std::getline(lines, line);) {
        const auto blank = line.find(' ');
        // Only the first blank separates, so a target path may contain blanks itself. A line
        // without one is all number and gets an empty target.
        fds[std::stoi(line.substr(0, blank))] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    return fds;
}

// The listing needs a descriptor of its own, which is counted too. It is there in each count
// alike, so comparing two counts is still exact.
int OpenDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// With WNOHANG, waitpid returns 0 for a child still running and its pid for one that has ended but
// was not reaped. Only -1 with ECHILD means that there is no child at all.
bool NoChildLeft() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// Gives each test a temporary folder, paths in it and the number of descriptors open at the start.
// The environment belongs to the whole test program, so a test that sets a variable not cleared in
// TearDown has to unset it itself.
class EncoderProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* fake = std::getenv("VELLOMAR_FAKE_LAME");
        // A failed ASSERT in SetUp makes googletest skip the test body, so no test runs without
        // the fake's path.
        ASSERT_NE(fake, nullptr) << "VELLOMAR_FAKE_LAME is not set";
        m_fake = fake;
        // mkdtemp writes the folder's final name over the six X in place, so it needs a writable
        // string, and the path is taken from that string afterwards.
        std::string pattern = (fs::temp_directory_path() / "vellomar-process-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_log = m_dir / "args.log";
        // With a blank in both names, a command line split at blanks anywhere on the way would
        // reach the encoder as too many arguments.
        m_input = m_dir / "in put.wav";
        m_output = m_dir / "out put.mp3";
        ::setenv("FAKE_LAME_LOG", m_log.c_str(), 1);
        // ExpectNothingLeft compares against this number. A test that opens descriptors of its own
        // must count again after opening them.
        m_descriptorsBefore = OpenDescriptorCount();
    }

    void TearDown() override {
        ::unsetenv("FAKE_LAME_LOG");
        ::unsetenv("FAKE_LAME_MODE");
        ::unsetenv("FAKE_LAME_FDS");
        // The error_code overload reports a failed removal here instead of throwing out of the
        // teardown.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // The first element is both the file to start and the child's argv[0]; the real arguments
    // begin after it.
    std::vector<std::string> FakeCall(const std::string& program) const {
        return {program, "-h", m_input.string(), m_output.string()};
    }

    // Every run, started or not, must leave no child and no descriptor behind.
    void ExpectNothingLeft() const {
        // Looks at all children of the test program, so it may be called only when no child is
        // meant to be running any more.
        EXPECT_TRUE(NoChildLeft());
        EXPECT_EQ(OpenDescriptorCount(), m_descriptorsBefore);
    }

    std::string m_fake;
    fs::path m_dir, m_log, m_input, m_output;
    int m_descriptorsBefore = 0;
};

TEST_F(EncoderProcessTest, ArgumentsArriveExactlyAsGivenWithoutAShell) {
    // The same program once more under a path with blanks.
    const fs::path folder = m_dir / "lame folder";
    fs::create_directory(folder);
    const fs::path copy = folder / "fake lame";
    fs::copy_file(m_fake, copy);
    fs::permissions(copy, fs::perms::owner_all);

    for (const std::string& program : {m_fake, copy.string()}) {
        SCOPED_TRACE(program);
        // Without the log and output of the previous program, what is read below can only come
        // from this run.
        fs::remove(m_log);
        fs::remove(m_output);
        const std::vector<std::string> arguments = {program,
                                                    "-h",
                                                    "-m",
                                                    "j",
                                                    "--tt",
                                                    "Song \"quoted\" and 'single'",
                                                    "--ta",
                                                    "",
                                                    "--tl",
                                                    "$HOME `id` ; | * \\ end",
                                                    m_input.string(),
                                                    m_output.string(),
                                                    "--tc",
                                                    " two  blanks "};
        const EncoderOutcome outcome = RunEncoderProcess(arguments);
        EXPECT_TRUE(outcome.Succeeded()) << outcome.StartError;

        const auto runs = LoggedRuns(m_log);
        ASSERT_EQ(runs.size(), 1u);
        // The log starts after argv[0], so the program name is left out of the comparison. The
        // empty artist must arrive as an argument of its own; if it were lost, "--tl" would be
        // taken for its value.
        EXPECT_EQ(runs[0], std::vector<std::string>(arguments.begin() + 1, arguments.end()));
        EXPECT_EQ(ReadAll(m_output), kFakeMp3);
        ExpectNothingLeft();
    }
}

TEST_F(EncoderProcessTest, ExitStatusIsReported) {
    struct Case {
        const char* mode;
        bool exitedNormally;
        int exitCode; // checked when exitedNormally
        bool succeeded;
        // An empty string expects a file without content, nullopt expects no file at all. The
        // "empty" case still succeeds, because success goes by the way the child ended and not by
        // the size of its output.
        std::optional<std::string> written; // nullopt: no output file
        int signal;
    };
    const Case cases[] = {
        {"write", true, 0, true, kFakeMp3, 0},
        {"empty", true, 0, true, "", 0},
        {"fail", true, 1, false, std::nullopt, 0},
        {"kill", false, 0, false, std::nullopt, SIGKILL},
    };
    for (const Case& c : cases) {
        for (const bool capture : {false, true}) {
            SCOPED_TRACE(std::string(c.mode) + (capture ? " captured" : " not captured"));
            // The "write" case leaves a file behind that would make the later "fail" and "kill"
            // cases seem to have written one.
            fs::remove(m_output);
            ::setenv("FAKE_LAME_MODE", c.mode, 1);
            EncoderProcessOptions options;
            options.CaptureOutput = capture;
            const EncoderOutcome outcome = RunEncoderProcess(FakeCall(m_fake), options);

            EXPECT_TRUE(outcome.Started) << outcome.StartError;
            EXPECT_EQ(outcome.ExitedNormally, c.exitedNormally);
            // A child ended by a signal has no exit code, so the field is compared only after a
            // normal exit.
            if (c.exitedNormally) {
                EXPECT_EQ(outcome.ExitCode, c.exitCode);
            }
            EXPECT_EQ(outcome.Signal, c.signal);
            // Holds for the "kill" case too: Stopped tells that the caller asked for the end, not
            // that a signal caused it.
            EXPECT_FALSE(outcome.Stopped);
            EXPECT_EQ(outcome.Succeeded(), c.succeeded);
            if (c.written)
                EXPECT_EQ(ReadAll(m_output), *c.written);
            else
                EXPECT_FALSE(fs::exists(m_output));
            ExpectNothingLeft();
        }
    }
}

TEST_F(EncoderProcessTest, ProgramThatCannotStartIsNotARun) {
    const fs::path missing = m_dir / "no such lame";
    const fs::path notExecutable = m_dir / "lame without x";
    // The script itself is valid; the missing execute permission alone must make the start fail.
    WriteText(notExecutable, "#!/bin/sh\nexit 0\n", fs::perms::owner_read | fs::perms::owner_write);
    // Text without "#!": only a shell would run it, and none is involved.
    const fs::path notAProgram = m_dir / "lame as text";
    WriteText(notAProgram, "echo hello\n", fs::perms::owner_all);

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string reason; // expected inside StartError
    };
    // The first four reasons are the system's own texts for the error of the failed start, where a
    // folder counts as "permission denied". The other three arguments lists are refused with a
    // message of their own. A zero byte has to be refused because a C string ends there: the
    // program would see just "in". The explicit length keeps that byte inside the std::string.
    const Case cases[] = {
        {"missing", FakeCall(missing.string()), std::strerror(ENOENT)},
        {"not executable", FakeCall(notExecutable.string()), std::strerror(EACCES)},
        {"not a program", FakeCall(notAProgram.string()), std::strerror(ENOEXEC)},
        {"folder", FakeCall(m_dir.string()), std::strerror(EACCES)},
        {"no arguments", {}, "No encoder program"},
        {"empty program", {"", "-h"}, "No encoder program"},
        {"zero byte in argument", {m_fake, std::string("in\0put.wav", 9), "out.mp3"}, "zero byte"},
    };
    for (const Case& c : cases) {
        for (const bool capture : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (capture ? " captured" : " not captured"));
            // Counts the callback's runs to show that it is not called when there is no encoder to
            // wait for.
            int waitingCalls = 0;
            EncoderProcessOptions options;
            options.CaptureOutput = capture;
            options.WhileWaiting = [&] { ++waitingCalls; };
            const EncoderOutcome outcome = RunEncoderProcess(c.arguments, options);

            EXPECT_FALSE(outcome.Started);
            EXPECT_FALSE(outcome.ExitedNormally);
            EXPECT_FALSE(outcome.Succeeded());
            EXPECT_NE(outcome.StartError.find(c.reason), std::string::npos) << outcome.StartError;
            // An empty list has no program name that the message could contain, and reading
            // element 0 would be out of bounds.
            if (!c.arguments.empty()) {
                EXPECT_NE(outcome.StartError.find(c.arguments[0]), std::string::npos) << outcome.StartError;
            }
            EXPECT_EQ(waitingCalls, 0);
            // In the zero byte case the program is the fake itself, so a missing log proves that
            // it was not started with a shortened argument.
            EXPECT_FALSE(fs::exists(m_log));
            ExpectNothingLeft();
        }
    }
}

TEST_F(EncoderProcessTest, ChildGetsOnlyTheStandardDescriptors) {
    // Descriptors of ours without close-on-exec, one of them far up.
    const int file = ::open("/dev/null", O_RDONLY);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // dup2 leaves the new descriptor without close-on-exec, so 200 would reach the child unless it
    // is closed there. Being far from the others, it also shows that closing doesn't end at the
    // first gap.
    const int high = ::dup2(file, 200);
    ASSERT_GE(file, 0);
    ASSERT_EQ(high, 200);
    // Counted again, because the file, its copy and both pipe ends stay open during the runs and
    // would otherwise look like leaks.
    m_descriptorsBefore = OpenDescriptorCount();

    const fs::path listing = m_dir / "fds.txt";
    ::setenv("FAKE_LAME_FDS", listing.c_str(), 1);
    for (const bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "captured" : "not captured");
        EncoderProcessOptions options;
        options.CaptureOutput = capture;
        ASSERT_TRUE(RunEncoderProcess(FakeCall(m_fake), options).Succeeded());

        const auto fds = ChildDescriptors(listing);
        // Exactly 0, 1 and 2: a larger number means that one of the descriptors above was passed
        // on.
        ASSERT_EQ(fds.size(), 3u) << ReadAll(listing);
        EXPECT_EQ(fds.at(0), "/dev/null");
        // Standard error is always read, so a failure can say why.
        EXPECT_EQ(fds.at(2).rfind("pipe:", 0), 0u) << fds.at(2);
        // A pipe's target text contains its inode number, so equal texts mean the very same pipe
        // and not just two pipes.
        EXPECT_EQ(fds.at(1), capture ? fds.at(2) : "/dev/null"); // one pipe for both
        ExpectNothingLeft();
    }
    ::close(file);
    ::close(high);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST_F(EncoderProcessTest, StderrIsAlwaysReadAndStdoutWhenCaptured) {
    ::setenv("FAKE_LAME_MODE", "echo", 1);
    for (const bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "captured" : "not captured");
        std::string output;
        EncoderProcessOptions options;
        options.CaptureOutput = capture;
        // Output arrives in pieces cut at arbitrary places, so it is joined first and searched
        // afterwards.
        options.OnOutput = [&](std::string_view chunk) { output += chunk; };
        const EncoderOutcome outcome = RunEncoderProcess(FakeCall(m_fake), options);
        ASSERT_TRUE(outcome.Succeeded());
        // The search result is compared with capture itself: the line on standard output must be
        // there when captured and must be missing when not.
        EXPECT_EQ(output.find("fake-lame: encoding " + m_input.string() + "\n") != std::string::npos, capture)
            << output;
        EXPECT_NE(output.find("fake-lame: writing " + m_output.string() + "\n"), std::string::npos) << output;
        // LastLine is filled in both rounds, because this message goes to standard error, and it
        // comes without the line feed.
        EXPECT_EQ(outcome.LastLine, "fake-lame: writing " + m_output.string());
        ExpectNothingLeft();
    }
}

// Each mode ends with a different kind of output: an error after a progress display, a single
// message, and nothing at all, which must give an empty string.
TEST_F(EncoderProcessTest, LastLineIsWhatTheConsoleWouldShowLast) {
    const struct {
        const char* mode;
        const char* lastLine;
    } cases[] = {
        // After a progress display drawn in place with cursor moves and erasures.
        {"part", "fake-lame: Error writing the output file"},
        {"reject", "fake-lame: unrecognized option -h"},
        {"fail", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ::setenv("FAKE_LAME_MODE", c.mode, 1);
        EXPECT_EQ(RunEncoderProcess(FakeCall(m_fake)).LastLine, c.lastLine);
        ExpectNothingLeft();
    }
}

TEST_F(EncoderProcessTest, StopEndsTheChildAndSaysSo) {
    ::setenv("FAKE_LAME_MODE", "hang", 1);
    for (const bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "captured" : "not captured");
        EncoderProcessOptions options;
        options.CaptureOutput = capture;
        // Once the encoder is well under way.
        options.StopWhen = [&] { return fs::exists(m_output); };
        const EncoderOutcome outcome = RunEncoderProcess(FakeCall(m_fake), options);
        EXPECT_TRUE(outcome.Started);
        EXPECT_TRUE(outcome.Stopped);
        EXPECT_FALSE(outcome.Succeeded());
        // The child doesn't ignore SIGTERM here, so the first and milder signal must be the one
        // that ended it.
        EXPECT_EQ(outcome.Signal, SIGTERM);
        ExpectNothingLeft();
    }
}

TEST_F(EncoderProcessTest, AChildIgnoringTheStopIsKilledAfterTheGrace) {
    ::setenv("FAKE_LAME_MODE", "hang", 1);
    ::setenv("FAKE_LAME_IGNORE_TERM", "1", 1);
    // The false leaves standard output uncaptured. The child copies the environment when it
    // starts, so both variables are set before this line.
    EncoderProcess process(FakeCall(m_fake), false);
    ASSERT_TRUE(process.Started());
    // The stop is requested only once the output file exists. Pump bounds each wait, so the file
    // is looked for again and again while output is still read.
    while (!fs::exists(m_output))
        process.Pump(10);
    process.RequestStop(50);
    // The outcome is complete only after Poll has returned true, so the loop goes on past the
    // request until then.
    while (!process.Poll())
        process.Pump(10);
    ::unsetenv("FAKE_LAME_IGNORE_TERM");
    EXPECT_TRUE(process.Outcome().Stopped);
    // The child outlives SIGTERM, so only SIGKILL can have ended it, and the outcome names the
    // signal that did.
    EXPECT_EQ(process.Outcome().Signal, SIGKILL);
    ExpectNothingLeft();
}

TEST_F(EncoderProcessTest, SeveralChildrenRunSideBySideFromOneLoop) {
    ::setenv("FAKE_LAME_MODE", "echo", 1);
    const std::vector<std::string> a = {m_fake, m_input.string(), (m_dir / "a.mp3").string()};
    const std::vector<std::string> b = {m_fake, m_input.string(), (m_dir / "b.mp3").string()};
    std::string outputA, outputB;
    EncoderProcess first(a, false, [&](std::string_view chunk) { outputA += chunk; });
    EncoderProcess second(b, false, [&](std::string_view chunk) { outputB += chunk; });
    bool firstEnded = false, secondEnded = false;
    // Both are served in turn with short waits, so neither child is kept from being read by the
    // other. The one that ends first goes on being pumped and polled until the second has ended
    // too.
    while (!(firstEnded && secondEnded)) {
        first.Pump(5);
        second.Pump(5);
        firstEnded = first.Poll();
        secondEnded = second.Poll();
    }
    EXPECT_TRUE(first.Outcome().Succeeded());
    EXPECT_TRUE(second.Outcome().Succeeded());
    // Comparing the whole text shows two things: the uncaptured standard output is missing, and
    // nothing of the other child's output got mixed in.
    EXPECT_EQ(outputA, "fake-lame: writing " + a[2] + "\n");
    EXPECT_EQ(outputB, "fake-lame: writing " + b[2] + "\n");
    ExpectNothingLeft();
}

TEST_F(EncoderProcessTest, WaitingForSeveralWakesOnlyForOutputOrAnEnd) {
    const std::vector<std::string> quick = {m_fake, m_input.string(), (m_dir / "a.mp3").string()};
    const std::vector<std::string> stuck = {m_fake, m_input.string(), (m_dir / "b.mp3").string()};
    ::setenv("FAKE_LAME_MODE", "sleep", 1); // ends by itself after a short while, printing nothing
    // The constructor starts the child, which takes its mode from the environment at that moment.
    // That is why the mode can be changed for the next one while this one is running.
    EncoderProcess ending(quick, false);
    ::setenv("FAKE_LAME_MODE", "hang", 1); // draws one progress display, then waits to be stopped
    EncoderProcess waiting(stuck, false);
    int wakes = 0;
    while (!ending.Poll()) {
        vellomar::WaitForEncoders({&ending, &waiting}, -1); // no time limit: only the children can end it
        ++wakes;
        // Takes what is there without waiting. Output left in a pipe would keep it readable, so
        // the next wait would return at once and the loop would spin.
        ending.Pump(0);
        waiting.Pump(0);
    }
    EXPECT_TRUE(ending.Outcome().Succeeded());
    // The second child must still be running, so the waits above were ended by the first one and
    // by output, not by both having finished.
    EXPECT_FALSE(waiting.Poll());
    // Its progress display, the end of its pipe and its end: a busy wait would come round thousands of times.
    EXPECT_LE(wakes, 8);
    vellomar::WaitForEncoders({&ending, &waiting}, -1); // returns at once: one has ended
}

TEST_F(EncoderProcessTest, OutputNobodyFollowsIsWaitedOnOnlyWhileItFillsThePipe) {
    // Asks the kernel directly whether it can give a descriptor for a process. Without one a wait
    // cannot watch for a child's end, so the plan checked below would look different.
    const long probe = ::syscall(SYS_pidfd_open, ::getpid(), 0);
    if (probe < 0)
        GTEST_SKIP() << "no pidfd: every wait is short here";
    ::close(static_cast<int>(probe));
    const std::vector<std::string> call = FakeCall(m_fake);
    struct Case {
        const char* mode;
        bool followed;
        bool pipeWatched;
    };
    // A progress display that only trickles does not wake a wait unless
    // somebody shows it; a writer that fills the pipe is always heard.
    const Case cases[] = {
        {"hang", true, true},
        {"hang", false, false},
        {"flood", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.followed ? ", followed" : ", not followed"));
        ::setenv("FAKE_LAME_MODE", c.mode, 1);
        // Left empty, it tells the encoder that nobody follows the output. A function that does
        // nothing still counts as a follower.
        std::function<void(std::string_view)> follow;
        if (c.followed)
            follow = [](std::string_view) {};
        {
            // The inner block matters: the child is still running when it ends, and the destructor
            // has to stop and reap it before ExpectNothingLeft looks.
            EncoderProcess encoder(call, false, follow);
            ASSERT_TRUE(encoder.Started());
            encoder.Pump(200); // its first output, or the first megabyte of a flood
            const vellomar::EncoderWaitPlan plan = vellomar::PlanEncoderWait({&encoder}, -1);
            EXPECT_FALSE(plan.AnyEnded);
            EXPECT_EQ(plan.Handles.size(), c.pipeWatched ? 2U : 1U); // the pipe, and the end
            // With the pipe watched, the wait needs no time limit. With only the end watched, new
            // output wakes nobody, so the wait must be short enough to look at the pipe again
            // before it fills up.
            EXPECT_EQ(plan.Milliseconds, c.pipeWatched ? -1 : vellomar::kOutputLookMilliseconds);
        }
        ExpectNothingLeft();
    }
}

TEST_F(EncoderProcessTest, OutputLargerThanThePipeIsReadWhileRunning) {
    // Were the pipe read only after the end, the child would block forever.
    const std::size_t size = 1 << 20;
    std::size_t received = 0;
    EncoderProcessOptions options;
    options.CaptureOutput = true;
    options.OnOutput = [&](std::string_view chunk) { received += chunk.size(); };
    // Any program can be run this way; here head writes 1 << 20 = 1048576 zero bytes. A Linux pipe
    // holds 65536 by default, so it has to be emptied many times during the run.
    const EncoderOutcome outcome =
        RunEncoderProcess({"/usr/bin/head", "-c", std::to_string(size), "/dev/zero"}, options);
    EXPECT_TRUE(outcome.Succeeded()) << outcome.StartError;
    // Counting sizes works because each chunk carries its length; the zero bytes don't end it.
    EXPECT_EQ(received, size);
    ExpectNothingLeft();
}

TEST_F(EncoderProcessTest, WhileWaitingRunsDuringALongerRun) {
    ::setenv("FAKE_LAME_MODE", "sleep", 1);
    for (const bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "captured" : "not captured");
        fs::remove(m_output);
        int calls = 0;
        EncoderProcessOptions options;
        options.CaptureOutput = capture;
        options.WhileWaiting = [&] { ++calls; };
        EXPECT_TRUE(RunEncoderProcess(FakeCall(m_fake), options).Succeeded());
        // Only a lower bound, since the number of calls depends on how long the child sleeps and
        // how often the wait comes round.
        EXPECT_GE(calls, 1);
        EXPECT_EQ(ReadAll(m_output), kFakeMp3);
        ExpectNothingLeft();
    }
}

// An exception from either callback must pass through RunEncoderProcess to the caller, but only
// after the child is ended and reaped and the pipe closed. A child blocked on a full pipe would
// not end by itself, so simply waiting for it would hang.
TEST_F(EncoderProcessTest, ThrowingCallbackStillReapsTheChild) {
    struct Case {
        const char* name;
        const char* mode;
        bool throwOnOutput; // else WhileWaiting throws
    };
    // "flood": the child writes megabytes, so it blocks on the pipe until someone reads or closes it.
    const Case cases[] = {{"waiting, child sleeps", "sleep", false},
                          {"output, child still writes megabytes", "flood", true},
                          {"waiting, child still writes megabytes", "flood", false}};
    for (const Case& c : cases) {
        for (const bool capture : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (capture ? " captured" : " not captured"));
            ::setenv("FAKE_LAME_MODE", c.mode, 1);
            EncoderProcessOptions options;
            options.CaptureOutput = capture;
            if (c.throwOnOutput)
                options.OnOutput = [](std::string_view) { throw std::runtime_error("window closed"); };
            else
                options.WhileWaiting = [] { throw std::runtime_error("window closed"); };
            // Expected without capture as well, also for the output callback, because standard
            // error is read in both rounds.
            EXPECT_THROW(RunEncoderProcess(FakeCall(m_fake), options), std::runtime_error);
            ExpectNothingLeft();
        }
    }
}

TEST_F(EncoderProcessTest, CallerSignalStateIsLeftAlone) {
    sigset_t blocked, before, after;
    ::sigemptyset(&blocked);
    ::sigaddset(&blocked, SIGUSR1);
    // SIGUSR1 is blocked to give the mask something that could get lost. The next call overwrites
    // before with the mask that now holds, which is the one to compare with.
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    ::pthread_sigmask(SIG_BLOCK, nullptr, &before);

    EncoderProcessOptions options;
    options.WhileWaiting = [] {};
    EXPECT_TRUE(RunEncoderProcess(FakeCall(m_fake), options).Succeeded());

    ::pthread_sigmask(SIG_BLOCK, nullptr, &after);
    // Signal numbers start at 1 and NSIG is one past the highest. Each is compared alone, so a
    // failure names the signal that changed.
    for (int sig = 1; sig < NSIG; ++sig)
        EXPECT_EQ(::sigismember(&before, sig), ::sigismember(&after, sig)) << "signal " << sig;
    struct sigaction child {};
    ::sigaction(SIGCHLD, nullptr, &child);
    // The caller's handling of ended children must stay at the default; waiting for the encoder
    // may not leave a handler behind.
    EXPECT_EQ(child.sa_handler, SIG_DFL);
    ::pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
}

// All signals are blocked around fork; the encoder must start with the
// caller's own mask, or it could never be stopped with SIGTERM.
TEST_F(EncoderProcessTest, EncoderStartsWithTheCallersSignalMask) {
    const fs::path report = m_dir / "mask.txt";
    ::setenv("FAKE_LAME_SIGMASK", report.c_str(), 1);
    const struct {
        const char* name;
        std::vector<int> blocked; // by the caller, around the run
        // Signal numbers in rising order with a blank after each, so SIGUSR1 and SIGUSR2 read "10
        // 12 " and an empty mask reads as nothing.
        const char* reported;     // by the encoder
    } cases[] = {{"nothing blocked", {}, ""},
                 {"two blocked", {SIGUSR1, SIGUSR2}, "10 12 "},
                 {"SIGTERM blocked", {SIGTERM}, "15 "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sigset_t blocked, before;
        ::sigemptyset(&blocked);
        for (const int sig : c.blocked)
            ::sigaddset(&blocked, sig);
        ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
        // The result is kept in a variable so that the old mask is restored before an ASSERT can
        // leave the test. Otherwise the signals would stay blocked for the tests that follow.
        const bool ran = RunEncoderProcess(FakeCall(m_fake)).Succeeded();
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        ASSERT_TRUE(ran);
        EXPECT_EQ(ReadAll(report), c.reported);
    }
    ::unsetenv("FAKE_LAME_SIGMASK");
}

TEST_F(EncoderProcessTest, RealLameWritesTheMp3) {
    const std::string lame = "/usr/bin/lame";
    // Skipped where the program is missing or may not be executed, since the fake covers the rest
    // of the behaviour.
    if (::access(lame.c_str(), X_OK) != 0)
        GTEST_SKIP() << lame << " is not installed";
    const fs::path wav = m_dir / "tone a.wav";
    const fs::path mp3 = m_dir / "tone a.mp3";
    ASSERT_TRUE(vellomar::testing::WriteToneWav(wav.string()));

    const EncoderOutcome outcome = RunEncoderProcess(
        {lame, "-h", "-m", "j", "-b", "128", wav.string(), mp3.string(), "--tt", "Song", "--ta", "Band"});
    EXPECT_TRUE(outcome.Succeeded()) << outcome.StartError;
    ASSERT_TRUE(fs::exists(mp3));
    // Checks only that something was written. The exact bytes depend on the installed encoder, so
    // comparing them would tie the test to one build.
    EXPECT_GT(fs::file_size(mp3), 0u);
    ExpectNothingLeft();
}

} // namespace
