#pragma once

// The run engine's host for a run from the terminal: the queue is the files
// named, the lists and the gauge become one line per file and, on a
// terminal, a live status line; the boxes become text; a stop signal is the
// window's Stop.

#include "JsonLinesReport.h"
#include "ProgressPace.h"
#include "QueuedSource.h"
#include "RunQueue.h"
#include "StopSignals.h"
#include "TerminalText.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vellomar::cli {

// Where the run's text goes and how it may look.
struct Console {
    std::FILE* Out = stdout;
    std::FILE* Err = stderr;
    bool Live = false;   // a terminal: the status line is drawn
    bool Colour = false; // a terminal that takes colour
    std::function<int()> Width = [] { return 80; };
    bool Quiet = false; // only failed files and the end
    // How often a log (no terminal) gets a progress line while files encode.
    std::chrono::milliseconds ProgressEvery{30'000};
};

class TerminalRunHost final : public IRunQueueHost {
public:
    // shown: how the lines name each file (see ShownSource), in the order of files.
    TerminalRunHost(const TEncodeSettings& settings, std::vector<QueuedSource> files,
                    const std::vector<std::string>& shown, bool showCommands, const StopSignals& stop,
                    Console console);

    // What the run's closing notice said, to be printed once the run is over.
    const std::string& ClosingNotice() const { return m_closing; }
    bool ClosingHasCounts() const { return m_closingHasCounts; }
    bool Refused() const { return m_refused; }  // an error box: nothing was run
    bool AnyFailed() const { return m_failed; } // a file failed or its WAV could not be deleted

    TEncodeSettings ReadSettings() const override { return m_settings; }
    std::string ModeCaption() const override;
    int WavCount() const override { return static_cast<int>(m_queue.size()); }
    std::string WavAt(int index) const override { return m_queue.at(static_cast<std::size_t>(index)).Path; }
    std::string AddedFolderAt(int index) const override {
        return m_queue.at(static_cast<std::size_t>(index)).AddedFolder;
    }
    void RemoveWavAt(int index) override;
    void AppendMp3(const std::string&) override {}
    void SetGauge(int progress, int maximum) override;
    void ErrorBox(const std::string& text) override;
    void InformationBox(const std::string& text) override;
    void WarningBoxWithDetails(const std::string& text, const std::string& details) override;
    void PlainBox(const std::string& text) override;
    void FileBooked(const BookedFile& file) override;
    bool StopRequested() const override { return m_stop.Arrived(); }
    std::unique_ptr<EncoderProcess> StartEncoder(const EncoderPass& pass,
                                                 const std::vector<std::string>& arguments,
                                                 bool showOutput) override;
    void EncoderEnded(const EncoderPass& pass) override;
    void RunProgressed(const RunProgressReport& report) override;
    void WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds,
                         const std::vector<std::intptr_t>& alsoWakeOn) override;

    // Each booked file's line goes to the report as well; nothing: no report.
    void WriteReportTo(JsonLinesReport* report) { m_report = report; }

    // Takes the status line away, before the program's last words.
    void ClearStatus();

private:
    void PrintLine(const std::string& line);
    void DrawStatus(bool now);
    void PrintProgress(); // a log's progress line, when one is due
    RunStatus Status() const;
    std::string Shown(const std::string& path) const;

    TEncodeSettings m_settings;
    std::vector<QueuedSource> m_queue;
    bool m_showCommands;
    const StopSignals& m_stop;
    Console m_console;
    JsonLinesReport* m_report = nullptr;
    std::map<std::string, std::string> m_shown; // source path -> how the lines name it
    ProgressPace m_pace;

    std::string m_closing;
    bool m_closingHasCounts = false;
    bool m_refused = false;
    bool m_failed = false;

    RunProgressReport m_progress;
    bool m_progressKnown = false;
    int m_done = 0;
    int m_total = 0;
    std::map<int, std::string> m_running;   // pass number -> source
    std::map<int, std::string> m_partLines; // an encoder's output line not yet ended
    bool m_statusShown = false;
    std::string m_statusText;
    std::chrono::steady_clock::time_point m_lastDraw;
};

} // namespace vellomar::cli
