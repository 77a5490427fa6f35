#include "CommandLine.h"
#include "EncodeMessages.h"
#include "EncoderProcess.h"
#include "LameModes.h"
#include "Mp3Proof.h"
#include "OddRecordings.h"
#include "RecordingEstimate.h"
#include "RecordingLength.h"
#include "WavHeaderEdits.h"
#include "WavWriter.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sndfile.h>
#include <string>
#include <thread>
#include <vector>

// Reads of one file fail from a given offset on, as a disk's bad sector or
// a dropped network share fails them: this executable's fread stands in for
// the C library's and hands every other read on.
namespace {
// Names the file by device and inode because fread is handed a stream and no path. The tests fill
// it by position, so the order of the members matters, and assigning {} puts From back to -1,
// which switches the failures off.
struct FailingReads {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t From = -1; // no failing reads while negative
} g_failing;
} // namespace

// Serves the items that lie wholly before From and fails from there on. With From at 500, a read
// of 200 single bytes at offset 400 has room for 100: it delivers those, marks the stream as
// failed and returns 100. The next read has no room left and returns 0 without touching the file.
extern "C" size_t fread(void* into, size_t size, size_t count, FILE* stream) {
    using Fread = size_t (*)(void*, size_t, size_t, FILE*);
    // RTLD_NEXT looks for the symbol after this executable in the search order; calling fread by
    // name here would only call this function again. The static is initialised once, and safely so
    // when two threads read at the same time.
    static const auto real = reinterpret_cast<Fread>(dlsym(RTLD_NEXT, "fread"));
    struct stat st{};
    // From is tested first, so while nothing is armed a read costs no fstat. Whichever path or
    // stream the file was opened through, the device and inode match.
    if (g_failing.From >= 0 && fstat(fileno(stream), &st) == 0 && st.st_dev == g_failing.Device &&
        st.st_ino == g_failing.Inode) {
        const off_t at = ftello(stream);
        // Bytes still readable before the failing offset. Past it the difference would be
        // negative, and the cast to size_t below would turn that into a huge count, hence the 0.
        const off_t room = at < g_failing.From ? g_failing.From - at : 0;
        // Only complete items count: room for 10 bytes holds 2 items of 4. The test for 0 keeps
        // the division defined.
        const size_t whole = size == 0 ? 0 : static_cast<size_t>(room) / size;
        // A read that ends exactly at From is not cut: with 100 bytes of room and 100 asked for,
        // whole equals count and the call goes through below.
        if (whole < count) {
            const size_t got = whole == 0 ? 0 : real(into, size, whole, stream);
            // Sets glibc's own error flag in the stream, so that ferror() reports a failure. A
            // short count alone would look the same as the end of the file.
            stream->_flags |= _IO_ERR_SEEN;
            // Set after the real read, which could otherwise leave another value behind. The tests
            // look for the text of this very error in the reasons.
            errno = EIO;
            return got;
        }
    }
    return real(into, size, count, stream);
}

namespace fs = std::filesystem;
using vellomar::LengthOfRecording;
using vellomar::ProveMp3;
using vellomar::RecordingLength;
using namespace vellomar::testing;
using vellomar::testing::AppendToFile;
using vellomar::testing::SetWavDataSize;
using vellomar::testing::WriteToneWav;

namespace {

// The tests that encode with it need a lame at this path; without one their ASSERT on Encode stops
// them before anything is proven.
constexpr const char* kLame = "/usr/bin/lame";
// 16-bit stereo.
constexpr std::uint32_t kBytesPerSecond = 44100 * 4;
// The length of 12 is given because the size field contains zero bytes: built from the literal
// alone, the string would end after \x04. The field is little-endian and says 4, just the INFO
// that follows.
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
    // The cast cuts to whole frames before multiplying by the channels, so the buffer holds no
    // partial frame: 0.5 s at 22050 Hz gives 11025 frames. Shorts serve every format here, since
    // libsndfile converts them to the file's own sample type.
    const std::vector<short> silence(static_cast<std::size_t>(seconds * sampleRate) * channels, 0);
    const auto frames = static_cast<sf_count_t>(silence.size() / channels);
    // sf_writef_short counts frames, not single samples, hence the division by the channels above.
    const bool ok = sf_writef_short(file, silence.data(), frames) == frames;
    // Closing stands first in the condition so that the file is closed after a short write too.
    // Its result counts because closing completes the file.
    return sf_close(file) == 0 && ok;
}

