// The command line of `vellomar --encode`, the lines it prints and its
// progress, as plain values.

#include "EncodeOptions.h"
#include "ProgressPace.h"
#include "QualityPresets.h"
#include "RunInputs.h"
#include "TerminalRunHost.h"
#include "TerminalText.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vellomar::cli {
namespace {

using Args = std::vector<std::string>;

// AsksForEncode looks for the exact word before any "--". So "--encoder" does not count as a
// longer spelling of "--encode", and the same word after "--" is a path. The option may also
// follow another option and its value, as in "--jobs 2 --encode".
TEST(EncodeOptionsTest, EncodeIsAskedForOnlyAmongTheOptions) {
    EXPECT_TRUE(AsksForEncode({"--encode", "a.wav"}));
    EXPECT_TRUE(AsksForEncode({"--jobs", "2", "--encode", "a.wav"}));
    EXPECT_FALSE(AsksForEncode({"a.wav"}));
    EXPECT_FALSE(AsksForEncode({"--", "--encode"})); // a file of that name, for the window
    EXPECT_FALSE(AsksForEncode({"--encoder"}));
}

TEST(EncodeOptionsTest, EachOptionSetsItsOverride) {
    // One command line mixes both ways of giving a value, "--jobs=3" and "--settings s.ini". It
    // also puts "--" before the last two words, so "-b.wav" and the final "--jobs" are paths. Were
    // "--" not honoured, the first would be an unknown option and the second an option without its
    // value.
    const EncodeOptionsParse parse =
        ParseEncodeOptions({"--encode", "--settings", "s.ini", "--jobs=3", "--output-folder", "out",
                            "--keep-structure", "--skip-encoded", "--delete-wav", "--show-commands",
                            "--report", "r.jsonl", "--pattern", "{artist}/{title}", "a.wav", "--", "-b.wav",
                            "--jobs"});
    // ASSERT stops the test here, because the options of a refused command line say nothing; the
    // parser's own error text is printed as the reason.
    ASSERT_TRUE(parse.Ok) << parse.Error;
    const EncodeOptions& o = parse.Options;
    EXPECT_EQ(o.SettingsFile, "s.ini");
    EXPECT_EQ(o.Jobs, 3);
    EXPECT_EQ(o.OutputFolder, "out");
    // These on/off options have three states: on, off and not given. Comparing with true checks
    // both that a value is there and that it is on, where EXPECT_TRUE on an optional would also
    // pass for a given "off".
    EXPECT_EQ(o.KeepStructure, true);
    EXPECT_EQ(o.SkipEncoded, true);
    EXPECT_EQ(o.DeleteWav, true);
    EXPECT_TRUE(o.ShowCommands);
    EXPECT_EQ(o.ReportFile, "r.jsonl");
    EXPECT_EQ(o.Pattern, "{artist}/{title}");
    // Paths keep the order of the command line, with those before "--" ahead of those after it,
    // and "--" itself is dropped.
    EXPECT_EQ(o.Paths, (Args{"a.wav", "-b.wav", "--jobs"}));
}

// Values are those of the window's lists, given as the encoder takes them.
TEST(EncodeOptionsTest, QualityOptionsGiveTheirListRows) {
    EncodeOptionsParse parse = ParseEncodeOptions(
        {"--encode", "--bitrate", "192", "--mode=mono", "--encoder", "/opt/lame", "--quiet", "a.wav"});
    ASSERT_TRUE(parse.Ok) << parse.Error;
    // The option takes kbit/s but stores a row number counted from 0: in 32, 40, 48, 56, 64, 80,
    // 96, 112, 128, 160, 192, the value 192 is the eleventh entry, so row 10.
    EXPECT_EQ(parse.Options.Bitrate, 10);
    // Mono is row 0, so a check for mere truth would confuse it with an unset value; the table
    // below adds stereo as 1 and joint as 2.
    EXPECT_EQ(parse.Options.Output, 0);
    EXPECT_EQ(parse.Options.Encoder, "/opt/lame");
    EXPECT_TRUE(parse.Options.Quiet);
    EXPECT_FALSE(parse.Options.VBRQuality || parse.Options.CBR);

    // An empty {} in a row means that the option must stay unset, which differs from 0, a real
    // row. "--bitrate 32" must give Bitrate 0 and leave the other two without a value, so an
    // option that also set a neighbour's field would fail here.
    const struct {
        Args Given;
        std::optional<int> Bitrate, VBRQuality, Output;
    } rows[] = {
        {{"--bitrate", "32"}, 0, {}, {}},  {{"--bitrate", "320"}, 13, {}, {}},
        {{"--bitrate", "128"}, 8, {}, {}}, {{"--vbr", "0"}, {}, 0, {}},
        {{"--vbr", "9"}, {}, 9, {}},       {{"--mode", "stereo"}, {}, {}, 1},
        {{"--mode", "joint"}, {}, {}, 2},
    };
    for (const auto& row : rows) {
        // Each row is wrapped in the same valid command line, since a line without "--encode" and
        // a path would test something other than the option.
        Args arguments = {"--encode"};
        arguments.insert(arguments.end(), row.Given.begin(), row.Given.end());
        arguments.push_back("a.wav");
        parse = ParseEncodeOptions(arguments);
        // The trace names the failing row in the messages of the checks below. It reads Given[1],
        // so each row of the table must hold an option and its value as two words.
        SCOPED_TRACE(row.Given[0] + " " + row.Given[1]);
        ASSERT_TRUE(parse.Ok) << parse.Error;
        EXPECT_EQ(parse.Options.Bitrate, row.Bitrate);
        EXPECT_EQ(parse.Options.VBRQuality, row.VBRQuality);
        EXPECT_EQ(parse.Options.Output, row.Output);
    }
    EXPECT_TRUE(ParseEncodeOptions({"--encode", "--cbr", "a.wav"}).Options.CBR);
}

// Each option a saved setting can stand against has its opposite.
TEST(EncodeOptionsTest, EveryOnOptionHasItsOffOption) {
    const EncodeOptionsParse parse =
        ParseEncodeOptions({"--encode", "--no-keep-structure", "--no-skip-encoded", "--keep-wav", "a.wav"});
    ASSERT_TRUE(parse.Ok) << parse.Error;
    // Off must arrive as a given false and not as nothing: ApplyOverrides leaves a setting alone
    // when its option is unset, so an unset value here could not turn off a setting that was saved
    // as on.
    EXPECT_EQ(parse.Options.KeepStructure, false);
    EXPECT_EQ(parse.Options.SkipEncoded, false);
    EXPECT_EQ(parse.Options.DeleteWav, false);
}

TEST(EncodeOptionsTest, SettingsNoneAsksForTheBuiltInSettings) {
    EncodeOptionsParse parse = ParseEncodeOptions({"--encode", "--settings", "none", "a.wav"});
    ASSERT_TRUE(parse.Ok);
    // The word "none" raises a flag and leaves SettingsFile empty, so it is never looked up as a
    // file name.
    EXPECT_TRUE(parse.Options.BuiltInSettings);
    EXPECT_FALSE(parse.Options.SettingsFile);
    // A file of that name is still reachable by a path.
    parse = ParseEncodeOptions({"--encode", "--settings", "./none", "a.wav"});
    EXPECT_FALSE(parse.Options.BuiltInSettings);
    EXPECT_EQ(parse.Options.SettingsFile, "./none");
}

TEST(EncodeOptionsTest, NothingGivenOverridesNothing) {
    // The lone "-" is there because it starts like an option but must be taken as a path, while
    // "-x" is refused as unknown.
    const EncodeOptionsParse parse = ParseEncodeOptions({"--encode", "a.wav", "-"});
    ASSERT_TRUE(parse.Ok);
    // Nothing may have a value here, because each value that is present replaces a saved setting.
    // A default filled in by the parser would silently overrule the user's settings file.
    EXPECT_FALSE(parse.Options.SettingsFile || parse.Options.Jobs || parse.Options.OutputFolder ||
                 parse.Options.DeleteWav || parse.Options.KeepStructure || parse.Options.SkipEncoded ||
                 parse.Options.ShowCommands);
    EXPECT_EQ(parse.Options.Paths, (Args{"a.wav", "-"}));
    EXPECT_EQ(ParseEncodeOptions({"--encode", "--keep-wav", "a.wav"}).Options.DeleteWav, false);
    // An empty folder is a real value, since it clears the saved MP3 folder when applied. That is
    // why "--output-folder=" is accepted, while "--settings=" and "--report=" are refused when
    // empty.
    EXPECT_EQ(ParseEncodeOptions({"--encode", "--output-folder=", "a.wav"}).Options.OutputFolder, "");
}

TEST(EncodeOptionsTest, HelpNeedsNoPath) {
    // Help must win over the check for at least one path; otherwise "--encode --help" would end in
    // the error that a bare "--encode" gets.
    for (const char* help : {"--help", "-h"}) {
        const EncodeOptionsParse parse = ParseEncodeOptions({"--encode", help});
        EXPECT_TRUE(parse.Ok && parse.Options.Help) << help;
    }
    EXPECT_NE(EncodeHelpText().find("--output-folder DIR"), std::string::npos);
}

TEST(EncodeOptionsTest, WrongCommandLinesSayWhat) {
    // The full text is compared, so a change of wording in the parser has to be made here too. For
    // a pair of opposites the message keeps a fixed order: "--no-keep-structure" given before
    // "--keep-structure" is still reported with "--keep-structure" first. The jobs rows cover
    // zero, a word, a trailing letter, a negative number and 99999999999, which is more than a
    // 32-bit integer holds; "-1" is read as the value of "--jobs" and not as an option of its own.
    const struct {
        Args Arguments;
        const char* Error;
    } cases[] = {
        {{"--encode"}, "--encode needs at least one file or folder to encode."},
        {{"--encode", "--bogus", "a.wav"}, "Unknown option '--bogus'."},
        {{"--encode", "-x", "a.wav"}, "Unknown option '-x'."},
        {{"--encode", "-platform", "xcb", "a.wav"}, "Unknown option '-platform'."},
        {{"--encode", "a.wav", "--jobs"}, "Missing value after '--jobs'."},
        {{"--encode", "a.wav", "--settings"}, "Missing value after '--settings'."},
        {{"--encode", "a.wav", "--output-folder"}, "Missing value after '--output-folder'."},
        {{"--encode", "--settings=", "a.wav"}, "--settings needs the name of a settings file, or none."},
        {{"--encode", "--report=", "a.wav"}, "--report needs the name of the report file to write."},
        {{"--encode", "--jobs", "0", "a.wav"}, "--jobs takes a whole number from 1 up, not '0'."},
        {{"--encode", "--jobs", "two", "a.wav"}, "--jobs takes a whole number from 1 up, not 'two'."},
        {{"--encode", "--jobs", "2x", "a.wav"}, "--jobs takes a whole number from 1 up, not '2x'."},
        {{"--encode", "--jobs", "-1", "a.wav"}, "--jobs takes a whole number from 1 up, not '-1'."},
        {{"--encode", "--jobs", "99999999999", "a.wav"},
         "--jobs takes a whole number from 1 up, not '99999999999'."},
        {{"--encode", "--delete-wav=yes", "a.wav"}, "The option '--delete-wav' takes no value."},
        {{"--encode", "--delete-wav", "--keep-wav", "a.wav"},
         "--delete-wav and --keep-wav contradict each other."},
        {{"--encode", "--no-keep-structure", "a.wav", "--keep-structure"},
         "--keep-structure and --no-keep-structure contradict each other."},
        {{"--encode", "--skip-encoded", "--no-skip-encoded", "a.wav"},
         "--skip-encoded and --no-skip-encoded contradict each other."},
        {{"--encode", "--cbr", "--vbr", "2", "a.wav"}, "--vbr and --cbr contradict each other."},
        {{"--encode", "--bitrate", "100", "a.wav"},
         "--bitrate takes one of 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256 or 320 (kbit/s), "
         "not '100'."},
        {{"--encode", "--bitrate=192k", "a.wav"},
         "--bitrate takes one of 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256 or 320 (kbit/s), "
         "not '192k'."},
        {{"--encode", "--bitrate", "", "a.wav"},
         "--bitrate takes one of 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256 or 320 (kbit/s), "
         "not ''."},
        {{"--encode", "--vbr", "10", "a.wav"},
         "--vbr takes a quality from 0 (best) to 9 (smallest file), not '10'."},
        {{"--encode", "--vbr", "V2", "a.wav"},
         "--vbr takes a quality from 0 (best) to 9 (smallest file), not 'V2'."},
        {{"--encode", "--mode", "Mono", "a.wav"}, "--mode takes one of stereo, joint or mono, not 'Mono'."},
        {{"--encode", "--mode", "mid-side", "a.wav"},
         "--mode takes one of stereo, joint or mono, not 'mid-side'."},
        {{"--encode", "--encoder=", "a.wav"}, "--encoder needs the path of the encoder."},
        {{"--encode", "--cbr=1", "a.wav"}, "The option '--cbr' takes no value."},
    };
    for (const auto& c : cases) {
        const EncodeOptionsParse parse = ParseEncodeOptions(c.Arguments);
        // Both checks go on after a failure, so one run shows every row that differs; the expected
        // text tells which row it was.
        EXPECT_FALSE(parse.Ok) << c.Error;
        EXPECT_EQ(parse.Error, c.Error);
    }
}

TEST(EncodeOptionsTest, APresetIsNamedByItsFirstWordInAnyCase) {
    // Presets are stored by number: default is 0, standard 2, high 3 and highest 4. The rows vary
    // the case of the letters and use both the "=" form and the separate word.
    const struct {
        Args Arguments;
        int Preset;
    } cases[] = {
        {{"--encode", "--preset", "standard", "a.wav"}, 2},
        {{"--encode", "--preset=HIGH", "a.wav"}, 3},
        {{"--encode", "--preset", "Highest", "a.wav"}, 4},
        {{"--encode", "--preset", "small", "--preset", "default", "a.wav"}, 0}, // the last one counts
    };
    for (const auto& c : cases) {
        const EncodeOptionsParse parse = ParseEncodeOptions(c.Arguments);
        ASSERT_TRUE(parse.Ok) << parse.Error;
        EXPECT_EQ(parse.Options.Preset, c.Preset);
    }
    // Without the option there is no preset at all, which must not be mistaken for preset 0, the
    // default one.
    EXPECT_FALSE(ParseEncodeOptions({"--encode", "a.wav"}).Options.Preset);
    // Only the whole first word will do: a shortened "Std", an empty word and the full title
    // "Standard (VBR V2, about 190 kbit/s)" are refused, and so is "custom". The error repeats the
    // word just as it was typed.
    for (const char* wrong : {"custom", "Std", "", "Standard (VBR V2, about 190 kbit/s)"}) {
        const EncodeOptionsParse parse = ParseEncodeOptions({"--encode", "--preset", wrong, "a.wav"});
        EXPECT_FALSE(parse.Ok) << wrong;
        EXPECT_EQ(parse.Error, "--preset takes Default, Small, Standard, High or Highest, not '" +
                                   std::string(wrong) + "'.");
    }
    EXPECT_EQ(ParseEncodeOptions({"--encode", "a.wav", "--preset"}).Error, "Missing value after '--preset'.");
    EXPECT_NE(EncodeHelpText().find("--preset NAME"), std::string::npos);
}

TEST(RunInputsTest, APresetSetsItsControlsAndLeavesTheRest) {
    TEncodeSettings settings;
    // Bitrate, CRC and MP3Dir are given values of their own so that a preset which reset
    // everything would be caught. Filters is switched on for the opposite reason: it is one of the
    // controls that the preset has to set.
    settings.Bitrate = 3;
    settings.Filters = true;
    settings.CRC = true;
    settings.MP3Dir = "/music/mp3";
    EncodeOptions options;
    options.Preset = 3;
    ApplyOverrides(options, settings);
    // The expectation starts from default settings and lists what may differ. Filters is not
    // listed, so preset 3 must have put it back to its default, besides turning VBR on with
    // quality 0 and recording its own number.
    TEncodeSettings expected;
    expected.Bitrate = 3; // out of use while VBR is on
    expected.CRC = true;
    expected.MP3Dir = "/music/mp3";
    expected.VBR = true;
    expected.VBRQuality = 0;
    expected.QualityPreset = 3;
    EXPECT_EQ(settings, expected);
}

TEST(RunInputsTest, OverridesReplaceTheirSettingsOnly) {
    TEncodeSettings settings;
    settings.MP3Dir = "/music/mp3";
    settings.DeleteWAVFile = true;
    // A copy taken beforehand shows that options with nothing set change no field, not even the
    // two that were moved off their defaults above.
    const TEncodeSettings before = settings;
    ApplyOverrides(EncodeOptions{}, settings);
    EXPECT_EQ(settings, before);

    EncodeOptions options;
    // 1000 passes the command line, which asks only for a whole number from 1 up; the limit is
    // applied here by the same function that fits the saved setting. The expected value is asked
    // of that function, so the test holds if the limit changes.
    options.Jobs = 1000;
    options.OutputFolder = "";
    options.DeleteWav = false;
    options.KeepStructure = true;
    options.SkipEncoded = true;
    options.Pattern = "{album}/{title}";
    ApplyOverrides(options, settings);
    EXPECT_EQ(settings.OutputPattern, "{album}/{title}");
    EXPECT_TRUE(settings.KeepFolderStructure);
    EXPECT_TRUE(settings.SkipEncoded);
    EXPECT_EQ(settings.EncodesAtOnce, NearestEncodesAtOnce(1000)); // as the setting is fitted
    // The empty string has replaced "/music/mp3": a given but empty folder overrides, while an
    // unset one would have left the old folder in place.
    EXPECT_EQ(settings.MP3Dir, "");
    EXPECT_FALSE(settings.DeleteWAVFile);

    // A relative folder is tied to the current directory at the time of the call and tidied:
    // "out/./mp3/" loses its "." and its closing slash. Code that uses MP3Dir later then does not
    // depend on where the program was started.
    options.OutputFolder = "out/./mp3/";
    ApplyOverrides(options, settings);
    EXPECT_EQ(settings.MP3Dir, (std::filesystem::current_path() / "out/mp3").string());

    // The same settings are used again, now with both switches on, so this proves that a given
    // false turns a setting off and does not merely leave it.
    options.KeepStructure = false;
    options.SkipEncoded = false;
    ApplyOverrides(options, settings);
    EXPECT_FALSE(settings.KeepFolderStructure);
    EXPECT_FALSE(settings.SkipEncoded);
}

TEST(RunInputsTest, QualityOverridesSetTheSettingsTheWindowWould) {
    TEncodeSettings settings;
    // The method starts as MinMax so that the change to QualitySwitch is visible; a quality
    // override that set only the number would leave the wrong method in force.
    settings.VBRMethod = VBRMethodKind::MinMax;
    EncodeOptions options;
    options.VBRQuality = 2;
    options.Output = 0;
    ApplyOverrides(options, settings);
    EXPECT_TRUE(settings.VBR);
    EXPECT_EQ(settings.VBRMethod, VBRMethodKind::QualitySwitch); // the quality is the quality switch's
    EXPECT_EQ(settings.VBRQuality, 2);
    EXPECT_EQ(settings.Output, 0);

    // The options are emptied but the settings are kept, so CBR has to undo the VBR that the first
    // half turned on.
    options = {};
    options.CBR = true;
    options.Bitrate = 10;
    ApplyOverrides(options, settings);
    EXPECT_FALSE(settings.VBR);
    EXPECT_EQ(settings.Bitrate, 10);
    EXPECT_EQ(settings.VBRQuality, 2); // kept for when VBR is on again
}

// A bitrate that VBR would leave unused is said, not ignored.
TEST(RunInputsTest, ABitrateWhileVbrIsOnIsRefused) {
    TEncodeSettings settings;
    settings.VBR = true;
    EncodeOptions options;
    // Row 10 is 192 kbit/s, and the message must turn the row back into the figure the user typed.
    options.Bitrate = 10;
    EXPECT_EQ(
        IneffectiveOverride(options, settings),
        "--bitrate sets the constant bitrate, but variable bitrate is on (in the settings): add --cbr to "
        "encode at 192 kbit/s.");
    // With both options given the advice changes: adding --cbr would only contradict --vbr, so the
    // user is told to choose one.
    options.VBRQuality = 2;
    EXPECT_EQ(IneffectiveOverride(options, settings),
              "--bitrate sets a constant bitrate and --vbr a variable one: give one of them.");
    // The quality is taken away first, since its message would otherwise come before the preset's.
    // The message then has to name the preset as what turned VBR on, in place of "in the
    // settings".
    options.VBRQuality.reset();
    options.Preset = 2;
    EXPECT_NE(IneffectiveOverride(options, settings)
                  .find("(by --preset " + std::string(QualityPresetWord(2)) + ")"),
              std::string::npos);
    options = {};
    options.Bitrate = 10;
    options.CBR = true;
    // Overrides are applied before the question is asked, because the answer depends on the
    // settings as they will be used: --cbr has switched VBR off by then, so the bitrate takes
    // effect and the message is empty.
    ApplyOverrides(options, settings);
    EXPECT_EQ(IneffectiveOverride(options, settings), "");
}

TEST(RunInputsTest, TheEncoderIsTheOneNamedElseTheSettingsElseThePaths) {
    // The search of the PATH is passed in as a function, so the test does not depend on whether an
    // encoder is installed on the machine.
    const auto onPath = [] { return std::string("/usr/bin/lame"); };
    TEncodeSettings settings;
    // An empty result means success, and the choice itself is written to settings.Location. With
    // neither an option nor a setting, the function's answer is used.
    EXPECT_EQ(ChooseEncoder({}, settings, onPath), "");
    EXPECT_EQ(settings.Location, "/usr/bin/lame");

    settings.Location = "/opt/lame/lame";
    // A saved location comes before the PATH. The test creates no file at that place, so success
    // here must not rest on one being there.
    EXPECT_EQ(ChooseEncoder({}, settings, onPath), "");
    EXPECT_EQ(settings.Location, "/opt/lame/lame");

    EncodeOptions options;
    // The encoder named on the command line is checked on disk, so this case needs a file that
    // exists on any Unix system; the two after it name a missing path and a folder.
    options.Encoder = "/bin/sh";
    EXPECT_EQ(ChooseEncoder(options, settings, onPath), "");
    EXPECT_EQ(settings.Location, "/bin/sh");
    options.Encoder = "/nonexistent/lame";
    EXPECT_EQ(ChooseEncoder(options, settings, onPath), "The encoder /nonexistent/lame does not exist.");
    options.Encoder = "/tmp";
    EXPECT_EQ(ChooseEncoder(options, settings, onPath), "The encoder /tmp is not a file.");
}

// Gives each test a folder of its own to hold real files. The process number and the test's name
// are part of the folder's name, so tests running at the same time do not share or delete each
// other's files.
class RunInputsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("vellomar-cli-inputs-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    // The folders in the name must exist already, as opening a file for writing does not create
    // them. The stream is a temporary that closes at the end of its statement, so the text is on
    // disk before the path is returned.
    std::string Write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = m_dir / name;
        std::ofstream(path) << text;
        return path.string();
    }
    std::filesystem::path m_dir;
};

