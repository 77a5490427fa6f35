#include "RecordingLength.h"

#include "BufferedFile.h"
#include "EncodeMessages.h"
#include "SndfileOpenLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#ifdef _WIN32
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#include <windows.h>
#endif
#include <sndfile.h>

namespace vellomar {
namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using Sndfile = std::unique_ptr<SNDFILE, SndfileCloser>;

// Where our own file cannot be opened, libsndfile's opening of the path
// tells why in its words.
Sndfile OpenSndfile(const std::string& path, SF_INFO& info) {
#ifdef _WIN32
    return Sndfile(sf_wchar_open(std::filesystem::u8path(path).wstring().c_str(), SFM_READ, &info));
#else
    return Sndfile(sf_open(path.c_str(), SFM_READ, &info));
#endif
}

// libsndfile reads through the file our chunk walk has read already: its
// header reads and seeks come from the same buffer, and the samples in
// reads as large as the buffer.
sf_count_t FileLength(void* file) {
    return static_cast<sf_count_t>(static_cast<BufferedFile*>(file)->Size());
}

sf_count_t SeekIn(sf_count_t offset, int whence, void* file) {
    auto* buffered = static_cast<BufferedFile*>(file);
    if (!buffered->Seek(offset, whence))
        return -1;
    return static_cast<sf_count_t>(buffered->Position());
}

sf_count_t ReadFrom(void* into, sf_count_t bytes, void* file) {
    if (bytes <= 0)
        return 0;
    return static_cast<sf_count_t>(
        static_cast<BufferedFile*>(file)->Read(into, static_cast<std::size_t>(bytes)));
}

sf_count_t Tell(void* file) {
    return static_cast<sf_count_t>(static_cast<BufferedFile*>(file)->Position());
}

Sndfile OpenSndfile(BufferedFile& file, SF_INFO& info) {
    static SF_VIRTUAL_IO io{FileLength, SeekIn, ReadFrom, nullptr, Tell};
    file.Seek(0, SEEK_SET);
    return Sndfile(sf_open_virtual(&io, SFM_READ, &info, &file));
}

// libsndfile's name of a WAV format tag's samples, or 0 where it has none.
int SndfileSubtypeOf(const WavFormat& format) {
    const int sampleBytes = (format.BitsPerSample + 7) / 8;
    switch (format.Tag) {
    case 1:
        return sampleBytes == 1   ? SF_FORMAT_PCM_U8
               : sampleBytes == 2 ? SF_FORMAT_PCM_16
               : sampleBytes == 3 ? SF_FORMAT_PCM_24
                                  : SF_FORMAT_PCM_32;
    case 3:
        return sampleBytes == 8 ? SF_FORMAT_DOUBLE : SF_FORMAT_FLOAT;
    case 6:
        return SF_FORMAT_ALAW;
    case 7:
        return SF_FORMAT_ULAW;
    case 2:
        return SF_FORMAT_MS_ADPCM;
    case 0x11:
        return SF_FORMAT_IMA_ADPCM;
    case 0x31:
        return SF_FORMAT_GSM610;
    case 0x40:
        return SF_FORMAT_G721_32;
    default:
        return 0;
    }
}

std::string SubtypeName(int subtype) {
    SF_FORMAT_INFO info{};
    info.format = subtype;
    if (subtype != 0 && sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name)
        return info.name;
    return UnknownSampleFormat(subtype);
}

std::string OurReading(const WavFormat& format, std::uint64_t heldBytes) {
    const int subtype = SndfileSubtypeOf(format);
    return ReadingText(subtype != 0 ? SubtypeName(subtype) : WavFormatTagName(format.Tag), format.Channels,
                       format.SampleRate, format.SecondsOf(heldBytes));
}

std::string SndfileReading(const SF_INFO& info, std::int64_t frames) {
    return ReadingText(SubtypeName(info.format & SF_FORMAT_SUBMASK), info.channels, info.samplerate,
                       info.samplerate > 0 ? static_cast<double>(frames) / info.samplerate : 0.0);
}

// Frames the two readings may differ by: one, or one block of a compressed format.
std::int64_t FrameSlack(const WavFormat& format) {
    return format.FramesPerBlock > 1 ? format.FramesPerBlock : 1;
}

} // namespace

