/*
 * Checks how the length of a recording is measured and how an MP3 is then judged whole or not
 * against it. A test writes a WAV or other audio file, sometimes with a false data size in its
 * header, encodes it through RunEncoderProcess, and hands the MP3 together with LengthOfRecording
 * of the source to ProveMp3. The length must come from what the file holds, since an encoder that
 * believes a false header stops early and still reports success. Tests that encode with the real
 * program need lame at a fixed path, while one drives the fake encoder instead.
 */
#include "EncoderProcess.h"
#include "Mp3Proof.h"
#include "RecordingLength.h"
#include "WavHeaderEdits.h"
#include "WavWriter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sndfile.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using vellomar::LengthOfRecording;
using vellomar::ProveMp3;
using vellomar::RecordingLength;
using vellomar::testing::AppendToFile;
using vellomar::testing::SetWavDataSize;
using vellomar::testing::WriteToneWav;

namespace {

constexpr const char* kLame = "/usr/bin/lame";
// 16-bit stereo.
constexpr std::uint32_t kBytesPerSecond = 44100 * 4;
// Twelve bytes: the tag, a little-endian size of 4, and "INFO". The length is passed explicitly
// because the text contains zero bytes. Twelve bytes also make three 16-bit stereo frames, which a
// case below counts on.
const std::string kListChunk = std::string("LIST\x04\0\0\0INFO", 12);

// Audio of another format, written by libsndfile: `seconds` of silence.
bool WriteWithSndfile(const std::string& path, int format, int sampleRate, int channels, double seconds) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    // The product is cut to whole frames before it is multiplied by the channels: 0.5 s at 22050
    // Hz mono gives 11025 samples, and 1 s at 48000 Hz stereo gives 96000 samples, or 48000
    // frames.
    const std::vector<short> silence(static_cast<std::size_t>(seconds * sampleRate) * channels, 0);
    const auto frames = static_cast<sf_count_t>(silence.size() / channels);
    const bool ok = sf_writef_short(file, silence.data(), frames) == frames;
    // The file is closed even after a short write, and a failed close counts as failure too, since
    // data may be written as late as that.
    return sf_close(file) == 0 && ok;
}