TEST_F(RunInputsFiles, ANamedSettingsFileMustBeThereAndReadable) {
    const std::string file =
        Write("s.ini", "[Primary Settings]\nLocation of LAME.EXE=/usr/bin/lame\nBitrate=3\n");
    // The second argument is the window's own settings file. It is never created here, so the
    // values read can only have come from the named file.
    const RunSettings read = LoadRunSettings(file, m_dir / "unused.ini");
    ASSERT_TRUE(read.Ok) << read.Message;
    EXPECT_EQ(read.Settings.Location, "/usr/bin/lame");
    EXPECT_EQ(read.Settings.Bitrate, 3);

    // A named file that is missing is an error and does not fall back to the defaults, unlike the
    // window's file in the next test: the user asked for that very file.
    const RunSettings missing = LoadRunSettings((m_dir / "none.ini").string(), m_dir / "unused.ini");
    EXPECT_FALSE(missing.Ok);
    EXPECT_EQ(missing.Message,
              "Cannot read " + (m_dir / "none.ini").string() + ": No such file or directory");

    // A folder can be found on disk but not read as settings, so it gets a reason of its own.
    const RunSettings folder = LoadRunSettings(m_dir.string(), m_dir / "unused.ini");
    EXPECT_FALSE(folder.Ok);
    EXPECT_EQ(folder.Message, "Cannot read " + m_dir.string() + ": it is not a file");
}

