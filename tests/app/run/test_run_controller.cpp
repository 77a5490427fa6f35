#include "BesidePlacement.h"
#include "ChildProcesses.h"
#include "FakeUserDialogs.h"
#include "OutputTemporaries.h"
#include "QtTestMain.h"
#include "RunController.h"
#include "RunHostDouble.h"
#include "TFormMain.h"
#include "WavWriter.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <optional>
#include <stdexcept>

using vellomar::RunController;
using vellomar::testing::FakeUserDialogs;

namespace {

// A host double whose window side is the controller: encoders start, end
// and are waited for as the window has them.
class ControllerHost : public vellomar::testing::RunHostDouble {
public:
    explicit ControllerHost(RunController& run) : m_run(run) {}

    std::unique_ptr<vellomar::EncoderProcess> StartEncoder(const vellomar::EncoderPass& pass,
                                                           const std::vector<std::string>& arguments,
                                                           bool showOutput) override {
        return m_run.StartEncoder(pass, arguments, showOutput);
    }
    void EncoderEnded(const vellomar::EncoderPass& pass) override { m_run.EncoderEnded(pass); }
    void WaitForEncoders(const std::vector<vellomar::EncoderProcess*>& running, int milliseconds,
                         const std::vector<std::intptr_t>& alsoWakeOn) override {
        m_run.WaitForEncoders(running, milliseconds, alsoWakeOn);
    }
    bool StopRequested() const override { return m_run.CurrentState() == RunController::State::Stopping; }

protected:
    RunController& m_run;
};

// The window's side of a run as the window has it: lists and boxes kept by
// the host double, the process part in the controller. Once a stop is under
// way the window fails to take in each ended encoder.
class FailingStopHost final : public ControllerHost {
public:
    using ControllerHost::ControllerHost;

    void EncoderEnded(const vellomar::EncoderPass& pass) override {
        ControllerHost::EncoderEnded(pass);
        if (StopRequested())
            throw std::runtime_error("the window failed");
    }
};

// A host whose window side is the controller; it notes how the window looks
// each time a further file's encoder is about to start.
class LookingHost final : public ControllerHost {
public:
    LookingHost(RunController& run, QAbstractButton& start) : ControllerHost(run), m_start(start) {}

    std::unique_ptr<vellomar::EncoderProcess> StartEncoder(const vellomar::EncoderPass& pass,
                                                           const std::vector<std::string>& arguments,
                                                           bool showOutput) override {
        if (pass.Number > 1) {
            const QCursor* cursor = QApplication::overrideCursor();
            looks.push_back(m_start.text() + QStringLiteral(", ") +
                            (cursor && cursor->shape() == Qt::BusyCursor ? QStringLiteral("busy")
                                                                         : QStringLiteral("idle")));
        }
        return ControllerHost::StartEncoder(pass, arguments, showOutput);
    }

    QStringList looks;

private:
    QAbstractButton& m_start;
};

// A host whose window side is the controller; when an encoder ends it asks
// the window for a paint and notes whether that paint came before the file
// was bookkept, i.e. while the file's proof ran.
class PaintWatchingHost final : public ControllerHost {
public:
    PaintWatchingHost(RunController& run, QWidget& window) : ControllerHost(run), m_window(window) {
        m_window.installEventFilter(&m_paints);
    }

    void EncoderEnded(const vellomar::EncoderPass& pass) override {
        ControllerHost::EncoderEnded(pass);
        m_paintsAtEnd = m_paints.count;
        m_window.update();
    }
    void AppendMp3(const std::string& name) override {
        paintedBeforeBooking.push_back(m_paints.count > m_paintsAtEnd);
        RunHostDouble::AppendMp3(name);
    }

    std::vector<bool> paintedBeforeBooking; // one per file bookkept

private:
    struct PaintCounter final : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    };

    QWidget& m_window;
    PaintCounter m_paints;
    int m_paintsAtEnd = 0;
};

// A main window as the controller has it: a title and a start button.
struct ControlledWindow {
    QWidget window;
    QPushButton* start = new QPushButton(QStringLiteral("LAME `em!!"), &window);
    FakeUserDialogs dialogs;
    RunController* run = new RunController(window, *start, dialogs); // owned by the window

    ControlledWindow() {
        window.setWindowTitle(QStringLiteral("Vellomar"));
        window.show();
    }
};

// Short tone WAVs a.wav, b.wav, ... in `dir`, queued with the fake encoder.
bool QueueToneWavs(vellomar::testing::RunHostDouble& host, const QTemporaryDir& dir, int count, int atOnce) {
    host.settings.Location = qEnvironmentVariable("VELLOMAR_FAKE_LAME").toStdString();
    host.settings.EncodesAtOnce = atOnce;
    for (int i = 0; i < count; ++i) {
        const std::string wav = dir.filePath(QChar(u'a' + i) + QStringLiteral(".wav")).toStdString();
        if (!vellomar::testing::WriteSilentWav(wav, 0.1))
            return false;
        host.wavs.push_back(wav);
    }
    return true;
}

