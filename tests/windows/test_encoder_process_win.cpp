// The Windows half of the process layer, run under Wine: the command line
// built from an argument list, exit status, start errors, inherited handles,
// the hidden window, and an encoder that ends with the program. The stand-in
// encoder is echo-encoder.exe beside this test program, the stand-in program
// encoder-holder.exe.

#include "EncoderProcess.h"
#include "TestPaths.h"
#include "WineStartLoss.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

namespace fs = std::filesystem;
using vellomar::EncoderOutcome;
using vellomar::EncoderProcess;
using vellomar::EncoderProcessOptions;
using vellomar::RunEncoderProcess;

namespace {

std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// What the echo encoder wrote about itself.
struct EchoReport {
    std::vector<std::string> Crt;   // argv as the C runtime parsed it
    std::vector<std::string> Shell; // CommandLineToArgvW of the same line
    std::map<std::string, std::string> Values;
    std::vector<std::string> Probes;
};

EchoReport ReadReport(const fs::path& path) {
    EchoReport report;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        const auto blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (key == "crt")
            report.Crt.push_back(FromHex(value));
        else if (key == "shell")
            report.Shell.push_back(FromHex(value));
        else if (key == "probe")
            report.Probes.push_back(value);
        else
            report.Values[key] = value;
    }
    return report;
}

void SetVariable(const wchar_t* name, const std::wstring& value) {
    SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
}

// Generous limits for what takes a moment under Wine; no test measures time.
constexpr DWORD kEndLimitMilliseconds = 30000;

// The report of an echo encoder that stays running, once it has written it.
// Read again until whole: under Wine a file just renamed into place can
// refuse a reader for a moment, which reads as an empty report.
EchoReport AwaitReport(const fs::path& path) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndLimitMilliseconds);
    for (;;) {
        EchoReport report = ReadReport(path);
        if (report.Values.count("pid") || std::chrono::steady_clock::now() >= limit)
            return report;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A process of the test's own, ended and closed however the test ends.
class OwnedProcess {
public:
    explicit OwnedProcess(HANDLE process) : m_process(process) {}
    OwnedProcess(const OwnedProcess&) = delete;
    OwnedProcess& operator=(const OwnedProcess&) = delete;
    ~OwnedProcess() {
        if (m_process == nullptr)
            return;
        TerminateProcess(m_process, 1);
        WaitForSingleObject(m_process, kEndLimitMilliseconds);
        CloseHandle(m_process);
    }
    HANDLE Get() const { return m_process; }

private:
    HANDLE m_process;
};

// A handle that can wait for the process with this id, taken while it runs.
HANDLE OpenRunning(const EchoReport& report) {
    const auto pid = static_cast<DWORD>(std::stoul(report.Values.at("pid")));
    return OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
}

class WindowsProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_echo = OwnFolder() / "echo-encoder.exe";
        ASSERT_TRUE(fs::exists(m_echo)) << Utf8(m_echo);
        m_dir = fs::temp_directory_path() / ("vellomar-win-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(m_dir);
        m_report = m_dir / "report.txt";
        SetVariable(L"VELLOMAR_ECHO_REPORT", m_report.wstring());
    }

    void TearDown() override {
        for (const wchar_t* name : {L"VELLOMAR_ECHO_REPORT", L"VELLOMAR_ECHO_EXIT", L"VELLOMAR_ECHO_PROBE",
                                    L"VELLOMAR_ECHO_OUTPUT"})
            SetVariable(name, L"");
        // A killed encoder's files close a moment after its end: retry until
        // the folder is gone, so the next test starts without them.
        std::error_code error;
        for (int attempt = 0; attempt < 100 && fs::exists(m_dir); ++attempt) {
            fs::remove_all(m_dir, error);
            if (fs::exists(m_dir))
                Sleep(50);
        }
    }

    EchoReport Run(const std::vector<std::string>& arguments, const EncoderProcessOptions& options = {}) {
        fs::remove(m_report);
        const EncoderOutcome outcome = RunEncoderDespiteWine(arguments, options);
        EXPECT_TRUE(outcome.Succeeded()) << outcome.StartError << " exit " << outcome.ExitCode;
        return ReadReport(m_report);
    }

    fs::path m_echo, m_dir, m_report;
};

