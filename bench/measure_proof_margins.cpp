// Where the proof's limits lie: every WAV named on the command line is
// encoded with /usr/bin/lame in every mode the settings page can set, and
// the proof's measures are printed for each MP3 against its own recording
// (how much longer or shorter it is, the share of 20 ms blocks whose
// loudness misses the recording's, the overall level) and, for each pair
// of recordings of one length, against the other's MP3. The summary lines
// give the extremes that the proof's limits must keep clear of.
//
//   build/bench/measure_proof_margins [group:]a.wav [group:]b.wav ...
//
// Recordings of one group hold the same sound (speech at two rates) and are
// not taken as other sound.
//
// Material used for the README's figures (sox and espeak-ng): speech,
// quiet speech (-40 dB), plucked chords, a sine, a -50 dBFS sine, white and
// pink noise, silence, tone bursts, a 24-bit 48 kHz tremolo chord, speech
// at 22.05 kHz mono and 8 kHz mono, 6 s each.

#include "CommandLine.h"
#include "EncoderProcess.h"
#include "LameModes.h"
#include "LoudnessEnvelope.h"
#include "RecordingLength.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mpg123.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vellomar;

namespace {

struct Decoded {
    bool Ok = false;
    double Seconds = 0.0;
    long Rate = 0;
    double FrameSeconds = 0.0;
    LoudnessEnvelope Envelope;
};

Decoded Decode(const std::string& path) {
    Decoded d;
    int error = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &error);
    mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_MONO_MIX | MPG123_NO_RESYNC, 0.0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
        std::vector<unsigned char> buffer(65536);
        std::int64_t samples = 0;
        int result = MPG123_OK;
        for (;;) {
            std::size_t done = 0;
            result = mpg123_read(mh, buffer.data(), buffer.size(), &done);
            if (result == MPG123_NEW_FORMAT) {
                int channels = 0, encoding = 0;
                mpg123_getformat(mh, &d.Rate, &channels, &encoding);
                d.Envelope.SetRate(static_cast<int>(d.Rate));
                mpg123_frameinfo info{};
                mpg123_info(mh, &info);
                d.FrameSeconds = static_cast<double>(mpg123_spf(mh)) / static_cast<double>(info.rate);
            }
            samples += static_cast<std::int64_t>(done / 2);
            d.Envelope.AddMono16(reinterpret_cast<const std::int16_t*>(buffer.data()), done / 2);
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
                break;
        }
        d.Envelope.Finish();
        d.Ok = result == MPG123_DONE && d.Rate > 0;
        if (d.Ok)
            d.Seconds = static_cast<double>(samples) / static_cast<double>(d.Rate);
        else
            std::printf("    decode error: %s\n", mpg123_strerror(mh));
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return d;
}

int DelayHops(const Decoded& d) {
    return static_cast<int>(std::ceil(((576.0 + 529.0) / static_cast<double>(d.Rate) + d.FrameSeconds) *
                                      LoudnessEnvelope::kHopsPerSecond));
}

} // namespace