TEST_F(RunInputsFiles, TheWindowsFileMayBeMissingButNotUnreadable) {
    const RunSettings missing = LoadRunSettings(std::nullopt, m_dir / "SETTINGS.INI");
    ASSERT_TRUE(missing.Ok);
    EXPECT_TRUE(missing.BuiltIn);
    EXPECT_EQ(missing.Settings, TEncodeSettings()); // the window starts with the defaults too

    std::ofstream(m_dir / "SETTINGS.INI") << "[Primary Settings]\nBitrate=2\n";
    const RunSettings there = LoadRunSettings(std::nullopt, m_dir / "SETTINGS.INI");
    ASSERT_TRUE(there.Ok);
    EXPECT_FALSE(there.BuiltIn);
    EXPECT_EQ(there.Settings.Bitrate, 2);
    // The last argument asks for the built-in settings. The file with Bitrate=2 is still there at
    // this point, so getting the defaults shows that it was passed over.
    const RunSettings none = LoadRunSettings(std::nullopt, m_dir / "SETTINGS.INI", true);
    ASSERT_TRUE(none.Ok);
    EXPECT_TRUE(none.BuiltIn);
    EXPECT_EQ(none.Settings, TEncodeSettings());
    // The file has to go first, because a folder of the same name cannot be created while it
    // exists.
    std::filesystem::remove(m_dir / "SETTINGS.INI");

    // A folder in the file's place is unreadable for every user, root included, which taking away
    // read permission would not achieve. The error must be reported and not treated like a missing
    // file, or the run would go ahead with settings the user did not choose.
    std::filesystem::create_directory(m_dir / "SETTINGS.INI");
    const RunSettings unreadable = LoadRunSettings(std::nullopt, m_dir / "SETTINGS.INI");
    EXPECT_FALSE(unreadable.Ok);
    EXPECT_NE(unreadable.Message.find((m_dir / "SETTINGS.INI").string()), std::string::npos)
        << unreadable.Message;
}

