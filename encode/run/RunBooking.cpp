// The bookkeeping of each file as its verdict comes in: the lists, the
// gauge, the notes for the closing notice, and the deletion of a source
// whose MP3 the run proved; then the counts and the closing notice.
#include "BatchRun.h"

#include "AudioFiles.h"
#include "EncodeMessages.h"
#include "SourceDeletion.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace vellomar {
namespace {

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

} // namespace

// Bookkeeps every file whose verdict is in, in the order the verdicts
// came: a long file never holds back the short ones after it. A second
// entry of a source waits for its first, whose result decides its own.
void BatchRun::BookDone() {
    for (bool again = true; again;) {
        again = false;
        for (auto it = m_ready.begin(); it != m_ready.end();) {
            RunEntry& entry = **it;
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

void BatchRun::Book(RunEntry& entry) {
    Mark(entry, false);
    entry.Booked = true;
    ++m_booked;
    BookedFile booked{BookedFile::Result::Encoded, entry.Pass.WavPath, entry.Pass.Mp3Path, {}, false};
    booked.AudioSeconds = entry.AudioSeconds;
    booked.SecondsTaken = entry.SecondsTaken;
    BookFile(entry, booked);
    if (booked.Outcome == BookedFile::Result::Failed)
        m_host.MarkWavFailed(m_rows.RowOf(IndexOf(entry)), booked);
    if (booked.Outcome == BookedFile::Result::Encoded || booked.Outcome == BookedFile::Result::AlreadyEncoded)
        if (const FileStamp mp3 = StampOf(entry.Pass.Mp3Path); mp3.Exists)
            booked.Mp3Bytes = mp3.Size;
    m_gate.ReleaseClaim(entry);
    m_host.FileBooked(booked);
}

// The bookkept file leaves the WAV queue.
void BatchRun::Leave(const RunEntry& entry) {
    m_host.RemoveWavAt(m_rows.RowOf(IndexOf(entry)));
    m_rows.Leave(IndexOf(entry));
}

void BatchRun::BookFile(const RunEntry& entry, BookedFile& booked) {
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
void BatchRun::Note(const RunEntry& entry, FailedFile file) {
    const auto at = std::upper_bound(m_notedAt.begin(), m_notedAt.end(), IndexOf(entry));
    m_tally.Failed.insert(m_tally.Failed.begin() + (at - m_notedAt.begin()), std::move(file));
    m_notedAt.insert(at, IndexOf(entry));
}

void BatchRun::DeleteSource(const RunEntry& entry, BookedFile& booked) {
    const std::string& wav = entry.Pass.WavPath;
    const SourceDecision decision = DecideSourceDeletion(
        {m_settings.DeleteWAVFile, entry.Result.Encoded, wav, entry.WavAtStart, StampOf(wav)});
    if (!decision.Delete) {
        if (!decision.KeepReason.empty()) {
            booked.Reason = decision.KeepReason;
            Note(entry, {wav, booked.Reason, true, true});
        }
    } else if (const std::string error = DeleteAfterFlushing(m_disk, entry.Pass.Mp3Path, wav, entry.MadeFolders);
               error.empty()) {
        ++m_tally.Deleted;
        booked.Deleted = true;
    } else {
        booked.Reason = NotDeletedReason(error);
        Note(entry, {wav, booked.Reason, true, true});
    }
}

// The files still there at the run's end, and how many were WAVs, before
// anyone is told the counts. A file queued more than once counts once.
void BatchRun::CountKept() {
    std::error_code error;
    for (const RunEntry& entry : m_entries) {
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

void BatchRun::ShowClosingNotice() {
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

RunSummary BatchRun::Summary(bool stopped) const {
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

} // namespace vellomar
