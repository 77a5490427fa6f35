#include "RunQueue.h"

#include "AudioFiles.h"
#include "CommandLine.h"
#include "CoverPicture.h"
#include "Mp3Proof.h"
#include "NameRules.h"
#include "OutputClaims.h"
#include "OutputFile.h"
#include "OutputFolders.h"
#include "RecordingLength.h"
#include "RunReport.h"
#include "SourceTags.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>

namespace vellomar {
namespace {

struct PassResult {
    bool Encoded = false;
    bool AlreadyEncoded = false; // skipped: its MP3 was there, whole, before the run
    bool Stopped = false;        // the encoder was stopped on request; the file stays queued
    std::string Reason;          // why not, when not encoded
};

// What a pass whose encoder has ended comes to. An encoder that ended by
// itself with success before a stop reached it is judged like any other.
PassResult Judge(EncoderOutcome outcome, const EncoderPass& pass) {
    const std::string& mp3Path = pass.Mp3Path;
    if (outcome.Stopped && outcome.ExitedNormally && outcome.ExitCode == 0)
        outcome.Stopped = false;
    PassResult result;
    if (outcome.Stopped) {
        result.Stopped = true;
    } else if (!outcome.Succeeded()) {
        result.Reason = EncoderFailureReason(outcome);
    } else if (!WrittenBetween(pass.Before, StampOf(mp3Path))) {
        result.Reason = kNoMp3Reason;
    } else if (!BeginsLikeMp3(mp3Path)) {
        result.Reason = kNotMp3Reason;
    } else if (const Mp3Proof proof = ProveMp3(mp3Path, LengthOfRecording(pass.WavPath)); !proof.Whole) {
        result.Reason = proof.Reason;
    } else {
        result.Encoded = true;
    }
    if (!result.Encoded)
        RemoveWhatThePassWrote(mp3Path, pass.WavPath, pass.Before);
    return result;
}

// The signals a terminal, a logout or a service manager send to end a program.
bool EndedByStopSignal(const EncoderOutcome& outcome) {
    if (!outcome.Started || outcome.ExitedNormally)
        return false;
#ifdef SIGHUP
    if (outcome.Signal == SIGHUP)
        return true;
#endif
    return outcome.Signal == SIGINT || outcome.Signal == SIGTERM;
}

// One queue entry of the run.
struct Entry {
    EncoderPass Pass;
    std::unique_ptr<EncoderProcess> Process; // while its encoder runs
    EncoderOutcome Outcome;                  // once it has ended
    bool Started = false;                    // its pass began (refused entries count as begun)
    bool Done = false;
    PassResult Result;
    const Entry* Twin = nullptr; // the earlier entry of the same source, when it is queued twice
    std::unique_ptr<TemporaryPicture> Picture; // the source's cover, for its encoder only
    std::string PictureNote;                   // why the cover was left out
    QueuedSource Source;
    std::vector<std::string> MadeFolders; // made for its MP3, taken away again if it fails
};

// The encoder's arguments for one entry, with the source's cover written to
// a temporary file the entry holds while its encoder runs. A cover the
// encoder would refuse is left out with a note, never failing the file.
std::vector<std::string> PassArguments(Entry& entry, const EncoderCommand& base,
                                       const TEncodeSettings& settings) {
    const std::string& source = entry.Pass.WavPath;
    const SourceTags tags = ReadSourceTags(source);
    EncoderCommand command = BuildFileCommand(base, entry.Source, settings, tags);
    if (tags.Picture.empty())
        return command.Arguments();
    if (const std::optional<std::string> refusal = PictureRefusal(tags.Picture))
        entry.PictureNote = *refusal;
    else if ((entry.Picture = TemporaryPicture::Write(tags.Picture, entry.PictureNote)))
        command.AddPictureFile(entry.Picture->Path());
    return command.Arguments();
}

// An MP3 already at the path that the proof takes for this very recording.
bool AlreadyEncoded(const EncoderPass& pass) {
    return StampOf(pass.Mp3Path).Exists && BeginsLikeMp3(pass.Mp3Path) &&
           ProveMp3(pass.Mp3Path, LengthOfRecording(pass.WavPath)).Whole;
}

class BatchRun {
public:
    BatchRun(IRunQueueHost& host, IDisk& disk, const TEncodeSettings& settings, const EncoderCommand& base,
             int count, int atOnce)
        : m_host(host), m_disk(disk), m_settings(settings), m_base(base), m_atOnce(atOnce) {
        // Nothing else changes the queue during a run: the entries are known now.
        m_entries.resize(static_cast<std::size_t>(count));
        std::unordered_map<std::string, const Entry*> firstOfSource;
        std::vector<std::optional<double>> lengths;
        for (int i = 0; i < count; ++i) {
            Entry& entry = m_entries[static_cast<std::size_t>(i)];
            entry.Pass.WavPath = host.WavAt(i);
            entry.Pass.Number = i + 1;
            entry.Pass.Count = count;
            entry.Source = {entry.Pass.WavPath, host.AddedFolderAt(i)};
            entry.Pass.Mp3Path = Mp3PathOf(entry.Source, settings);
            const auto [first, isFirst] = firstOfSource.emplace(FileIdentity(entry.Pass.WavPath), &entry);
            if (!isFirst)
                entry.Twin = first->second;
            // The progress weighs each file by its length: a header and a
            // few chunk headers read, not the audio.
            const RecordingLength length = LengthOfRecording(entry.Pass.WavPath);
            lengths.push_back(length.Known ? std::optional<double>(length.Seconds()) : std::nullopt);
        }
        m_progress = RunProgress(lengths);
        m_tally.Passes = count;
    }