TEST_F(RunInputsFiles, PathsThatNameNoRecordingAreProblems) {
    // The files hold only four bytes, so collecting must not require a complete recording. The
    // ending in capitals checks that "b.FLAC" is accepted as well.
    const std::string wav = Write("a.wav", "RIFF");
    const std::string flac = Write("b.FLAC", "fLaC");
    Write("notes.txt", "");
    const RunSources sources =
        CollectSources({wav, flac, (m_dir / "missing.wav").string(), (m_dir / "notes.txt").string(), ""});
    // Bad paths do not hide good ones: both recordings are still listed, in the order given, and
    // each problem is reported separately. The second field is empty because the files were named
    // directly and not found through a folder.
    EXPECT_EQ(sources.Files, (std::vector<QueuedSource>{{wav, ""}, {flac, ""}}));
    ASSERT_EQ(sources.Problems.size(), 3U);
    EXPECT_EQ(sources.Problems[0], (m_dir / "missing.wav").string() + ": No such file or directory");
    EXPECT_EQ(sources.Problems[1],
              (m_dir / "notes.txt").string() + ": not a WAV, FLAC, AIFF, Ogg or Opus file");
    EXPECT_EQ(sources.Problems[2], ": No such file or directory");
}

TEST_F(RunInputsFiles, AFolderGivesEveryRecordingBelowItWithTheFolderItCameThrough) {
    std::filesystem::create_directories(m_dir / "A" / "B");
    std::filesystem::create_directories(m_dir / "Empty");
    const std::string x = Write("A/B/x.wav", "RIFF");
    const std::string y = Write("A/y.ogg", "OggS");
    Write("A/cover.jpg", "");
    const std::string single = Write("single.wav", "RIFF");
    // The folder is given with a closing slash, yet the one recorded with its files has none;
    // ShownSource compares that folder with the start of a file's path.
    const RunSources sources =
        CollectSources({(m_dir / "A").string() + "/", single, (m_dir / "Empty").string()});
    // Inside a folder, cover.jpg is passed over without a word, whereas a file of the wrong kind
    // that is named directly counts as a problem.
    EXPECT_TRUE(sources.Problems.empty());
    const std::string added = (m_dir / "A").string();
    // The recorded folder is the one that was given, "A", even for x.wav in "A/B". The comparison
    // is ordered, so the files of a folder must come in a fixed order and before the path given
    // after it.
    EXPECT_EQ(sources.Files, (std::vector<QueuedSource>{{x, added}, {y, added}, {single, ""}}));
    // A folder without recordings is listed apart from the problems, so the caller can tell the
    // two cases from each other.
    EXPECT_EQ(sources.EmptyFolders, Args{(m_dir / "Empty").string()});
}

