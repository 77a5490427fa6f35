// The audio libraries as the Windows build links them (libsndfile, libmpg123
// and TagLib built from Debian's sources), run under Wine: a recording's
// length, the proof of an MP3 the real encoder wrote, and a source's tags,
// all by names beyond ASCII. The encoder is lame.exe beside this program,
// cross-built from Debian's lame source with the same libsndfile.

#include "CommandLine.h"
#include "EncoderProcess.h"
#include "Mp3Proof.h"
#include "RecordingLength.h"
#include "SourceTags.h"
#include "TestPaths.h"
#include "WavHeaderEdits.h"
#include "WavWriter.h"
#include "WineStartLoss.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <string>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <vector>
#include <windows.h>

namespace fs = std::filesystem;
using vellomar::LengthOfRecording;
using vellomar::ProveMp3;
using vellomar::RecordingLength;

namespace {

// 16-bit stereo at 44.1 kHz, as WriteToneWav writes by default.
constexpr std::uint32_t kBytesPerSecond = 44100 * 4;

class WindowsAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vellomar-audio-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(m_dir);
        m_lame = OwnFolder() / "lame.exe";
        ASSERT_TRUE(fs::exists(m_lame)) << Utf8(m_lame);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // A tone WAV by a name beyond ASCII, its data size field set to
    // `claimedBytes` unless that is negative. WriteToneWav takes a narrow
    // name, which Windows reads in its ANSI code page: it writes an ASCII one.
    fs::path ToneWav(double seconds, std::int64_t claimedBytes = -1, int sampleRate = 44100,
                     int channels = 2) {
        const std::string ascii = Utf8(m_dir / "tone.wav");
        EXPECT_TRUE(vellomar::testing::WriteToneWav(ascii, seconds, sampleRate, channels));
        if (claimedBytes >= 0) {
            EXPECT_TRUE(vellomar::testing::SetWavDataSize(ascii, static_cast<std::uint32_t>(claimedBytes)));
        }
        const fs::path wav = m_dir / fs::path(u8"Sängerin - Лебедь.wav");
        fs::rename(ascii, wav);
        return wav;
    }