void AtOnceRows() {
    QTest::addColumn<int>("atOnce");
    QTest::newRow("one at once") << 1;
    QTest::newRow("two at once") << 2;
}

// The times (since the run began) at which the window's title changed, and to what.
struct TitleWatch final : QObject {
    QElapsedTimer clock;
    QList<std::pair<qint64, QString>> changes;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowTitleChange)
            changes.append({clock.elapsed(), static_cast<QWidget*>(watched)->windowTitle()});
        return false;
    }
};

} // namespace

class TestRunController : public QObject {
    Q_OBJECT

private slots:
    void stopWhoseCleanUpThrowsLeavesTheWindowIdle_data();
    void stopWhoseCleanUpThrowsLeavesTheWindowIdle();
    void windowStaysBusyBetweenFiles_data();
    void windowStaysBusyBetweenFiles();
    void outputWindowGoesBeside_data();
    void outputWindowGoesBeside();
    void windowPaintsWhileAProofRuns();
    void outputWindowNeverCoversTheLists();
    void titleChangesAtMostFourTimesASecondAndKeepsUp();
};

void TestRunController::stopWhoseCleanUpThrowsLeavesTheWindowIdle_data() {
    AtOnceRows();
}

void TestRunController::stopWhoseCleanUpThrowsLeavesTheWindowIdle() {
    QFETCH(int, atOnce);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ControlledWindow w;
    RunController* run = w.run;
    QPushButton* start = w.start;
    QWidget& window = w.window;
    FakeUserDialogs& dialogs = w.dialogs;

    FailingStopHost host(*run);
    QVERIFY(QueueToneWavs(host, dir, 3, atOnce));
    std::vector<QString> mp3s;
    for (const char* name : {"a", "b", "c"})
        mp3s.push_back(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".mp3")));
    qputenv("FAKE_LAME_MODE", "hang");
    QTimer user;
    connect(&user, &QTimer::timeout, [&] {
        for (int i = 0; i < atOnce; ++i)
            if (!vellomar::testing::EncoderBegan(mp3s[static_cast<std::size_t>(i)].toStdString()))
                return;
        run->RequestStop();
    });
    user.start(5);
    run->Run(host);
    user.stop();
    qunsetenv("FAKE_LAME_MODE");

    QCOMPARE(run->CurrentState(), RunController::State::Idle);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(start->text(), QStringLiteral("LAME `em!!"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Vellomar"));
    QCOMPARE(dialogs.boxes, (QList<FakeUserDialogs::Box>{
                                {FakeUserDialogs::Kind::Error, QStringLiteral("the window failed")}}));
    QVERIFY(run->TakeClose()); // closes without asking: nothing runs
    QCOMPARE(dialogs.boxes.size(), 1);
    const QString encoderLeft = vellomar::testing::ChildProcessLeft();
    QVERIFY2(encoderLeft.isEmpty(), qPrintable(QStringLiteral("an encoder is left running: ") + encoderLeft));
}

void TestRunController::windowStaysBusyBetweenFiles_data() {
    AtOnceRows();
}

// The next encoder starts as soon as one ends: the button must not read
// "LAME `em!!" and the cursor must not turn idle in between.
void TestRunController::windowStaysBusyBetweenFiles() {
    QFETCH(int, atOnce);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ControlledWindow w;
    LookingHost host(*w.run, *w.start);
    QVERIFY(QueueToneWavs(host, dir, 4, atOnce));
    w.run->Run(host);

    QCOMPARE(host.looks.size(), 3);
    for (const QString& look : host.looks)
        QCOMPARE(look, QStringLiteral("Stop, busy"));
    QCOMPARE(w.run->CurrentState(), RunController::State::Idle);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(w.start->text(), QStringLiteral("LAME `em!!"));
}

// The proof that a long MP3 holds its recording decodes it whole; it runs
// off the window's thread, so the window paints before the file is booked.
void TestRunController::windowPaintsWhileAProofRuns() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ControlledWindow w;
    PaintWatchingHost host(*w.run, w.window);
    host.settings.Location = qEnvironmentVariable("VELLOMAR_FAKE_LAME").toStdString();
    // A minute of sound: its proof reads megabytes and decodes thousands of frames.
    const std::string wav = dir.filePath(QStringLiteral("long.wav")).toStdString();
    QVERIFY(vellomar::testing::WriteSilentWav(wav, 60.0));
    host.wavs = {wav};
    w.run->Run(host);

    QCOMPARE(host.mp3s.size(), std::size_t{1});
    QCOMPARE(host.paintedBeforeBooking, std::vector<bool>{true});
}

