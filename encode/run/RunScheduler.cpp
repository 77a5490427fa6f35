// The scheduler loop: up to "Encodes at once" passes run on the first
// entries not yet started, and each file is bookkept as soon as its pass
// ends; a stop ends the passes under way and keeps their files queued.
#include "BatchRun.h"

#include "CommandLine.h"
#include "OutputFolders.h"
#include "RecordingEstimate.h"
#include "SourceTags.h"

#include <optional>
#include <unordered_map>

namespace vellomar {

BatchRun::BatchRun(IRunQueueHost& host, IDisk& disk, const TEncodeSettings& settings, const EncoderCommand& base,
                   const std::vector<QueuedSource>& sources, int atOnce)
    : m_host(host), m_disk(disk), m_settings(settings), m_base(base), m_atOnce(atOnce), m_gate(settings),
      m_rows(sources.size()) {
    // Nothing else changes the queue during a run: the entries are known now.
    const int count = static_cast<int>(sources.size());
    m_entries.resize(sources.size());
    std::unordered_map<FileIdentity, const RunEntry*> firstOfSource;
    std::vector<std::optional<double>> lengths;
    for (int i = 0; i < count; ++i) {
        RunEntry& entry = m_entries[static_cast<std::size_t>(i)];
        entry.Pass.WavPath = host.WavAt(i);
        entry.Pass.Number = i + 1;
        entry.Pass.Count = count;
        entry.Source = sources[static_cast<std::size_t>(i)];
        // A pattern names the MP3 from the source's tags.
        entry.Pass.Mp3Path = Mp3PathOf(entry.Source, settings,
                                       settings.OutputPattern.empty() ? SourceTags{}
                                                                      : ReadSourceTags(entry.Pass.WavPath));
        const auto [first, isFirst] = firstOfSource.emplace(FileIdentity::Of(entry.Pass.WavPath), &entry);
        m_gate.AddSource(first->first, entry.Pass.WavPath);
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
    for (const RunEntry& entry : m_entries)
        if (entry.Twin || (settings.SkipEncoded && StampOf(entry.Pass.Mp3Path).Exists))
            m_progress.SetWork(IndexOf(entry), false);
    // The notice counts files, not queue entries.
    m_tally.Passes = static_cast<int>(firstOfSource.size());
}

BatchRun::~BatchRun() {
    for (RunEntry& entry : m_entries)
        if (entry.Owner)
            entry.Owner->RequestStop();
}

RunSummary BatchRun::Run() {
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
        if (m_booked == m_entries.size())
            return Finished();
        if (SlotsFree() && m_next < m_entries.size())
            continue; // a refused entry freed its slot at once
        Wait(-1);
    }
}

bool BatchRun::SlotsFree() const {
    return m_running.size() + m_checking < static_cast<std::size_t>(m_atOnce);
}

// Starts entries until `atOnce` encoders run (or MP3s already there are
// being proved). An entry refused before its start is done at once, as
// is one whose encoder cannot be started.
void BatchRun::StartMore() {
    while (SlotsFree() && m_next < m_entries.size()) {
        RunEntry& entry = m_entries[m_next++];
        entry.Started = true;
        entry.PassStart = std::chrono::steady_clock::now();
        if (const std::optional<std::string> refusal = m_gate.Refusal(entry)) {
            entry.Result.Reason = *refusal;
            Finish(entry);
            RemoveEmptyFolders(entry.MadeFolders, RunningMp3Paths());
            continue;
        }
        if (m_settings.SkipEncoded && entry.OutputExisted) {
            // The MP3 there is proved off this thread; the slot waits for it.
            entry.Checking = true;
            ++m_checking;
            m_work.Post(IndexOf(entry), [&entry] { entry.Result.AlreadyEncoded = AlreadyEncoded(entry.Pass); });
            continue;
        }
        StartEncoder(entry);
    }
}

// Waits for an encoder or a finished job; the host keeps its window painting.
void BatchRun::Wait(int milliseconds) {
    std::vector<std::intptr_t> wake;
    if (m_work.Pending() > 0) {
        if (m_work.WakeHandle() >= 0)
            wake.push_back(m_work.WakeHandle());
        else
            milliseconds = kShortWaitMilliseconds;
    }
    m_host.WaitForEncoders(Processes(), milliseconds, wake);
}

std::size_t BatchRun::IndexOf(const RunEntry& entry) const {
    return static_cast<std::size_t>(&entry - m_entries.data());
}

void BatchRun::AdvanceProgress(const RunEntry& entry) {
    if (const std::optional<double> share = entry.Owner->Process()->EncodedShare())
        m_progress.Advance(IndexOf(entry), *share);
}

// The running encoders' latest progress reports, and the run's as a whole to the host.
void BatchRun::ReportProgress() {
    for (const RunEntry* entry : m_running)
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

// A stop: passes that have ended count as usual, the rest are stopped,
// their unfinished MP3s removed and their files left queued.
RunSummary BatchRun::Stop() {
    m_stopping = true;
    StopRunning();
    // The proofs under way finish: an MP3 proven whole stays with its file.
    while (m_work.Pending() > 0) {
        Wait(-1);
        TakeVerdicts();
    }
    // What was stopped stays queued, as does a second entry of it.
    std::erase_if(m_ready, [](const RunEntry* entry) { return entry->Result.Stopped; });
    BookDone();
    // A stop that came after every file went through (during the last
    // proof) ends the run as finished.
    if (m_booked == m_entries.size())
        return Finished();
    int interrupted = 0;
    for (RunEntry& entry : m_entries) {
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

// Every file went through: the kept sources counted, the host told, the
// closing notice shown.
RunSummary BatchRun::Finished() {
    CountKept();
    const RunSummary summary = Summary(false);
    m_host.RunEnding(summary);
    ShowClosingNotice();
    return summary;
}

// Stops every running encoder and waits until each has ended. One that
// finished by itself meanwhile is judged like any finished pass.
void BatchRun::StopRunning() {
    Reap();
    for (RunEntry* entry : m_running)
        entry->Owner->RequestStop();
    while (!m_running.empty()) {
        // A stopped encoder is killed after the grace; Poll must come round to see to it.
        Wait(50);
        Reap();
        TakeVerdicts();
    }
}

// Where the running encoders write: their folders must stay.
std::vector<std::string> BatchRun::RunningMp3Paths() const {
    std::vector<std::string> paths;
    for (const RunEntry* entry : m_running)
        paths.push_back(entry->Pass.Mp3Path);
    return paths;
}

std::vector<EncoderProcess*> BatchRun::Processes() const {
    std::vector<EncoderProcess*> processes;
    for (RunEntry* entry : m_running)
        processes.push_back(entry->Owner->Process());
    return processes;
}

} // namespace vellomar