TEST_F(WindowsProcessTest, EveryArgumentArrivesExactlyAsGiven) {
    // A program path that needs quoting itself, with letters outside any code page.
    const fs::path folder = m_dir / fs::path(u8"lame folder é Ёлка");
    fs::create_directories(folder);
    const fs::path copy = folder / fs::path(u8"echo encoder.exe");
    fs::copy_file(m_echo, copy);

    const std::vector<std::vector<std::string>> cases = {
        {"-h", "-b", "128"},
        {"with blank", "two  blanks", "\ttab", "trailing blank "},
        {"", "empty before and after", ""},
        {"say \"hi\"", "\"", "\"\"", "\"quoted whole\"", "end\""},
        {"C:\\Music\\in.wav", "C:\\Music Folder\\", "D:\\out\\", "\\\\server\\share\\"},
        {"back\\\"quote", "two\\\\\"quotes", "\\\"", "\\\\", "trailing\\\\", "a\\b c\\"},
        {"Café à l'été", "Лебединое озеро", "日本語の歌", "🎵 note", "Ελληνικά\\"},
        {"--tt", "A \"Song\" \\ é", "--ta", "Band\\", "--tc", "x\" --tb \"y"},
    };
    for (const fs::path& program : {m_echo, copy}) {
        for (const auto& tail : cases) {
            std::vector<std::string> arguments{Utf8(program)};
            arguments.insert(arguments.end(), tail.begin(), tail.end());
            for (const bool capture : {false, true}) {
                SCOPED_TRACE(arguments.back() + (capture ? " (captured)" : ""));
                EncoderProcessOptions options;
                options.CaptureOutput = capture;
                const EchoReport report = Run(arguments, options);
                EXPECT_EQ(report.Crt, arguments);
                EXPECT_EQ(report.Shell, arguments);
            }
        }
    }
}

TEST_F(WindowsProcessTest, ExitStatusComesBackAndACrashIsNoNormalEnd) {
    const struct {
        const wchar_t* exit;
        bool normal;
        int code;
    } cases[] = {{L"0", true, 0}, {L"1", true, 1}, {L"255", true, 255}, {L"crash", false, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(fs::path(c.exit)));
        SetVariable(L"VELLOMAR_ECHO_EXIT", c.exit);
        const EncoderOutcome outcome = RunEncoderDespiteWine({Utf8(m_echo), "in.wav", "out.mp3"});
        EXPECT_TRUE(outcome.Started) << outcome.StartError;
        EXPECT_EQ(outcome.ExitedNormally, c.normal);
        if (c.normal) {
            EXPECT_EQ(outcome.ExitCode, c.code);
        }
        EXPECT_EQ(outcome.Succeeded(), c.normal && c.code == 0);
    }
}

TEST_F(WindowsProcessTest, AProgramThatCannotStartIsAStartError) {
    const fs::path text = m_dir / "notes lame.exe";
    std::ofstream(text) << "not a program\r\n";
    const fs::path folder = m_dir / "lame.exe";
    fs::create_directories(folder);
    const std::string missing = Utf8(m_dir / fs::path(u8"missing é") / "lame.exe");
    for (const std::string& program : {missing, Utf8(text), Utf8(folder), std::string("\xC3(bad.exe")}) {
        SCOPED_TRACE(program);
        const EncoderOutcome outcome = RunEncoderProcess({program, "in.wav"});
        EXPECT_FALSE(outcome.Started);
        EXPECT_FALSE(outcome.Succeeded());
        EXPECT_NE(outcome.StartError.find("Cannot start \"" + program + "\""), std::string::npos)
            << outcome.StartError;
    }
}

TEST_F(WindowsProcessTest, TheEncoderInheritsNoHandleOfOurs) {
    // An inheritable pipe the child could write into only if it inherited it.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    SetVariable(L"VELLOMAR_ECHO_PROBE", std::to_wstring(reinterpret_cast<std::uintptr_t>(writeEnd)));
    for (const bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "captured" : "not captured");
        EncoderProcessOptions options;
        options.CaptureOutput = capture;
        const EchoReport report = Run({Utf8(m_echo)}, options);
        ASSERT_EQ(report.Probes.size(), 1u);
        DWORD waiting = 0;
        ASSERT_TRUE(PeekNamedPipe(readEnd, nullptr, 0, nullptr, &waiting, nullptr));
        EXPECT_EQ(waiting, 0u) << "the child wrote into our pipe: " << report.Probes[0];
    }
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
}

TEST_F(WindowsProcessTest, WithoutShownOutputTheWindowIsStartedHidden) {
    const EchoReport report = Run({Utf8(m_echo)});
    const unsigned long flags = std::stoul(report.Values.at("flags"));
    EXPECT_NE(flags & STARTF_USESHOWWINDOW, 0u);
    EXPECT_NE(flags & STARTF_FORCEONFEEDBACK, 0u);
    EXPECT_EQ(std::stoi(report.Values.at("show")), SW_HIDE);
    EXPECT_EQ(report.Values.at("console"), "0");
}