TEST_F(RunInputsFiles, RelativePathsBecomeCleanAbsoluteOnes) {
    Write("a.wav", "RIFF");
    const std::filesystem::path before = std::filesystem::current_path();
    // The current directory belongs to the whole process, so it is put back before the checks;
    // TearDown then does not delete the directory the process is in, and later tests start where
    // they expect.
    std::filesystem::current_path(m_dir);
    const RunSources sources = CollectSources({"./a.wav", "../" + m_dir.filename().string() + "/a.wav"});
    std::filesystem::current_path(before);
    const std::string a = (m_dir / "a.wav").string();
    // Both spellings lead to the same clean path and both entries stay: a file given twice is not
    // dropped at this stage, and FileLine has a "queued twice" outcome for it.
    EXPECT_EQ(sources.Files, (std::vector<QueuedSource>{{a, ""}, {a, ""}}));
}

TEST(TerminalTextTest, ControlCharactersAreWrittenOut) {
    EXPECT_EQ(Printable("a\nb\rc\td\x1b[31me\x7f"), "a\\nb\\rc\\td\\x1b[31me\\x7f");
    // The literal is split in two because a hex escape takes every hex digit that follows it:
    // written in one piece, the "2" would become part of the escape.
    EXPECT_EQ(Printable("\xc2\x9b"
                        "2J"),
              "\\x9b2J"); // U+009B, the C1 control sequence introducer
    // The same byte alone, which is not valid UTF-8, must also be written out, since some
    // terminals take it as a control character.
    EXPECT_EQ(Printable("\x9b"
                        "2J"),
              "\\x9b2J");
    // Letters and signs outside ASCII contain bytes above 0x7f too, so this guards against
    // escaping every high byte.
    EXPECT_EQ(Printable("Éclair über – ☃"), "Éclair über – ☃");
}

