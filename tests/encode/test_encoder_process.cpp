/*
 * Checks RunEncoderProcess with real child processes: the outcome it returns, the output it
 * captures, the files the child writes and the state it leaves in the calling process. A fake
 * encoder, found through VELLOMAR_FAKE_LAME, is steered by FAKE_LAME_ environment variables that
 * must be set before the run, because a child takes its environment when it starts. What the fake
 * wrote into its log, its descriptor listing and its output file is read back afterwards by small
 * parsers. The fixture gives each test a fresh folder and records the descriptor count that leaks
 * are measured against. Several tests repeat their run with and without output capture.
 */
#include "EncoderProcess.h"
#include "WavWriter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using vellomar::EncoderOutcome;
using vellomar::EncoderProcessOptions;
using vellomar::RunEncoderProcess;

namespace {

// A missing file reads as an empty string, just as an empty one does, so a test that has to tell
// the two apart asks fs::exists.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text, fs::perms perms) {
    // The temporary stream is closed at the end of this statement. That matters for scripts that
    // are run next: Linux refuses to execute a file still open for writing.
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, perms);
}

// Keeps empty fields, so an empty argument stays visible: "a\x1F\x1Fb" gives "a", "" and "b". An
// empty line gives one empty field, not none.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = line.find('\x1F', start);
        // For the last field end is npos, and npos - start is still at least as large as the rest
        // of the line, which substr then cuts to fit.
        fields.push_back(line.substr(start, end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

// The lines the fake logged, one per run, each split into its arguments.
std::vector<std::vector<std::string>> LoggedRuns(const fs::path& log) {
    std::vector<std::vector<std::string>> runs;
    std::istringstream lines(ReadAll(log));
    // The log format has no escaping: an argument with a newline or \x1F in it would be split
    // here, so arguments checked through the log must hold neither.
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
        // "1 /dev/null" becomes fds[1] = "/dev/null". Without a blank the whole line is the number
        // and the target is empty; a line that does not start with a number makes std::stoi throw.
        fds[std::stoi(line.substr(0, blank))] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    return fds;
}

// The iterator itself holds a descriptor on /proc/self/fd while it counts, so the result is one
// too high. Compare it only with another result of this function, where the extra one cancels out.
int OpenDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// waitpid gives 0 for a child still running and a pid for one that ended without being reaped;
// only -1 with ECHILD means there is none. errno is cleared first so that an older ECHILD cannot
// pass for the answer.
bool NoChildLeft() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// Owns the temporary folder and the fake's environment variables, so nothing set for one test
// reaches the next. The paths for input and output contain blanks on purpose, and m_input is only
// a name: no test here creates that file.
class EncoderProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* fake = std::getenv("VELLOMAR_FAKE_LAME");
        ASSERT_NE(fake, nullptr) << "VELLOMAR_FAKE_LAME is not set";
        m_fake = fake;
        std::string pattern = (fs::temp_directory_path() / "vellomar-process-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside the string it is given, so m_dir can be taken from
        // pattern only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_log = m_dir / "args.log";
        m_input = m_dir / "in put.wav";
        m_output = m_dir / "out put.mp3";
        ::setenv("FAKE_LAME_LOG", m_log.c_str(), 1);
        // A test that opens descriptors of its own must take this count again, or
        // ExpectNothingLeft will report them as leaked.
        m_descriptorsBefore = OpenDescriptorCount();
    }

    void TearDown() override {
        ::unsetenv("FAKE_LAME_LOG");
        ::unsetenv("FAKE_LAME_MODE");
        ::unsetenv("FAKE_LAME_FDS");
        // The overload with an error code keeps a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    std::vector<std::string> FakeCall(const std::string& program) const {
        return {program, "-h", m_input.string(), m_output.string()};
    }

    // Every run, started or not, must leave no child and no descriptor behind.
    void ExpectNothingLeft() const {
        EXPECT_TRUE(NoChildLeft());
        EXPECT_EQ(OpenDescriptorCount(), m_descriptorsBefore);
    }

    std::string m_fake;
    fs::path m_dir, m_log, m_input, m_output;
    int m_descriptorsBefore = 0;
};

// The arguments hold quotes, shell operators, an empty string and doubled blanks, each of which a
// shell would change, drop or act on. Comparing the log field by field shows that they arrived
// untouched.
TEST_F(EncoderProcessTest, ArgumentsArriveExactlyAsGivenWithoutAShell) {
    // The same program once more under a path with blanks.
    const fs::path folder = m_dir / "lame folder";
    fs::create_directory(folder);
    const fs::path copy = folder / "fake lame";
    fs::copy_file(m_fake, copy);
    fs::permissions(copy, fs::perms::owner_all);

    for (const std::string& program : {m_fake, copy.string()}) {
        SCOPED_TRACE(program);
        // Both files are removed so that the second program is judged by its own run: the log must
        // hold exactly one line, and the output must be newly written.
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
        // The log leaves out the program itself, so the 14 strings passed in are compared from the
        // second on, as 13 fields.
        EXPECT_EQ(runs[0], std::vector<std::string>(arguments.begin() + 1, arguments.end()));
        EXPECT_EQ(ReadAll(m_output), "FAKE MP3\n");
        ExpectNothingLeft();
    }
}

// Each mode of the fake is one way for a child to end. A run that ends by a signal has started but
// has not exited normally, so its exit code is not compared.
TEST_F(EncoderProcessTest, ExitStatusIsReported) {
    struct Case {
        const char* mode;
        bool exitedNormally;
        int exitCode; // checked when exitedNormally
        bool succeeded;
        const char* written; // nullptr: no output file
    };
    const Case cases[] = {
        {"write", true, 0, true, "FAKE MP3\n"},
        {"empty", true, 0, true, ""},
        {"fail", true, 1, false, nullptr},
        {"kill", false, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        for (const bool capture : {false, true}) {
            SCOPED_TRACE(std::string(c.mode) + (capture ? " captured" : " not captured"));
            // Without this, the file from the "write" or "empty" rounds would still be there when
            // "fail" and "kill" expect none.
            fs::remove(m_output);
            ::setenv("FAKE_LAME_MODE", c.mode, 1);
            EncoderProcessOptions options;
            options.CaptureOutput = capture;
            const EncoderOutcome outcome = RunEncoderProcess(FakeCall(m_fake), options);

            EXPECT_TRUE(outcome.Started) << outcome.StartError;
            EXPECT_EQ(outcome.ExitedNormally, c.exitedNormally);
            if (c.exitedNormally)
                EXPECT_EQ(outcome.ExitCode, c.exitCode);
            EXPECT_EQ(outcome.Succeeded(), c.succeeded);
            if (c.written != nullptr)
                EXPECT_EQ(ReadAll(m_output), c.written);
            else
                EXPECT_FALSE(fs::exists(m_output));
            ExpectNothingLeft();
        }
    }
}

// Covers both kinds of failed start: the system refusing to execute the file, and argument lists
// rejected for what they contain. Each must give a reason in StartError and must not look like a
// program that ran and failed.
TEST_F(EncoderProcessTest, ProgramThatCannotStartIsNotARun) {
    const fs::path missing = m_dir / "no such lame";
    const fs::path notExecutable = m_dir / "lame without x";
    WriteText(notExecutable, "#!/bin/sh\nexit 0\n", fs::perms::owner_read | fs::perms::owner_write);
    // Text without "#!": only a shell would run it, and none is involved.
    const fs::path notAProgram = m_dir / "lame as text";
    WriteText(notAProgram, "echo hello\n", fs::perms::owner_all);

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // Kept as a std::string because strerror may reuse its buffer on the next call, and
        // several cases take their text from it.
        std::string reason; // expected inside StartError
    };
    // The zero byte case passes an explicit length, since a string built from the bare literal
    // would end at "in" and hold no zero byte. Its program is the real fake, so only the argument
    // can stop the start.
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
            int waitingCalls = 0;
            EncoderProcessOptions options;
            options.CaptureOutput = capture;
            options.WhileWaiting = [&] { ++waitingCalls; };
            const EncoderOutcome outcome = RunEncoderProcess(c.arguments, options);

            EXPECT_FALSE(outcome.Started);
            EXPECT_FALSE(outcome.ExitedNormally);
            EXPECT_FALSE(outcome.Succeeded());
            EXPECT_NE(outcome.StartError.find(c.reason), std::string::npos) << outcome.StartError;
            // The message must also name the program. The "no arguments" case has no element 0 to
            // look for.
            if (!c.arguments.empty())
                EXPECT_NE(outcome.StartError.find(c.arguments[0]), std::string::npos) << outcome.StartError;
            EXPECT_EQ(waitingCalls, 0);
            // The fake logs its runs, so a missing log shows that it was not started on the way to
            // the error.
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
    // dup2 leaves close-on-exec off in the copy. The number 200 lies far above the others, so
    // closing just the first few descriptors in the child would miss it.
    const int high = ::dup2(file, 200);
    ASSERT_GE(file, 0);
    ASSERT_EQ(high, 200);
    // Four more are open now than in SetUp: file, high and the two pipe ends. The count is renewed
    // so that they do not pass for leaks.
    m_descriptorsBefore = OpenDescriptorCount();

    const fs::path listing = m_dir / "fds.txt";
    ::setenv("FAKE_LAME_FDS", listing.c_str(), 1);
    for (const bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "captured" : "not captured");
        EncoderProcessOptions options;
        options.CaptureOutput = capture;
        ASSERT_TRUE(RunEncoderProcess(FakeCall(m_fake), options).Succeeded());

        const auto fds = ChildDescriptors(listing);
        ASSERT_EQ(fds.size(), 3u) << ReadAll(listing);
        EXPECT_EQ(fds.at(0), "/dev/null");
        if (capture) {
            // Linux shows a pipe as "pipe:[inode]", so only the prefix is known beforehand, while
            // equal texts for 1 and 2 mean one and the same pipe.
            EXPECT_EQ(fds.at(1).rfind("pipe:", 0), 0u) << fds.at(1);
            EXPECT_EQ(fds.at(2), fds.at(1)); // one pipe for both
        } else {
            EXPECT_EQ(fds.at(1), "/dev/null");
            EXPECT_EQ(fds.at(2), "/dev/null");
        }
        ExpectNothingLeft();
    }
    ::close(file);
    ::close(high);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST_F(EncoderProcessTest, CapturedOutputHoldsStdoutAndStderr) {
    ::setenv("FAKE_LAME_MODE", "echo", 1);
    for (const bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "captured" : "not captured");
        std::string output;
        EncoderProcessOptions options;
        options.CaptureOutput = capture;
        // Output may come in several chunks, cut anywhere, so they are joined before searching.
        // The two lines are looked for separately, which leaves their order open.
        options.OnOutput = [&](std::string_view chunk) { output += chunk; };
        ASSERT_TRUE(RunEncoderProcess(FakeCall(m_fake), options).Succeeded());
        if (capture) {
            EXPECT_NE(output.find("fake-lame: encoding " + m_input.string() + "\n"), std::string::npos)
                << output;
            EXPECT_NE(output.find("fake-lame: writing " + m_output.string() + "\n"), std::string::npos)
                << output;
        } else {
            EXPECT_EQ(output, "");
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
    const EncoderOutcome outcome =
        RunEncoderProcess({"/usr/bin/head", "-c", std::to_string(size), "/dev/zero"}, options);
    EXPECT_TRUE(outcome.Succeeded()) << outcome.StartError;
    EXPECT_EQ(received, size);
    ExpectNothingLeft();
}

// The sleeping fake keeps the run going long enough for the callback. Both settings are tried
// because with capture there is a pipe to read while waiting, and without it there is only the
// child's end.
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
        // How often the callback runs depends on timing, so only a lower bound can be checked.
        EXPECT_GE(calls, 1);
        EXPECT_EQ(ReadAll(m_output), "FAKE MP3\n");
        ExpectNothingLeft();
    }
}

