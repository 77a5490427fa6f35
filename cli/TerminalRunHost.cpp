#include "TerminalRunHost.h"

#include "EncodeMessages.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace vellomar::cli {

namespace {
// The status line is redrawn at most this often, and a wait for the
// encoders lasts at most this long, so the time left keeps moving and a
// stop signal is heard at once.
constexpr auto kDrawInterval = std::chrono::milliseconds(200);
constexpr int kLongestWaitMilliseconds = 200;

constexpr const char* kBold = "\x1b[1m";
constexpr const char* kPlain = "\x1b[0m";
} // namespace

TerminalRunHost::TerminalRunHost(const TEncodeSettings& settings, std::vector<QueuedSource> files,
                                 const std::vector<std::string>& shown, bool showCommands,
                                 const StopSignals& stop, Console console)
    : m_settings(settings), m_queue(std::move(files)), m_showCommands(showCommands), m_stop(stop),
      m_console(std::move(console)), m_pace(m_console.ProgressEvery) {
    for (std::size_t i = 0; i < m_queue.size() && i < shown.size(); ++i)
        m_shown.emplace(m_queue[i].Path, shown[i]);
}

std::string TerminalRunHost::Shown(const std::string& path) const {
    const auto found = m_shown.find(path);
    return found != m_shown.end() ? found->second : path;
}

std::string TerminalRunHost::ModeCaption() const {
    return Tr(m_showCommands ? kShowParametersCaption : kStartCaption);
}

void TerminalRunHost::RemoveWavAt(int index) {
    m_queue.erase(m_queue.begin() + index);
}

void TerminalRunHost::SetGauge(int progress, int maximum) {
    m_done = progress;
    m_total = maximum;
    DrawStatus(false);
}

void TerminalRunHost::ErrorBox(const std::string& text) {
    m_refused = true;
    ClearStatus();
    std::fprintf(m_console.Err, "vellomar: %s\n", Printable(text).c_str());
    std::fflush(m_console.Err);
}

void TerminalRunHost::InformationBox(const std::string& text) {
    if (!m_closing.empty())
        m_closing += '\n';
    m_closing += text;
}

void TerminalRunHost::WarningBoxWithDetails(const std::string& text, const std::string&) {
    // The details are the lines already printed for the failed files.
    InformationBox(text);
    m_closingHasCounts = true;
}

void TerminalRunHost::PlainBox(const std::string& text) {
    PrintLine(Printable(text));
}

void TerminalRunHost::FileBooked(const BookedFile& file) {
    const bool failed = file.Outcome == BookedFile::Result::Failed || !file.Reason.empty();
    if (failed)
        m_failed = true;
    if (failed || !m_console.Quiet)
        PrintLine(FileLine(file, Shown(file.WavPath), m_console.Colour));
    if (m_report && !m_report->Add(file)) {
        // Said once; the run goes on, and its end counts as a failure.
        m_failed = true;
        const bool redraw = m_statusShown;
        ClearStatus();
        std::fprintf(m_console.Err, "vellomar: %s\n",
                     Printable(ReportNotWritten(m_report->Path(), m_report->Error())).c_str());
        std::fflush(m_console.Err);
        m_report = nullptr;
        if (redraw)
            DrawStatus(true);
    }
}

std::unique_ptr<EncoderProcess>
TerminalRunHost::StartEncoder(const EncoderPass& pass, const std::vector<std::string>& arguments, bool) {
    // No window to show the encoder's output in: the process reads it for
    // its progress and its last words only.
    auto process = std::make_unique<EncoderProcess>(arguments, false);
    m_running[pass.Number] = pass.WavPath;
    DrawStatus(true);
    return process;
}

void TerminalRunHost::EncoderEnded(const EncoderPass& pass) {
    m_running.erase(pass.Number);
    DrawStatus(false);
}

void TerminalRunHost::RunProgressed(const RunProgressReport& report) {
    m_progress = report;
    m_progressKnown = true;
    DrawStatus(false);
    PrintProgress();
}

void TerminalRunHost::WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds,
                                      const std::vector<std::intptr_t>& alsoWakeOn) {
    // After a stop the run only waits for its encoders to end and its proofs
    // to finish: short waits, never a spin.
    const int longest = m_stop.Arrived() ? kShortWaitMilliseconds : kLongestWaitMilliseconds;
    const int wait = milliseconds < 0 ? longest : std::min(milliseconds, longest);
    vellomar::WaitForEncoders(running, wait, alsoWakeOn);
    DrawStatus(false);
    PrintProgress();
}

void TerminalRunHost::PrintProgress() {
    if (m_console.Live || m_console.Quiet || m_showCommands)
        return;
    // While files are under way: encoding, or being proved once their encoder ended.
    if (m_pace.Due(m_done < m_total, ProgressPace::Clock::now()))
        PrintLine(ProgressLine(Status()));
}

RunStatus TerminalRunHost::Status() const {
    RunStatus status;
    status.Done = m_done;
    status.Total = m_total;
    if (m_progressKnown) {
        // As the window's title: never 100 % before the end.
        status.Percent = std::clamp(static_cast<int>(std::floor(m_progress.Fraction * 100 + 1e-9)), 0, 100);
        status.SecondsLeft = m_progress.SecondsLeft;
    }
    if (!m_running.empty()) {
        status.Current = Shown(m_running.begin()->second);
        status.AlsoRunning = static_cast<int>(m_running.size()) - 1;
    }
    return status;
}

void TerminalRunHost::PrintLine(const std::string& line) {
    const bool redraw = m_statusShown;
    ClearStatus();
    std::fprintf(m_console.Out, "%s\n", line.c_str());
    if (redraw)
        DrawStatus(true);
    else
        std::fflush(m_console.Out);
}

void TerminalRunHost::DrawStatus(bool now) {
    if (!m_console.Live || m_console.Quiet || m_showCommands)
        return;
    const auto time = std::chrono::steady_clock::now();
    if (!now && m_statusShown && time - m_lastDraw < kDrawInterval)
        return;
    m_lastDraw = time;
    const RunStatus status = Status();
    // One column short of the width: a line that fills it would wrap on some terminals.
    const std::string line = StatusLine(status, std::max(m_console.Width() - 1, 20));
    if (m_statusShown && line == m_statusText)
        return;
    m_statusText = line;
    std::fprintf(m_console.Out, "\r%s%s%s\x1b[K", m_console.Colour ? kBold : "", line.c_str(),
                 m_console.Colour ? kPlain : "");
    std::fflush(m_console.Out);
    m_statusShown = true;
}

void TerminalRunHost::ClearStatus() {
    if (!m_statusShown)
        return;
    std::fputs("\r\x1b[K", m_console.Out);
    std::fflush(m_console.Out);
    m_statusShown = false;
}

} // namespace vellomar::cli