// Each test gets a folder with a random name, so runs side by side do not meet, and the folder
// goes away with everything in it.
class Mp3ProofTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("vellomar-proof-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    // A tone WAV whose data size field says `claimedBytes` (kept when negative).
    std::string ToneWav(const std::string& name, double seconds, std::int64_t claimedBytes = -1,
                        int sampleRate = 44100, int channels = 2) {
        const std::string path = PathOf(name);
        EXPECT_TRUE(WriteToneWav(path, seconds, sampleRate, channels));
        // The claim is a 64-bit number so that 0xFFFFFFFF remains a possible claim while negative
        // values can mean "leave the header alone".
        if (claimedBytes >= 0) {
            EXPECT_TRUE(SetWavDataSize(path, static_cast<std::uint32_t>(claimedBytes)));
        }
        return path;
    }

    // True means only that the encoder ended with success; whether the MP3 is whole is left to
    // ProveMp3. Switches go before the two file names, and the fake encoder is called in the same
    // way.
    static bool Encode(const std::string& encoder, const std::vector<std::string>& switches,
                       const std::string& wav, const std::string& mp3) {
        std::vector<std::string> arguments{encoder, "--quiet"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        arguments.insert(arguments.end(), {wav, mp3});
        return vellomar::RunEncoderProcess(arguments).Succeeded();
    }

    fs::path m_dir;
};

// A header may claim nothing, too little or too much, yet the 2 s tone must always come out as
// 88200 frames. When the length is unknown, Error must say why; when it is known, Error must be
// empty.
TEST_F(Mp3ProofTest, RecordingLengthIsWhatTheFileHolds) {
    struct Case {
        const char* name;
        // Called inside the loop, after the folder has been emptied, which is why many cases can
        // use the same file name.
        std::function<std::string()> make; // writes the file, gives its path
        bool known;
        std::int64_t frames;
        int sampleRate;
    };
    const Case cases[] = {
        {"honest WAV", [&] { return ToneWav("a.wav", 2.0); }, true, 88200, 44100},
        {"data size 0", [&] { return ToneWav("a.wav", 2.0, 0); }, true, 88200, 44100},
        {"data size 0xFFFFFFFF", [&] { return ToneWav("a.wav", 2.0, 0xFFFFFFFF); }, true, 88200, 44100},
        {"claims 0.5 s of 2 s", [&] { return ToneWav("a.wav", 2.0, kBytesPerSecond / 2); }, true, 88200,
         44100},
        {"claims more than the file holds", [&] { return ToneWav("a.wav", 2.0, 10 * kBytesPerSecond); }, true,
         88200, 44100},
        {"data followed by a LIST chunk",
         [&] {
             // The header is honest here, so the audio ends where the chunk begins and the count
             // stays at 88200.
             const std::string path = ToneWav("a.wav", 2.0);
             AppendToFile(path, kListChunk);
             return path;
         },
         true, 88200, 44100},
        // The chunk lies after audio the header did not claim, so it counts as audio: three frames.
        {"claim cut short, then a LIST chunk",
         [&] {
             // The header claims 88,200 bytes of 352,800. With the chunk, 352,812 bytes follow the
             // header, and at 4 bytes a frame that makes 88203.
             const std::string path = ToneWav("a.wav", 2.0, kBytesPerSecond / 2);
             AppendToFile(path, kListChunk);
             return path;
         },
         true, 88203, 44100},
        {"odd trailing byte",
         [&] {
             // One byte is less than a 4-byte frame, so it adds nothing to the count.
             const std::string path = ToneWav("a.wav", 2.0);
             AppendToFile(path, std::string(1, '\0'));
             return path;
         },
         true, 88200, 44100},
        {"8 kHz mono WAV", [&] { return ToneWav("a.wav", 1.0, -1, 8000, 1); }, true, 8000, 8000},
        {"FLAC",
         [&] {
             const std::string path = PathOf("a.flac");
             EXPECT_TRUE(WriteWithSndfile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 1.0));
             return path;
         },
         true, 48000, 48000},
        {"AIFF",
         [&] {
             const std::string path = PathOf("a.aiff");
             EXPECT_TRUE(WriteWithSndfile(path, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 1, 0.5));
             return path;
         },
         true, 11025, 22050},
        {"float WAV",
         [&] {
             const std::string path = PathOf("a.wav");
             EXPECT_TRUE(WriteWithSndfile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 0.5));
             return path;
         },
         true, 22050, 44100},
        {"24-bit extensible WAV",
         [&] {
             const std::string path = PathOf("a.wav");
             EXPECT_TRUE(WriteWithSndfile(path, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 48000, 2, 0.5));
             return path;
         },
         true, 24000, 48000},
        // A block holds 1017 frames here, so this WAV is read by libsndfile,
        // which counts the last block whole: 11 blocks.
        {"IMA ADPCM WAV",
         [&] {
             // Half a second at 22050 Hz is 11025 frames, which fill ten blocks and part of an
             // eleventh, so 11 * 1017 = 11187 frames are reported.
             const std::string path = PathOf("a.wav");
             EXPECT_TRUE(WriteWithSndfile(path, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050, 1, 0.5));
             return path;
         },
         true, 11 * 1017, 22050},
        {"text file named .flac",
         [&] {
             const std::string path = PathOf("a.flac");
             std::ofstream(path) << "not audio at all\n";
             return path;
         },
         false},
        {"missing file", [&] { return PathOf("missing.wav"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the folder also makes sure that "missing.wav" is missing and that no case reads
        // the file of the one before.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const RecordingLength length = LengthOfRecording(c.make());
        EXPECT_EQ(length.Known, c.known);
        if (c.known) {
            EXPECT_EQ(length.Frames, c.frames);
            EXPECT_EQ(length.SampleRate, c.sampleRate);
            EXPECT_TRUE(length.Error.empty()) << length.Error;
        } else {
            EXPECT_FALSE(length.Error.empty());
        }
    }
}

// Guards against false alarms: complete MP3s must pass with and without the LAME tag, at constant
// and variable bit rate, and when the MP3 has another sample rate than the WAV.
TEST_F(Mp3ProofTest, LameOutputOfAnHonestWavIsWhole) {
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        // Cases that leave out the last two members get CD rate and stereo.
        int sampleRate = 44100;
        int channels = 2;
    };
    const Case cases[] = {
        {"CBR", {"-b", "128"}},
        {"CBR without LAME tag", {"-b", "128", "-t"}},
        {"VBR", {"-V", "4"}},
        {"VBR without LAME tag", {"-V", "4", "-t"}},
        {"mono", {"-m", "m", "-b", "64"}},
        {"32 kbit/s, resampled", {"-b", "32"}},
        {"resampled to 8 kHz, without LAME tag", {"--resample", "8", "-b", "8", "-t"}},
        {"8 kHz mono source", {"-b", "16"}, 8000, 1},
        // Resampled to 24 kHz: of all settings tried, the longest tail past the recording.
        {"48 kHz, VBR 9 without LAME tag", {"-V", "9", "-t"}, 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Names beyond ASCII: both files are opened by UTF-8 path.
        const std::string wav = ToneWav("S\xC3\xA4ngerin - Lied.wav", 2.0, -1, c.sampleRate, c.channels);
        // A hex escape takes in every hex digit that follows. Here the n ends it; a letter from a
        // to f in that place would need the literal to be split.
        const std::string mp3 = PathOf("S\xC3\xA4ngerin - Lied.mp3");
        ASSERT_TRUE(Encode(kLame, c.switches, wav, mp3));
        const vellomar::Mp3Proof proof = ProveMp3(mp3, LengthOfRecording(wav));
        EXPECT_TRUE(proof.Whole) << proof.Reason;
    }
}

// Shows why success of the encoder is not enough: lame encodes only what the header claims and the
// run still succeeds. With a claim of 176,400 bytes, one second, the MP3 holds 1.0 s, while
// LengthOfRecording still finds 3.0 s.
TEST_F(Mp3ProofTest, LameOutputOfAWavClaimingTooLittleIsNotWhole) {
    struct Case {
        const char* name;
        std::uint32_t claimedBytes;
        const char* reason;
    };
    const Case cases[] = {
        {"claims nothing", 0, "the MP3 holds 0.0 s of a 3.0 s recording"},
        {"claims 1 s of 3 s", kBytesPerSecond, "the MP3 holds 1.0 s of a 3.0 s recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wav = ToneWav("a.wav", 3.0, c.claimedBytes);
        const std::string mp3 = PathOf("a.mp3");
        ASSERT_TRUE(Encode(kLame, {"-b", "128"}, wav, mp3));
        const vellomar::Mp3Proof proof = ProveMp3(mp3, LengthOfRecording(wav));
        EXPECT_FALSE(proof.Whole);
        EXPECT_EQ(proof.Reason, c.reason);
    }
}

TEST_F(Mp3ProofTest, DamagedOrMissingMp3IsNotWhole) {
    const std::string wav = ToneWav("a.wav", 3.0);
    // Measured once, because the damage below touches only the MP3 and the WAV stays as it is.
    const RecordingLength recording = LengthOfRecording(wav);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage; // applied to a whole CBR MP3
        const char* reasonPart;
    };
    const Case cases[] = {
        {"cut in half", [](const std::string& mp3) { fs::resize_file(mp3, fs::file_size(mp3) / 2); },
         "of a 3.0 s recording"},
        {"junk", [](const std::string& mp3) { std::ofstream(mp3, std::ios::trunc) << "RIFF no MP3 data\n"; },
         "the MP3 cannot be decoded: it holds no MPEG audio"},
        {"missing", [](const std::string& mp3) { fs::remove(mp3); }, "the MP3 cannot be opened: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mp3 = PathOf("a.mp3");
        // Encoded anew for each case, since the damage done by the case before cannot be undone.
        ASSERT_TRUE(Encode(kLame, {"-b", "128"}, wav, mp3));
        c.damage(mp3);
        const vellomar::Mp3Proof proof = ProveMp3(mp3, recording);
        EXPECT_FALSE(proof.Whole);
        // Only part of the reason is compared: for the halved file the length still held is left
        // open, and for the missing one whatever follows the colon.
        EXPECT_NE(proof.Reason.find(c.reasonPart), std::string::npos) << proof.Reason;
    }
}

// The MP3 itself is complete here. With no length to compare it with, the answer must still be
// "not whole", and the reason must pass on the error from the measurement.
TEST_F(Mp3ProofTest, UnknownRecordingLengthIsNotWhole) {
    const std::string wav = ToneWav("a.wav", 1.0);
    const std::string mp3 = PathOf("a.mp3");
    ASSERT_TRUE(Encode(kLame, {"-b", "128"}, wav, mp3));
    const RecordingLength unreadable = LengthOfRecording(PathOf("missing.wav"));

    const vellomar::Mp3Proof proof = ProveMp3(mp3, unreadable);
    EXPECT_FALSE(proof.Whole);
    EXPECT_EQ(proof.Reason.rfind("the length of the recording could not be read (", 0), 0u) << proof.Reason;
    EXPECT_NE(proof.Reason.find(unreadable.Error), std::string::npos) << proof.Reason;
}

// Both modes end with success, so only the proof can tell them apart. Other tests that use the
// fake can rely on "write" giving an MP3 that passes and "half" giving one that does not.
TEST_F(Mp3ProofTest, FakeEncoderWritesAWholeMp3OnlyInItsWriteMode) {
    const char* fake = std::getenv("VELLOMAR_FAKE_LAME");
    ASSERT_NE(fake, nullptr) << "VELLOMAR_FAKE_LAME is not set";
    const std::string wav = ToneWav("a.wav", 3.0);
    // The mode reaches the fake through the environment. This fixture does not clear it in
    // TearDown, so the test removes the variable itself after the loop.
    for (const auto& [mode, whole] : {std::pair{"write", true}, std::pair{"half", false}}) {
        SCOPED_TRACE(mode);
        ::setenv("FAKE_LAME_MODE", mode, 1);
        const std::string mp3 = PathOf("a.mp3");
        ASSERT_TRUE(Encode(fake, {"-b", "128"}, wav, mp3));
        const vellomar::Mp3Proof proof = ProveMp3(mp3, LengthOfRecording(wav));
        EXPECT_EQ(proof.Whole, whole) << proof.Reason;
    }
    ::unsetenv("FAKE_LAME_MODE");
}

} // namespace