    RunSummary Run() {
        m_start = std::chrono::steady_clock::now();
        try {
            for (;;) {
                if (m_host.StopRequested())
                    return Stop();
                const std::size_t skippedBefore = m_skipped;
                StartMore();
                Reap(); // an encoder that could not be started has ended already
                StartMore();
                JudgeReaped();
                BookDone();
                ReportProgress();
                if (m_booked == m_entries.size()) {
                    CountKept();
                    const RunSummary summary = Summary(false);
                    m_host.RunEnding(summary);
                    ShowClosingNotice();
                    return summary;
                }
                if (m_running.size() < static_cast<std::size_t>(m_atOnce) && m_next < m_entries.size()) {
                    // Each skip proved an MP3: the window gets a turn between them.
                    if (m_skipped != skippedBefore)
                        m_host.WaitForEncoders(Processes(), 0);
                    continue; // a refused or skipped entry freed its slot at once
                }
                m_host.WaitForEncoders(Processes(), -1);
            }
        } catch (...) {
            StopRunning();
            throw;
        }
    }

private:
    // Starts entries until `atOnce` encoders run. An entry refused before its
    // start is done at once, as is one whose encoder cannot be started.
    void StartMore() {
        while (m_running.size() < static_cast<std::size_t>(m_atOnce) && m_next < m_entries.size()) {
            Entry& entry = m_entries[m_next++];
            entry.Started = true;
            if (const std::optional<std::string> refusal = Refusal(entry)) {
                entry.Result.Reason = *refusal;
                entry.Done = true;
                RemoveEmptyFolders(entry.MadeFolders, RunningMp3Paths());
                continue;
            }
            if (m_settings.SkipEncoded && AlreadyEncoded(entry.Pass)) {
                entry.Result.AlreadyEncoded = true;
                entry.Done = true;
                ++m_skipped;
                // One proof per turn of the run's loop, so the window stays live.
                break;
            }
            entry.Pass.Before = StampOf(entry.Pass.Mp3Path);
            entry.Process = m_host.StartEncoder(entry.Pass, PassArguments(entry, m_base, m_settings),
                                                m_settings.ShowLAMEWindow);
            m_running.push_back(&entry);
        }
    }