    bool Encode(const std::vector<std::string>& switches, const fs::path& wav, const fs::path& mp3) {
        std::vector<std::string> arguments{Utf8(m_lame), "--quiet"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        arguments.insert(arguments.end(), {Utf8(wav), Utf8(mp3)});
        const vellomar::EncoderOutcome outcome = RunEncoderDespiteWine(arguments);
        EXPECT_TRUE(outcome.Succeeded()) << outcome.StartError << " exit " << outcome.ExitCode;
        return outcome.Succeeded() && fs::exists(mp3);
    }

    fs::path m_dir, m_lame;
};

TEST_F(WindowsAudioTest, RecordingLengthIsWhatTheFileHolds) {
    struct Case {
        const char* name;
        std::function<fs::path()> make;
        bool known;
        std::int64_t frames;
        int sampleRate;
        const char* error = "";
    };
    const Case cases[] = {
        {"honest WAV", [&] { return ToneWav(2.0); }, true, 88200, 44100},
        // Its header does not account for its bytes: the recording is kept, with both figures.
        {"WAV claiming 0.5 s of 2 s", [&] { return ToneWav(2.0, kBytesPerSecond / 2); }, false, 0, 0,
         "the header says 0.5 s, the file holds 2.0 s"},
        {"AIFF, read by libsndfile",
         [&] {
             const fs::path aiff = m_dir / fs::path(u8"Öresund - Jóga.aiff");
             SF_INFO info{};
             info.samplerate = 22050;
             info.channels = 1;
             info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
             SNDFILE* file = sf_wchar_open(aiff.c_str(), SFM_WRITE, &info);
             EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
             const std::vector<short> silence(11025, 0);
             EXPECT_EQ(sf_writef_short(file, silence.data(), 11025), 11025);
             sf_close(file);
             return aiff;
         },
         true, 11025, 22050},
        {"text named .aiff",
         [&] {
             const fs::path text = m_dir / fs::path(u8"東京.aiff");
             std::ofstream(text) << "not audio at all\n";
             return text;
         },
         false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordingLength length = LengthOfRecording(Utf8(c.make()));
        EXPECT_EQ(length.Known, c.known) << length.Error;
        if (c.known) {
            EXPECT_EQ(length.Frames, c.frames);
            EXPECT_EQ(length.SampleRate, c.sampleRate);
        } else {
            EXPECT_FALSE(length.Error.empty());
            EXPECT_NE(length.Error.find(c.error), std::string::npos) << length.Error;
        }
    }
}

// The Windows libsndfile reads FLAC, Ogg Vorbis and Opus as Linux's does:
// recordings made by Linux's sox and opusenc (1 s at 48 kHz, with sox's
// comment tag), by a name beyond ASCII, have their whole length, and the MP3
// lame.exe makes of each is proved, or refused once it is cut.
TEST_F(WindowsAudioTest, FlacOggAndOpusRecordingsAreReadAndTheirMp3sProved) {
    wchar_t samples[4096];
    const DWORD length = GetEnvironmentVariableW(L"VELLOMAR_LINUX_SAMPLES", samples, 4096);
    ASSERT_TRUE(length > 0 && length < 4096) << "VELLOMAR_LINUX_SAMPLES names no folder";
    for (const char* extension : {".flac", ".ogg", ".opus"}) {
        SCOPED_TRACE(extension);
        const fs::path sample = fs::path(std::wstring(samples, length)) / (std::string("tone") + extension);
        ASSERT_TRUE(fs::exists(sample)) << Utf8(sample);
        fs::path source = m_dir / fs::path(u8"Flöte – Лебедь");
        source += extension;
        fs::copy_file(sample, source, fs::copy_options::overwrite_existing);

        const RecordingLength recording = LengthOfRecording(Utf8(source));
        ASSERT_TRUE(recording.Known) << recording.Error;
        EXPECT_EQ(recording.SampleRate, 48000);
        EXPECT_EQ(recording.Frames, 48000);

        const fs::path mp3 = m_dir / fs::path(u8"Flöte – Лебедь.mp3");
        ASSERT_TRUE(Encode({"-b", "128"}, source, mp3));
        const vellomar::Mp3Proof whole = ProveMp3(Utf8(mp3), recording);
        EXPECT_TRUE(whole.Whole) << whole.Reason;
        fs::resize_file(mp3, fs::file_size(mp3) / 2);
        const vellomar::Mp3Proof cut = ProveMp3(Utf8(mp3), recording);
        EXPECT_FALSE(cut.Whole);
        EXPECT_NE(cut.Reason.find("of a 1.0 s recording"), std::string::npos) << cut.Reason;
        fs::remove(mp3);
    }
}

TEST_F(WindowsAudioTest, TheRealEncodersMp3IsProvedOrRefused) {
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        std::int64_t claimedBytes;                   // of a 3 s WAV; negative: honest
        std::function<void(const fs::path&)> damage; // applied to the MP3, when set
        bool whole;
        const char* reasonPart;
    };
    const auto cutInHalf = [](const fs::path& mp3) { fs::resize_file(mp3, fs::file_size(mp3) / 2); };
    const Case cases[] = {
        {"CBR", {"-b", "128"}, -1, {}, true, ""},
        {"VBR without LAME tag", {"-V", "4", "-t"}, -1, {}, true, ""},
        {"mono, resampled", {"-m", "m", "-b", "32"}, -1, {}, true, ""},
        // An ID3 comment frame once sent the Windows libmpg123 into an endless loop.
        {"with an ID3 comment", {"-b", "128", "--tc", "Processed by SoX"}, -1, {}, true, ""},
        {"WAV claiming 1 s of 3 s",
         {"-b", "128"},
         kBytesPerSecond,
         {},
         false,
         "the header says 1.0 s, the file holds 3.0 s"},
        {"MP3 cut in half", {"-b", "128"}, -1, cutInHalf, false, "of a 3.0 s recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path wav = ToneWav(3.0, c.claimedBytes);
        const fs::path mp3 = m_dir / fs::path(u8"Sängerin - Лебедь.mp3");
        ASSERT_TRUE(Encode(c.switches, wav, mp3));
        if (c.damage)
            c.damage(mp3);

        const vellomar::Mp3Proof proof = ProveMp3(Utf8(mp3), LengthOfRecording(Utf8(wav)));

        EXPECT_EQ(proof.Whole, c.whole) << proof.Reason;
        EXPECT_NE(proof.Reason.find(c.reasonPart), std::string::npos) << proof.Reason;
        fs::remove(mp3);
    }
}

// The command the run builds for a WAV, started by the process layer:
// lame.exe's UTF-16 entry point gets each argument as typed (quotes, letters
// beyond the ANSI code page) and writes the MP3 beside the WAV with its tags.
TEST_F(WindowsAudioTest, LameExeTakesTheBuiltCommandAsTyped) {
    const fs::path wav = ToneWav(0.5);
    vellomar::TEncodeSettings settings;
    settings.Location = Utf8(m_lame);
    settings.ID3TitleByFileName = false;
    settings.ID3ArtistByFileName = false;
    settings.ID3Title = "a\" --tb \"x Лебедь";
    settings.ID3Artist = "Öresund";
    const vellomar::EncoderCommand command =
        vellomar::BuildFileCommand(vellomar::BuildBaseCommand(settings), Utf8(wav), settings);

    const vellomar::EncoderOutcome outcome = RunEncoderDespiteWine(command.Arguments());

    ASSERT_TRUE(outcome.Succeeded()) << outcome.StartError << " exit " << outcome.ExitCode;
    const fs::path mp3 = m_dir / fs::path(u8"Sängerin - Лебедь.mp3");
    ASSERT_TRUE(fs::exists(mp3));
    TagLib::FileRef file(mp3.c_str());
    ASSERT_FALSE(file.isNull());
    EXPECT_EQ(file.tag()->title().to8Bit(true), "a\" --tb \"x Лебедь");
    EXPECT_EQ(file.tag()->artist().to8Bit(true), "Öresund");
}

TEST_F(WindowsAudioTest, ASourcesTagsAreReadByItsWideName) {
    const fs::path wav = ToneWav(0.5);
    {
        TagLib::FileRef file(wav.c_str());
        ASSERT_FALSE(file.isNull());
        file.tag()->setTitle(TagLib::String("Jóga", TagLib::String::UTF8));
        file.tag()->setArtist(TagLib::String("Öresund", TagLib::String::UTF8));
        file.tag()->setTrack(7);
        ASSERT_TRUE(file.save());
    }
    const vellomar::SourceTags tags = vellomar::ReadSourceTags(Utf8(wav));
    EXPECT_EQ(tags.Title, "Jóga");
    EXPECT_EQ(tags.Artist, "Öresund");
    EXPECT_EQ(tags.Track, 7);
}

} // namespace
