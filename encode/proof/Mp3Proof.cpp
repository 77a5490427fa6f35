#include "Mp3Proof.h"

#include "BufferedFile.h"
#include "EncodeMessages.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <mpg123.h>
#include <vector>

namespace vellomar {
namespace {

// The MP3 may run longer than the recording by what lame adds: 576 samples
// of its own in front and the last frame filled up, plus mpg123's 529 of
// decoder delay, where no LAME tag tells mpg123 to take them off (-t, and
// lame's MPEG-2 output at low rates). Measured over every mode the settings
// page sets, that is at most 2.67 frames; under a frame more of room, while
// a tail cut off by a lying header costs more.
constexpr double kLongestExcessFrames = 3.5;
// Shorter it may be only by the rounding of a resampled length: measured 0.
constexpr double kShortestSamples = 4.0;
// Below this length the loudness check has too few blocks to go on.
constexpr double kShortestForSoundSeconds = 0.2;
// The sound check: the share of 20 ms blocks whose loudness may miss the
// recording's (an MP3 of the recording: at most 3.3 %; of other speech or
// sound: at least 19.9 %), and how far the MP3's overall level may lie from
// the recording's (lame's low-pass at 32 kbit/s takes 5.9 dB off white noise).
constexpr double kMostMissedShare = 0.10;
constexpr double kMostGainDb = 10.0;

struct HandleCloser {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleCloser>;

struct StreamCloser {
    void operator()(mpg123_handle* handle) const { mpg123_close(handle); }
};
using OpenStream = std::unique_ptr<mpg123_handle, StreamCloser>;

mpg123_ssize_t ReadFrom(void* file, void* into, std::size_t bytes) {
    auto* buffered = static_cast<BufferedFile*>(file);
    const std::size_t done = buffered->Read(into, bytes);
    return done < bytes && buffered->Failed() ? -1 : static_cast<mpg123_ssize_t>(done);
}

off_t SeekIn(void* file, off_t offset, int whence) {
    auto* buffered = static_cast<BufferedFile*>(file);
    if (!buffered->Seek(offset, whence))
        return -1;
    return static_cast<off_t>(buffered->Position());
}

bool InitialiseLibrary() {
    // Before libmpg123 1.27 this must run once, before any handle, on one thread.
    static const bool ok = mpg123_init() == MPG123_OK;
    return ok;
}

Handle NewDecoder(int& error) {
    Handle made(InitialiseLibrary() ? mpg123_new(nullptr, &error) : nullptr);
    if (!made) {
        if (error == MPG123_OK)
            error = MPG123_ERR;
        return made;
    }
    mpg123_handle* mh = made.get();
    // Every frame is decoded, so a damaged one is found, and a frame the
    // decoder would have to skip to find its way again ends the decode
    // with an error instead of leaving a gap; only the output is
    // made cheaper (one channel, 16 bits: a tenth less time), since nothing
    // listens to it. Down-sampling would save a little more, but a quarter of
    // the low rates has no output format and the MP3 would not decode.
    mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_MONO_MIX | MPG123_NO_RESYNC,
                 0.0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO, MPG123_ENC_SIGNED_16);
    return made;
}

#ifndef _WIN32
// Setting a decoder up costs about a millisecond, more than decoding a
// one-second MP3 does: each thread keeps one and only opens and closes
// streams on it.
mpg123_handle* ThreadDecoder(int& error) {
    thread_local const Handle decoder = NewDecoder(error);
    if (!decoder && error == MPG123_OK)
        error = MPG123_ERR;
    return decoder.get();
}
#endif

struct Decoded {
    bool Ok = false;
    std::string Error; // as the proof's reason
    double Seconds = 0.0;
    double FrameSeconds = 0.0; // the length of one MPEG frame
    long Rate = 0;             // the last stretch's
    LoudnessEnvelope Envelope;
};

Decoded DecodeToEnd(const std::string& mp3Path) {
    Decoded decoded;
    // Our own buffered reading: libmpg123's own reads the file a few bytes at
    // a time, two system calls per frame, a sixth of the whole cost; a short
    // MP3 is read in one go, its end (where a tag may be) with it.
    BufferedFile file(mp3Path);
    if (!file.IsOpen()) {
        decoded.Error = CannotOpenMp3(std::strerror(errno));
        return decoded;
    }
    int error = MPG123_OK;
#ifdef _WIN32
    // mingw-w64's emulated thread-local storage frees a thread's objects
    // before their destructors run at the thread's end (the decoder closed
    // from freed memory, a crash as a run's proof thread ends): there each
    // MP3 gets a decoder, and a buffer, of its own.
    const Handle own = NewDecoder(error);
    mpg123_handle* mh = own.get();
#else
    mpg123_handle* mh = ThreadDecoder(error);
#endif
    if (!mh) {
        decoded.Error = CannotDecodeMp3(mpg123_plain_strerror(error));
        return decoded;
    }
    const OpenStream stream(mh); // closed again however this ends
    if (mpg123_replace_reader_handle(mh, ReadFrom, SeekIn, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, &file) != MPG123_OK) {
        decoded.Error = CannotDecodeMp3(mpg123_strerror(mh));
        return decoded;
    }
#ifdef _WIN32
    std::vector<unsigned char> buffer(64 * 1024);
#else
    // Kept by each thread like its decoder: a fresh one per MP3 would be
    // allocated and cleared again for every short file.
    thread_local std::vector<unsigned char> buffer(64 * 1024);
#endif
    long rate = 0;
    std::int64_t samples = 0; // at `rate`
    // The stream's format: asked for at once, since a reused decoder tells of
    // a new format only where it differs from the last stream's.
    const auto takeFormat = [&] {
        long newRate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(mh, &newRate, &channels, &encoding) != MPG123_OK || newRate == rate)
            return;
        // A rate change within the stream: close the count at the old rate.
        if (rate > 0)
            decoded.Seconds += static_cast<double>(samples) / static_cast<double>(rate);
        samples = 0;
        rate = newRate;
        decoded.Envelope.SetRate(static_cast<int>(rate));
        mpg123_frameinfo info{};
        if (mpg123_info(mh, &info) == MPG123_OK && info.rate > 0)
            decoded.FrameSeconds = static_cast<double>(mpg123_spf(mh)) / static_cast<double>(info.rate);
    };
    takeFormat();
    int result = MPG123_OK;
    for (;;) {
        std::size_t done = 0;
        result = mpg123_read(mh, buffer.data(), buffer.size(), &done);
        const std::size_t count = done / sizeof(std::int16_t); // one channel
        samples += static_cast<std::int64_t>(count);
        decoded.Envelope.AddMono16(reinterpret_cast<const std::int16_t*>(buffer.data()), count);
        if (result == MPG123_NEW_FORMAT) {
            takeFormat();
            continue;
        }
        if (result != MPG123_OK)
            break;
    }
    // A failed read ends the decode as the end of the file would, or as
    // damage: the reason is the system's.
    if (file.Failed()) {
        decoded.Error = CannotDecodeMp3(std::strerror(file.Error()));
        return decoded;
    }
    if (result != MPG123_DONE) {
        decoded.Error = CannotDecodeMp3(mpg123_strerror(mh));
        return decoded;
    }
    if (rate == 0) {
        decoded.Error = CannotDecodeMp3(Tr(kNoMpegAudio));
        return decoded;
    }
    decoded.Seconds += static_cast<double>(samples) / static_cast<double>(rate);
    decoded.Rate = rate;
    decoded.Envelope.Finish();
    decoded.Ok = true;
    return decoded;
}

} // namespace

