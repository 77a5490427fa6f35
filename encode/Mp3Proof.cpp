#include "Mp3Proof.h"

#include "EncodeMessages.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mpg123.h>
#include <vector>

namespace vellomar {
namespace {

// lame puts 576 samples of its own in front of the audio, mpg123 adds 529 of
// decoder delay and the last frame is filled up. mpg123 takes them off where
// a LAME tag tells it how much, but not without one (-t), nor for lame's
// MPEG-2 output at low bitrates and sample rates: there the MP3 comes out up
// to three frames (measured) longer than the recording. One frame more of
// room: what must be caught is a recording cut short by a lying header, which
// costs seconds, not frames.
constexpr double kToleranceFrames = 4.0;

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

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenForReading(const std::string& utf8Path) {
#ifdef _WIN32
    return FilePtr(_wfopen(std::filesystem::u8path(utf8Path).wstring().c_str(), L"rb"));
#else
    return FilePtr(std::fopen(utf8Path.c_str(), "rb"));
#endif
}

mpg123_ssize_t ReadFrom(void* file, void* into, std::size_t bytes) {
    auto* stream = static_cast<std::FILE*>(file);
    const std::size_t done = std::fread(into, 1, bytes, stream);
    return done < bytes && std::ferror(stream) ? -1 : static_cast<mpg123_ssize_t>(done);
}

off_t SeekIn(void* file, off_t offset, int whence) {
    auto* stream = static_cast<std::FILE*>(file);
    if (fseeko(stream, offset, whence) != 0)
        return -1;
    return ftello(stream);
}

bool InitialiseLibrary() {
    // Before libmpg123 1.27 this must run once, before any handle, on one thread.
    static const bool ok = mpg123_init() == MPG123_OK;
    return ok;
}

// Setting a decoder up costs about a millisecond, more than decoding a
// one-second MP3 does: each thread keeps one and only opens and closes
// streams on it.
mpg123_handle* ThreadDecoder(int& error) {
    thread_local const Handle decoder = [&error] {
        Handle made(InitialiseLibrary() ? mpg123_new(nullptr, &error) : nullptr);
        if (!made)
            return made;
        mpg123_handle* mh = made.get();
        // Every frame is decoded, so a damaged one is found; only the output is
        // made cheaper (one channel, 16 bits: a tenth less time), since nothing
        // listens to it. Down-sampling would save a little more, but a quarter of
        // the low rates has no output format and the MP3 would not decode.
        mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_MONO_MIX, 0.0);
        mpg123_format_none(mh);
        const long* rates = nullptr;
        std::size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (std::size_t i = 0; i < rateCount; ++i)
            mpg123_format(mh, rates[i], MPG123_MONO, MPG123_ENC_SIGNED_16);
        return made;
    }();
    if (!decoder && error == MPG123_OK)
        error = MPG123_ERR;
    return decoder.get();
}

// With a decimal point whatever the locale (the window sets the user's).
std::string SecondsText(double seconds, int decimals) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, decimals).ptr;
    return std::string(text, end);
}

std::string MismatchReason(double mp3Seconds, double recordingSeconds) {
    // One decimal, unless that would show two equal figures.
    int decimals = 1;
    while (decimals < 3 && SecondsText(mp3Seconds, decimals) == SecondsText(recordingSeconds, decimals))
        ++decimals;
    return Mp3LengthMismatch(SecondsText(mp3Seconds, decimals), SecondsText(recordingSeconds, decimals));
}

struct Decoded {
    bool Ok = false;
    std::string Error; // as the proof's reason
    double Seconds = 0.0;
    double FrameSeconds = 0.0; // the length of one MPEG frame
};

Decoded DecodeToEnd(const std::string& mp3Path) {
    Decoded decoded;
    // Our own buffered reading: libmpg123's own reads the file a few bytes at
    // a time, two system calls per frame, a sixth of the whole cost.
    const FilePtr file = OpenForReading(mp3Path);
    if (!file) {
        decoded.Error = CannotOpenMp3(std::strerror(errno));
        return decoded;
    }
    std::setvbuf(file.get(), nullptr, _IOFBF, 64 * 1024);
    int error = MPG123_OK;
    mpg123_handle* mh = ThreadDecoder(error);
    if (!mh) {
        decoded.Error = CannotDecodeMp3(mpg123_plain_strerror(error));
        return decoded;
    }
    const OpenStream stream(mh); // closed again however this ends
    if (mpg123_replace_reader_handle(mh, ReadFrom, SeekIn, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, file.get()) != MPG123_OK) {
        decoded.Error = CannotDecodeMp3(mpg123_strerror(mh));
        return decoded;
    }
    std::vector<unsigned char> buffer(64 * 1024);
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
        mpg123_frameinfo info{};
        if (mpg123_info(mh, &info) == MPG123_OK && info.rate > 0)
            decoded.FrameSeconds = static_cast<double>(mpg123_spf(mh)) / static_cast<double>(info.rate);
    };
    takeFormat();
    int result = MPG123_OK;
    for (;;) {
        std::size_t done = 0;
        result = mpg123_read(mh, buffer.data(), buffer.size(), &done);
        samples += static_cast<std::int64_t>(done / sizeof(std::int16_t)); // one channel
        if (result == MPG123_NEW_FORMAT) {
            takeFormat();
            continue;
        }
        if (result != MPG123_OK)
            break;
    }
    if (result != MPG123_DONE) {
        decoded.Error = CannotDecodeMp3(mpg123_strerror(mh));
        return decoded;
    }
    if (rate == 0) {
        decoded.Error = CannotDecodeMp3(kNoMpegAudio);
        return decoded;
    }
    decoded.Seconds += static_cast<double>(samples) / static_cast<double>(rate);
    decoded.Ok = true;
    return decoded;
}

} // namespace

Mp3Proof ProveMp3(const std::string& mp3Path, const RecordingLength& recording) {
    Mp3Proof proof;
    if (!recording.Known) {
        proof.Reason = UnknownRecordingLength(recording.Error);
        return proof;
    }
    const Decoded decoded = DecodeToEnd(mp3Path);
    if (!decoded.Ok) {
        proof.Reason = decoded.Error;
        return proof;
    }
    const double tolerance = kToleranceFrames * decoded.FrameSeconds;
    if (std::abs(decoded.Seconds - recording.Seconds()) > tolerance) {
        proof.Reason = MismatchReason(decoded.Seconds, recording.Seconds());
        return proof;
    }
    proof.Whole = true;
    return proof;
}

} // namespace vellomar
