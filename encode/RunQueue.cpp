#include "RunQueue.h"

#include "CommandLine.h"
#include "NameRules.h"
#include "OutputFile.h"
#include "RunReport.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace vellomar {
namespace {

// An output path taken by a pass of this run, and the WAV it was for.
struct ClaimedOutput {
    std::string Mp3Path;
    std::string WavPath;
};

struct PassResult {
    bool Encoded = false;
    bool Stopped = false; // the encoder was stopped on request; the pass counts for nothing
    std::string Reason;   // why not, when not encoded
};

// Removes what a failed or stopped pass wrote at its output path; an MP3 it
// found there and did not touch stays, and the WAV itself is never touched.
void RemoveWhatThePassWrote(const std::string& mp3Path, const std::string& wavPath, const FileStamp& before) {
    if (WrittenBetween(before, StampOf(mp3Path)) && !SameFile(mp3Path, wavPath))
        RemoveFile(mp3Path);
}

PassResult EncodePass(IRunQueueHost& host, const EncoderPass& pass, const std::vector<std::string>& arguments,
                      const std::string& mp3Path, bool showOutput) {
    PassResult result;
    const FileStamp before = StampOf(mp3Path);
    EncoderOutcome outcome;
    try {
        outcome = host.RunEncoder(pass, arguments, showOutput);
    } catch (...) {
        RemoveWhatThePassWrote(mp3Path, pass.WavPath, before);
        throw;
    }
    const bool written = WrittenBetween(before, StampOf(mp3Path));
    if (outcome.Stopped) {
        result.Stopped = true;
    } else if (!outcome.Succeeded()) {
        result.Reason = EncoderFailureReason(outcome);
    } else if (!written) {
        result.Reason = kNoMp3Reason;
    } else if (!BeginsLikeMp3(mp3Path)) {
        result.Reason = kNotMp3Reason;
    } else {
        result.Encoded = true;
    }
    if (!result.Encoded)
        RemoveWhatThePassWrote(mp3Path, pass.WavPath, before);
    return result;
}

// Deletes the WAV of this pass itself, never a name derived from it.
bool DeleteWav(const std::string& wavPath) {
    std::error_code error;
    return std::filesystem::remove(std::filesystem::u8path(wavPath), error) && !error;
}

int StillThere(const std::set<std::string>& wavs) {
    int count = 0;
    std::error_code error;
    for (const std::string& wav : wavs)
        if (std::filesystem::exists(std::filesystem::u8path(wav), error))
            ++count;
    return count;
}

void ShowClosingNotice(IRunQueueHost& host, const TEncodeSettings& settings, const RunTally& tally) {
    if (tally.Failed.empty()) {
        host.InformationBox(kFinishedNotice);
        if (settings.DeleteWAVFile && tally.Deleted == tally.Passes)
            host.InformationBox(kDeletedNotice);
        return;
    }
    host.InformationBoxWithDetails(std::string(kFinishedNotice) + "\n" + FailureNotice(tally),
                                   FailureDetails(tally));
}

} // namespace

void RunQueue(IRunQueueHost& host) {
    const int count = host.WavCount();
    host.SetGauge(0, count);

    const TEncodeSettings settings = host.ReadSettings();
    if (!IsEncoderLocation(settings.Location)) {
        host.ErrorBox(kLocationError);
        return;
    }
    const EncoderCommand base = BuildBaseCommand(settings);
    if (count < 1) {
        host.ErrorBox(kEmptyQueueError);
        return;
    }

    if (host.ModeCaption() == kShowParametersCaption) {
        // Nothing leaves the queue here, so pass i shows the i-th entry.
        for (int pass = 0; pass < count; ++pass)
            host.PlainBox(BuildFileCommand(base, host.WavAt(pass), settings).Text());
        return;
    }

    RunTally tally;
    tally.Passes = count;
    std::vector<ClaimedOutput> claimed;
    std::set<std::string> runWavs;
    for (int pass = 0; pass < count; ++pass) {
        if (host.StopRequested())
            return;
        const std::string wavPath = host.WavAt(0);
        const std::string mp3Path = OutputPathFor(wavPath, settings.MP3Dir);
        runWavs.insert(wavPath);

        PassResult result;
        const auto earlier = std::find_if(claimed.begin(), claimed.end(), [&](const ClaimedOutput& output) {
            return SameFile(output.Mp3Path, mp3Path);
        });
        if (earlier != claimed.end()) {
            result.Reason = NameUsedReason(earlier->WavPath);
        } else if (SameFile(mp3Path, wavPath)) {
            result.Reason = kOwnWavReason;
        } else {
            claimed.push_back({mp3Path, wavPath});
            const EncoderCommand command = BuildFileCommand(base, wavPath, settings);
            result = EncodePass(host, EncoderPass{wavPath, pass + 1, count}, command.Arguments(), mp3Path,
                                settings.ShowLAMEWindow);
            // The program is closing: this WAV stays queued, nothing more is run or shown.
            if (result.Stopped)
                return;
        }

        host.AppendMp3(ListNameFor(wavPath));
        host.RemoveFirstWav();
        host.SetGauge(pass + 1, count);

        if (result.Encoded) {
            ++tally.Encoded;
            // A failed deletion is silent; it only keeps the closing claim honest.
            if (settings.DeleteWAVFile && DeleteWav(wavPath))
                ++tally.Deleted;
        } else {
            tally.Failed.push_back({wavPath, result.Reason});
        }

        if (host.StopRequested())
            return;
        if (host.WavCount() == 0) {
            tally.Kept = StillThere(runWavs);
            ShowClosingNotice(host, settings, tally);
        }
    }
}

} // namespace vellomar
