// Vellomar.exe as a Windows user has it, run under Wine: the program folder
// (Vellomar.exe with lame.exe beside it) copied to drive C:, a SETTINGS.INI
// beside it that names that lame.exe, and recordings named by their Windows
// paths, beyond ASCII. What counts is what is on the disk afterwards.

#include "Mp3Proof.h"
#include "RecordingLength.h"
#include "TestPaths.h"
#include "WavWriter.h"
#include "WideText.h"
#include "WineStartLoss.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include <windows.h>

namespace fs = std::filesystem;

namespace {

// 300 s: Wine on a loaded machine starts slowly; a run here takes seconds.
constexpr DWORD kRunMilliseconds = 300000;

std::wstring Quoted(const std::wstring& argument) {
    return argument.find_first_of(L" \t\"") == std::wstring::npos ? argument : L"\"" + argument + L"\"";
}

struct Finished {
    bool Started = false;
    DWORD ExitCode = 0;
    std::string Output; // standard output and error together
};

// This process's environment block without the variables named in `unset`
// (names compare without case, as Windows compares them), with `set` added.
std::wstring EnvironmentBlock(const std::vector<std::wstring>& unset, const std::vector<std::wstring>& set) {
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry; entry += std::wcslen(entry) + 1) {
        const std::wstring variable = entry;
        const std::wstring name = variable.substr(0, variable.find(L'=', 1));
        bool dropped = false;
        for (const std::wstring& gone : unset)
            dropped = dropped || CompareStringOrdinal(name.c_str(), -1, gone.c_str(), -1, TRUE) == CSTR_EQUAL;
        if (!dropped)
            block += variable + L'\0';
    }
    FreeEnvironmentStringsW(strings);
    for (const std::wstring& variable : set)
        block += variable + L'\0';
    return block + L'\0';
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* program = std::getenv("VELLOMAR_WINDOWS_PROGRAM");
        ASSERT_TRUE(program && *program) << "VELLOMAR_WINDOWS_PROGRAM names the folder of Vellomar.exe";
        const char* samples = std::getenv("VELLOMAR_LINUX_SAMPLES");
        ASSERT_TRUE(samples && *samples) << "VELLOMAR_LINUX_SAMPLES names the folder of tone.flac";
        m_samples = fs::path(WideFromUtf8(samples));

