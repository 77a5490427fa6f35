#pragma once

// The batch run as the window lives it: the run's state as one value, the
// start button that reads "Stop" while encoders run, the busy cursor, the
// input guard, the encoders' output in the output window (read whatever the
// window shows meanwhile: a box, a menu), the window title counting the
// files with the share done and the time left, and stopping and closing. The engine asks it for the
// process part of its host; the window keeps its lists, gauge and boxes.

#include "IRunObserver.h"
#include "RunQueue.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QWidget;

namespace vellomar {

class EncoderOutputWindow;
class IUserDialogs;

class RunController final : public QObject {
public:
    // The output window is not shrunk below this to stay beside the lists.
    static constexpr QSize kOutputMinimum{240, 90};
    // The run's title changes at most this often (it counts the files).
    static constexpr int kTitleMilliseconds = 250;

    enum class State { Idle, Running, Stopping };

    // window: the main window (its title, its closing); stopControl: the
    // start button, which stops the run while it encodes.
    RunController(QWidget& window, QAbstractButton& stopControl, IUserDialogs& dialogs);
    ~RunController() override;

    State CurrentState() const { return m_state; }
    bool Running() const { return m_state != State::Idle; }

    // Runs the queue of `host` (whose process part is this controller) and
    // ends with the window idle whatever happens; a run the user stopped ends
    // in one box with the counts, one stopped for closing in none. `ended`
    // comes after a run that went to its end, before the window is idle
    // again, where the run's closing boxes stood.
    void Run(IRunQueueHost& host, const std::function<void(const RunSummary&)>& ended = {});

    // The user's stop (the Stop button, Esc): the engine stops the encoders.
    void RequestStop();
    // A close request: true when the window may close now. During a run the
    // user is asked whether to stop; Yes stops it and closes once it is done.
    bool TakeClose();
    // An end the program did not choose (a signal): stops a run as the user's
    // stop does and then quits, without asking and without a box, with the
    // terminal run's status for it.
    void EndUnasked();
    static constexpr int kEndedBySignalStatus = 130;
    // The program ends at once without unwinding (the display connection is
    // gone): the engine ends every pass, blocking: encoders stopped, MP3s
    // not proven whole removed.
    void StopEncodersAtExit();

    // The files gone through: the title follows; once every file has gone
    // through it is the window's own again, before the run's last box.
    void Progress(int done, int total);
    // The share of the run's audio and the time left: the title and the observers follow.
    void Progressed(const RunProgressReport& report);
    void AddObserver(IRunObserver* observer) { m_observers.push_back(observer); }
    EncoderOutputWindow* OutputWindow() const { return m_outputWindow; }
    // What the output window must never cover (the main window's lists).
    void KeepUncovered(std::vector<const QWidget*> widgets) { m_keptUncovered = std::move(widgets); }

    // The process part of the run's host.
    std::unique_ptr<EncoderProcess> StartEncoder(const EncoderPass& pass,
                                                 const std::vector<std::string>& arguments, bool showOutput);
    void EncoderEnded(const EncoderPass& pass);
    // The run's closing box comes next: the observers hear of the end now.
    void RunEnding(const RunSummary& summary);
    void WaitForEncoders(const std::vector<EncoderProcess*>& running, int milliseconds,
                         const std::vector<std::intptr_t>& alsoWakeOn);

private:
    void BeginEncoding(int total);
    void BackToIdle(const RunSummary& summary);
    void TellObserversTheEnd(const RunSummary& summary);
    void UpdateLook();
    void UpdateTitle();
    void ReadQuietEncoders();
    EncoderOutputWindow& ShownOutputWindow();
    void PlaceOutputWindow();

    QWidget& m_window;
    QAbstractButton& m_stopControl;
    IUserDialogs& m_dialogs;
    std::vector<IRunObserver*> m_observers;
    EncoderOutputWindow* m_outputWindow = nullptr;
    std::vector<const QWidget*> m_keptUncovered;
    QSize m_outputSize;       // the size the output window wants
    QSize m_outputPlacedSize; // the size it was given when last placed

    State m_state = State::Idle;
    bool m_encoding = false;   // an encoder of this run has started: caption, title and observers follow
    bool m_endTold = false;    // the observers know that the run has ended
    bool m_closeAfter = false; // the window closes once the run has unwound
    bool m_quitAfter = false;  // and the program ends
    bool m_asking = false;     // a question of ours is up: the usual cursor
    bool m_busyShown = false;
    bool m_lookPending = false;              // an update of the look waits for the next turn of the loop
    std::map<int, EncoderProcess*> m_passes; // running encoders by pass number, for the reader
    QString m_caption;                       // the start button's and the window's, from before the run
    QString m_title;
    int m_done = 0; // files gone through, of m_total
    int m_total = 0;
    RunProgressReport m_progress;
    bool m_titleBack = false; // every file has gone through: the window's own title again
    // The title changes with each file: through short files at most a few
    // times a second, since setting it costs a round to the display.
    QElapsedTimer m_titleSet;
    QTimer m_titleLater;
    // Reads the running encoders' output while the run's own wait does not
    // (a box, a menu or a drag runs an event loop of its own), so that no
    // encoder ever waits on a full pipe.
    QTimer m_reader;
};

} // namespace vellomar