int main(int argc, char** argv) {
    mpg123_init();
    const fs::path dir = fs::temp_directory_path() / "vellomar-proof-margins";
    fs::create_directories(dir);
    // group:path; recordings of one group hold the same sound, and are not
    // compared as other sound.
    std::vector<std::string> wavs, groups;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto colon = argument.find(':');
        groups.push_back(colon == std::string::npos ? argument : argument.substr(0, colon));
        wavs.push_back(colon == std::string::npos ? argument : argument.substr(colon + 1));
    }
    std::vector<RecordingLength> recordings;
    for (const auto& wav : wavs)
        recordings.push_back(LengthOfRecording(wav));
    double mostExcessFrames = -1e9, mostShortSamples = -1e9, mostOwnShare = 0, mostOwnGain = 0;
    double leastOtherShare = 1e9;
    std::vector<std::pair<double, std::string>> others;
    std::map<double, std::pair<double, std::string>> mostOwn;
    std::map<std::pair<double, std::string>, std::pair<double, std::string>> leastOther;
    std::string whereExcess, whereShort, whereShare, whereGain, whereOther;
    for (const auto& mode : testing::LameModes()) {
        TEncodeSettings settings = mode.Settings;
        settings.Location = "/usr/bin/lame";
        // No tags: the file command then ends in the two paths.
        settings.ID3TitleByFileName = false;
        settings.ID3ArtistByFileName = false;
        const EncoderCommand base = BuildBaseCommand(settings);
        std::vector<Decoded> mp3s;
        for (std::size_t i = 0; i < wavs.size(); ++i) {
            const std::string mp3 = (dir / (std::to_string(i) + ".mp3")).string();
            auto arguments = BuildFileCommand(base, wavs[i], settings).Arguments();
            arguments.back() = mp3; // into our own folder
            arguments.insert(arguments.begin() + 1, "--quiet");
            const bool encoded = RunEncoderProcess(arguments).Succeeded();
            mp3s.push_back(encoded ? Decode(mp3) : Decoded{});
            if (!encoded || !mp3s.back().Ok) {
                std::printf("%-24s %-16s not encoded\n", mode.Name.c_str(),
                            fs::path(wavs[i]).filename().c_str());
                continue;
            }
            const Decoded& d = mp3s.back();
            const RecordingLength& r = recordings[i];
            const double excess = d.Seconds - r.Seconds();
            const double excessFrames = excess / d.FrameSeconds;
            const double shortSamples = -excess * static_cast<double>(d.Rate);
            const EnvelopeMatch m = MatchEnvelopes(r.Envelope, d.Envelope, DelayHops(d));
            for (const double missDb : {6.0, 8.0, 10.0}) {
                const EnvelopeMatch o = MatchEnvelopes(r.Envelope, d.Envelope, DelayHops(d), missDb);
                auto& most = mostOwn[missDb];
                if (o.MismatchShare >= most.first)
                    most = {o.MismatchShare, mode.Name + " / " + fs::path(wavs[i]).filename().string()};
            }
            std::printf(
                "%-24s %-16s rate %5ld excess %6.3f frames  miss %5.1f %%  gain %6.2f dB  offset %d\n",
                mode.Name.c_str(), fs::path(wavs[i]).filename().c_str(), d.Rate, excessFrames,
                100 * m.MismatchShare, m.GainDb, m.OffsetHops);
            const std::string where = mode.Name + " / " + fs::path(wavs[i]).filename().string();
            if (excessFrames > mostExcessFrames)
                mostExcessFrames = excessFrames, whereExcess = where;
            if (shortSamples > mostShortSamples)
                mostShortSamples = shortSamples, whereShort = where;
            if (m.MismatchShare > mostOwnShare)
                mostOwnShare = m.MismatchShare, whereShare = where;
            if (std::abs(m.GainDb) > std::abs(mostOwnGain))
                mostOwnGain = m.GainDb, whereGain = where;
        }
        for (std::size_t i = 0; i < wavs.size(); ++i)
            for (std::size_t j = 0; j < wavs.size(); ++j) {
                if (groups[i] == groups[j] || !mp3s[j].Ok ||
                    std::abs(recordings[i].Seconds() - recordings[j].Seconds()) > 0.1)
                    continue;
                for (const double missDb : {6.0, 8.0, 10.0}) {
                    const EnvelopeMatch o =
                        MatchEnvelopes(recordings[i].Envelope, mp3s[j].Envelope, DelayHops(mp3s[j]), missDb);
                    const double s = std::abs(o.GainDb) > 10.0 ? 1.0 : o.MismatchShare;
                    auto& least = leastOther[{missDb, fs::path(wavs[i]).filename().string()}];
                    if (least.second.empty() || s < least.first)
                        least = {s, mode.Name + " vs MP3 of " + fs::path(wavs[j]).filename().string()};
                }
                const EnvelopeMatch m =
                    MatchEnvelopes(recordings[i].Envelope, mp3s[j].Envelope, DelayHops(mp3s[j]));
                // Passing takes both: few blocks missed and the level near.
                const double score = std::abs(m.GainDb) > 10.0 ? 1.0 : m.MismatchShare;
                others.push_back({score, mode.Name + " / " + fs::path(wavs[i]).filename().string() +
                                             " vs MP3 of " + fs::path(wavs[j]).filename().string()});
                if (score < leastOtherShare) {
                    leastOtherShare = score;
                    whereOther = mode.Name + " / " + fs::path(wavs[i]).filename().string() + " vs MP3 of " +
                                 fs::path(wavs[j]).filename().string() + " (gain " +
                                 std::to_string(m.GainDb) + ")";
                }
            }
    }
    std::printf("\nlongest MP3: %.3f frames over (%s)\n", mostExcessFrames, whereExcess.c_str());
    std::printf("shortest MP3: %.2f samples under (%s)\n", mostShortSamples, whereShort.c_str());
    std::printf("own MP3, most blocks missed: %.1f %% (%s)\n", 100 * mostOwnShare, whereShare.c_str());
    std::printf("own MP3, farthest level: %.2f dB (%s)\n", mostOwnGain, whereGain.c_str());
    std::printf("other sound, fewest blocks missed: %.1f %% (%s)\n", 100 * leastOtherShare,
                whereOther.c_str());
    for (const auto& [missDb, most] : mostOwn)
        std::printf("blocks missed by %.0f dB: own MP3 at most %.1f %% (%s)\n", missDb, 100 * most.first,
                    most.second.c_str());
    for (const auto& [key, least] : leastOther)
        std::printf("blocks missed by %.0f dB: %s against other sound at least %.1f %% (%s)\n", key.first,
                    key.second.c_str(), 100 * least.first, least.second.c_str());
    std::sort(others.begin(), others.end());
    for (std::size_t i = 0; i < others.size() && i < 12; ++i)
        std::printf("  other sound: %5.1f %% %s\n", 100 * others[i].first, others[i].second.c_str());
    fs::remove_all(dir);
    return 0;
}
