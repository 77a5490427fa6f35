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

// What a pass that ran its encoder comes to.
PassResult Judge(const EncoderOutcome& outcome, const std::string& mp3Path, const std::string& wavPath,
                 const FileStamp& before) {
    PassResult result;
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
        RemoveWhatThePassWrote(mp3Path, wavPath, before);
    return result;
}

PassResult EncodePass(IRunQueueHost& host, const EncoderPass& pass, const std::vector<std::string>& arguments,
                      const std::string& mp3Path, bool showOutput) {
    const FileStamp before = StampOf(mp3Path);
    EncoderOutcome outcome;
    try {
        outcome = host.RunEncoder(pass, arguments, showOutput);
    } catch (...) {
        RemoveWhatThePassWrote(mp3Path, pass.WavPath, before);
        throw;
    }
    return Judge(outcome, mp3Path, pass.WavPath, before);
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

// One encoder after another: each pass runs on the then-first queue entry.
void RunOneAtATime(IRunQueueHost& host, const TEncodeSettings& settings, const EncoderCommand& base,
                   int count) {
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

// One queue entry of a run with several encoders at once.
struct Entry {
    EncoderPass Pass;
    std::string Mp3Path;
    std::unique_ptr<EncoderProcess> Process; // while its encoder runs
    FileStamp Before;                        // its output path before the encoder started
    bool Done = false;
    PassResult Result;
};

std::vector<EncoderProcess*> ProcessesOf(const std::vector<Entry*>& running) {
    std::vector<EncoderProcess*> processes;
    for (Entry* entry : running)
        processes.push_back(entry->Process.get());
    return processes;
}

// Takes in what the running encoders wrote; each that has ended leaves
// `running` and is handed to `ended` with its outcome. The entry leaves first,
// so a throwing handler never leaves an entry without its process behind.
template <typename EndedHandler>
void CollectEnded(IRunQueueHost& host, std::vector<Entry*>& running, EndedHandler ended) {
    for (auto it = running.begin(); it != running.end();) {
        Entry& entry = **it;
        entry.Process->Pump(0);
        if (!entry.Process->Poll()) {
            ++it;
            continue;
        }
        const EncoderOutcome outcome = entry.Process->Outcome();
        entry.Process.reset();
        it = running.erase(it);
        ended(entry, outcome);
        host.EncoderEnded(entry.Pass);
    }
}

// Stops every running encoder, waits until each has ended and removes what
// it wrote. The program is closing or the run failed: nothing is shown.
void StopAll(IRunQueueHost& host, std::vector<Entry*>& running) {
    for (Entry* entry : running)
        entry->Process->RequestStop();
    while (!running.empty()) {
        // A stopped encoder is killed after the grace; Poll must come round to see to it.
        host.WaitForEncoders(ProcessesOf(running), 50);
        CollectEnded(host, running, [](Entry& entry, const EncoderOutcome&) {
            RemoveWhatThePassWrote(entry.Mp3Path, entry.Pass.WavPath, entry.Before);
        });
    }
}

// Up to `atOnce` encoders on the first entries not yet started. The
// bookkeeping of each entry (lists, gauge, deletion) waits until every entry
// before it is done, so it comes in queue order as in a run of one at a time.
void RunSeveralAtOnce(IRunQueueHost& host, const TEncodeSettings& settings, const EncoderCommand& base,
                      int count, int atOnce) {
    // Nothing else changes the queue during a run: the entries are known now.
    std::vector<Entry> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Entry& entry = entries[static_cast<std::size_t>(i)];
        entry.Pass = EncoderPass{host.WavAt(i), i + 1, count};
        entry.Mp3Path = OutputPathFor(entry.Pass.WavPath, settings.MP3Dir);
    }

    RunTally tally;
    tally.Passes = count;
    std::vector<ClaimedOutput> claimed;
    std::set<std::string> runWavs;
    std::vector<Entry*> running;
    std::size_t next = 0;   // the first entry not yet started
    std::size_t booked = 0; // the first entry not yet moved to the MP3 list

    // Starts entries until `atOnce` encoders run. An entry refused before its
    // start (its MP3 name taken by an earlier entry, or its own WAV's) is done
    // at once, as is one whose encoder cannot be started.
    const auto startMore = [&] {
        while (running.size() < static_cast<std::size_t>(atOnce) && next < entries.size()) {
            Entry& entry = entries[next++];
            const std::string& wavPath = entry.Pass.WavPath;
            runWavs.insert(wavPath);
            // Claimed at the start and never released, so two entries with one
            // MP3 path never run at the same time.
            const auto earlier =
                std::find_if(claimed.begin(), claimed.end(), [&](const ClaimedOutput& output) {
                    return SameFile(output.Mp3Path, entry.Mp3Path);
                });
            if (earlier != claimed.end()) {
                entry.Result.Reason = NameUsedReason(earlier->WavPath);
                entry.Done = true;
                continue;
            }
            if (SameFile(entry.Mp3Path, wavPath)) {
                entry.Result.Reason = kOwnWavReason;
                entry.Done = true;
                continue;
            }
            claimed.push_back({entry.Mp3Path, wavPath});
            entry.Before = StampOf(entry.Mp3Path);
            entry.Process = host.StartEncoder(
                entry.Pass, BuildFileCommand(base, wavPath, settings).Arguments(), settings.ShowLAMEWindow);
            running.push_back(&entry);
        }
    };

    // Takes in what the running encoders wrote and finishes those that ended.
    const auto collect = [&] {
        CollectEnded(host, running, [](Entry& entry, const EncoderOutcome& outcome) {
            entry.Result = Judge(outcome, entry.Mp3Path, entry.Pass.WavPath, entry.Before);
            entry.Done = true;
        });
    };

    try {
        for (;;) {
            if (host.StopRequested()) {
                // This WAV and those after it stay queued; nothing more is run or shown.
                StopAll(host, running);
                return;
            }
            startMore();
            collect(); // an encoder that could not be started is done already
            while (booked < entries.size() && entries[booked].Done) {
                const Entry& entry = entries[booked++];
                host.AppendMp3(ListNameFor(entry.Pass.WavPath));
                host.RemoveFirstWav();
                host.SetGauge(static_cast<int>(booked), count);
                if (entry.Result.Encoded) {
                    ++tally.Encoded;
                    // A failed deletion is silent; it only keeps the closing claim honest.
                    if (settings.DeleteWAVFile && DeleteWav(entry.Pass.WavPath))
                        ++tally.Deleted;
                } else {
                    tally.Failed.push_back({entry.Pass.WavPath, entry.Result.Reason});
                }
                if (host.StopRequested())
                    break;
            }
            if (host.StopRequested())
                continue;
            if (booked == entries.size()) {
                tally.Kept = StillThere(runWavs);
                ShowClosingNotice(host, settings, tally);
                return;
            }
            if (running.size() < static_cast<std::size_t>(atOnce) && next < entries.size())
                continue; // a refused entry freed its slot at once
            host.WaitForEncoders(ProcessesOf(running), -1);
        }
    } catch (...) {
        StopAll(host, running);
        throw;
    }
}

} // namespace

std::unique_ptr<EncoderProcess>
IRunQueueHost::StartEncoder(const EncoderPass&, const std::vector<std::string>& arguments, bool showOutput) {
    return std::make_unique<EncoderProcess>(arguments, showOutput);
}

void IRunQueueHost::EncoderEnded(const EncoderPass&) {}

void IRunQueueHost::WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds) {
    vellomar::WaitForEncoders(running, milliseconds);
}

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

    const int atOnce = NearestEncodesAtOnce(settings.EncodesAtOnce, kMostEncodesAtOnce);
    if (atOnce <= 1 || count == 1)
        RunOneAtATime(host, settings, base, count);
    else
        RunSeveralAtOnce(host, settings, base, count, atOnce);
}

} // namespace vellomar