TEST(TerminalTextTest, EachFileLineSaysWhatBecameOfIt) {
    using R = BookedFile::Result;
    // 4.2 s for a 60 s recording, an MP3 of 1.44 MB: 192 kbit/s.
    const auto figures = [](BookedFile file) {
        file.SecondsTaken = 4.24;
        file.AudioSeconds = 60;
        if (file.Outcome == R::Encoded || file.Outcome == R::AlreadyEncoded)
            file.Mp3Bytes = 1'440'000;
        return file;
    };
    // The name shown is passed to FileLine separately, so "cd1/a.wav" appears whatever path the
    // entry holds. Where a WAV is both gone and left to another run, "gone" is what the line says.
    const struct {
        BookedFile File;
        const char* Line;
    } cases[] = {
        {figures({R::Encoded, "/m/a.wav", "/o/a.mp3", "", false}),
         "encoded, kept: cd1/a.wav -> /o/a.mp3 (4.2 s, 1.4 MB, 192 kbit/s)"},
        {figures({R::Encoded, "/m/a.wav", "/o/a.mp3", "", true}),
         "encoded, deleted: cd1/a.wav -> /o/a.mp3 (4.2 s, 1.4 MB, 192 kbit/s)"},
        {figures({R::Encoded, "/m/a.wav", "/o/a.mp3", "could not be deleted: Permission denied", false}),
         "encoded, kept: cd1/a.wav -> /o/a.mp3 (4.2 s, 1.4 MB, 192 kbit/s): could not be deleted: Permission "
         "denied"},
        {figures({R::Failed, "/m/b.wav", "/o/b.mp3", "the encoder ended with exit status 1", false}),
         "failed, kept: cd1/a.wav: the encoder ended with exit status 1"},
        // Another run holds its MP3 name; another run took the WAV (also after it was left to one).
        {{R::Failed, "/m/b.wav", "/o/b.mp3", "held (process 7 on h)", false, {}, 0, {}, false, true},
         "failed, left to another run: cd1/a.wav: held (process 7 on h)"},
        {{R::Failed, "/m/b.wav", "/o/b.mp3", "no MP3; taken", false, {}, 0, {}, true, false},
         "failed, gone: cd1/a.wav: no MP3; taken"},
        {{R::Failed, "/m/b.wav", "/o/b.mp3", "held; taken", false, {}, 0, {}, true, true},
         "failed, gone: cd1/a.wav: held; taken"},
        {figures({R::AlreadyEncoded, "/m/a.wav", "/o/a.mp3", "", false}),
         "already encoded, kept: cd1/a.wav -> /o/a.mp3 (1.4 MB, 192 kbit/s)"},
        {{R::QueuedTwice, "/m/a.wav", "/o/a.mp3", "", false},
         "queued twice: cd1/a.wav: went through with its first entry"},
        // A recording of no known length: no bitrate.
        {{R::Encoded, "/m/a.wav", "/o/a.mp3", "", false, std::nullopt, 65.4, 812'345},
         "encoded, kept: cd1/a.wav -> /o/a.mp3 (1 min 05 s, 812 kB)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileLine(c.File, "cd1/a.wav", false), c.Line);
    // Both the name and the reason are escaped. A raw line break in a file name would otherwise
    // split one result over two lines.
    EXPECT_EQ(FileLine({R::Failed, "/m/new\nline.wav", "", "bad\x1b[2J", false}, "new\nline.wav", false),
              "failed, kept: new\\nline.wav: bad\\x1b[2J");
    // Colour covers only the words before the first colon and is reset straight after them; the
    // rest equals the plain line.
    EXPECT_EQ(FileLine(cases[0].File, "cd1/a.wav", true),
              "\x1b[32mencoded, kept\x1b[0m: cd1/a.wav -> /o/a.mp3 (4.2 s, 1.4 MB, 192 kbit/s)");
    // Five characters are the whole colour sequence: escape, "[", "3", "1" and "m". This is the
    // failed entry, so the cases above must keep their order.
    EXPECT_EQ(FileLine(cases[3].File, "cd1/a.wav", true).substr(0, 5), "\x1b[31m");
}

TEST(TerminalTextTest, TimesAndSizesReadTheSameInEveryLocale) {
    // The rows sit on either side of each change of unit, and rounding comes before the choice:
    // 59.94 gives 59.9 s, but 59.96 would round to 60.0 s and so becomes 1 min 00 s. A negative
    // time is shown as zero.
    const struct {
        double Seconds;
        const char* Text;
    } times[] = {{0, "0.0 s"},          {4.24, "4.2 s"},      {59.94, "59.9 s"},
                 {59.96, "1 min 00 s"}, {125, "2 min 05 s"},  {3599.4, "59 min 59 s"},
                 {3600, "1 h 00 min"},  {7440, "2 h 04 min"}, {-1, "0.0 s"}};
    for (const auto& t : times)
        EXPECT_EQ(SecondsText(t.Seconds), t.Text) << t.Seconds;
    EXPECT_EQ(SizeText(0), "0 kB");
    EXPECT_EQ(SizeText(812'345), "812 kB");
    EXPECT_EQ(SizeText(999'499), "999 kB");
    // Sizes use steps of 1000, and 999,500 bytes round to 1000 kB, so the text moves on to 1.0 MB;
    // one byte less stays at 999 kB. There is no larger unit than MB.
    EXPECT_EQ(SizeText(999'500), "1.0 MB");
    EXPECT_EQ(SizeText(4'149'999), "4.1 MB");
    EXPECT_EQ(SizeText(1'234'567'890), "1234.6 MB");
}

// t038.wav in each of t001 to t100 is told apart by its folder.
TEST(TerminalTextTest, AFileFromAFolderIsNamedByItsPathWithinIt) {
    EXPECT_EQ(ShownSource({"/srv/wav/t038/t038.wav", "/srv/wav"}, "ignored"), "t038/t038.wav");
    EXPECT_EQ(ShownSource({"/srv/wav/a.wav", "/srv/wav"}, "ignored"), "a.wav");
    EXPECT_EQ(ShownSource({"/srv/wav/a.wav", ""}, "../wav/a.wav"), "../wav/a.wav");
    // A file that does not lie below its recorded folder is shown by its full path, as cutting off
    // the folder's length would leave a meaningless rest.
    EXPECT_EQ(ShownSource({"/elsewhere/a.wav", "/srv/wav"}, "x"), "/elsewhere/a.wav");
}

TEST(TerminalTextTest, AProgressLineSaysHowFarTheRunIs) {
    // The values are files done, files in all, percent, seconds left, the current file and how
    // many others are being encoded. 250 seconds are a little over 4 minutes, hence "about 4 min".
    EXPECT_EQ(ProgressLine({3, 12, 41, 250.0, "t038/t038.wav", 1}),
              "progress: 3 of 12 files, 41%, about 4 min left; encoding t038/t038.wav and 1 more");
    // A percentage of -1 means unknown and is left out, as is the time left when it has no value;
    // the name is still escaped.
    EXPECT_EQ(ProgressLine({0, 2, -1, std::nullopt, "a\x1b.wav", 0}),
              "progress: 0 of 2 files; encoding a\\x1b.wav");
    EXPECT_EQ(ProgressLine({2, 2, 100, std::nullopt, "", 0}), "progress: 2 of 2 files, 100%");
}

TEST(ProgressPaceTest, ALineEachIntervalWhileEncodingNeverMoreThanOneASecond) {
    using namespace std::chrono_literals;
    // The time is handed to Due as an argument, so the test covers minutes without waiting.
    const ProgressPace::Clock::time_point t0{};
    ProgressPace pace(30s);
    EXPECT_FALSE(pace.Due(false, t0));     // no work yet: no interval begins
    EXPECT_FALSE(pace.Due(true, t0 + 5s)); // the run begins: so does the interval
    EXPECT_FALSE(pace.Due(true, t0 + 34s));
    EXPECT_TRUE(pace.Due(true, t0 + 35s));
    EXPECT_FALSE(pace.Due(true, t0 + 36s));  // the next interval began with the line
    EXPECT_FALSE(pace.Due(false, t0 + 70s)); // nothing under way: no line
    // The second interval began at 35 s and was over at 65 s, but nothing was under way at 70 s.
    // That call must not restart the interval, or this line would come only much later.
    EXPECT_TRUE(pace.Due(true, t0 + 71s));   // a long wait is made good at once
    EXPECT_FALSE(pace.Due(true, t0 + 100s));
    // The interval counts from the line at 71 s and not from the missed 65 s, so the next is due
    // at 101 s.
    EXPECT_TRUE(pace.Due(true, t0 + 101s));

    // An interval of 10 ms is raised to one second, and a line is due exactly when the second is
    // full, not after it.
    ProgressPace fast(10ms);
    EXPECT_EQ(fast.Interval(), 1000ms);
    EXPECT_FALSE(fast.Due(true, t0));
    EXPECT_FALSE(fast.Due(true, t0 + 999ms));
    EXPECT_TRUE(fast.Due(true, t0 + 1000ms));
}

TEST(TerminalTextTest, TheStatusLineFitsItsWidth) {
    RunStatus status{3, 12, 41, 250.0, "cd1/Artist - A Rather Long Song Title.wav", 1};
    EXPECT_EQ(StatusLine(status, 200),
              "3 of 12 files, 41%, about 4 min left: cd1/Artist - A Rather Long Song Title.wav (+1)");
    // Only the file name is shortened, and from its front, so its ending stays readable. The text
    // before it takes 38 characters and " (+1)" takes 5, which leaves 17 of the 60: three dots and
    // the last 14 characters of the name.
    const std::string narrow = StatusLine(status, 60);
    EXPECT_EQ(narrow, "3 of 12 files, 41%, about 4 min left: ...Song Title.wav (+1)");
    EXPECT_EQ(narrow.size(), 60U);
    EXPECT_EQ(StatusLine({0, 2, -1, std::nullopt, "", 0}, 80), "0 of 2 files");
    // Below one minute the time is put into words, since 30 seconds would otherwise have to be
    // shown as 0 or 1 min.
    EXPECT_EQ(StatusLine({1, 2, 50, 30.0, "/m/b\x1b.wav", 0}, 80),
              "1 of 2 files, 50%, less than a minute left: /m/b\\x1b.wav");
}

// The exit status tells of every file that did not go through as asked: an
// MP3 proved whole whose WAV could not be deleted counts as a failure.
TEST(TerminalRunHostTest, AWavThatCouldNotBeDeletedFailsTheRun) {
    using R = BookedFile::Result;
    // The second and fifth rows differ only in the reason: a WAV that was kept is no failure in
    // itself, but an encoded file with a reason attached is one.
    const struct {
        BookedFile File;
        bool Failed;
    } cases[] = {
        {{R::Encoded, "/m/a.wav", "/o/a.mp3", "", true}, false},
        {{R::Encoded, "/m/a.wav", "/o/a.mp3", "", false}, false},
        {{R::AlreadyEncoded, "/m/a.wav", "/o/a.mp3", "", false}, false},
        {{R::QueuedTwice, "/m/a.wav", "/o/a.mp3", "", false}, false},
        {{R::Encoded, "/m/a.wav", "/o/a.mp3", "could not be deleted: Permission denied", false}, true},
        {{R::Failed, "/m/a.wav", "", "the encoder ended with exit status 1", false}, true},
    };
    const StopSignals stop;
    for (const auto& c : cases) {
        // Both output streams go to an unnamed temporary file, which keeps the host's lines out of
        // the test's own output and disappears when closed.
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        Console console;
        console.Out = out;
        console.Err = out;
        // Each case gets a new host, so the answer rests on that one file. A host shared by all
        // rows could carry the failure of the fifth over to the sixth, which would then prove
        // nothing.
        TerminalRunHost host(TEncodeSettings{}, {}, {}, false, stop, console);
        host.FileBooked(c.File);
        EXPECT_EQ(host.AnyFailed(), c.Failed) << c.File.Reason;
        std::fclose(out);
    }
}

} // namespace
} // namespace vellomar::cli