    // Why this entry may not run, or nothing; claims its output when it may.
    std::optional<std::string> Refusal(Entry& entry) {
        if (entry.Twin)
            return std::string(kQueuedTwiceReason);
        // The folders first, so the claim names the folder as it will stay.
        if (m_settings.KeepFolderStructure) {
            MadeFolders made = MakeFoldersFor(entry.Pass.Mp3Path, m_settings.MP3Dir);
            entry.MadeFolders = std::move(made.Folders);
            if (!made.Error.empty())
                return FolderNotMadeReason(made.Error);
        }
        const ClaimKey output = ClaimKeyOf(entry.Pass.Mp3Path);
        if (const std::optional<std::string> holder = m_claims.Holder(output))
            return NameUsedReason(*holder);
        if (output == ClaimKeyOf(entry.Pass.WavPath) || SameFile(entry.Pass.Mp3Path, entry.Pass.WavPath))
            return std::string(kOwnWavReason);
        m_claims.Claim(output, entry.Pass.WavPath);
        return std::nullopt;
    }

    // Takes in what the running encoders wrote; each that has ended leaves
    // the running list first (so a throwing host never leaves an entry
    // without its process behind) and waits to be judged, so that its slot
    // can take the next encoder before any of that work is done.
    void Reap() {
        for (auto it = m_running.begin(); it != m_running.end();) {
            Entry& entry = **it;
            entry.Process->Pump(0);
            if (!entry.Process->Poll()) {
                ++it;
                continue;
            }
            AdvanceProgress(entry); // its last report came with its end
            entry.Outcome = entry.Process->Outcome();
            entry.Process.reset();
            entry.Picture.reset(); // its encoder has read it
            it = m_running.erase(it);
            m_reaped.push_back(&entry);
            m_host.EncoderEnded(entry.Pass);
        }
    }

    void JudgeReaped() {
        for (Entry* entry : m_reaped) {
            entry->Result = Judge(entry->Outcome, entry->Pass);
            entry->Done = true;
            if (!entry->Result.Encoded)
                RemoveEmptyFolders(entry->MadeFolders, RunningMp3Paths());
        }
        m_reaped.clear();
    }

    // Takes in the encoders that have ended and judges them.
    void Collect() {
        Reap();
        JudgeReaped();
    }

    std::size_t IndexOf(const Entry& entry) const {
        return static_cast<std::size_t>(&entry - m_entries.data());
    }

    void AdvanceProgress(const Entry& entry) {
        if (const std::optional<double> share = entry.Process->EncodedShare())
            m_progress.Advance(IndexOf(entry), *share);
    }

    // The running encoders' latest progress reports, and the run's as a whole to the host.
    void ReportProgress() {
        for (const Entry* entry : m_running)
            AdvanceProgress(*entry);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        m_host.RunProgressed(m_progress.Report(wall));
    }

    // Moves every finished entry up to the first unfinished one to the lists.
    void BookDone() {
        while (m_booked < m_entries.size() && m_entries[m_booked].Done)
            Book(m_entries[m_booked++]);
    }

    void Book(const Entry& entry) {
        BookedFile booked{BookedFile::Result::Encoded, entry.Pass.WavPath, entry.Pass.Mp3Path, {}, false};
        BookFile(entry, booked);
        m_host.FileBooked(booked);
    }