// Gives each test an empty directory under a random name, so that runs side by side don't
// overwrite each other's a.wav, and removes it with all its files afterwards.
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
        // EXPECT and not ASSERT, here and in the other helpers that return a path: a fatal
        // assertion returns void, which does not compile in a function with a result.
        EXPECT_TRUE(WriteToneWav(path, seconds, sampleRate, channels));
        // Zero is a claim under test, so only a negative value can mean "leave it". The parameter
        // has 64 bits so that 0xFFFFFFFF stays positive; as a signed 32-bit value it would be -1
        // and be taken for no claim.
        if (claimedBytes >= 0) {
            EXPECT_TRUE(SetWavDataSize(path, static_cast<std::uint32_t>(claimedBytes)));
        }
        return path;
    }

    // True says only that the encoder process succeeded, nothing about what the MP3 holds: several
    // tests below need a success here and then a failed proof. Inputs go last, the WAV before the
    // MP3, after all switches.
    static bool Encode(const std::string& encoder, const std::vector<std::string>& switches,
                       const std::string& wav, const std::string& mp3) {
        std::vector<std::string> arguments{encoder, "--quiet"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        arguments.insert(arguments.end(), {wav, mp3});
        return vellomar::RunEncoderProcess(arguments).Succeeded();
    }

    fs::path m_dir;
};