TEST_F(WindowsProcessTest, ShownOutputComesFromBothStreamsWithoutAConsoleWindow) {
    SetVariable(L"VELLOMAR_ECHO_OUTPUT", L"1");
    std::string output;
    EncoderProcessOptions options;
    options.CaptureOutput = true;
    options.OnOutput = [&output](std::string_view chunk) {
        // A console program writes its lines in text mode, CR LF.
        for (const char c : chunk)
            if (c != '\r')
                output += c;
    };
    const EchoReport report = Run({Utf8(m_echo), "Лебедь é", "two words"}, options);
    for (const char* line : {"out Лебедь é\n", "err Лебедь é\n", "out two words\n", "err two words\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << " in:\n" << output;
    EXPECT_EQ(report.Values.at("console"), "0");
}

TEST_F(WindowsProcessTest, AStopEndsAnEncoderThatWouldRunOn) {
    SetVariable(L"VELLOMAR_ECHO_EXIT", L"wait");
    ASSERT_FALSE(fs::exists(m_report));
    const std::unique_ptr<EncoderProcess> started = StartEncoderDespiteWine({Utf8(m_echo)}, false);
    EncoderProcess& encoder = *started;
    ASSERT_TRUE(encoder.Started()) << encoder.Outcome().StartError;
    const EchoReport report = AwaitReport(m_report);
    ASSERT_TRUE(report.Values.count("pid")) << "the encoder never reported";
    const OwnedProcess running(OpenRunning(report));
    ASSERT_NE(running.Get(), nullptr);

    encoder.RequestStop();
    while (!encoder.Poll())
        encoder.Pump(20);

    EXPECT_TRUE(encoder.Outcome().Stopped);
    EXPECT_FALSE(encoder.Outcome().Succeeded());
    EXPECT_EQ(WaitForSingleObject(running.Get(), 0), WAIT_OBJECT_0);
}

// How the stand-in program ends while its encoder runs, and whether the
// encoder must end with it.
struct EndingCase {
    const char* Name;
    const wchar_t* Start; // encoder-holder's mode
    bool Killed;          // TerminateProcess, else it ends by itself (ExitProcess)
    bool EncoderEnds;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.Name;
}

class EncoderEndsWithTheProgram : public WindowsProcessTest,
                                  public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EncoderEndsWithTheProgram, OrOutlivesItOnlyWhenStartedWithoutTheLayer) {
    const EndingCase& c = GetParam();
    const fs::path holder = OwnFolder() / "encoder-holder.exe";
    ASSERT_TRUE(fs::exists(holder)) << Utf8(holder);
    const std::wstring eventName = L"vellomar-holder-" + std::to_wstring(GetCurrentProcessId());
    HANDLE ending = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    ASSERT_NE(ending, nullptr);
    SetVariable(L"VELLOMAR_ECHO_EXIT", L"wait");
    // A report left by an earlier case would name an encoder long gone.
    ASSERT_FALSE(fs::exists(m_report));

    const std::wstring commandLine =
        L"\"" + holder.wstring() + L"\" " + c.Start + L" \"" + m_echo.wstring() + L"\" " + eventName;
    PROCESS_INFORMATION program{};
    ASSERT_TRUE(CreateProcessDespiteWine(holder.wstring(), commandLine, CREATE_NO_WINDOW, program));
    CloseHandle(program.hThread);
    const OwnedProcess standIn(program.hProcess);
    const EchoReport report = AwaitReport(m_report);
    ASSERT_TRUE(report.Values.count("pid")) << "the encoder never reported";
    const OwnedProcess encoder(OpenRunning(report));
    ASSERT_NE(encoder.Get(), nullptr);

    if (c.Killed)
        TerminateProcess(standIn.Get(), 9);
    else
        SetEvent(ending);
    ASSERT_EQ(WaitForSingleObject(standIn.Get(), kEndLimitMilliseconds), WAIT_OBJECT_0);
    DWORD programStatus = 0;
    GetExitCodeProcess(standIn.Get(), &programStatus);
    EXPECT_EQ(programStatus, c.Killed ? 9u : 0u) << "the stand-in program ended otherwise than meant";

    const DWORD encoderState =
        WaitForSingleObject(encoder.Get(), c.EncoderEnds ? kEndLimitMilliseconds : 1000);
    EXPECT_EQ(encoderState, c.EncoderEnds ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    CloseHandle(ending);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EncoderEndsWithTheProgram,
    ::testing::Values(EndingCase{"KilledProgram", L"layer", true, true},
                      EndingCase{"ProgramEndingWithoutStoppingIt", L"layer", false, true},
                      // The contrast: without the job, this system lets the child run on.
                      EndingCase{"KilledProgramWithAPlainChild", L"plain", true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