double RecordingLength::Seconds() const {
    return SampleRate > 0 ? static_cast<double>(Frames) / SampleRate : 0.0;
}

RecordingLength LengthOfRecording(const std::string& path) {
    RecordingLength length;
    BufferedFile opened(path);
    const WavStructure wav = ReadWavStructure(opened);
    // Bytes unaccounted for: the header claims a length the file does not hold.
    if (wav.Taken() && wav.ClaimDisagrees()) {
        length.Error = HeaderClaimMismatch(wav.Format.SecondsOf(*wav.ClaimedDataBytes),
                                           wav.Format.SecondsOf(wav.HeldDataBytes), *wav.ClaimedDataBytes,
                                           wav.HeldDataBytes);
        return length;
    }
    SF_INFO info{};
    Sndfile file;
    std::string error;
    {
        const std::lock_guard lock(SndfileOpenLock());
        file = opened.IsOpen() ? OpenSndfile(opened, info) : OpenSndfile(path, info);
        if (!file)
            error = sf_strerror(nullptr);
    }
    if (!file) {
        if (!wav.IsRiffWave) {
            std::error_code ignored;
            length.Error =
                UnknownRecordingLength(std::filesystem::exists(std::filesystem::u8path(path), ignored)
                                           ? UnreadableRecording(error)
                                           : CannotOpenRecording(std::strerror(ENOENT)));
        } else {
            length.Error = ReadersDisagree(
                wav.Taken() ? OurReading(wav.Format, wav.HeldDataBytes) : wav.Refusal, SndfileRefuses(error));
        }
        return length;
    }
    if (info.samplerate <= 0 || info.channels <= 0) {
        length.Error = UnknownRecordingLength(UnreadableRecording(Tr(kNoRateOrChannels)));
        return length;
    }
    // Every sample, once: the true length and the envelope, whatever the
    // header says. Samples of 16 bits and fewer are read as they are, which
    // spares a conversion to floating point.
    length.Envelope.SetRate(info.samplerate);
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    const bool narrow =
        subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8;
    // A buffer's worth of stereo 16-bit frames: each read goes straight from the system.
    constexpr sf_count_t kFrames = 16384;
    std::vector<float> floats(narrow ? 0 : static_cast<std::size_t>(info.channels) * kFrames);
    std::vector<short> shorts(narrow ? static_cast<std::size_t>(info.channels) * kFrames : 0);
    std::int64_t frames = 0;
    for (;;) {
        const sf_count_t got = narrow ? sf_readf_short(file.get(), shorts.data(), kFrames)
                                      : sf_readf_float(file.get(), floats.data(), kFrames);
        if (got <= 0)
            break;
        if (narrow)
            length.Envelope.Add16(shorts.data(), static_cast<std::size_t>(got), info.channels);
        else
            length.Envelope.AddFloat(floats.data(), static_cast<std::size_t>(got), info.channels);
        frames += got;
    }
    length.Envelope.Finish();
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        length.Error = UnknownRecordingLength(UnreadableRecording(sf_strerror(file.get())));
        return length;
    }
    // A failed read looks like the end of the file to libsndfile.
    if (opened.Failed()) {
        length.Error = UnknownRecordingLength(UnreadableRecording(std::strerror(opened.Error())));
        return length;
    }
    if (wav.IsRiffWave) {
        const auto ourFrames = wav.Format.FramesIn(wav.HeldDataBytes);
        const bool agree = wav.Taken() && SndfileSubtypeOf(wav.Format) == (info.format & SF_FORMAT_SUBMASK) &&
                           wav.Format.Channels == info.channels && wav.Format.SampleRate == info.samplerate &&
                           (!ourFrames || std::llabs(*ourFrames - frames) <= FrameSlack(wav.Format));
        if (!agree) {
            length.Error =
                ReadersDisagree(wav.Taken() ? OurReading(wav.Format, wav.HeldDataBytes) : wav.Refusal,
                                SndfileReading(info, frames));
            return length;
        }
    }
    length.Known = true;
    length.LevelComparable = wav.IsRiffWave;
    length.Frames = frames;
    length.SampleRate = info.samplerate;
    return length;
}

} // namespace vellomar
