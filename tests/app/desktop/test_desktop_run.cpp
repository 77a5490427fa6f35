/*
 * Plays runs against the desktop observer and notifier on a private bus and checks what arrives at
 * the other end: dock progress, at most one notification per run, and the window raised by a
 * click. Each test with a bus sets up a DesktopDouble, an AppBus and then the object under test,
 * and calls SyncWith before it reads the double's lists, since messages take their own time on the
 * bus. One PrivateSessionBus serves the whole class, while connections, windows and lists are new
 * for each row of data.
 */
#include "AppMessages.h"
#include "DesktopDouble.h"
#include "DesktopNotifier.h"
#include "DesktopRunObserver.h"
#include "FakeUserDialogs.h"
#include "FormControls.h"
#include "PrivateSessionBus.h"
#include "QtTestMain.h"
#include "RunController.h"
#include "TFormMain.h"
#include "WavWriter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>

using vellomar::DesktopNotifier;
using vellomar::DesktopRunObserver;
using vellomar::testing::DesktopDouble;
using vellomar::testing::PrivateSessionBus;

namespace {

constexpr const char* kDesktopFile = "org.example.Vellomar";

// The program's own connection to the private bus, closed with the test.
class AppBus {
public:
    // Qt keeps connections by name and every test uses the same name here, so the destructor has
    // to close this one before the next test can open its own.
    explicit AppBus(const QString& address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("vellomar-app"))) {}
    ~AppBus() { QDBusConnection::disconnectFromBus(m_bus.name()); }
    // A copy's destructor would close the connection that the first object still uses.
    AppBus(const AppBus&) = delete;
    AppBus& operator=(const AppBus&) = delete;
    const QDBusConnection& Bus() const { return m_bus; }

private:
    QDBusConnection m_bus;
};

// Makes total + 2 calls. A queue of 4 with 1 failed reports 0.25, 0.5, 0.75 and 1.0 between the
// start and RunEnded(3, 1), and the dock updates the tests expect follow the same count.
void RunFakeQueue(DesktopRunObserver& observer, int total, int failed) {
    observer.RunStarted(total);
    for (int done = 1; done <= total; ++done)
        observer.Progressed(done, total, double(done) / total);
    observer.RunEnded(total - failed, failed);
}

// A desktop without the service, or without a bus, must not cost a warning.
void FailOnAnyWarning() {
    // Holds for the test function that calls it, so the call comes first there, before anything
    // can warn.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

} // namespace

class TestDesktopRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void longRunShowsProgressAndNotifiesOnce();
    void notifiesOnlyLongRunsWhileAway_data();
    void notifiesOnlyLongRunsWhileAway();
    void activeProgramIsNotNotified();
    void notificationComesBeforeTheClosingBox_data();
    void notificationComesBeforeTheClosingBox();
    void clickOnNotification_data();
    void clickOnNotification();
    void dockWithoutNotificationService();
    void noSessionBus();

private:
    std::unique_ptr<PrivateSessionBus> m_sessionBus;
};

void TestDesktopRun::initTestCase() {
    // Started once for all tests. If it gives no address, the failed check below makes Qt Test
    // skip them all.
    m_sessionBus = std::make_unique<PrivateSessionBus>();
    QVERIFY2(!m_sessionBus->Address().isEmpty(), qPrintable(m_sessionBus->Failure()));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFile));
}

void TestDesktopRun::init() {
    // Tests that expect a notification rely on a program without an active window;
    // activeProgramIsNotNotified shows that an active one gets none.
    QVERIFY(!QApplication::activeWindow());
}