    void BookFile(const Entry& entry, BookedFile& booked) {
        const std::string& wav = entry.Pass.WavPath;
        if (!entry.PictureNote.empty())
            m_tally.Failed.push_back({wav, entry.PictureNote, true});
        m_progress.GoneThrough(IndexOf(entry), entry.Result.Encoded);
        // A file queued twice went through once: its second entry just leaves.
        if (entry.Twin && (entry.Twin->Result.Encoded || entry.Twin->Result.AlreadyEncoded)) {
            booked.Outcome = BookedFile::Result::QueuedTwice;
            m_host.RemoveWavAt(m_staying);
            m_host.SetGauge(++m_through, static_cast<int>(m_entries.size()));
            return;
        }
        // An MP3 already there is not this run's: its source leaves the queue
        // and is never deleted.
        if (entry.Result.AlreadyEncoded) {
            booked.Outcome = BookedFile::Result::AlreadyEncoded;
            m_host.RemoveWavAt(m_staying);
            m_host.SetGauge(++m_through, static_cast<int>(m_entries.size()));
            ++m_tally.AlreadyEncoded;
            return;
        }
        if (entry.Result.Encoded) {
            m_host.AppendMp3(ListNameOf(entry.Source, m_settings));
            m_host.RemoveWavAt(m_staying);
        } else {
            ++m_staying; // a file that did not go through stays queued, in its place
        }
        m_host.SetGauge(++m_through, static_cast<int>(m_entries.size()));
        if (!entry.Result.Encoded) {
            booked.Outcome = BookedFile::Result::Failed;
            booked.Reason = entry.Result.Reason;
            m_tally.Failed.push_back({wav, entry.Result.Reason});
            return;
        }
        ++m_tally.Encoded;
        // Only WAV sources go: a FLAC, AIFF, Ogg or Opus original is never
        // deleted for a lossy copy, whatever "Delete WAV File" says.
        if (!m_settings.DeleteWAVFile || !IsWavSource(wav))
            return;
        ++m_wavSourcesEncoded;
        if (const std::string error = DeleteAfterFlushing(m_disk, entry.Pass.Mp3Path, wav); error.empty()) {
            ++m_tally.Deleted;
            booked.Deleted = true;
        } else {
            booked.Reason = NotDeletedReason(error);
            m_tally.Failed.push_back({wav, booked.Reason, true, true});
        }
    }

    // A stop: passes that have ended count as usual, the rest are stopped,
    // their unfinished MP3s removed and their files left queued.
    RunSummary Stop() {
        Reap();
        // Ctrl+C in a terminal reaches the encoders as well (they share the
        // program's process group): one that such a signal ended as the stop
        // came was stopped, not failed.
        for (Entry* entry : m_reaped)
            if (EndedByStopSignal(entry->Outcome))
                entry->Outcome.Stopped = true;
        JudgeReaped();
        StopRunning();
        while (m_booked < m_entries.size()) {
            const Entry& entry = m_entries[m_booked++];
            if (entry.Done && !entry.Result.Stopped)
                Book(entry);
            else
                ++m_staying;
        }
        m_progress.Stop();
        m_host.RunProgressed({m_progress.Fraction(), std::nullopt});
        return Summary(true);
    }

    // Stops every running encoder and waits until each has ended. One that
    // finished by itself meanwhile is judged like any finished pass.
    void StopRunning() {
        for (Entry* entry : m_running)
            entry->Process->RequestStop();
        while (!m_running.empty()) {
            // A stopped encoder is killed after the grace; Poll must come round to see to it.
            m_host.WaitForEncoders(Processes(), 50);
            Collect();
        }
    }

    // The sources still there at the run's end, before anyone is told the counts.
    void CountKept() {
        std::error_code error;
        for (const Entry& entry : m_entries)
            if (std::filesystem::exists(std::filesystem::u8path(entry.Pass.WavPath), error))
                ++m_tally.Kept;
    }

    void ShowClosingNotice() {
        if (m_tally.Failed.empty()) {
            std::string notice = kFinishedNotice;
            if (m_tally.AlreadyEncoded > 0)
                notice.append("\n").append(AlreadyEncodedNotice(m_tally.AlreadyEncoded));
            m_host.InformationBox(notice);
            // Not after skipped files: their WAVs are all still there.
            if (m_settings.DeleteWAVFile && m_wavSourcesEncoded > 0 &&
                m_tally.Deleted == m_wavSourcesEncoded && m_tally.AlreadyEncoded == 0)
                m_host.InformationBox(kDeletedNotice);
            return;
        }
        // Not the finishing notice: a run with failures must not look like a success.
        m_host.WarningBoxWithDetails(FailureNotice(m_tally), FailureDetails(m_tally));
    }