        m_dir = fs::temp_directory_path() / ("vellomar-program-" + std::to_string(GetCurrentProcessId()));
        ASSERT_EQ(Utf8(m_dir).substr(0, 3), "C:\\") << Utf8(m_dir);
        m_app = m_dir / "Vellomar";
        fs::create_directories(m_app);
        for (const char* name : {"Vellomar.exe", "lame.exe"})
            fs::copy_file(fs::path(WideFromUtf8(program)) / name, m_app / name);
        for (const char* folder : {"locale", "translations"})
            fs::copy(fs::path(WideFromUtf8(program)) / folder, m_app / folder, fs::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    void WriteSettings(int atOnce) {
        std::ofstream ini(m_app / "SETTINGS.INI", std::ios::binary);
        ini << "[Primary Settings]\r\nLocation of LAME.EXE=" << Utf8(m_app / "lame.exe")
            << "\r\nEncodes At Once=" << atOnce << "\r\n[Secondary Settings]\r\nDelete WAV File=1\r\n";
    }

    // A 3 s tone by the name given; `reference` keeps a copy to measure the MP3 against.
    fs::path ToneWav(const fs::path& folder, const std::u8string& name, fs::path* reference = nullptr) {
        fs::create_directories(folder);
        const fs::path ascii = folder / "tone.wav";
        EXPECT_TRUE(vellomar::testing::WriteToneWav(Utf8(ascii), 3.0));
        if (reference) {
            *reference = m_dir / ("reference-" + std::to_string(m_references++) + ".wav");
            fs::copy_file(ascii, *reference);
        }
        const fs::path wav = folder / fs::path(name);
        fs::rename(ascii, wav);
        return wav;
    }

    // Vellomar.exe with these arguments, waited for; its output goes to a
    // file. `environment`: its environment block, else this process's.
    Finished Run(const std::vector<std::wstring>& arguments, const std::wstring* environment = nullptr) {
        const fs::path program = m_app / "Vellomar.exe";
        std::wstring line = Quoted(program.wstring());
        for (const std::wstring& argument : arguments)
            line += L" " + Quoted(argument);
        const fs::path log = m_dir / "output.txt";
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const HANDLE output = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        Finished finished;
        if (output == INVALID_HANDLE_VALUE)
            return finished;
        PROCESS_INFORMATION info{};
        const BOOL started = StartDespiteWine(
            [&] {
                std::wstring commandLine = line; // CreateProcessW may write into it
                STARTUPINFOW startup{};
                startup.cb = sizeof startup;
                startup.dwFlags = STARTF_USESTDHANDLES;
                startup.hStdInput = nullptr;
                startup.hStdOutput = output;
                startup.hStdError = output;
                std::wstring block = environment ? *environment : std::wstring();
                return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      environment ? CREATE_UNICODE_ENVIRONMENT : 0,
                                      environment ? block.data() : nullptr, m_dir.c_str(), &startup, &info);
            },
            [](BOOL ok) { return !ok && GetLastError() == ERROR_INTERNAL_ERROR; });
        CloseHandle(output);
        if (started) {
            finished.Started = WaitForSingleObject(info.hProcess, kRunMilliseconds) == WAIT_OBJECT_0;
            if (!finished.Started)
                TerminateProcess(info.hProcess, 99);
            GetExitCodeProcess(info.hProcess, &finished.ExitCode);
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
        std::ifstream text(log, std::ios::binary);
        std::ostringstream bytes;
        bytes << text.rdbuf();
        finished.Output = bytes.str();
        return finished;
    }

    fs::path m_dir, m_app, m_samples;
    int m_references = 0;
};

// Two WAVs, so that two encoders run side by side when two may, and a FLAC
// (sox's, with its comment tag): every MP3 is proved whole, the WAVs are
// deleted, and the FLAC is kept, as "Delete WAV File" deletes WAVs only.
TEST_F(ProgramTest, WavsAndAFlacAreEncodedAndProvedOneAndTwoAtOnceAndOnlyTheWavsDeleted) {
    for (const int atOnce : {1, 2}) {
        SCOPED_TRACE("encodes at once: " + std::to_string(atOnce));
        WriteSettings(atOnce);
        const fs::path folder = m_dir / fs::path(u8"Aufnahmen " + std::u8string(1, char8_t('0' + atOnce)));
        const std::u8string names[] = {u8"Grüße – Лебедь", u8"Ἀθῆναι Ünd"};
        std::vector<fs::path> wavs, references;
        for (const std::u8string& name : names) {
            references.emplace_back();
            wavs.push_back(ToneWav(folder, name + u8".wav", &references.back()));
        }
        const fs::path flac = folder / fs::path(u8"Flöte.flac");
        fs::copy_file(m_samples / "tone.flac", flac);

        const Finished run = Run({L"--encode", wavs[0].wstring(), flac.wstring(), wavs[1].wstring()});

        ASSERT_TRUE(run.Started) << run.Output;
        EXPECT_EQ(run.ExitCode, 0u) << run.Output;
        for (std::size_t i = 0; i < wavs.size(); ++i) {
            const fs::path mp3 = folder / fs::path(names[i] + u8".mp3");
            ASSERT_TRUE(fs::exists(mp3)) << Utf8(mp3) << "\n" << run.Output;
            const vellomar::Mp3Proof proof =
                vellomar::ProveMp3(Utf8(mp3), vellomar::LengthOfRecording(Utf8(references[i])));
            EXPECT_TRUE(proof.Whole) << Utf8(mp3) << ": " << proof.Reason;
            EXPECT_FALSE(fs::exists(wavs[i])) << "the WAV stays although its MP3 is whole: " << Utf8(wavs[i]);
        }
        const fs::path flacMp3 = folder / fs::path(u8"Flöte.mp3");
        ASSERT_TRUE(fs::exists(flacMp3)) << run.Output;
        const vellomar::Mp3Proof proof = vellomar::ProveMp3(Utf8(flacMp3), vellomar::LengthOfRecording(Utf8(flac)));
        EXPECT_TRUE(proof.Whole) << proof.Reason;
        EXPECT_TRUE(fs::exists(flac)) << "a FLAC recording must never be deleted";
        EXPECT_NE(run.Output.find("encoded, kept: " + Utf8(flac)), std::string::npos) << run.Output;
    }
}

TEST_F(ProgramTest, ExitStatusTellsHowTheRunWent) {
    WriteSettings(1);
    const fs::path good = ToneWav(m_dir / "good", u8"Stück.wav");
    const fs::path broken = m_dir / "broken" / "Lärm.wav";
    fs::create_directories(broken.parent_path());
    std::ofstream(broken, std::ios::binary) << "RIFF, but nothing an encoder can read";
    struct Case {
        const char* name;
        std::vector<std::wstring> arguments;
        DWORD exitCode;
    };
    const Case cases[] = {
        {"every file through", {L"--encode", good.wstring()}, 0},
        {"a file that fails", {L"--encode", broken.wstring()}, 1},
        {"a missing path", {L"--encode", (m_dir / "nowhere.wav").wstring()}, 2},
        {"a wrong option", {L"--encode", L"--no-such-option", good.wstring()}, 2},
        {"the version", {L"--version"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished run = Run(c.arguments);
        ASSERT_TRUE(run.Started) << run.Output;
        EXPECT_EQ(run.ExitCode, c.exitCode) << run.Output;
    }
}

// Run under a German Windows (the test set-up makes Wine's user language
// German): Vellomar.exe speaks the language of Windows where the environment
// names none, the environment's where it names one (as gettext's programs
// do), and English where no catalogue lies beside it. The window's texts
// (the help, through Qt, Qt's own headings among them) and the terminal
// run's (the core) alike.
class ProgramLanguageTest : public ProgramTest {};

TEST_F(ProgramLanguageTest, SpeaksWindowsLanguageUnlessTheEnvironmentNamesOne) {
    wchar_t language[LOCALE_NAME_MAX_LENGTH] = {};
    ASSERT_GT(LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), language, LOCALE_NAME_MAX_LENGTH, 0), 0);
    ASSERT_EQ(std::wstring(language).substr(0, 2), L"de") << "the test set-up gives Wine no German user language";
    WriteSettings(1);
    const std::vector<std::wstring> languageVariables = {L"LANGUAGE", L"LC_ALL", L"LC_MESSAGES", L"LANG"};
    struct Case {
        const char* name;
        std::vector<std::wstring> set;
        bool catalogue;
        bool german;
    };
    const Case cases[] = {
        {"Windows' language", {}, true, true},
        {"LANG=C in the environment", {L"LANG=C"}, true, false},
        {"LC_ALL=en_GB in the environment", {L"LC_ALL=en_GB"}, true, false},
        {"no catalogue beside the program", {}, false, false},
    };
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.catalogue) {
            fs::remove_all(m_app / "locale");
            fs::remove_all(m_app / "translations");
        }
        const std::wstring environment = EnvironmentBlock(languageVariables, c.set);

        const Finished help = Run({L"--help"}, &environment);
        const fs::path wav = ToneWav(m_dir / ("Aufnahmen " + std::to_string(++folder)), u8"Stück.wav");
        const Finished encode = Run({L"--encode", wav.wstring()}, &environment);

        ASSERT_TRUE(help.Started && encode.Started);
        EXPECT_EQ(help.ExitCode, 0u) << help.Output;
        EXPECT_EQ(encode.ExitCode, 0u) << encode.Output;
        // The help's own line, and a heading of Qt's (its translations beside the program).
        const std::string helpLine = c.german ? "Aufnahmen für die Warteschlange." : "Recordings to add to the queue.";
        const std::string qtHeading = c.german ? "Optionen:" : "Options:";
        const std::string fileLine = (c.german ? "kodiert, gelöscht: " : "encoded, deleted: ") + Utf8(wav);
        EXPECT_NE(help.Output.find(helpLine), std::string::npos) << help.Output;
        EXPECT_NE(help.Output.find(qtHeading), std::string::npos) << help.Output;
        EXPECT_NE(encode.Output.find(fileLine), std::string::npos) << encode.Output;
    }
}

} // namespace