void TestDesktopRun::cleanup() {
    // A click can leave the token set. Without this, the row "another action" would still find
    // token-7 from the Wayland row before it.
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

void TestDesktopRun::longRunShowsProgressAndNotifiesOnce() {
    DesktopDouble desktop(m_sessionBus->Address(), true);
    AppBus app(m_sessionBus->Address());
    QWidget window;
    DesktopRunObserver observer(&window, app.Bus());
    // The fake run is over at once; with a minimum of 0 it still counts as long enough to notify.
    observer.SetMinimumRunSeconds(0);

    RunFakeQueue(observer, 4, 1);
    desktop.SyncWith(app.Bus());

    // One update for the start, four for the files and one for the end. The last one hides the
    // bar, so only five carry progress.
    QCOMPARE(desktop.launcherUpdates.size(), 6);
    QList<double> progress;
    for (const auto& update : desktop.launcherUpdates) {
        QCOMPARE(update.appUri, QStringLiteral("application://org.example.Vellomar.desktop"));
        if (update.properties.value(QStringLiteral("progress-visible")).toBool())
            progress.append(update.properties.value(QStringLiteral("progress")).toDouble());
    }
    QCOMPARE(progress, (QList<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
    QCOMPARE(desktop.launcherUpdates.last().properties.value(QStringLiteral("progress-visible")), false);

    QCOMPARE(desktop.notifications.size(), 1);
    const DesktopDouble::Notification& notification = desktop.notifications.first();
    QCOMPARE(notification.summary, QString::fromUtf8(vellomar::kRunEndedSummary));
    QCOMPARE(notification.body, QStringLiteral("3 files encoded, 1 failed."));
    QVERIFY(notification.actions.contains(QStringLiteral("default")));
    QCOMPARE(notification.hints.value(QStringLiteral("desktop-entry")).toString(),
             QString::fromLatin1(kDesktopFile));
    QVERIFY(!notification.appName.isEmpty());
}

void TestDesktopRun::notifiesOnlyLongRunsWhileAway_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("windowActive");
    QTest::addColumn<int>("encoded");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("body"); // empty: no notification

    // The rows at the minimum and half a second below it pin the limit as inclusive. The 60-second
    // row holds only while the default minimum is 60 or less.
    const double minimum = DesktopNotifier::kDefaultMinimumRunSeconds;
    QTest::newRow("long run, window not active")
        << 600.0 << false << 12 << 0 << "12 files encoded, none failed.";
    QTest::newRow("exactly the minimum") << minimum << false << 1 << 0 << "1 file encoded, none failed.";
    QTest::newRow("everything failed") << 60.0 << false << 0 << 2 << "0 files encoded, 2 failed.";
    QTest::newRow("short run") << minimum - 0.5 << false << 3 << 0 << QString();
    QTest::newRow("window active") << 600.0 << true << 3 << 1 << QString();
}

void TestDesktopRun::notifiesOnlyLongRunsWhileAway() {
    QFETCH(double, seconds);
    QFETCH(bool, windowActive);
    QFETCH(int, encoded);
    QFETCH(int, failed);
    QFETCH(QString, body);
    DesktopDouble desktop(m_sessionBus->Address(), true);
    AppBus app(m_sessionBus->Address());
    // The notifier is called directly with a made-up duration and window state, so a ten-minute
    // run costs no time and needs no window.
    DesktopNotifier notifier([] {}, app.Bus());

    notifier.RunEnded(encoded, failed, seconds, windowActive);
    desktop.SyncWith(app.Bus());

    QStringList bodies;
    for (const auto& notification : desktop.notifications)
        bodies.append(notification.body);
    QCOMPARE(bodies, body.isEmpty() ? QStringList() : QStringList{body});
}

void TestDesktopRun::activeProgramIsNotNotified() {
    DesktopDouble desktop(m_sessionBus->Address(), true);
    AppBus app(m_sessionBus->Address());
    QWidget window;
    DesktopRunObserver observer(&window, app.Bus());
    observer.SetMinimumRunSeconds(0);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    RunFakeQueue(observer, 2, 0);
    desktop.SyncWith(app.Bus());

    // The dock still gets the start, two files and the end; only the notification is held back by
    // the active window.
    QCOMPARE(desktop.notifications.size(), 0);
    QCOMPARE(desktop.launcherUpdates.size(), 4);
}

void TestDesktopRun::notificationComesBeforeTheClosingBox_data() {
    QTest::addColumn<QString>("mode"); // of the fake encoder
    QTest::addColumn<QString>("body");
    QTest::newRow("went through") << QString() << "1 file encoded, none failed.";
    QTest::newRow("failed") << "fail"
                            << "0 files encoded, 1 failed.";
}

// The real window's run: the user is away, and the closing box (which takes
// the focus and may stay up for hours) must find the notification sent.
void TestDesktopRun::notificationComesBeforeTheClosingBox() {
    QFETCH(QString, mode);
    QFETCH(QString, body);
    DesktopDouble desktop(m_sessionBus->Address(), true);
    AppBus app(m_sessionBus->Address());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    vellomar::testing::FakeUserDialogs dialogs;
    vellomar::TFormMain form(&dialogs);
    form.SetSettingsFilePath(dir.filePath(QStringLiteral("SETTINGS.INI")));
    DesktopRunObserver observer(&form, app.Bus());
    observer.SetMinimumRunSeconds(0);
    form.Run().AddObserver(&observer);
    const QString wav = dir.filePath(QStringLiteral("a.wav"));
    QVERIFY(vellomar::testing::WriteSilentWav(wav.toStdString(), 0.1)); // the fake encoder writes silence
    Control<QLabel>(form, "Label_Location")->setText(qEnvironmentVariable("VELLOMAR_FAKE_LAME"));
    Control<QListWidget>(form, "ListBox_WAVFiles")->addItem(wav);
    QStringList notifiedAtBox;
    // Runs while the box would be up, so it collects what had been sent by then. It needs its own
    // SyncWith, or a notification still on its way would be missed.
    dialogs.onBox = [&](const vellomar::testing::FakeUserDialogs::Box&) {
        desktop.SyncWith(app.Bus());
        for (const auto& notification : desktop.notifications)
            notifiedAtBox.append(notification.body);
    };
    // Set only around the click, which returns when the run and its box are over, so the mode does
    // not reach later rows.
    if (!mode.isEmpty())
        qputenv("FAKE_LAME_MODE", mode.toLatin1());
    Control<QPushButton>(form, "Button_LAMEem")->click();
    qunsetenv("FAKE_LAME_MODE");

    QCOMPARE(dialogs.boxes.size(), 1);
    QCOMPARE(dialogs.boxes[0].kind, mode.isEmpty() ? vellomar::testing::FakeUserDialogs::Kind::Information
                                                   : vellomar::testing::FakeUserDialogs::Kind::Warning);
    QCOMPARE(notifiedAtBox, QStringList{body});
    // A second look after the box, to catch another notification sent once it closed.
    desktop.SyncWith(app.Bus());
    QCOMPARE(desktop.notifications.size(), 1);
}

void TestDesktopRun::clickOnNotification_data() {
    QTest::addColumn<uint>("idOffset"); // from the id the service gave
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("raised");

    QTest::newRow("click") << 0u << "default" << QString() << true;
    QTest::newRow("click on Wayland") << 0u << "default"
                                      << "token-7" << true;
    QTest::newRow("another action") << 0u << "settings" << QString() << false;
    QTest::newRow("another notification") << 1u << "default"
                                          << "token-7" << false;
}

void TestDesktopRun::clickOnNotification() {
    QFETCH(uint, idOffset);
    QFETCH(QString, action);
    QFETCH(QString, token);
    QFETCH(bool, raised);
    DesktopDouble desktop(m_sessionBus->Address(), true);
    AppBus app(m_sessionBus->Address());
    QWidget window;
    // Marked minimized but not shown, so a raised window differs in both visibility and state.
    window.setWindowState(Qt::WindowMinimized);
    DesktopRunObserver observer(&window, app.Bus());
    observer.SetMinimumRunSeconds(0);
    RunFakeQueue(observer, 1, 0);
    desktop.SyncWith(app.Bus());
    QCOMPARE(desktop.notifications.size(), 1);

    // Offset 0 gives 41, the id of the first notification; offset 1 gives 42, an id the program
    // was never handed and has to ignore.
    desktop.Click(DesktopDouble::kFirstId + idOffset, action, token);
    desktop.SyncWith(app.Bus());

    QCOMPARE(window.isVisible(), raised);
    QCOMPARE(window.isMinimized(), !raised);
    QCOMPARE(qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), raised ? token : QString());
}

void TestDesktopRun::dockWithoutNotificationService() {
    FailOnAnyWarning();
    DesktopDouble dock(m_sessionBus->Address(), false);
    AppBus app(m_sessionBus->Address());
    QWidget window;
    DesktopRunObserver observer(&window, app.Bus());
    observer.SetMinimumRunSeconds(0);

    RunFakeQueue(observer, 2, 0);
    // Also waits for the bus's answer that no one offers notifications.
    dock.SyncWith(app.Bus());

    QCOMPARE(dock.notifications.size(), 0);
    QCOMPARE(dock.launcherUpdates.size(), 4);
}

void TestDesktopRun::noSessionBus() {
    FailOnAnyWarning();
    QWidget window;
    auto observer = std::make_unique<DesktopRunObserver>(&window);
    QVERIFY(!QDBusConnection::sessionBus().isConnected());
    observer->SetMinimumRunSeconds(0);

    RunFakeQueue(*observer, 3, 1);
    // Starts a run that gets no end, so the observer is destroyed in the middle of one.
    observer->RunStarted(2);
    observer.reset(); // ends mid-run
    // Delivers what is still queued while a warning would still fail this test.
    QCoreApplication::sendPostedEvents();
}

int main(int argc, char* argv[]) {
    // The session bus the program would use leads nowhere: no test reaches
    // the desktop of whoever runs it, and noSessionBus has no bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vellomar-test-bus");
    // Has to come after the variable is set: Qt reads the address when it first opens the session
    // bus and then keeps that connection.
    return vellomar::testing::RunQtTest<TestDesktopRun>(argc, argv);
}

#include "test_desktop_run.moc"
