#pragma once

// The run behind RunQueue, in three parts: the scheduler loop that keeps up
// to "Encodes at once" passes going (RunScheduler.cpp), each pass from its
// start through its encoder's end to its verdict (RunPass.cpp), and the
// bookkeeping of each file as its verdict comes in, the deletion of its
// source included (RunBooking.cpp).

#include "BackgroundWork.h"
#include "CommandLine.h"
#include "DurableDelete.h"
#include "EncodeSettings.h"
#include "OutputGate.h"
#include "QueueRows.h"
#include "QueuedSource.h"
#include "RunEntry.h"
#include "RunProgress.h"
#include "RunQueue.h"
#include "RunReport.h"

#include <chrono>
#include <cstddef>
#include <vector>

namespace vellomar {

class BatchRun {
public:
    BatchRun(IRunQueueHost& host, IDisk& disk, const TEncodeSettings& settings, const EncoderCommand& base,
             const std::vector<QueuedSource>& sources, int atOnce);
    // However the run ends (a stop, a host callback that throws), every pass
    // still owned is ended by its owner: all are asked to stop first, so they
    // end side by side. The proofs' thread goes before the entries it works on.
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    RunSummary Run();

private:
    // The scheduler.
    bool SlotsFree() const;
    void StartMore();
    void Wait(int milliseconds);
    void AdvanceProgress(const RunEntry& entry);
    void ReportProgress();
    RunSummary Stop();
    RunSummary Finished();
    void StopRunning();
    std::vector<std::string> RunningMp3Paths() const;
    std::vector<EncoderProcess*> Processes() const;
    std::size_t IndexOf(const RunEntry& entry) const;

    // A pass.
    void StartEncoder(RunEntry& entry);
    void Mark(RunEntry& entry, bool encoding);
    void Finish(RunEntry& entry);
    void Reap();
    void PostVerdict(RunEntry& entry);
    void TakeVerdicts();

    // The bookkeeping.
    void BookDone();
    void Book(RunEntry& entry);
    void BookFile(const RunEntry& entry, BookedFile& booked);
    void Leave(const RunEntry& entry);
    void Note(const RunEntry& entry, FailedFile file);
    void DeleteSource(const RunEntry& entry, BookedFile& booked);
    void CountKept();
    void ShowClosingNotice();
    RunSummary Summary(bool stopped) const;

    IRunQueueHost& m_host;
    IDisk& m_disk;
    const TEncodeSettings& m_settings;
    const EncoderCommand& m_base;
    const int m_atOnce;
    std::vector<RunEntry> m_entries;
    std::vector<RunEntry*> m_running;
    BackgroundWork m_work; // after the entries: it is joined before they go
    OutputGate m_gate;     // the claims of this run's passes, and the MP3s it made
    RunTally m_tally;
    std::vector<std::size_t> m_notedAt; // the entry of each line of m_tally.Failed
    RunProgress m_progress;
    std::chrono::steady_clock::time_point m_lastReport; // of the progress
    double m_encodingSeconds = 0;                       // time during which an encoder ran
    bool m_wasEncoding = false;                         // since the last report
    QueueRows m_rows;                                   // the run's entries still in the WAV queue
    std::vector<RunEntry*> m_ready; // verdicts in, not yet bookkept, in the order they came
    std::size_t m_next = 0;         // the first entry not yet started
    std::size_t m_booked = 0;       // entries bookkept
    std::size_t m_checking = 0;     // MP3s already there being proved
    int m_through = 0;              // entries the run went through: the gauge
    int m_wavSources = 0;           // WAV files of the run, each once
    bool m_stopping = false;
};

} // namespace vellomar