void TestRunController::outputWindowGoesBeside_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("expected"); // null: no side has room
    const QRect wide(0, 0, 1920, 1080);
    const QSize size(640, 320);
    QTest::newRow("right where there is room")
        << wide << QRect(660, 240, 600, 600) << QRect({1260, 240}, size);
    QTest::newRow("right, moved up into the screen")
        << wide << QRect(660, 900, 600, 170) << QRect({1260, 760}, size);
    QTest::newRow("left when the right is full")
        << wide << QRect(1300, 240, 600, 600) << QRect({660, 240}, size);
    QTest::newRow("below when neither side has room")
        << QRect(0, 0, 800, 1080) << QRect(100, 100, 600, 600) << QRect({100, 700}, size);
    QTest::newRow("above when below is full")
        << QRect(0, 0, 800, 1080) << QRect(100, 400, 600, 600) << QRect({100, 80}, size);
    QTest::newRow("no room anywhere") << QRect(0, 0, 800, 600) << QRect(100, 0, 600, 600) << QRect();
}

void TestRunController::outputWindowGoesBeside() {
    QFETCH(QRect, screen);
    QFETCH(QRect, main);
    QFETCH(QRect, expected);
    const std::optional<QRect> place = vellomar::PlaceBeside(main, QSize(640, 320), screen);
    QCOMPARE(place.value_or(QRect()), expected);
}

namespace {

// Where the main window may stand on a screen: centred, in each corner,
// and hanging over the right and bottom edges; always with its title bar
// on the screen, as window managers keep it.
QList<QPair<QString, QPoint>> MainPositions(const QRect& screen, QSize main) {
    const auto onScreen = [&](QPoint at) {
        return QPoint(std::max(screen.left(), std::min(at.x(), screen.right() - 40)),
                      std::max(screen.top(), std::min(at.y(), screen.bottom() - 40)));
    };
    const QPoint centred = screen.center() - QPoint(main.width() / 2, main.height() / 2);
    const int right = screen.right() + 1 - main.width();
    const int bottom = screen.bottom() + 1 - main.height();
    return {{QStringLiteral("centred"), onScreen(centred)},
            {QStringLiteral("top left"), onScreen(screen.topLeft())},
            {QStringLiteral("top right"), onScreen({right, screen.top()})},
            {QStringLiteral("bottom left"), onScreen({screen.left(), bottom})},
            {QStringLiteral("bottom right"), onScreen({right, bottom})},
            {QStringLiteral("over the right edge"), onScreen({right + 200, screen.top() + 50})},
            {QStringLiteral("over the bottom edge"), onScreen({screen.left() + 50, bottom + 150})}};
}

} // namespace