    RunSummary Summary(bool stopped) const {
        RunSummary summary;
        summary.Ran = true;
        summary.Stopped = stopped;
        summary.Passes = static_cast<int>(m_entries.size());
        summary.Encoded = m_tally.Encoded;
        summary.Failed = m_tally.EncodingFailures();
        summary.AlreadyEncoded = m_tally.AlreadyEncoded;
        summary.StillQueued = m_staying;
        summary.Deleted = m_tally.Deleted;
        summary.Kept = m_tally.Kept;
        return summary;
    }

    // Where the running encoders write: their folders must stay.
    std::vector<std::string> RunningMp3Paths() const {
        std::vector<std::string> paths;
        for (const Entry* entry : m_running)
            paths.push_back(entry->Pass.Mp3Path);
        return paths;
    }

    std::vector<EncoderProcess*> Processes() const {
        std::vector<EncoderProcess*> processes;
        for (Entry* entry : m_running)
            processes.push_back(entry->Process.get());
        return processes;
    }

    IRunQueueHost& m_host;
    IDisk& m_disk;
    const TEncodeSettings& m_settings;
    const EncoderCommand& m_base;
    const int m_atOnce;
    std::vector<Entry> m_entries;
    std::vector<Entry*> m_running;
    std::vector<Entry*> m_reaped; // ended, not yet judged
    OutputClaims m_claims;
    RunTally m_tally;
    RunProgress m_progress;
    std::chrono::steady_clock::time_point m_start; // of the passes: the pace is this run's
    std::size_t m_next = 0;                        // the first entry not yet started
    std::size_t m_booked = 0;                      // the first entry not yet bookkept
    int m_staying = 0;                             // entries of this run bookkept so far that stay queued
    int m_through = 0;                             // entries the run went through: the gauge
    int m_wavSourcesEncoded = 0;
    std::size_t m_skipped = 0; // entries found already encoded
};

} // namespace

std::unique_ptr<EncoderProcess>
IRunQueueHost::StartEncoder(const EncoderPass&, const std::vector<std::string>& arguments, bool showOutput) {
    return std::make_unique<EncoderProcess>(arguments, showOutput);
}

void IRunQueueHost::EncoderEnded(const EncoderPass&) {}

std::string IRunQueueHost::AddedFolderAt(int) const {
    return {};
}

void IRunQueueHost::WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds) {
    vellomar::WaitForEncoders(running, milliseconds);
}

RunSummary RunQueue(IRunQueueHost& host, IDisk& disk) {
    const int count = host.WavCount();
    host.SetGauge(0, count);

    const TEncodeSettings settings = host.ReadSettings();
    if (!IsEncoderLocation(settings.Location)) {
        host.ErrorBox(kLocationError);
        return {};
    }
    const EncoderCommand base = BuildBaseCommand(settings);
    if (count < 1) {
        host.ErrorBox(kEmptyQueueError);
        return {};
    }

    if (host.ModeCaption() == kShowParametersCaption) {
        // Nothing leaves the queue here, so pass i shows the i-th entry.
        for (int pass = 0; pass < count; ++pass) {
            const QueuedSource source{host.WavAt(pass), host.AddedFolderAt(pass)};
            host.PlainBox(BuildFileCommand(base, source, settings, ReadSourceTags(source.Path)).Text());
        }
        return {};
    }

    const int atOnce = NearestEncodesAtOnce(settings.EncodesAtOnce, kMostEncodesAtOnce);
    return BatchRun(host, disk, settings, base, count, atOnce).Run();
}

} // namespace vellomar