// What the proof takes as a recording: its length where both readers agree
// and the file holds what its header claims, else why not.
TEST_F(Mp3ProofTest, RecordingLengthIsWhatTheFileHoldsWhereBothReadersAgree) {
    // The file is written by a function, not while the table is built, because most cases use the
    // same name a.wav and would overwrite one another. The sample rate is compared only where the
    // length is known.
    struct Case {
        const char* name;
        std::function<std::string()> make; // writes the file, gives its path
        std::int64_t frames;               // -1: not known
        int sampleRate;
        const char* error = ""; // the start of the reason, when not known
    };
    // Turns a writer that takes a path and returns success into a make function. The inner lambda
    // holds copies of name and write, as it is called long after this call has returned.
    const auto made = [&](const char* name, auto write) {
        return [this, name, write] {
            const std::string path = PathOf(name);
            EXPECT_TRUE(write(path));
            return path;
        };
    };
    const std::string readDifferently = "the WAV's chunks and libsndfile read it differently: its chunks: ";
    // Expected lengths are seconds times sample rate: 2.0 s at 44100 Hz are 88200 frames. Claims
    // are in bytes, 4 to a frame: kBytesPerSecond / 2 is 88200 bytes, or 0.5 s, while the 2.0 s of
    // tone take 352800.
    const Case cases[] = {
        {"honest WAV", [&] { return ToneWav("a.wav", 2.0); }, 88200, 44100},
        // libsndfile takes a size of 0 at its word; ours runs to the end of the file.
        {"data size 0", [&] { return ToneWav("a.wav", 2.0, 0); }, -1, 0,
         "the WAV's chunks and libsndfile read it differently: its chunks: Signed 16 bit PCM, 2 channels, "
         "44100 "
         "Hz, 2.000 s; libsndfile: Signed 16 bit PCM, 2 channels, 44100 Hz, 0.000 s"},
        {"data size 0xFFFFFFFF", [&] { return ToneWav("a.wav", 2.0, 0xFFFFFFFF); }, 88200, 44100},
        {"claims 0.5 s of 2 s", [&] { return ToneWav("a.wav", 2.0, kBytesPerSecond / 2); }, -1, 0,
         "the header says 0.5 s, the file holds 2.0 s"},
        {"claims more than the file holds", [&] { return ToneWav("a.wav", 2.0, 10 * kBytesPerSecond); }, -1,
         0, "the header says 10.0 s, the file holds 2.0 s"},
        {"data followed by a LIST chunk",
         [&] {
             // The 12 bytes appended would make 3 more frames if they were counted as sound; the
             // expected length stays at 88200.
             const std::string path = ToneWav("a.wav", 2.0);
             AppendToFile(path, kListChunk);
             return path;
         },
         88200, 44100},
        {"claim cut short, then a LIST chunk",
         [&] {
             // The claimed data ends after 88200 bytes, in the middle of the tone. What stands
             // there, where a chunk would begin, is samples; the real LIST chunk comes 264600
             // bytes later and must not make the short claim look right.
             const std::string path = ToneWav("a.wav", 2.0, kBytesPerSecond / 2);
             AppendToFile(path, kListChunk);
             return path;
         },
         -1, 0, "the header says 0.5 s, the file holds 2.0 s"},
        {"odd trailing byte",
         [&] {
             // One byte is less than a frame of 4 bytes and less than a chunk header of 8, so it
             // changes neither the length nor the verdict.
             const std::string path = ToneWav("a.wav", 2.0);
             AppendToFile(path, std::string(1, '\0'));
             return path;
         },
         88200, 44100},
        {"8 kHz mono WAV", [&] { return ToneWav("a.wav", 1.0, -1, 8000, 1); }, 8000, 8000},
        {"FLAC",
         [&] {
             const std::string path = PathOf("a.flac");
             EXPECT_TRUE(WriteWithSndfile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 1.0));
             return path;
         },
         48000, 48000},
        {"FLAC written into a pipe", made("a.flac", [](auto p) { return WriteStreamedFlac(p, 1.5); }), 66150,
         44100},
        {"AIFF",
         [&] {
             const std::string path = PathOf("a.aiff");
             EXPECT_TRUE(WriteWithSndfile(path, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 1, 0.5));
             return path;
         },
         11025, 22050},
        {"float WAV",
         [&] {
             const std::string path = PathOf("a.wav");
             EXPECT_TRUE(WriteWithSndfile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 0.5));
             return path;
         },
         22050, 44100},
        {"24-bit extensible WAV",
         [&] {
             const std::string path = PathOf("a.wav");
             EXPECT_TRUE(WriteWithSndfile(path, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 48000, 2, 0.5));
             return path;
         },
         24000, 48000},
        // A block holds 1017 frames here; libsndfile reads the last block whole: 11 blocks.
        {"IMA ADPCM WAV",
         made("a.wav", [](auto p) { return WriteCompressedWav(p, SF_FORMAT_IMA_ADPCM, 0.5); }), 11 * 1017,
         22050},
        {"IMA ADPCM WAV claiming half",
         made("a.wav", [](auto p) { return WriteCompressedWav(p, SF_FORMAT_IMA_ADPCM, 2.0, 0.5); }), -1, 0,
         "the header says 1.0 s, the file holds 2.0 s"},
        // 320 frames a block, the last filled up.
        {"GSM 6.10 WAV", made("a.wav", [](auto p) { return WriteCompressedWav(p, SF_FORMAT_GSM610, 1.0); }),
         70 * 320, 22050},
        {"GSM 6.10 WAV claiming half",
         made("a.wav", [](auto p) { return WriteCompressedWav(p, SF_FORMAT_GSM610, 2.0, 0.5); }), -1, 0,
         "the header says 1.0 s, the file holds 2.0 s"},
        {"RF64", made("a.wav", [](auto p) { return WriteRf64(p, 1.0); }), 44100, 44100},
        {"RF64, ds64 size never written", made("a.wav", [](auto p) { return WriteRf64(p, 1.0, 0.0); }), -1, 0,
         "the WAV's chunks and libsndfile read it differently: its chunks: Signed 16 bit PCM, 2 channels, "
         "44100 "
         "Hz, 1.000 s; libsndfile: "},
        {"RF64 claiming half", made("a.wav", [](auto p) { return WriteRf64(p, 2.0, 0.5); }), -1, 0,
         "the header says 1.0 s, the file holds 2.0 s"},
        {"data before fmt", made("a.wav", [](auto p) { return WriteFloatDataBeforeFormat(p, 1.0); }), -1, 0,
         "the WAV's chunks and libsndfile read it differently: its chunks: 32 bit float, 1 channel, 44100 "
         "Hz, "
         "1.000 s; libsndfile: refuses it ("},
        {"two fmt chunks", made("a.wav", [](auto p) { return WriteFloatWithTwoFormats(p, 1.0); }), -1, 0,
         "the WAV's chunks and libsndfile read it differently: its chunks: it has two fmt chunks; "
         "libsndfile: "},
        // A second data chunk that libsndfile passes over: its sound would be
        // in no MP3. Our chunk walk's refusal stands even where libsndfile's
        // reading agrees with the first chunk's.
        {"two data chunks",
         made("a.wav",
              [](auto p) {
                  // Both data chunks are well formed and of equal length, so nothing but their
                  // number can be the reason for the refusal.
                  return WriteRiff(p, {{"fmt ", FormatBody(1, 2, 44100, 16)},
                                       {"data", ToneSamples(1.0, 44100, 2, 16)},
                                       {"data", ToneSamples(1.0, 44100, 2, 16)}});
              }),
         -1, 0, "the WAV's chunks and libsndfile read it differently: its chunks: it has two data chunks; "
                "libsndfile: "},
        {"cut short", made("a.wav", [](auto p) { return WriteCutShortWav(p, 3.0); }), -1, 0,
         "the header says 3.0 s, the file holds 1.5 s"},
        {"odd data without its pad byte, then an id3 chunk",
         made("a.wav", [](auto p) { return WriteUnpaddedOddDataWithId3(p, 2.0); }), 88201, 44100},
        // Every chunk must end inside the file: the edge, exactly.
        {"a chunk after the data ending at the end of the file",
         made("a.wav",
              [](auto p) {
                  // The last value is the size the chunk's header claims. The body INFOabcd has 8
                  // bytes, so a claim of 8 ends exactly with the file.
                  return WriteRiff(p, {{"fmt ", FormatBody(1, 2, 44100, 16)},
                                       {"data", ToneSamples(1.0, 44100, 2, 16)},
                                       {"LIST", "INFOabcd", true, 8}});
              }),
         44100, 44100},
        {"a chunk after the data running a byte past the end of the file",
         made("a.wav",
              [](auto p) {
                  // A claim of 9 for 8 bytes discredits the chunk, and its 16 bytes, header and
                  // body, count as audio that the header leaves out: 176400 + 16 = 176416.
                  return WriteRiff(p, {{"fmt ", FormatBody(1, 2, 44100, 16)},
                                       {"data", ToneSamples(1.0, 44100, 2, 16)},
                                       {"LIST", "INFOabcd", true, 9}});
              }),
         -1, 0, "the header says 176400 bytes of audio, the file holds 176416"},
        {"a chunk of no printable name after the data",
         made("a.wav",
              [](auto p) {
                  // The size is right here and only the \x01 in the name is wrong, yet the result
                  // is the same as for the overlong chunk: 16 bytes more than the header admits.
                  return WriteRiff(p, {{"fmt ", FormatBody(1, 2, 44100, 16)},
                                       {"data", ToneSamples(1.0, 44100, 2, 16)},
                                       {std::string("LI\x01T", 4), "INFOabcd"}});
              }),
         -1, 0, "the header says 176400 bytes of audio, the file holds 176416"},
        {"a chunk before the data running a byte past the end of the file",
         made("a.wav",
              [](auto p) {
                  // The claim covers the chunk's own 8 bytes, the 8 of the data chunk's header and
                  // 176400 of samples, which reaches the end of the file; the 1 goes past it. The
                  // reason names byte 36: 12 of RIFF header, then 8 + 16 for the fmt chunk.
                  return WriteRiff(p, {{"fmt ", FormatBody(1, 2, 44100, 16)},
                                       {"LIST", "INFOabcd", true, 8 + 8 + 176400 + 1},
                                       {"data", ToneSamples(1.0, 44100, 2, 16)}});
              }),
         -1, 0,
         "the WAV's chunks and libsndfile read it differently: its chunks: its chunk \"LIST\" at byte 36 "
         "runs "
         "past the end of the file; libsndfile: "},
        {"the same chunk ending at the end of the file",
         made("a.wav",
              [](auto p) {
                  // One byte less and the chunk is valid, but it swallows the data chunk whole.
                  // The walk steps from its start to the end of the file, so the reason becomes
                  // the lack of a data chunk.
                  return WriteRiff(p, {{"fmt ", FormatBody(1, 2, 44100, 16)},
                                       {"LIST", "INFOabcd", true, 8 + 8 + 176400},
                                       {"data", ToneSamples(1.0, 44100, 2, 16)}});
              }),
         -1, 0,
         "the WAV's chunks and libsndfile read it differently: its chunks: it has no data chunk; "
         "libsndfile: "},
        {"wrong block align", made("a.wav", [](auto p) { return WriteWrongBlockAlign(p, 2.0); }), 88200,
         44100},
        {"text file named .flac",
         [&] {
             const std::string path = PathOf("a.flac");
             // The stream is a temporary, closed at the end of this statement, so the text is on
             // disk before the path is returned and measured.
             std::ofstream(path) << "not audio at all\n";
             return path;
         },
         -1, 0, "the length of the recording could not be read (the file is not audio that can be read: "},
        {"missing file", [&] { return PathOf("missing.wav"); }, -1, 0,
         "the length of the recording could not be read (the file cannot be opened: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for every case, since they share names: a writer that failed must not leave the
        // previous case's file to be measured in its place.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const RecordingLength length = LengthOfRecording(c.make());
        EXPECT_EQ(length.Known, c.frames >= 0) << length.Error;
        if (c.frames >= 0) {
            EXPECT_EQ(length.Frames, c.frames);
            EXPECT_EQ(length.SampleRate, c.sampleRate);
            EXPECT_TRUE(length.Error.empty()) << length.Error;
        } else {
            // Finding the text at position 0 means the reason starts with it. The rest may be
            // libsndfile's or the system's wording, which the table leaves open.
            EXPECT_EQ(length.Error.rfind(c.error, 0), 0u) << length.Error;
        }
    }
}

