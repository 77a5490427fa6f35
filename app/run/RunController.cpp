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
#include <QScreen>
#include <exception>

namespace vellomar {

RunController::RunController(QWidget& window, QAbstractButton& stopControl, IUserDialogs& dialogs)
    : QObject(&window), m_window(window), m_stopControl(stopControl), m_dialogs(dialogs) {}

RunController::~RunController() {
    if (m_busyShown)
        QApplication::restoreOverrideCursor();
}

void RunController::Run(IRunQueueHost& host) {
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
        m_dialogs.InformationBox(StoppedNotice(summary.Encoded, summary.StillQueued));
    if (closeAfter)
        m_window.close();
    if (quitAfter)
        QCoreApplication::quit();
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
        const bool stop = m_dialogs.Question(QStringFromUtf8(kStopAndQuitQuestion));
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
        QCoreApplication::quit();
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
    m_window.setWindowTitle(RunTitle(done, total));
    for (IRunObserver* observer : m_observers)
        observer->FileDone(done, total);
}

void RunController::BeginEncoding(int total) {
    m_encoding = true;
    m_caption = m_stopControl.text();
    m_title = m_window.windowTitle();
    for (IRunObserver* observer : m_observers)
        observer->RunStarted(total);
    m_window.setWindowTitle(RunTitle(0, total));
}

void RunController::BackToIdle(const RunSummary& summary) {
    m_state = State::Idle;
    m_passes.clear();
    m_asking = false;
    UpdateLook();
    if (!m_encoding)
        return;
    m_encoding = false;
    m_window.setWindowTitle(m_title);
    for (IRunObserver* observer : m_observers)
        observer->RunEnded(summary.Encoded, summary.Failed);
}

// The one place the start button's caption and the busy cursor follow the
// run: "Stop" while encoders run (not while the closing notice is up), the
// busy cursor too unless a question of ours waits for an answer.
void RunController::UpdateLook() {
    const bool encoding = m_state != State::Idle && !m_passes.empty();
    if (m_encoding)
        m_stopControl.setText(encoding ? QStringFromUtf8(kStopCaption) : m_caption);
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
    if (!m_outputWindow)
        m_outputWindow = new EncoderOutputWindow(&m_window);
    if (!m_outputWindow->isVisible()) {
        // Beside the main window, never over its queue.
        const QScreen* screen = m_window.screen();
        const QRect frame = m_window.frameGeometry();
        const QSize margins = frame.size() - m_window.size();
        const QRect place = PlaceBeside(frame, m_outputWindow->size() + margins, screen->availableGeometry());
        m_outputWindow->move(place.topLeft());
        m_outputWindow->show();
    }
    m_outputWindow->raise();
    return *m_outputWindow;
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
    m_passes.insert(pass.Number);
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

void RunController::WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds,
                                    const std::vector<std::intptr_t>& alsoWakeOn) {
    // Keep painting and let a stop or close request through; other input is dropped by the guard.
    const RunInputGuard guard(m_outputWindow && m_outputWindow->isVisible() ? m_outputWindow : nullptr,
                              &m_stopControl, [this] { RequestStop(); });
    WaitForEncodersPainting(running, milliseconds, alsoWakeOn, [this] { return m_state == State::Stopping; });
}

} // namespace vellomar