// An exception from WhileWaiting must reach the caller, but only once the child is gone, since the
// check for leftover children follows at once. Whether the child is killed or waited for is not
// fixed here.
TEST_F(EncoderProcessTest, ThrowingCallbackStillReapsTheChild) {
    ::setenv("FAKE_LAME_MODE", "sleep", 1);
    for (const bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "captured" : "not captured");
        EncoderProcessOptions options;
        options.CaptureOutput = capture;
        options.WhileWaiting = [] { throw std::runtime_error("window closed"); };
        EXPECT_THROW(RunEncoderProcess(FakeCall(m_fake), options), std::runtime_error);
        ExpectNothingLeft();
    }
}

TEST_F(EncoderProcessTest, CallerSignalStateIsLeftAlone) {
    sigset_t blocked, before, after;
    ::sigemptyset(&blocked);
    ::sigaddset(&blocked, SIGUSR1);
    // SIGUSR1 is blocked to make the mask differ from the usual one, so a mask reset to empty
    // would be noticed. The call after this one only reads, and replaces before with the mask that
    // includes SIGUSR1.
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    ::pthread_sigmask(SIG_BLOCK, nullptr, &before);

    EncoderProcessOptions options;
    options.WhileWaiting = [] {};
    EXPECT_TRUE(RunEncoderProcess(FakeCall(m_fake), options).Succeeded());

    ::pthread_sigmask(SIG_BLOCK, nullptr, &after);
    for (int sig = 1; sig < NSIG; ++sig)
        EXPECT_EQ(::sigismember(&before, sig), ::sigismember(&after, sig)) << "signal " << sig;
    struct sigaction child {};
    ::sigaction(SIGCHLD, nullptr, &child);
    // This compares with the default rather than with an earlier value, so it relies on no other
    // code in the test process having installed a SIGCHLD handler.
    EXPECT_EQ(child.sa_handler, SIG_DFL);
    ::pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
}

// Uses the installed encoder, with blanks in both file names and tags placed after them. The test
// is skipped, not failed, where lame is absent.
TEST_F(EncoderProcessTest, RealLameWritesTheMp3) {
    const std::string lame = "/usr/bin/lame";
    if (::access(lame.c_str(), X_OK) != 0)
        GTEST_SKIP() << lame << " is not installed";
    const fs::path wav = m_dir / "tone a.wav";
    const fs::path mp3 = m_dir / "tone a.mp3";
    ASSERT_TRUE(vellomar::testing::WriteToneWav(wav.string()));

    const EncoderOutcome outcome = RunEncoderProcess(
        {lame, "-h", "-m", "j", "-b", "128", wav.string(), mp3.string(), "--tt", "Song", "--ta", "Band"});
    EXPECT_TRUE(outcome.Succeeded()) << outcome.StartError;
    ASSERT_TRUE(fs::exists(mp3));
    EXPECT_GT(fs::file_size(mp3), 0u);
    ExpectNothingLeft();
}

} // namespace
