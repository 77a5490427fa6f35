// One pass, from its start through its encoder's end to its verdict: its
// encoder's arguments, the encoder started and reaped, the MP3 judged and
// published off this thread, and what a pass that failed wrote taken away.
#include "BatchRun.h"

#include "EncodeMessages.h"
#include "OutputFolders.h"
#include "SourceTags.h"
#include "TagPrecedence.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace vellomar {
namespace {

// The encoder's arguments for one entry, with the source's cover written to
// a temporary file the entry holds while its encoder runs. A cover the
// encoder would refuse is left out with a note, never failing the file.
std::vector<std::string> PassArguments(RunEntry& entry, const EncoderCommand& base,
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

} // namespace

void BatchRun::StartEncoder(RunEntry& entry) {
    entry.WavAtStart = StampOf(entry.Pass.WavPath);
    entry.Owner->Adopt(
        m_host.StartEncoder(entry.Pass, PassArguments(entry, m_base, m_settings), m_settings.ShowLAMEWindow));
    m_running.push_back(&entry);
    Mark(entry, true);
}

// The WAV list shows which of its entries are being encoded, from the
// encoder's start until the file is bookkept (its proof included).
void BatchRun::Mark(RunEntry& entry, bool encoding) {
    if (entry.Marked == encoding)
        return;
    entry.Marked = encoding;
    m_host.MarkWavEncoding(m_rows.RowOf(IndexOf(entry)), encoding);
}

// Its verdict is in: it is bookkept as soon as nothing holds it back.
void BatchRun::Finish(RunEntry& entry) {
    entry.Done = true;
    entry.SecondsTaken = std::chrono::duration<double>(std::chrono::steady_clock::now() - entry.PassStart).count();
    m_ready.push_back(&entry);
}

// Takes in what the running encoders wrote; each that has ended leaves
// the running list and its verdict is worked out off this thread, so
// that its slot can take the next encoder and a long proof never holds
// the window still.
void BatchRun::Reap() {
    for (auto it = m_running.begin(); it != m_running.end();) {
        RunEntry& entry = **it;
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
void BatchRun::PostVerdict(RunEntry& entry) {
    m_work.Post(IndexOf(entry), [&entry] {
        PassResult result = JudgeMp3(entry.Outcome, entry.Pass, entry.GenreText);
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
                                : publication.NameTaken   ? NotReplacedReason(publication.Error)
                                                          : NotPublishedReason(publication.Error);
            }
        }
        entry.Result = std::move(result);
    });
}

// Takes the jobs that have finished: a proven MP3 stays, anything else
// the pass wrote goes with its owner, and so does its claim. A file
// whose MP3 was not found whole before the run is encoded now.
void BatchRun::TakeVerdicts() {
    for (const std::size_t index : m_work.Finished()) {
        RunEntry& entry = m_entries[index];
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
            m_gate.KeepPublished(entry);
        } else {
            entry.Owner->End();
            m_gate.ReleaseClaim(entry); // its file in the folder goes with it
            RemoveEmptyFolders(entry.MadeFolders, RunningMp3Paths());
        }
        entry.Owner.reset();
        Finish(entry);
    }
}

} // namespace vellomar