// The real window's lists, under a frame of the window manager's, on
// screens from 800 x 600 to 3840 x 2160: the output window never covers
// them, stays on the screen, and is shrunk (or the main window moved) only
// where the screen has no room for both.
void TestRunController::outputWindowNeverCoversTheLists() {
    vellomar::testing::FakeUserDialogs dialogs;
    vellomar::TFormMain form(&dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QRect lists; // in the client area
    for (const char* name : {"ListBox_WAVFiles", "ListBox_MP3Files"}) {
        const QWidget* list = form.findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY(list);
        lists |= QRect(list->mapTo(&form, QPoint()), list->size());
    }
    const QSize output(640, 320);
    const QSize minimum = vellomar::RunController::kOutputMinimum;
    const QSize screens[] = {{800, 600},  {1024, 768}, {1280, 720},  {1280, 800},  {1366, 768},
                             {1440, 900}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
    const QMargins frames[] = {{}, {1, 29, 1, 1}, {4, 38, 4, 4}};
    for (const QSize& screenSize : screens) {
        // A panel along the top takes a strip of the screen.
        for (const QRect& screen :
             {QRect(QPoint(), screenSize), QRect(0, 32, screenSize.width(), screenSize.height() - 32)}) {
            for (const QMargins& frame : frames) {
                const QSize mainSize = form.size().grownBy(frame);
                for (const auto& [where, at] : MainPositions(screen, mainSize)) {
                    for (const bool movable : {true, false}) {
                        const QString row =
                            QStringLiteral("%1x%2 screen at y %3, frame %4, main %5%6")
                                .arg(screenSize.width())
                                .arg(screenSize.height())
                                .arg(screen.top())
                                .arg(frame.top())
                                .arg(where, movable ? QString() : QStringLiteral(", not movable"));
                        vellomar::OutputPlacementRequest request;
                        request.Main = QRect(at, mainSize);
                        request.Kept = lists.translated(at + QPoint(frame.left(), frame.top()));
                        request.Wanted = output.grownBy(frame);
                        request.Minimum = minimum.grownBy(frame);
                        request.Screen = screen;
                        request.MainMovable = movable;

                        const vellomar::OutputPlacement place = vellomar::PlaceOutputWindow(request);

                        const QPoint moved = place.MainAt - at;
                        QVERIFY2(movable || moved.isNull(), qPrintable(row));
                        const QRect keptNow = request.Kept.translated(moved);
                        QVERIFY2(!place.Output.intersects(keptNow), qPrintable(row));
                        QVERIFY2(screen.contains(place.Output), qPrintable(row));
                        QVERIFY2(place.Output.width() <= request.Wanted.width() &&
                                     place.Output.height() <= request.Wanted.height(),
                                 qPrintable(row));
                        QVERIFY2(place.Output.width() >= request.Minimum.width() &&
                                     place.Output.height() >= request.Minimum.height(),
                                 qPrintable(row));
                        // A moved main window stays where the user can reach it.
                        if (!moved.isNull()) {
                            QVERIFY2(screen.contains(QRect(place.MainAt, mainSize)) ||
                                         screen.contains(place.MainAt),
                                     qPrintable(row));
                        }
                        // Room for both side by side or one above the other: full size, nothing covered.
                        const bool roomForBoth =
                            screen.width() >= mainSize.width() + request.Wanted.width() ||
                            screen.height() >= mainSize.height() + request.Wanted.height();
                        if (roomForBoth && movable) {
                            QCOMPARE(place.Output.size(), request.Wanted);
                            QVERIFY2(!place.Output.intersects(QRect(place.MainAt, mainSize)),
                                     qPrintable(row));
                        }
                    }
                }
            }
        }
    }
}

// Through many short files the title would change with each; it changes at
// most every RunController::kTitleMilliseconds, and a change held back then
// shows at the end of that time, not with the next file.
void TestRunController::titleChangesAtMostFourTimesASecondAndKeepsUp() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ControlledWindow w;
    ControllerHost host(*w.run);
    QVERIFY(QueueToneWavs(host, dir, 1, 1));
    const QString mp3 = dir.filePath(QStringLiteral("a.mp3"));
    TitleWatch titles;
    w.window.installEventFilter(&titles);
    titles.clock.start();
    qputenv("FAKE_LAME_MODE", "hang");
    QString heldBack;
    qint64 burstAfter = 0;     // since the first title
    qsizetype burstChange = 0; // the index the change after the burst gets
    QTimer user;
    int step = 0;
    connect(&user, &QTimer::timeout, [&] {
        if (step == 0 && vellomar::testing::EncoderBegan(mp3.toStdString()) && !titles.changes.isEmpty()) {
            // A burst of files going through, right after the run's first title.
            for (int done = 1; done <= 4; ++done)
                w.run->Progress(done, 9);
            heldBack = w.window.windowTitle();
            burstAfter = titles.clock.elapsed() - titles.changes.first().first;
            burstChange = titles.changes.size();
            step = 1;
        } else if (step == 1 && w.window.windowTitle().startsWith(QStringLiteral("Vellomar - 4 of 9 - "))) {
            step = 2;
            w.run->RequestStop();
        }
    });
    user.start(5);
    const QDeadlineTimer giveUp(20000);
    QTimer::singleShot(20000, w.run, [&] { w.run->RequestStop(); });
    w.run->Run(host);
    user.stop();
    qunsetenv("FAKE_LAME_MODE");

    QVERIFY2(!giveUp.hasExpired(), "the run was never stopped");
    QCOMPARE(step, 2);
    if (burstAfter < RunController::kTitleMilliseconds - 50) // else the event loop was held up
        QVERIFY2(!heldBack.startsWith(QStringLiteral("Vellomar - 4 of 9")), qPrintable(heldBack));
    QStringList shown;
    for (qsizetype i = 0; i < titles.changes.size(); ++i) {
        shown << QStringLiteral("%1 ms: %2").arg(titles.changes[i].first).arg(titles.changes[i].second);
        const bool runTitles = i > 0 && titles.changes[i].second.startsWith(QStringLiteral("Vellomar - ")) &&
                               titles.changes[i - 1].second.startsWith(QStringLiteral("Vellomar - "));
        if (runTitles)
            QVERIFY2(titles.changes[i].first - titles.changes[i - 1].first >= RunController::kTitleMilliseconds - 5,
                     qPrintable(shown.join(u'\n')));
    }
    // The burst shows as one change, its last state.
    QVERIFY2(titles.changes.size() > burstChange &&
                 titles.changes[burstChange].second.startsWith(QStringLiteral("Vellomar - 4 of 9 - ")),
             qPrintable(shown.join(u'\n')));
    QCOMPARE(w.window.windowTitle(), QStringLiteral("Vellomar"));
}

VELLOMAR_QTEST_MAIN(TestRunController)

#include "test_run_controller.moc"

