// The terminal run in the user's language: --help, a wrong option and a
// failed run in German under a German LANG, and in today's English under C,
// an English locale or a language without a catalogue.

#include "EncodeOptions.h"
#include "ProgramRun.h"
#include "TerminalText.h"
#include "Translation.h"
#include "WavWriter.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vellomar::testing {
namespace {

namespace fs = std::filesystem;

// Every test here gets a scratch folder of its own and starts the real program through Run, which
// decides what language variables the child sees. Nothing is translated in the test process unless
// a test calls a language function itself.
class TerminalLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test runs that overlap out of each other's
        // folder.
        m_dir = fs::temp_directory_path() / ("vellomar-languages-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left a folder of this name, so the test starts from an
        // empty one.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // The program with the language variables given and no others.
    static ProgramResult Run(const std::vector<std::string>& arguments, std::vector<std::string> language,
                             std::vector<std::string> more = {}) {
        ProgramRunOptions options;
        // The variables of the session running the tests are taken away first. Otherwise an LC_ALL
        // set there would outrank the LANG a case passes in.
        options.Unset = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
        options.Environment = std::move(language);
        options.Environment.insert(options.Environment.end(), more.begin(), more.end());
        return RunProgram(ProgramUnderTest(), arguments, options);
    }

    fs::path m_dir;
};

TEST_F(TerminalLanguageTest, HelpIsGermanUnderAGermanLocale) {
    const ProgramResult result = Run({"--encode", "--help"}, {"LANG=de_DE.UTF-8"});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // the text begins with the usage line.
    EXPECT_EQ(result.Out.rfind("Aufruf: vellomar --encode [Optionen] PFAD...\n", 0), 0U) << result.Out;
    EXPECT_NE(result.Out.find("\n  --jobs N              Parallel kodieren: N Encoder nebeneinander"),
              std::string::npos);
    // Each line is measured in code points, not bytes: an umlaut takes two bytes in UTF-8 but one
    // column of the 80. Only text ended by a newline is measured.
    for (std::size_t start = 0, end; (end = result.Out.find('\n', start)) != std::string::npos;
         start = end + 1)
        EXPECT_LE(fs::u8path(result.Out.substr(start, end - start)).u32string().size(), 80U)
            << result.Out.substr(start, end - start);
}

TEST_F(TerminalLanguageTest, HelpIsTodaysEnglishWithoutAGermanLocale) {
    // The expected text is made in this process, so its language is fixed before the help is
    // fetched.
    UseEnglish();
    const std::string english = cli::EncodeHelpText();
    ASSERT_EQ(english.rfind("Usage: vellomar --encode [options] PATH...\n", 0), 0U);
    // The last three mix variables: LANGUAGE does not count under the C locale, LC_ALL outranks
    // LANG, and LANGUAGE=en outranks a German LANG.
    const std::vector<std::vector<std::string>> environments = {
        {},
        {"LANG=C"},
        {"LANG=C.UTF-8"},
        {"LANG=en_US.UTF-8"},
        {"LANG=fr_FR.UTF-8"},
        {"LANG=C", "LANGUAGE=de"},
        {"LANG=de_DE.UTF-8", "LC_ALL=C"},
        {"LANG=de_DE.UTF-8", "LANGUAGE=en"},
    };
    for (const std::vector<std::string>& environment : environments) {
        const ProgramResult result = Run({"--encode", "--help"}, environment);
        ASSERT_TRUE(result.Exited);
        // The last variable names the failing case; the empty environment has none, and back() on
        // it would be undefined.
        EXPECT_EQ(result.Out, english) << (environment.empty() ? "" : environment.back());
    }
}

TEST_F(TerminalLanguageTest, AWrongOptionIsToldInGerman) {
    const ProgramResult result = Run({"--encode", "--bogus", "a.wav"}, {"LANG=de_DE.UTF-8"});
    ASSERT_TRUE(result.Exited);
    // A wrong option ends with 2, while a run whose encoding failed ends with 1, as a later test
    // expects.
    EXPECT_EQ(result.Status, 2);
    // The escaped bytes are the German low opening and high closing quotation marks in UTF-8.
    EXPECT_EQ(result.Err,
              "vellomar: Unbekannte Option '--bogus'.\n"
              "\xE2\x80\x9Evellomar --encode --help\xE2\x80\x9C liefert weitere Informationen.\n");
}

TEST_F(TerminalLanguageTest, AFailedRunsLinesAreGerman) {
    const std::string a = Path("a.wav");
    ASSERT_TRUE(WriteToneWav(a, 0.2, 8000, 1));
    const std::string settings = Path("settings.ini");
    // The temporary stream is closed at the end of this statement, so the settings are on disk
    // before the program starts.
    std::ofstream(settings) << "[Primary Settings]\nLocation of LAME.EXE=" << FakeEncoder() << "\n";
    const ProgramResult result = Run({"--encode", "--settings", settings, a},
                                     {"LANGUAGE=de", "LANG=de_DE.UTF-8"}, {"FAKE_LAME_MODE=fail"});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 1);
    // One source that fails covers both number forms: "1 WAV-Datei" is singular, and 0 takes the
    // plural "WAV-Dateien".
    EXPECT_EQ(result.Out, "fehlgeschlagen, behalten: " + a +
                              ": der Encoder endete mit dem Exit-Status 1\n"
                              "Bei 1 von 1 WAV-Datei ist die Kodierung fehlgeschlagen!\n"
                              "0 WAV-Dateien wurden kodiert, 0 WAV-Dateien wurden gelöscht und 1 WAV-Datei "
                              "wurde behalten.\n");
}

TEST(TerminalFiguresTest, GermanFiguresHaveTheGermanDecimalSign) {
    // This changes the language of the test process itself, and the figures below rest on it, so a
    // failure stops the test here.
    ASSERT_EQ(UseLanguage({"de"}, {VELLOMAR_LOCALE_DIR}), "de");
    EXPECT_EQ(cli::SizeText(2'500'000), "2,5 MB");
    // 4.25 lies exactly between two tenths and is shown as 4,2. From a minute up the form changes:
    // 245 is 4 * 60 + 5, with the seconds padded to 05.
    EXPECT_EQ(cli::SecondsText(4.25), "4,2 s");
    EXPECT_EQ(cli::SecondsText(245), "4 Min. 05 s");
    // Going back to English checks the other decimal sign and also keeps German from reaching
    // later tests in this process.
    UseEnglish();
    EXPECT_EQ(cli::SizeText(2'500'000), "2.5 MB");
    EXPECT_EQ(cli::SecondsText(245), "4 min 05 s");
}

TEST_F(TerminalLanguageTest, TheWindowsHelpIsGermanToo) {
    // LC_MESSAGES alone is enough to choose the language; neither LANG nor LANGUAGE is set here.
    const ProgramResult result = Run({"--help"}, {"LC_MESSAGES=de_DE.UTF-8"});
    ASSERT_TRUE(result.Exited);
    EXPECT_EQ(result.Status, 0);
    EXPECT_NE(result.Out.find("Wandelt WAV-, FLAC-, AIFF-, Ogg-Vorbis- und Opus-Aufnahmen mit dem\n"),
              std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find("Diese Hilfe zeigen und beenden."), std::string::npos) << result.Out;
}

} // namespace
} // namespace vellomar::testing
