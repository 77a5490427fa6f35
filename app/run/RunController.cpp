#include "RunController.h"

#include "AppMessages.h"
#include "BesidePlacement.h"
#include "EncoderOutputWindow.h"
#include "EncoderWait.h"
#include "PassOwner.h"
#include "RunInputGuard.h"
#include "UserDialogs.h"
#include "Utf8Text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <chrono>
#include <exception>

namespace vellomar {

RunController::RunController(QWidget& window, QAbstractButton& stopControl, IUserDialogs& dialogs)
    : QObject(&window), m_window(window), m_stopControl(stopControl), m_dialogs(dialogs) {
    m_reader.setInterval(kOutputLookMilliseconds);
    connect(&m_reader, &QTimer::timeout, this, [this] { ReadQuietEncoders(); });
    m_titleLater.setSingleShot(true);
    connect(&m_titleLater, &QTimer::timeout, this, [this] { UpdateTitle(); });
}

RunController::~RunController() {
    if (m_busyShown)
        QApplication::restoreOverrideCursor();
}

void RunController::Run(IRunQueueHost& host, const std::function<void(const RunSummary&)>& ended) {
    if (m_state != State::Idle)
        return;
    m_state = State::Running;
    m_closeAfter = m_quitAfter = false;
    if (m_outputWindow) {
        m_outputWindow->Clear();
        m_outputWindow->hide();
    }
    RunSummary summary;
    QString error;
    try {
        summary = RunQueue(host);
        if (ended && summary.Ran && !summary.Stopped)
            ended(summary);
    } catch (const std::exception& failure) {
        // Nothing may leave a slot; report like any other failure, once the window is idle.
        error = QStringFromUtf8(failure.what());
    }
    const bool closeAfter = m_closeAfter;
    const bool quitAfter = m_quitAfter;
    BackToIdle(summary);
    if (!error.isEmpty() && !closeAfter)
        m_dialogs.ErrorBox(error);
    else if (summary.Stopped && !closeAfter)
        m_dialogs.InformationBox(StoppedNotice(summary.Encoded, summary.StillQueued, summary.Interrupted));
    if (closeAfter)
        m_window.close();
    if (quitAfter)
        QCoreApplication::exit(kEndedBySignalStatus);
}

void RunController::RequestStop() {
    if (m_state == State::Running)
        m_state = State::Stopping;
}

bool RunController::TakeClose() {
    if (m_state == State::Idle)
        return true;
    if (m_state == State::Running && !m_passes.empty()) {
        m_asking = true;
        UpdateLook();
        const bool stop = m_dialogs.Question(QTr(kStopAndQuitQuestion));
        m_asking = false;
        UpdateLook();
        if (!stop && !m_closeAfter)
            return false;
        RequestStop();
    }
    // Between encoders, during a box of the run or once stopping: the run
    // would go on behind a hidden window, so the window closes after it.
    m_closeAfter = true;
    return false;
}

void RunController::EndUnasked() {
    m_closeAfter = m_quitAfter = true;
    // A box or dialog up now would hold the end back until answered.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        dialog->reject();
    if (m_state == State::Idle)
        QCoreApplication::exit(kEndedBySignalStatus);
    else
        RequestStop();
}

void RunController::StopEncodersAtExit() {
    EndEveryPass();
    m_passes.clear();
}

void RunController::Progress(int done, int total) {
    if (!m_encoding)
        return;
    m_done = done;
    m_total = total;
    if (total > 0 && done >= total && !m_titleBack) {
        m_titleBack = true;
        m_titleLater.stop();
        m_window.setWindowTitle(m_title);
    }
    UpdateTitle();
}

void RunController::Progressed(const RunProgressReport& report) {
    if (!m_encoding)
        return;
    m_progress = report;
    UpdateTitle();
    for (IRunObserver* observer : m_observers)
        observer->Progressed(m_done, m_total, report.Fraction);
}

// Set only when its text changes, and at most every kTitleMilliseconds: a
// change within that time waits for its end.
void RunController::UpdateTitle() {
    if (!m_encoding || m_titleBack)
        return;
    if (m_titleSet.isValid() && m_titleSet.elapsed() < kTitleMilliseconds) {
        if (!m_titleLater.isActive())
            m_titleLater.start(static_cast<int>(kTitleMilliseconds - m_titleSet.elapsed()));
        return;
    }
    const QString title = RunTitle(m_done, m_total, m_progress.Fraction, m_progress.SecondsLeft);
    if (title != m_window.windowTitle()) {
        m_window.setWindowTitle(title);
        m_titleSet.start();
    }
}

void RunController::BeginEncoding(int total) {
    m_encoding = true;
    m_endTold = false;
    m_caption = m_stopControl.text();
    m_title = m_window.windowTitle();
    m_done = 0;
    m_total = total;
    m_progress = {};
    m_titleBack = false;
    m_titleSet.invalidate();
    for (IRunObserver* observer : m_observers)
        observer->RunStarted(total);
    UpdateTitle();
    m_reader.start();
}

void RunController::BackToIdle(const RunSummary& summary) {
    m_state = State::Idle;
    m_passes.clear();
    m_reader.stop();
    m_asking = false;
    UpdateLook();
    if (!m_encoding)
        return;
    TellObserversTheEnd(summary);
    m_encoding = false;
    m_titleLater.stop();
    m_window.setWindowTitle(m_title);
}

void RunController::RunEnding(const RunSummary& summary) {
    TellObserversTheEnd(summary);
}

// Once per run, before any box of its end: a box takes the focus and may
// stay up for long, and the desktop's notification must not wait for it.
void RunController::TellObserversTheEnd(const RunSummary& summary) {
    if (!m_encoding || m_endTold)
        return;
    m_endTold = true;
    for (IRunObserver* observer : m_observers)
        observer->RunEnded(summary.Encoded, summary.Failed);
}

// The one place the start button's caption and the busy cursor follow the
// run: "Stop" while encoders run (not while the closing notice is up), the
// busy cursor too unless a question of ours waits for an answer.
void RunController::UpdateLook() {
    const bool encoding = m_state != State::Idle && !m_passes.empty();
    if (m_encoding)
        m_stopControl.setText(encoding ? QTr(kStopCaption) : m_caption);
    const bool busy = encoding && !m_asking;
    if (busy == m_busyShown)
        return;
    m_busyShown = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

EncoderOutputWindow& RunController::ShownOutputWindow() {
    if (!m_outputWindow) {
        m_outputWindow = new EncoderOutputWindow(&m_window);
        m_outputSize = m_outputWindow->size();
    }
    if (!m_outputWindow->isVisible()) {
        // A size the user gave it in an earlier run is the size it wants now.
        if (m_outputPlacedSize.isValid() && m_outputWindow->size() != m_outputPlacedSize)
            m_outputSize = m_outputWindow->size();
        PlaceOutputWindow();
        m_outputWindow->show();
    }
    m_outputWindow->raise();
    return *m_outputWindow;
}

// Beside the main window, never over its lists (see BesidePlacement.h). The
// output window's frame is not known before it is first shown: the main
// window's stands in for it.
void RunController::PlaceOutputWindow() {
    const QScreen* screen = m_window.screen();
    if (!screen)
        return;
    const QRect frame = m_window.frameGeometry();
    const QPoint clientAt = m_window.geometry().topLeft();
    const QMargins margins(clientAt.x() - frame.left(), clientAt.y() - frame.top(),
                           frame.right() - m_window.geometry().right(),
                           frame.bottom() - m_window.geometry().bottom());
    QRect kept;
    for (const QWidget* widget : m_keptUncovered)
        kept |= QRect(widget->mapTo(&m_window, QPoint()) + clientAt, widget->size());
    OutputPlacementRequest request;
    request.Main = frame;
    request.Kept = kept;
    request.Wanted = m_outputSize.grownBy(margins);
    request.Minimum = kOutputMinimum.grownBy(margins);
    request.Screen = screen->availableGeometry();
    // Wayland lets no program place its windows.
    request.MainMovable = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const OutputPlacement place = vellomar::PlaceOutputWindow(request);
    if (place.MainAt != frame.topLeft())
        m_window.move(place.MainAt); // a window's position is its frame's
    m_outputPlacedSize = place.Output.size().shrunkBy(margins);
    m_outputWindow->resize(m_outputPlacedSize);
    m_outputWindow->move(place.Output.topLeft());
}

std::unique_ptr<EncoderProcess> RunController::StartEncoder(const EncoderPass& pass,
                                                            const std::vector<std::string>& arguments,
                                                            bool showOutput) {
    if (!m_encoding)
        BeginEncoding(pass.Count);
    std::function<void(std::string_view)> onOutput;
    if (showOutput) {
        // Each file writes into a block of its own, so files running side by side stay readable.
        EncoderOutputWindow& window = ShownOutputWindow();
        window.BeginFile(pass.Number, QStringFromUtf8(pass.WavPath), pass.Number, pass.Count);
        onOutput = [&window, job = pass.Number](std::string_view chunk) { window.Append(job, chunk); };
    }
    auto process = std::make_unique<EncoderProcess>(arguments, showOutput, std::move(onOutput));
    m_passes[pass.Number] = process.get();
    UpdateLook();
    return process;
}

void RunController::EncoderEnded(const EncoderPass& pass) {
    if (m_outputWindow)
        m_outputWindow->EndFile(pass.Number);
    m_passes.erase(pass.Number);
    // The next file's encoder starts at once as a rule: the button and the
    // cursor follow on the next turn of the event loop, so that they do not
    // flip to idle and back between two files (which also cost each file a
    // cursor change of every window). A box at the run's end runs that turn.
    if (m_passes.empty() && !m_lookPending) {
        m_lookPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_lookPending = false;
                UpdateLook();
            },
            Qt::QueuedConnection);
    }
}

// An encoder whose output nobody has read for a while (the run's own wait
// looks every kOutputLookMilliseconds) is read here, from whatever event loop
// runs; one that writes a lot is read again soon.
void RunController::ReadQuietEncoders() {
    const auto now = std::chrono::steady_clock::now();
    const auto quiet = std::chrono::milliseconds(kOutputLookMilliseconds * 6 / 5);
    bool busy = false;
    for (auto& [number, running] : m_passes) {
        EncoderProcess& process = *running;
        if (process.Ended() || (!process.OutputBusy() && now - process.LastPump() < quiet))
            continue;
        process.Pump(0);
        busy = busy || process.OutputBusy();
    }
    m_reader.setInterval(busy ? kShortWaitMilliseconds : kOutputLookMilliseconds);
}

void RunController::WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds,
                                    const std::vector<std::intptr_t>& alsoWakeOn) {
    // Keep painting and let a stop or close request through; other input is dropped by the guard.
    const RunInputGuard guard(m_outputWindow && m_outputWindow->isVisible() ? m_outputWindow : nullptr,
                              &m_stopControl, [this] { RequestStop(); });
    WaitForEncodersPainting(running, milliseconds, alsoWakeOn, [this] { return m_state == State::Stopping; });
}

} // namespace vellomar
