#pragma once

// The batch run behind the start button: encodes every file of the queue,
// first entry first, moving each encoded one from the WAV queue to the MP3
// list while the gauge counts. The window implements IRunQueueHost; tests
// answer it with a double.

#include "DurableDelete.h"
#include "EncodeMessages.h"
#include "EncodeSettings.h"
#include "EncoderProcess.h"
#include "OutputFile.h"
#include "RunProgress.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellomar {

// Which file a pass encodes, for whatever shows the encoder's progress or
// must clean up after it.
struct EncoderPass {
    std::string WavPath;
    int Number = 0;      // 1-based position of this pass in the run
    int Count = 0;       // passes in the run
    std::string Mp3Path;   // the MP3's name once proven
    std::string WritePath; // where the encoder writes: a hidden temporary beside it
    FileStamp Before;      // the temporary just before the encoder started
};

// What became of one file of the run, told as it is bookkept (in the order
// the files' passes end).
struct BookedFile {
    enum class Result {
        Encoded,       // its MP3 is proved whole
        Failed,        // it stays queued; Reason says why
        QueuedTwice,   // a second entry of a source that went through with its first
        AlreadyEncoded // skipped: its MP3 was there and whole before the run; its source stays
    };
    Result Outcome = Result::Encoded;
    std::string WavPath;
    std::string Mp3Path;
    std::string Reason;                    // why it failed, or why its encoded source could not be deleted
    bool Deleted = false;                  // its source was deleted after the proof
    std::optional<double> AudioSeconds;    // the recording's length by its header, where it tells
    double SecondsTaken = 0;               // from its pass's start to its verdict
    std::optional<std::uint64_t> Mp3Bytes; // its MP3's size, where it is encoded or already was
    bool SourceGone = false;               // failed, and its source is no longer there (another run took it)
    bool LeftToAnotherRun = false;         // failed: another live run holds its MP3 name

    // What became of the source of a file that failed, as every front end
    // tells it: gone (another run took it) before left to another run (which
    // may still take it), else kept.
    enum class FailedSource { Kept, LeftToAnotherRun, Gone };
    FailedSource SourceAfterFailure() const {
        return SourceGone         ? FailedSource::Gone
               : LeftToAnotherRun ? FailedSource::LeftToAnotherRun
                                  : FailedSource::Kept;
    }
};

struct RunSummary;

class IRunQueueHost {
public:
    virtual ~IRunQueueHost() = default;

    virtual TEncodeSettings ReadSettings() const = 0;
    // The start button's caption without accelerator marks.
    virtual std::string ModeCaption() const = 0;

    virtual int WavCount() const = 0;
    virtual std::string WavAt(int index) const = 0;
    // The folder the entry was added through; empty for a file added by itself.
    virtual std::string AddedFolderAt(int index) const;
    // A file the run has gone through leaves the queue from the row it
    // stands in now: files leave in the order their passes end, so rows
    // before it may still be waiting, running or kept after a failure.
    virtual void RemoveWavAt(int index) = 0;
    // The entry at this row is being encoded (from its encoder's start until
    // it is bookkept), or no longer is: it stayed after a failure or a stop.
    virtual void MarkWavEncoding(int index, bool encoding) {
        (void)index;
        (void)encoding;
    }
    // The entry at this row did not go through and stays queued; `file`
    // says why and what became of its source. Told before FileBooked.
    virtual void MarkWavFailed(int index, const BookedFile& file) {
        (void)index;
        (void)file;
    }
    virtual void AppendMp3(const std::string& name) = 0;
    virtual void SetGauge(int progress, int maximum) = 0;
    // How far the run has come beyond the count SetGauge gives: the share of
    // its audio, each file weighing its recording's length, and the time left
    // once it can be told. Reported after each look at the running encoders
    // and after each file gone through; the share never goes back while the
    // run goes on, and after a stop it counts the files gone through.
    virtual void RunProgressed(const RunProgressReport&) {}

    virtual void ErrorBox(const std::string& text) = 0;
    virtual void InformationBox(const std::string& text) = 0;
    // A warning box whose details (shown on request) hold more lines.
    virtual void WarningBoxWithDetails(const std::string& text, const std::string& details) = 0;
    virtual void PlainBox(const std::string& text) = 0; // application title as caption
    // The parameter-showing state's box for the command of entry `number`
    // (from 1) of `count`; false ends the series there. Without a way to say
    // so, every command is shown.
    virtual bool CommandBox(const std::string& text, int number, int count) {
        (void)number;
        (void)count;
        PlainBox(text);
        return true;
    }
    // One file has been bookkept: after the lists and the gauge, before the
    // closing notice; files are told in the order their passes end.
    virtual void FileBooked(const BookedFile& file) { (void)file; }

    // The run's last file is booked; its closing box, if any, comes next.
    // Whatever tells the user elsewhere that the run is over goes now, not
    // after a box the user may leave up.
    virtual void RunEnding(const RunSummary& /*summary*/) {}

    // The user asked to stop the run: the running encoders are stopped and
    // no further pass starts.
    virtual bool StopRequested() const { return false; }

    // Starts one encoder without waiting for it; showOutput is "Show LAME
    // Window". Its output goes wherever the host shows it, each pass in a
    // block of its own, and EncoderEnded closes that block.
    virtual std::unique_ptr<EncoderProcess>
    StartEncoder(const EncoderPass& pass, const std::vector<std::string>& arguments, bool showOutput);
    virtual void EncoderEnded(const EncoderPass& pass);
    // Blocks until one of the running encoders has output or has ended, one
    // of `alsoWakeOn` is ready (the run's own work off this thread), or
    // `milliseconds` have passed (-1: no limit). A window keeps painting
    // meanwhile and takes a stop or close request.
    virtual void WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds,
                                 const std::vector<std::intptr_t>& alsoWakeOn);
};

// What became of a run, for the window's own words on a stop.
struct RunSummary {
    bool Ran = false;     // passes were made (not refused at once, not the showing state)
    bool Stopped = false; // a stop ended it before its last file
    int Passes = 0;
    int Encoded = 0;
    int Failed = 0;
    int AlreadyEncoded = 0; // skipped: their MP3 was there and whole
    int StillQueued = 0;    // entries of this run still in the WAV queue
    int Interrupted = 0;    // files whose encoders a stop ended: they start again from nothing
    int Deleted = 0;        // sources deleted after their proof
    int Kept = 0;           // sources of the run still there at its end (not counted after a stop)
    bool AllWav = true;     // every source of the run is a WAV file (its counts say "WAV files")
};

// One loop for every "Encodes at once" value: up to that many encoders run
// on the first entries not yet started, and each file is bookkept (proof,
// flush, deletion, the lists, the gauge) as soon as its pass ends, so the
// lists and the disk agree at every moment. A WAV is
// deleted only when its MP3, written by its own pass, decodes to the
// recording's whole length and has reached the disk; a file that did not go
// through stays queued, and the closing notice says why.
RunSummary RunQueue(IRunQueueHost& host, IDisk& disk = RealDisk());

} // namespace vellomar