Mp3Proof ProveMp3(const std::string& mp3Path, const RecordingLength& recording) {
    Mp3Proof proof;
    if (!recording.Known) {
        proof.Reason = recording.Error;
        return proof;
    }
    const Decoded decoded = DecodeToEnd(mp3Path);
    if (!decoded.Ok) {
        proof.Reason = decoded.Error;
        return proof;
    }
    const double excess = decoded.Seconds - recording.Seconds();
    if (excess > kLongestExcessFrames * decoded.FrameSeconds ||
        -excess > kShortestSamples / static_cast<double>(decoded.Rate)) {
        const auto [mp3, held] = TwoLengthsText(decoded.Seconds, recording.Seconds());
        proof.Reason = Mp3LengthMismatch(mp3, held);
        return proof;
    }
    // Too short for the loudness check, which weighs blocks of 20 ms: a
    // recording of a few blocks is judged by its length and decode alone.
    if (recording.Seconds() < kShortestForSoundSeconds) {
        proof.Whole = true;
        return proof;
    }
    // lame's delay and mpg123's, where nothing takes them off, and a frame more.
    const double longestDelaySeconds =
        (576.0 + 529.0) / static_cast<double>(decoded.Rate) + decoded.FrameSeconds;
    const EnvelopeMatch match =
        MatchEnvelopes(recording.Envelope, decoded.Envelope,
                       static_cast<int>(std::ceil(longestDelaySeconds * LoudnessEnvelope::kHopsPerSecond)));
    if (match.MismatchShare > kMostMissedShare) {
        proof.Reason = Mp3SoundDiffers(static_cast<int>(std::lround(100.0 * match.MismatchShare)));
        return proof;
    }
    if (recording.LevelComparable && std::abs(match.GainDb) > kMostGainDb) {
        proof.Reason = Mp3LevelDiffers(match.GainDb);
        return proof;
    }
    proof.Whole = true;
    return proof;
}

} // namespace vellomar