// The settings change how the MP3's length relates to the recording's. Without the LAME tag a
// decoder is not told how much padding to drop, and with resampling the bare sample counts differ:
// 2.0 s are 88200 frames in the WAV but about 16000 at 8 kHz. All of them must still count as
// whole.
TEST_F(Mp3ProofTest, LameOutputOfAnHonestWavIsWhole) {
    struct Case {
        const char* name;
        std::vector<std::string> switches;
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
        const std::string mp3 = PathOf("S\xC3\xA4ngerin - Lied.mp3");
        ASSERT_TRUE(Encode(kLame, c.switches, wav, mp3));
        const vellomar::Mp3Proof proof = ProveMp3(mp3, LengthOfRecording(wav));
        EXPECT_TRUE(proof.Whole) << proof.Reason;
    }
}

// Lame has to report success in both cases, which is why its exit status cannot stand in for the
// proof. What fails the proof is the recording's own header, and its reason comes through word for
// word.
TEST_F(Mp3ProofTest, LameOutputOfAWavClaimingTooLittleIsNotWhole) {
    struct Case {
        const char* name;
        std::uint32_t claimedBytes;
        const char* reason;
    };
    const Case cases[] = {
        {"claims nothing", 0,
         "the WAV's chunks and libsndfile read it differently: its chunks: Signed 16 bit PCM, 2 channels, "
         "44100 "
         "Hz, 3.000 s; libsndfile: Signed 16 bit PCM, 2 channels, 44100 Hz, 0.000 s"},
        {"claims 1 s of 3 s", kBytesPerSecond, "the header says 1.0 s, the file holds 3.0 s"},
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
    // Measured once for all cases, as the damage touches only the MP3.
    const RecordingLength recording = LengthOfRecording(wav);
    struct Case {
        const char* name;
        // Gets the path of the finished MP3 and alters or removes the file in place.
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
        // Encoded anew each time, because the case before has cut, overwritten or deleted the
        // file.
        ASSERT_TRUE(Encode(kLame, {"-b", "128"}, wav, mp3));
        c.damage(mp3);
        const vellomar::Mp3Proof proof = ProveMp3(mp3, recording);
        EXPECT_FALSE(proof.Whole);
        // Searched for anywhere in the reason, since the first case names a part that does not
        // stand at its start.
        EXPECT_NE(proof.Reason.find(c.reasonPart), std::string::npos) << proof.Reason;
    }
}

// libsndfile keeps why an open failed for the whole process: the window's
// queue summary measures recordings while a run's proof reads one, and a
// failed open on the one thread must not lend its reason to the other.
TEST_F(Mp3ProofTest, AFailedOpenOnAnotherThreadLendsNoReason) {
    const std::string text = PathOf("text.wav");
    std::ofstream(text) << "not audio at all\n";
    // The reason as it reads with no other thread at work; each later one is compared with it in
    // full.
    const std::string alone = LengthOfRecording(text).Error;
    ASSERT_NE(alone.find("not audio"), std::string::npos) << alone;

    std::atomic<bool> done{false};
    // The loop tests done after the call, so at least one failing open takes place even if the
    // main thread finishes first.
    std::thread measuring([&] {
        do
            vellomar::EstimatedSeconds(PathOf("missing.wav")); // fails with a system error
        while (!done);
    });
    // Differing reasons are collected and judged after the join. Leaving the test early with the
    // thread still running would destroy a joinable std::thread, which ends the program.
    std::vector<std::string> lent;
    for (int i = 0; i < 300; ++i)
        if (std::string error = LengthOfRecording(text).Error; error != alone)
            lent.push_back(std::move(error));
    // Must come before the join, which would otherwise wait for a loop that has no other way to
    // end.
    done = true;
    measuring.join();
    // The message is evaluated only when the check fails, and then lent has a first element;
    // front() on an empty vector would be undefined.
    EXPECT_TRUE(lent.empty()) << lent.size() << " reasons lent, the first: " << lent.front();
}

// The MP3 is good and its own WAV is still there; only the length handed over belongs to a file
// that does not exist. The proof must turn on that and carry the recording's error inside its
// reason.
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

// A read that fails part way through a recording is no end of it: a length
// taken from the bytes read before would prove an MP3 that holds only them,
// from a lame that took the same failure for the end. An AIFF has no chunk
// walk of ours to disagree, so only the failed read tells.
TEST_F(Mp3ProofTest, AReadErrorInTheMiddleOfARecordingIsNoEnd) {
    for (const char* name : {"a.aiff", "a.wav"}) {
        SCOPED_TRACE(name);
        const std::string path = PathOf(name);
        const int format = std::string(name).ends_with(".aiff") ? SF_FORMAT_AIFF : SF_FORMAT_WAV;
        ASSERT_TRUE(WriteWithSndfile(path, format | SF_FORMAT_PCM_16, 44100, 2, 3.0));
        // Shows that the file reads well without the staged failure, so that the refusal below can
        // have no other cause.
        ASSERT_TRUE(LengthOfRecording(path).Known);
        struct stat st{};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // Three seconds take 529200 bytes of samples, so half the file lies far behind the header:
        // the file opens normally and the failure comes among the samples.
        g_failing = {st.st_dev, st.st_ino, st.st_size / 2};
        const RecordingLength length = LengthOfRecording(path);
        // Cleared before the checks, since the record outlives the test and would go on applying
        // to any file with the same device and inode.
        g_failing = {};
        EXPECT_FALSE(length.Known) << length.Frames << " frames";
        EXPECT_NE(length.Error.find(std::strerror(EIO)), std::string::npos) << length.Error;
    }
}

// Nor is it the end of an MP3: the proof fails with the system's reason.
TEST_F(Mp3ProofTest, AReadErrorInTheMiddleOfAnMp3FailsTheProof) {
    const std::string wav = ToneWav("a.wav", 3.0);
    const std::string mp3 = PathOf("a.mp3");
    ASSERT_TRUE(Encode(kLame, {"-b", "128"}, wav, mp3));
    // The recording is measured before the failure is armed, and the next line proves the MP3
    // whole, so the later verdict differs only by the failed read.
    const RecordingLength recording = LengthOfRecording(wav);
    ASSERT_TRUE(ProveMp3(mp3, recording).Whole);
    struct stat st{};
    // The MP3 has to exist by now: its inode and size are what the failure is aimed at.
    ASSERT_EQ(stat(mp3.c_str(), &st), 0);
    g_failing = {st.st_dev, st.st_ino, st.st_size / 2};
    const vellomar::Mp3Proof proof = ProveMp3(mp3, recording);
    g_failing = {};
    EXPECT_FALSE(proof.Whole);
    EXPECT_EQ(proof.Reason, vellomar::CannotDecodeMp3(std::strerror(EIO)));
}

// The MP3 may be longer than its recording by what lame adds (under 3.5
// frames), shorter by a few samples at most. A default MP3 carries a LAME
// tag, so it decodes to exactly the recording's length; proving it against
// a copy of the recording cut short or drawn out makes it longer or shorter.
TEST_F(Mp3ProofTest, AnMp3MayRunOnlyALittleLongerAndHardlyShorter) {
    // Samples in one MPEG-1 Layer III frame, the kind lame writes at 44100 Hz.
    constexpr int kFrame = 1152;
    constexpr int kRecording = 80 * kFrame;
    const std::string wav = PathOf("a.wav");
    const std::string mp3 = PathOf("a.mp3");
    // The extra half frame absorbs rounding: 92160 / 44100 * 44100 may come out a hair below 92160
    // and lose a frame when cut to a whole number. The count for each case is asserted below.
    ASSERT_TRUE(WriteToneWav(wav, (kRecording + 0.5) / 44100));
    ASSERT_TRUE(Encode(kLame, {"-b", "128"}, wav, mp3));
    ASSERT_TRUE(ProveMp3(mp3, LengthOfRecording(wav)).Whole);
    struct Case {
        const char* name;
        int recordingFrames; // of the recording proven against
        bool whole;
    };
    // The MP3 holds 92160 samples. Against a recording 3 frames shorter it has 3456 too many,
    // within the 3.5 frames or 4032 samples allowed; 4 frames make 4608 and are refused. In the
    // other direction 3 samples are forgiven and 40 are not.
    const Case cases[] = {
        {"3 MPEG frames longer", kRecording - 3 * kFrame, true},
        {"4 MPEG frames longer", kRecording - 4 * kFrame, false},
        {"20 MPEG frames longer", kRecording - 20 * kFrame, false},
        {"3 samples shorter", kRecording + 3, true},
        {"40 samples shorter", kRecording + 40, false},
        {"a frame shorter", kRecording + kFrame, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same tone, as long as the case needs: its start is the MP3's.
        const std::string other = PathOf("other.wav");
        ASSERT_TRUE(WriteToneWav(other, (c.recordingFrames + 0.5) / 44100));
        const RecordingLength recording = LengthOfRecording(other);
        // The cases hang on single samples, so the writer must have hit the intended length
        // exactly before the verdict means anything.
        ASSERT_EQ(recording.Frames, c.recordingFrames);
        const vellomar::Mp3Proof proof = ProveMp3(mp3, recording);
        EXPECT_EQ(proof.Whole, c.whole) << proof.Reason;
        // The opening words tie the refusal to the length, as the sound is the same in every case.
        if (!c.whole) {
            EXPECT_EQ(proof.Reason.rfind("the MP3 holds ", 0), 0u) << proof.Reason;
        }
    }
}

// A damaged frame in the middle makes the decoder lose its way: the proof
// fails there instead of letting the decoder skip ahead.
TEST_F(Mp3ProofTest, ADecoderErrorFailsTheProof) {
    const std::string wav = ToneWav("a.wav", 3.0);
    const RecordingLength recording = LengthOfRecording(wav);
    // Four bytes wipe out just one frame's header and leave its contents; 900 cover more than two
    // whole frames of at most 418 bytes.
    for (const std::size_t damagedBytes : {std::size_t{4}, std::size_t{900}}) {
        SCOPED_TRACE(damagedBytes);
        const std::string mp3 = PathOf("a.mp3");
        ASSERT_TRUE(Encode(kLame, {"-b", "128"}, wav, mp3));
        {
            // The block closes the file, and so writes out the damage, before the proof opens it.
            std::fstream file(mp3, std::ios::binary | std::ios::in | std::ios::out);
            // At 128 kbit/s a frame is 417 or 418 bytes: the middle of the file is in some frame.
            const auto middle = static_cast<std::streamoff>(fs::file_size(mp3) / 2);
            file.seekg(middle);
            // From any place in the middle the next header is at most 418 bytes away, so 800 bytes
            // are sure to reach one.
            std::string bytes(800, '\0');
            file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // The next frame header after the middle: damage from there.
            const auto header = bytes.find("\xFF\xFB");
            ASSERT_NE(header, std::string::npos);
            // The offset found counts from the middle, so the two are added. A seek is also
            // required between reading and writing on the same fstream.
            file.seekp(middle + static_cast<std::streamoff>(header));
            file.write(std::string(damagedBytes, '\0').data(), static_cast<std::streamsize>(damagedBytes));
        }
        const vellomar::Mp3Proof proof = ProveMp3(mp3, recording);
        EXPECT_FALSE(proof.Whole);
        EXPECT_EQ(proof.Reason.rfind("the MP3 cannot be decoded: ", 0), 0u) << proof.Reason;
    }
}

// An MP3 of other sound, as long as the recording, is refused; silence
// must stay silence either way.
TEST_F(Mp3ProofTest, AnMp3OfOtherSoundIsRefused) {
    // Both functions write a WAV of 4.0 s, one as the recording and one to be encoded, so the
    // length gives the proof nothing to object to.
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> recording;
        std::function<bool(const std::string&)> mp3Source;
    };
    // The seed selects the sound and the level its loudness. A level of 0.007 is a hundredth of
    // the default 0.7, which is 40 dB less.
    const auto syllables = [](unsigned seed, double level = 0.7) {
        return [seed, level](const std::string& path) { return WriteSyllablesWav(path, 4.0, seed, level); };
    };
    const auto tone = [](const std::string& path) { return WriteToneWavAtLevel(path, 4.0, 0.5); };
    const auto silence = [](const std::string& path) { return WriteSilentWav(path, 4.0); };
    const Case cases[] = {
        {"loud speech, MP3 of other speech", syllables(1), syllables(2)},
        {"loud speech, MP3 of a tone", syllables(1), tone},
        {"loud speech, MP3 of the same speech 40 dB quieter", syllables(1), syllables(1, 0.007)},
        {"a tone, MP3 of silence", tone, silence},
        {"silence, MP3 of speech", silence, syllables(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wav = PathOf("recording.wav");
        const std::string other = PathOf("other.wav");
        const std::string mp3 = PathOf("other.mp3");
        ASSERT_TRUE(c.recording(wav));
        ASSERT_TRUE(c.mp3Source(other));
        ASSERT_TRUE(Encode(kLame, {"-b", "128"}, other, mp3));
        // The MP3 must first pass against the WAV it was made from; the refusal that follows then
        // comes from the other recording and not from the encoding.
        ASSERT_TRUE(ProveMp3(mp3, LengthOfRecording(other)).Whole);
        const vellomar::Mp3Proof proof = ProveMp3(mp3, LengthOfRecording(wav));
        EXPECT_FALSE(proof.Whole);
        EXPECT_EQ(proof.Reason.rfind("the MP3 does not sound like the recording: ", 0), 0u) << proof.Reason;
    }
}

// Quiet, silent, tonal and speech-like recordings pass with their own MP3
// in every mode the settings page sets.
TEST_F(Mp3ProofTest, OwnMp3PassesInEveryEncoderMode) {
    // The name serves as file name and in the trace. The quiet level is 10 to the power of -50/20,
    // about 0.00316, for -50 dBFS.
    const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> recordings = {
        {"quiet tone (-50 dBFS)", [](const std::string& p) { return WriteToneWavAtLevel(p, 1.5, 0.00316); }},
        {"silence", [](const std::string& p) { return WriteSilentWav(p, 1.5); }},
        {"tone", [](const std::string& p) { return WriteToneWavAtLevel(p, 1.5, 0.5); }},
        {"speech-like", [](const std::string& p) { return WriteSyllablesWav(p, 1.5, 7); }},
    };
    // Written once up front and only read afterwards, so every mode encodes the same files.
    for (const auto& [name, write] : recordings)
        ASSERT_TRUE(write(PathOf(std::string(name) + ".wav")));
    // Each mode is a copy, so the settings can be changed below for this test alone.
    for (LameMode mode : LameModes(false)) {
        // lame 3.100 does not know the voice switch: there is no MP3 to prove.
        if (mode.Settings.Voice)
            continue;
        mode.Settings.Location = kLame;
        mode.Settings.ID3TitleByFileName = false;
        mode.Settings.ID3ArtistByFileName = false;
        // Built after the settings are changed, as the command takes the encoder's location and
        // the switches from them.
        const vellomar::EncoderCommand base = vellomar::BuildBaseCommand(mode.Settings);
        for (const auto& [name, write] : recordings) {
            SCOPED_TRACE(mode.Name + " / " + name);
            const std::string wav = PathOf(std::string(name) + ".wav");
            const std::string mp3 = PathOf("own.mp3");
            std::vector<std::string> arguments =
                vellomar::BuildFileCommand(base, wav, mode.Settings).Arguments();
            // The last argument is the output path; replacing it sends every MP3 to the one file
            // that is proven next.
            arguments.back() = mp3;
            // Goes in behind the encoder's path, which has to stay the first argument.
            arguments.insert(arguments.begin() + 1, "--quiet");
            ASSERT_TRUE(vellomar::RunEncoderProcess(arguments).Succeeded());
            const vellomar::Mp3Proof proof = ProveMp3(mp3, LengthOfRecording(wav));
            EXPECT_TRUE(proof.Whole) << proof.Reason;
        }
    }
}

TEST_F(Mp3ProofTest, FakeEncoderWritesAWholeMp3OnlyInItsWriteMode) {
    const char* fake = std::getenv("VELLOMAR_FAKE_LAME");
    // Checked before use, because Encode takes a std::string and building one from a null pointer
    // is undefined.
    ASSERT_NE(fake, nullptr) << "VELLOMAR_FAKE_LAME is not set";
    // The fake writes silent frames: its MP3 sounds like a silent recording.
    const std::string wav = PathOf("a.wav");
    ASSERT_TRUE(WriteSilentWav(wav, 3.0));
    // Both modes must end in success for Encode, so in "half" mode only the proof can tell that
    // the MP3 is incomplete.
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
