#include "RunQueue.h"

#include "AudioFiles.h"
#include "BackgroundWork.h"
#include "CommandLine.h"
#include "CoverPicture.h"
#include "GenreText.h"
#include "LibraryRoots.h"
#include "Mp3Proof.h"
#include "NameClaim.h"
#include "NameRules.h"
#include "OutputClaims.h"
#include "OutputFile.h"
#include "OutputFolders.h"
#include "OutputPublication.h"
#include "PassOwner.h"
#include "RecordingEstimate.h"
#include "RecordingLength.h"
#include "RunReport.h"
#include "SourceTags.h"
#include "TagPrecedence.h"
#include "TextHelpers.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <set>
#include <unordered_map>

namespace vellomar {
namespace {

struct PassResult {
    bool Encoded = false;
    bool AlreadyEncoded = false; // skipped: its MP3 was there, whole, before the run
    bool Stopped = false;        // the encoder was stopped on request; the file stays queued
    bool LeftToAnotherRun = false; // refused: another live run holds its MP3 name
    std::string Reason;          // why not, when not encoded
};

// What a pass whose encoder has ended comes to. An encoder that ended by
// itself with success before a stop reached it is judged like any other.
// Runs off the window's thread; what a failed pass wrote is removed by its
// owner.
// A genre text the encoder may have bent is set again first, so the proof
// judges the file as it stays.
Mp3Proof ProveKept(const std::string& mp3Path, const EncoderPass& pass, const std::string& genreText) {
    if (!genreText.empty())
        KeepGenreText(mp3Path, genreText);
    return ProveMp3(mp3Path, LengthOfRecording(pass.WavPath));
}

PassResult Judge(EncoderOutcome outcome, const EncoderPass& pass, const std::string& genreText) {
    const std::string& mp3Path = pass.WritePath;
    if (outcome.Stopped && outcome.ExitedNormally && outcome.ExitCode == 0)
        outcome.Stopped = false;
    PassResult result;
    if (outcome.Stopped) {
        result.Stopped = true;
    } else if (!outcome.Succeeded()) {
        result.Reason = EncoderFailureReason(outcome);
        // lame says only that it could not write; the disk tells why.
        const std::filesystem::path folder = std::filesystem::u8path(mp3Path).parent_path();
        if (outcome.Started && DiskIsFull(folder.empty() ? std::string(".") : TextOf(folder)))
            result.Reason = DiskFullReason(result.Reason);
    } else if (const FileStamp written = StampOf(mp3Path); !WrittenBetween(pass.Before, written)) {
        std::error_code error;
        const bool folderGone =
            !written.Exists && !std::filesystem::is_directory(std::filesystem::u8path(mp3Path).parent_path(), error);
        result.Reason = Tr(folderGone ? kOutputFolderGoneReason : kNoMp3Reason);
    } else if (!BeginsLikeMp3(mp3Path)) {
        result.Reason = Tr(kNotMp3Reason);
    } else if (const Mp3Proof proof = ProveKept(mp3Path, pass, genreText); !proof.Whole) {
        result.Reason = proof.Reason;
    } else {
        result.Encoded = true;
    }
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

// The recording is a WAV by its contents: RIFF, RF64 or BW64 with a WAVE form.
bool HoldsWav(const std::string& path) {
    std::ifstream file;
    file.rdbuf()->pubsetbuf(nullptr, 0);
    file.open(std::filesystem::u8path(path), std::ios::binary);
    char head[12] = {};
    file.read(head, sizeof head);
    const std::string_view text(head, static_cast<std::size_t>(file.gcount()));
    return text.size() == 12 &&
           (text.starts_with("RIFF") || text.starts_with("RF64") || text.starts_with("BW64")) &&
           text.substr(8) == "WAVE";
}

// One queue entry of the run.
struct Entry {
    EncoderPass Pass;
    NameClaim Claim;                  // its MP3 name, across runs, from its start until it is bookkept
    std::unique_ptr<PassOwner> Owner; // from its claim until its verdict
    bool OutputExisted = false;       // its MP3 was there before the run
    FileStamp WavAtStart;             // the recording as its encoder started
    EncoderOutcome Outcome;           // once its encoder has ended
    bool Started = false;             // its pass began (refused entries count as begun)
    bool Checking = false;            // the MP3 already there is being proved
    bool Done = false;                // its verdict is in; it waits to be bookkept
    bool Booked = false;
    bool Marked = false;         // shown as being encoded in the WAV list
    PassResult Result;           // written by the proof's thread until its job is taken
    const Entry* Twin = nullptr; // the earlier entry of the same source, when it is queued twice
    std::unique_ptr<TemporaryPicture> Picture; // the source's cover, for its encoder only
    std::string PictureNote;                   // why the cover was left out
    std::string GenreText; // a genre the list lacks, set again as text once the encoder has written the MP3
    QueuedSource Source;
    std::vector<std::string> MadeFolders; // made for its MP3, taken away again if it fails
    std::optional<double> AudioSeconds;   // by the recording's header
    std::chrono::steady_clock::time_point PassStart;
    double SecondsTaken = 0; // from its pass's start to its verdict
};

// The encoder's arguments for one entry, with the source's cover written to
// a temporary file the entry holds while its encoder runs. A cover the
// encoder would refuse is left out with a note, never failing the file.
std::vector<std::string> PassArguments(Entry& entry, const EncoderCommand& base,
                                       const TEncodeSettings& settings) {
    const std::string& source = entry.Pass.WavPath;
    const SourceTags tags = ReadSourceTags(source);
    EncoderCommand command = BuildFileCommand(base, entry.Source, entry.Pass.Mp3Path, settings, tags);
    if (const ChosenTags chosen = ChosenTagsFor(source, settings, tags); !chosen.GenreNumber)
        entry.GenreText = chosen.GenreText;
    if (!tags.Picture.empty()) {
        if (const std::optional<std::string> refusal = PictureRefusal(tags.Picture))
            entry.PictureNote = *refusal;
        else if ((entry.Picture = TemporaryPicture::Write(tags.Picture, entry.PictureNote)))
            command.AddPictureFile(entry.Picture->Path());
    }
    // The output argument follows the source's: the encoder writes the temporary.
    std::vector<std::string> arguments = command.Arguments();
    const auto at = std::find(arguments.begin(), arguments.end(), source);
    if (at != arguments.end() && at + 1 != arguments.end() && *(at + 1) == entry.Pass.Mp3Path)
        *(at + 1) = entry.Pass.WritePath;
    return arguments;
}

// The queued sources, each with the library root its structure is kept
// from while the structure is kept; `record` adds the added folders that no
// recorded root holds to the output folder's marker.
std::vector<QueuedSource> QueuedSources(const IRunQueueHost& host, int count, const TEncodeSettings& s,
                                        bool record) {
    std::vector<QueuedSource> sources;
    for (int i = 0; i < count; ++i)
        sources.push_back({host.WavAt(i), host.AddedFolderAt(i), {}});
    if (!s.KeepFolderStructure || s.MP3Dir.empty())
        return sources;
    LibraryRoots roots = LibraryRoots::Read(s.MP3Dir);
    for (const QueuedSource& source : sources)
        roots.Add(source.AddedFolder);
    for (QueuedSource& source : sources)
        source.LibraryRoot = roots.RootOf(source);
    if (record)
        roots.Save(s.MP3Dir);
    return sources;
}

// An MP3 already at the path that the proof takes for this very recording.
bool AlreadyEncoded(const EncoderPass& pass) {
    return StampOf(pass.Mp3Path).Exists && BeginsLikeMp3(pass.Mp3Path) &&
           ProveMp3(pass.Mp3Path, LengthOfRecording(pass.WavPath)).Whole;
}

// Which of the run's entries are still in the WAV queue, and at which row:
// entries leave it in the order their passes end, not in queue order, so an
// entry's row is the number of entries before it that are still there.
class QueueRows {
public:
    explicit QueueRows(std::size_t count) : m_tree(count + 1, 0) {
        for (std::size_t i = 1; i <= count; ++i) {
            m_tree[i] += 1;
            if (const std::size_t up = i + (i & (~i + 1)); up <= count)
                m_tree[up] += m_tree[i];
        }
        m_left = count;
    }
    // The row of the entry, which must still be there.
    int RowOf(std::size_t entry) const {
        int row = 0;
        for (std::size_t i = entry; i > 0; i -= i & (~i + 1))
            row += m_tree[i];
        return row;
    }
    void Leave(std::size_t entry) {
        for (std::size_t i = entry + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] -= 1;
        --m_left;
    }
    std::size_t Left() const { return m_left; }

private:
    std::vector<int> m_tree; // a Fenwick tree of 1 (still there) and 0 (gone)
    std::size_t m_left = 0;
};

class BatchRun {
public:
    BatchRun(IRunQueueHost& host, IDisk& disk, const TEncodeSettings& settings, const EncoderCommand& base,
             int count, int atOnce)
        : m_host(host), m_disk(disk), m_settings(settings), m_base(base), m_atOnce(atOnce),
          m_rows(static_cast<std::size_t>(count)) {
        // Nothing else changes the queue during a run: the entries are known now.
        m_entries.resize(static_cast<std::size_t>(count));
        const std::vector<QueuedSource> sources = QueuedSources(host, count, settings, true);
        std::unordered_map<FileIdentity, const Entry*> firstOfSource;
        std::vector<std::optional<double>> lengths;
        for (int i = 0; i < count; ++i) {
            Entry& entry = m_entries[static_cast<std::size_t>(i)];
            entry.Pass.WavPath = host.WavAt(i);
            entry.Pass.Number = i + 1;
            entry.Pass.Count = count;
            entry.Source = sources[static_cast<std::size_t>(i)];
            // A pattern names the MP3 from the source's tags.
            entry.Pass.Mp3Path = Mp3PathOf(entry.Source, settings,
                                           settings.OutputPattern.empty() ? SourceTags{}
                                                                          : ReadSourceTags(entry.Pass.WavPath));
            const auto [first, isFirst] = firstOfSource.emplace(FileIdentity::Of(entry.Pass.WavPath), &entry);
            m_sources.emplace(first->first, entry.Pass.WavPath);
            m_sourcePaths.insert(WhereOutputGoes(entry.Pass.WavPath));
            if (!isFirst)
                entry.Twin = first->second;
            // The progress weighs each file by the length its header gives:
            // the audio itself is read once, by the proof.
            entry.AudioSeconds = EstimatedSeconds(entry.Pass.WavPath);
            lengths.push_back(entry.AudioSeconds);
        }
        m_progress = RunProgress(lengths);
        // No work for this run: a second entry of a file, and (until its
        // proof says otherwise) a file whose MP3 is there to be skipped.
        for (const Entry& entry : m_entries)
            if (entry.Twin || (settings.SkipEncoded && StampOf(entry.Pass.Mp3Path).Exists))
                m_progress.SetWork(IndexOf(entry), false);
        // The notice counts files, not queue entries.
        m_tally.Passes = static_cast<int>(firstOfSource.size());
    }

    // However the run ends (a stop, a host callback that throws), every pass
    // still owned is ended by its owner: all are asked to stop first, so they
    // end side by side. The proofs' thread goes before the entries it works on.
    ~BatchRun() {
        for (Entry& entry : m_entries)
            if (entry.Owner)
                entry.Owner->RequestStop();
    }

    RunSummary Run() {
        m_lastReport = std::chrono::steady_clock::now();
        for (;;) {
            if (m_host.StopRequested())
                return Stop();
            StartMore();
            Reap(); // an encoder that could not be started has ended already
            StartMore();
            TakeVerdicts();
            StartMore(); // a file found already encoded freed its slot
            BookDone();
            ReportProgress();
            if (m_booked == m_entries.size()) {
                CountKept();
                const RunSummary summary = Summary(false);
                m_host.RunEnding(summary);
                ShowClosingNotice();
                return summary;
            }
            if (SlotsFree() && m_next < m_entries.size())
                continue; // a refused entry freed its slot at once
            Wait(-1);
        }
    }

private:
    bool SlotsFree() const { return m_running.size() + m_checking < static_cast<std::size_t>(m_atOnce); }

    // Starts entries until `atOnce` encoders run (or MP3s already there are
    // being proved). An entry refused before its start is done at once, as
    // is one whose encoder cannot be started.
    void StartMore() {
        while (SlotsFree() && m_next < m_entries.size()) {
            Entry& entry = m_entries[m_next++];
            entry.Started = true;
            entry.PassStart = std::chrono::steady_clock::now();
            if (const std::optional<std::string> refusal = Refusal(entry)) {
                entry.Result.Reason = *refusal;
                Finish(entry);
                RemoveEmptyFolders(entry.MadeFolders, RunningMp3Paths());
                continue;
            }
            if (m_settings.SkipEncoded && entry.OutputExisted) {
                // The MP3 there is proved off this thread; the slot waits for it.
                entry.Checking = true;
                ++m_checking;
                m_work.Post(IndexOf(entry),
                            [&entry] { entry.Result.AlreadyEncoded = AlreadyEncoded(entry.Pass); });
                continue;
            }
            StartEncoder(entry);
        }
    }

    void StartEncoder(Entry& entry) {
        entry.WavAtStart = StampOf(entry.Pass.WavPath);
        entry.Owner->Adopt(m_host.StartEncoder(entry.Pass, PassArguments(entry, m_base, m_settings),
                                               m_settings.ShowLAMEWindow));
        m_running.push_back(&entry);
        Mark(entry, true);
    }

    // The WAV list shows which of its entries are being encoded, from the
    // encoder's start until the file is bookkept (its proof included).
    void Mark(Entry& entry, bool encoding) {
        if (entry.Marked == encoding)
            return;
        entry.Marked = encoding;
        m_host.MarkWavEncoding(m_rows.RowOf(IndexOf(entry)), encoding);
    }

    // Its verdict is in: it is bookkept as soon as nothing holds it back.
    void Finish(Entry& entry) {
        entry.Done = true;
        entry.SecondsTaken =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - entry.PassStart).count();
        m_ready.push_back(&entry);
    }

    // Why this entry may not run, or nothing. When it may, its output file is
    // opened (created where missing) and claimed by the identity the disk
    // gives it, and the pass gets its owner.
    std::optional<std::string> Refusal(Entry& entry) {
        if (entry.Twin)
            return Tr(kQueuedTwiceReason);
        const std::string& mp3 = entry.Pass.Mp3Path;
        const std::string& wav = entry.Pass.WavPath;
        // The folders first, so the output file can be made in them.
        if (const std::string below = FoldersMadeBelow(entry.Source, m_settings); !below.empty()) {
            MadeFolders made = MakeFoldersFor(mp3, below);
            entry.MadeFolders = std::move(made.Folders);
            if (!made.Error.empty())
                return FolderNotMadeReason(made.Error);
        }
        // The source itself is never opened for writing, not even to look.
        const FileStamp source = StampOf(wav);
        const FileStamp existing = StampOf(mp3);
        if (existing.Exists ? IdentityOf(existing) == IdentityOf(source) : SameFile(mp3, wav))
            return Tr(kOwnWavReason);
        // Whatever links lead there, an output path never opens a recording of the run.
        if (existing.Exists && LeadsToQueuedSource(mp3))
            return Tr(kLeadsToQueuedSourceReason);
        if (const std::optional<std::string> holder = m_claims.PublishedHolder(existing))
            return NameUsedReason(*holder);
        // Claimed, written and published where the name leads.
        const std::string target = WhereOutputGoes(mp3);
        if (m_sourcePaths.count(target) > 0)
            return Tr(kLeadsToQueuedSourceReason); // a link to a recording, even one gone meanwhile
        NameClaim claim = NameClaim::Take(target);
        if (!claim.Held()) {
            if (!claim.HeldElsewhere())
                return CannotCreateMp3Reason(claim.Error());
            if (const std::optional<std::string> holder = m_claims.Holder(claim.Identity()))
                return NameUsedReason(*holder);
            entry.Result.LeftToAnotherRun = true;
            return HeldByAnotherRunReason(claim.HeldBy());
        }
        const std::filesystem::path parent = std::filesystem::u8path(target).parent_path();
        const std::string folder = parent.empty() ? std::string(".") : TextOf(parent);
        if (m_swept.insert(folder).second)
            RemoveDeadTemporaries(folder);
        const TemporaryOutput output = CreateTemporaryOutput(target);
        if (output.Path.empty())
            return CannotCreateMp3Reason(output.Error);
        m_claims.Claim(claim.Identity(), wav);
        entry.Claim = std::move(claim);
        entry.Pass.WritePath = output.Path;
        entry.Pass.Before = StampOf(output.Path);
        entry.OutputExisted = existing.Exists;
        entry.Owner = std::make_unique<PassOwner>(target, output.Path);
        return std::nullopt;
    }

    // Takes in what the running encoders wrote; each that has ended leaves
    // the running list and its verdict is worked out off this thread, so
    // that its slot can take the next encoder and a long proof never holds
    // the window still.
    void Reap() {
        for (auto it = m_running.begin(); it != m_running.end();) {
            Entry& entry = **it;
            EncoderProcess& process = *entry.Owner->Process();
            process.Pump(0);
            if (!process.Poll()) {
                ++it;
                continue;
            }
            AdvanceProgress(entry); // its last report came with its end
            entry.Outcome = process.Outcome();
            // Ctrl+C in a terminal reaches the encoders as well (they share
            // the program's process group): one that such a signal ended as
            // the stop came was stopped, not failed.
            if (m_stopping && EndedByStopSignal(entry.Outcome))
                entry.Outcome.Stopped = true;
            entry.Owner->EncoderDone();
            entry.Picture.reset(); // its encoder has read it
            it = m_running.erase(it);
            PostVerdict(entry);
            m_host.EncoderEnded(entry.Pass);
        }
    }

    // The proof, on the proofs' thread. A proven MP3 is kept there and then;
    // an owner ended meanwhile (the program's exit) has removed it, and the
    // file then counts as stopped.
    void PostVerdict(Entry& entry) {
        m_work.Post(IndexOf(entry), [&entry] {
            PassResult result = Judge(entry.Outcome, entry.Pass, entry.GenreText);
            // A file still being written (a copy or a move in progress) is no recording to keep an MP3 of.
            if (result.Encoded && !(StampOf(entry.Pass.WavPath) == entry.WavAtStart)) {
                result.Encoded = false;
                result.Reason = Tr(kWavChangedReason);
            }
            if (result.Encoded) {
                bool ended = false;
                const Publication publication = entry.Owner->Publish(ended);
                if (ended) {
                    result.Encoded = false;
                    result.Stopped = true;
                } else if (!publication.Published) {
                    result.Encoded = false;
                    result.Reason = publication.FolderMissing ? Tr(kOutputFolderGoneReason)
                                    : publication.NameTaken
                                        ? NotReplacedReason(publication.Error)
                                        : NotPublishedReason(publication.Error);
                }
            }
            entry.Result = std::move(result);
        });
    }

    // Takes the jobs that have finished: a proven MP3 stays, anything else
    // the pass wrote goes with its owner, and so does its claim. A file
    // whose MP3 was not found whole before the run is encoded now.
    void TakeVerdicts() {
        for (const std::size_t index : m_work.Finished()) {
            Entry& entry = m_entries[index];
            if (entry.Checking) {
                entry.Checking = false;
                --m_checking;
                if (!entry.Result.AlreadyEncoded && !m_stopping) {
                    m_progress.SetWork(index, true);
                    StartEncoder(entry);
                    continue;
                }
                entry.Result.Stopped = !entry.Result.AlreadyEncoded;
            } else if (entry.Result.Encoded) {
                // The MP3 this run made stays its own for the rest of the run, by the
                // very file (a file that takes its disk identity later is another).
                m_claims.ClaimPublished(StampOf(entry.Pass.Mp3Path), entry.Pass.WavPath);
            } else {
                entry.Owner->End();
                ReleaseClaim(entry); // its file in the folder goes with it
                RemoveEmptyFolders(entry.MadeFolders, RunningMp3Paths());
            }
            entry.Owner.reset();
            Finish(entry);
        }
    }

    // Waits for an encoder or a finished job; the host keeps its window painting.
    void Wait(int milliseconds) {
        std::vector<std::intptr_t> wake;
        if (m_work.Pending() > 0) {
            if (m_work.WakeHandle() >= 0)
                wake.push_back(m_work.WakeHandle());
            else
                milliseconds = kShortWaitMilliseconds;
        }
        m_host.WaitForEncoders(Processes(), milliseconds, wake);
    }

    std::size_t IndexOf(const Entry& entry) const {
        return static_cast<std::size_t>(&entry - m_entries.data());
    }

    void AdvanceProgress(const Entry& entry) {
        if (const std::optional<double> share = entry.Owner->Process()->EncodedShare())
            m_progress.Advance(IndexOf(entry), *share);
    }

    // The running encoders' latest progress reports, and the run's as a whole to the host.
    void ReportProgress() {
        for (const Entry* entry : m_running)
            AdvanceProgress(*entry);
        // The pace is audio per second of encoding: the time spent proving
        // MP3s already there, with no encoder running, does not slow it.
        const auto now = std::chrono::steady_clock::now();
        if (m_wasEncoding)
            m_encodingSeconds += std::chrono::duration<double>(now - m_lastReport).count();
        m_lastReport = now;
        m_wasEncoding = !m_running.empty();
        m_host.RunProgressed(m_progress.Report(m_encodingSeconds));
    }

    // Bookkeeps every file whose verdict is in, in the order the verdicts
    // came: a long file never holds back the short ones after it. A second
    // entry of a source waits for its first, whose result decides its own.
    void BookDone() {
        for (bool again = true; again;) {
            again = false;
            for (auto it = m_ready.begin(); it != m_ready.end();) {
                Entry& entry = **it;
                if (entry.Twin && !entry.Twin->Booked) {
                    ++it;
                    continue;
                }
                it = m_ready.erase(it);
                Book(entry);
                again = again || entry.Twin == nullptr;
            }
        }
    }

    void Book(Entry& entry) {
        Mark(entry, false);
        entry.Booked = true;
        ++m_booked;
        BookedFile booked{BookedFile::Result::Encoded, entry.Pass.WavPath, entry.Pass.Mp3Path, {}, false};
        booked.AudioSeconds = entry.AudioSeconds;
        booked.SecondsTaken = entry.SecondsTaken;
        BookFile(entry, booked);
        if (booked.Outcome == BookedFile::Result::Encoded ||
            booked.Outcome == BookedFile::Result::AlreadyEncoded)
            if (const FileStamp mp3 = StampOf(entry.Pass.Mp3Path); mp3.Exists)
                booked.Mp3Bytes = mp3.Size;
        ReleaseClaim(entry);
        m_host.FileBooked(booked);
    }

    // The file at the path is one of the run's recordings now: an identity
    // a recording had at the start counts only while that recording still
    // has it (a deleted recording's number goes to the next new file).
    bool LeadsToQueuedSource(const std::string& path) const {
        const FileIdentity identity = FileIdentity::Of(path);
        const auto source = m_sources.find(identity);
        return source != m_sources.end() && StampOf(source->second).Exists &&
               FileIdentity::Of(source->second) == identity;
    }

    void ReleaseClaim(Entry& entry) {
        if (!entry.Claim.Held())
            return;
        m_claims.Release(entry.Claim.Identity());
        entry.Claim.Release();
    }

    // The bookkept file leaves the WAV queue.
    void Leave(const Entry& entry) {
        m_host.RemoveWavAt(m_rows.RowOf(IndexOf(entry)));
        m_rows.Leave(IndexOf(entry));
    }

    void BookFile(const Entry& entry, BookedFile& booked) {
        const std::string& wav = entry.Pass.WavPath;
        if (!entry.PictureNote.empty())
            Note(entry, {wav, entry.PictureNote, true});
        m_progress.GoneThrough(IndexOf(entry), entry.Result.Encoded);
        // A file queued twice went through once: its second entry just leaves.
        if (entry.Twin && (entry.Twin->Result.Encoded || entry.Twin->Result.AlreadyEncoded)) {
            booked.Outcome = BookedFile::Result::QueuedTwice;
            Leave(entry);
            m_host.SetGauge(++m_through, static_cast<int>(m_entries.size()));
            return;
        }
        // An MP3 already there is not this run's: its source leaves the queue
        // and is never deleted.
        if (entry.Result.AlreadyEncoded) {
            booked.Outcome = BookedFile::Result::AlreadyEncoded;
            Leave(entry);
            m_host.SetGauge(++m_through, static_cast<int>(m_entries.size()));
            ++m_tally.AlreadyEncoded;
            return;
        }
        if (!entry.Result.Encoded) {
            // It stays queued, in its place.
            booked.Outcome = BookedFile::Result::Failed;
            booked.Reason = entry.Result.Reason;
            booked.LeftToAnotherRun = entry.Result.LeftToAnotherRun;
            // A file another run encoded and deleted meanwhile is not "kept".
            if (std::error_code error; !std::filesystem::exists(std::filesystem::u8path(wav), error) && !error) {
                booked.SourceGone = true;
                booked.Reason.append("; ").append(Tr(kSourceGoneNote));
            }
            Note(entry, {wav, booked.Reason, false, false, entry.Twin != nullptr});
            m_host.SetGauge(++m_through, static_cast<int>(m_entries.size()));
            return;
        }
        ++m_tally.Encoded;
        // Proved and flushed, then deleted, then moved and counted: the lists
        // never show a file gone through whose WAV is still to go.
        DeleteSource(entry, booked);
        m_host.AppendMp3(ListNameOf(entry.Source, m_settings, entry.Pass.Mp3Path));
        Leave(entry);
        m_host.SetGauge(++m_through, static_cast<int>(m_entries.size()));
    }

    // A line of the closing notice's details. Files are bookkept as their
    // passes end; the notice names them in queue order.
    void Note(const Entry& entry, FailedFile file) {
        const auto at = std::upper_bound(m_notedAt.begin(), m_notedAt.end(), IndexOf(entry));
        m_tally.Failed.insert(m_tally.Failed.begin() + (at - m_notedAt.begin()), std::move(file));
        m_notedAt.insert(at, IndexOf(entry));
    }

    void DeleteSource(const Entry& entry, BookedFile& booked) {
        const std::string& wav = entry.Pass.WavPath;
        // Only WAV sources go: a FLAC, AIFF, Ogg or Opus original is never
        // deleted for a lossy copy, whatever "Delete WAV File" says.
        if (!m_settings.DeleteWAVFile || !IsWavSource(wav))
            return;
        // Changed since its encoder started: something still writes it.
        if (!(StampOf(wav) == entry.WavAtStart)) {
            booked.Reason = Tr(kWavChangedReason);
            Note(entry, {wav, booked.Reason, true, true});
        } else if (const std::string error = DeleteAfterFlushing(m_disk, entry.Pass.Mp3Path, wav, entry.MadeFolders);
                   error.empty()) {
            ++m_tally.Deleted;
            booked.Deleted = true;
        } else {
            booked.Reason = NotDeletedReason(error);
            Note(entry, {wav, booked.Reason, true, true});
        }
    }

    // A stop: passes that have ended count as usual, the rest are stopped,
    // their unfinished MP3s removed and their files left queued.
    RunSummary Stop() {
        m_stopping = true;
        StopRunning();
        // The proofs under way finish: an MP3 proven whole stays with its file.
        while (m_work.Pending() > 0) {
            Wait(-1);
            TakeVerdicts();
        }
        // What was stopped stays queued, as does a second entry of it.
        std::erase_if(m_ready, [](const Entry* entry) { return entry->Result.Stopped; });
        BookDone();
        // A stop that came after every file went through (during the last
        // proof) ends the run as finished.
        if (m_booked == m_entries.size()) {
            CountKept();
            const RunSummary summary = Summary(false);
            m_host.RunEnding(summary);
            ShowClosingNotice();
            return summary;
        }
        int interrupted = 0;
        for (Entry& entry : m_entries) {
            interrupted += entry.Marked ? 1 : 0;
            Mark(entry, false);
        }
        // The gauge stays where the work stood; the notice says what starts again.
        m_progress.Stop();
        m_host.RunProgressed({m_progress.Fraction(), std::nullopt});
        RunSummary summary = Summary(true);
        summary.Interrupted = interrupted;
        return summary;
    }

    // Stops every running encoder and waits until each has ended. One that
    // finished by itself meanwhile is judged like any finished pass.
    void StopRunning() {
        Reap();
        for (Entry* entry : m_running)
            entry->Owner->RequestStop();
        while (!m_running.empty()) {
            // A stopped encoder is killed after the grace; Poll must come round to see to it.
            Wait(50);
            Reap();
            TakeVerdicts();
        }
    }

    // The files still there at the run's end, and how many were WAVs, before
    // anyone is told the counts. A file queued more than once counts once.
    void CountKept() {
        std::error_code error;
        for (const Entry& entry : m_entries) {
            if (entry.Twin)
                continue;
            const std::string& source = entry.Pass.WavPath;
            if (std::filesystem::exists(std::filesystem::u8path(source), error))
                ++m_tally.Kept;
            // A WAV queued under another name (through the core) is never
            // deleted, and keeps the notice from saying the WAVs were.
            if (IsWavSource(source) || (!IsSourceFile(source) && HoldsWav(source)))
                ++m_wavSources;
        }
        m_tally.AllWav = m_wavSources == m_tally.Passes;
    }

    void ShowClosingNotice() {
        if (m_tally.Failed.empty()) {
            std::string notice = FinishedNotice(m_tally.AllWav);
            if (m_tally.AlreadyEncoded > 0)
                notice.append("\n").append(AlreadyEncodedNotice(m_tally.AlreadyEncoded, m_tally.AllWav));
            m_host.InformationBox(notice);
            // Only when every WAV of the run went: not after skipped files,
            // nor beside a WAV that had no .wav ending.
            if (m_settings.DeleteWAVFile && m_wavSources > 0 && m_tally.Deleted == m_wavSources)
                m_host.InformationBox(Tr(kDeletedNotice));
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
        summary.StillQueued = static_cast<int>(m_rows.Left());
        summary.Deleted = m_tally.Deleted;
        summary.Kept = m_tally.Kept;
        summary.AllWav = m_tally.AllWav;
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
            processes.push_back(entry->Owner->Process());
        return processes;
    }

    IRunQueueHost& m_host;
    IDisk& m_disk;
    const TEncodeSettings& m_settings;
    const EncoderCommand& m_base;
    const int m_atOnce;
    std::vector<Entry> m_entries;
    std::vector<Entry*> m_running;
    BackgroundWork m_work; // after the entries: it is joined before they go
    OutputClaims m_claims;                     // names held by this run's passes, and the MP3s it made
    std::unordered_map<FileIdentity, std::string> m_sources; // the identities of the run's recordings, each's path
    std::set<std::string> m_sourcePaths;       // ... and where their names lead
    std::set<std::string> m_swept;             // folders cleared of dead runs' temporaries
    RunTally m_tally;
    std::vector<std::size_t> m_notedAt; // the entry of each line of m_tally.Failed
    RunProgress m_progress;
    std::chrono::steady_clock::time_point m_lastReport; // of the progress
    double m_encodingSeconds = 0;                       // time during which an encoder ran
    bool m_wasEncoding = false;                         // since the last report
    QueueRows m_rows;                                   // the run's entries still in the WAV queue
    std::vector<Entry*> m_ready; // verdicts in, not yet bookkept, in the order they came
    std::size_t m_next = 0;      // the first entry not yet started
    std::size_t m_booked = 0;    // entries bookkept
    std::size_t m_checking = 0;  // MP3s already there being proved
    int m_through = 0;           // entries the run went through: the gauge
    int m_wavSources = 0;        // WAV files of the run, each once
    bool m_stopping = false;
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

void IRunQueueHost::WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds,
                                    const std::vector<std::intptr_t>& alsoWakeOn) {
    vellomar::WaitForEncoders(running, milliseconds, alsoWakeOn);
}

RunSummary RunQueue(IRunQueueHost& host, IDisk& disk) {
    const int count = host.WavCount();
    host.SetGauge(0, count);

    const TEncodeSettings settings = host.ReadSettings();
    if (!IsEncoderLocation(settings.Location)) {
        host.ErrorBox(Tr(kLocationError));
        return {};
    }
    const EncoderCommand base = BuildBaseCommand(settings);
    if (count < 1) {
        host.ErrorBox(Tr(kEmptyQueueError));
        return {};
    }

    if (host.ModeCaption() == Tr(kShowParametersCaption)) {
        // Nothing leaves the queue here, so pass i shows the i-th entry. The
        // user may end a long series at any box.
        const std::vector<QueuedSource> sources = QueuedSources(host, count, settings, false);
        const int shown = static_cast<int>(sources.size());
        for (int i = 0; i < shown; ++i) {
            const QueuedSource& source = sources[static_cast<std::size_t>(i)];
            if (!host.CommandBox(BuildFileCommand(base, source, settings, ReadSourceTags(source.Path)).Text(), i + 1,
                                 shown))
                break;
        }
        return {};
    }

    const int atOnce = NearestEncodesAtOnce(settings.EncodesAtOnce, kMostEncodesAtOnce);
    return BatchRun(host, disk, settings, base, count, atOnce).Run();
}

} // namespace vellomar
