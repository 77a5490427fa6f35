// The run's progress as the window shows it, with the real lame on
// recordings long enough to take seconds: the gauge and the title move
// within a file, never back, and the encoder's output is read while a box
// of the window is up.

#include "AppMessages.h"
#include "FormControls.h"
#include "QtTestMain.h"
#include "ShownFormTest.h"
#include "TFormMain.h"
#include "WavWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <optional>

using vellomar::TFormMain;
using vellomar::testing::FakeUserDialogs;
using Kind = FakeUserDialogs::Kind;

namespace {

#ifdef _WIN32
const QString kLame = qEnvironmentVariable("VELLOMAR_WINDOWS_LAME");
#else
const QString kLame = QStringLiteral("/usr/bin/lame");
#endif

// 22.05 kHz mono, encoded with VBR: lame redraws its progress and bitrate
// histogram every 100 frames of 26 ms, some 600 bytes each time, so a
// quarter of an hour gives well over 200 KB of progress text (a pipe holds
// 64 KB) and takes lame seconds.
constexpr int kRate = 22050;
constexpr double kLongSeconds = 15 * 60;
constexpr double kShortSeconds = 4 * 60;

// Whether this process has a child named lame, and whether every such child
// has ended (a zombie not yet reaped). Read from /proc, so nothing is reaped.
struct Encoders {
    int running = 0;
    int ended = 0;
};

Encoders EncoderChildren() {
    Encoders found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& pid : children.readAll().split(' ')) {
            if (pid.trimmed().isEmpty())
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.trimmed())));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (comm) state ...": the name may hold blanks, the state follows its ")".
            const QByteArray line = stat.readAll();
            const int close = line.lastIndexOf(')');
            if (close < 0 ||
                !line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1).startsWith("lame"))
                continue;
            if (line.mid(close + 2, 1) == "Z")
                ++found.ended;
            else
                ++found.running;
        }
    }
    return found;
}

// The gauge's values and the window's titles as they change during a run.
struct Watched {
    QList<int> values;
    QStringList titles;
};

} // namespace

class TestRunProgress : public vellomar::testing::ShownFormTest {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void titleWording_data();
    void titleWording();
    void gaugeMovesWithinALongFile();
    void twoAtOnceNeverGoBack();
    void encoderGoesOnWhileTheCloseQuestionIsUp();

private:
    void UseRealLame(const QStringList& wavs, int atOnce = 1);
    void Press();
    void Watch(Watched& watched);

    QTemporaryDir m_audio; // the recordings, written once for every test
    QString m_long, m_short;
};

void TestRunProgress::initTestCase() {
    if (!QFile::exists(kLame))
        QSKIP("no lame");
    QVERIFY(m_audio.isValid());
    m_long = m_audio.filePath(QStringLiteral("long.wav"));
    m_short = m_audio.filePath(QStringLiteral("short.wav"));
    QVERIFY(vellomar::testing::WriteToneWav(m_long.toStdString(), kLongSeconds, kRate, 1));
    QVERIFY(vellomar::testing::WriteToneWav(m_short.toStdString(), kShortSeconds, kRate, 1, 660.0));
}

void TestRunProgress::init() {
    QVERIFY(CreateForm());
}

void TestRunProgress::cleanup() {
    DestroyForm();
}

// The MP3s land in the test's own folder.
void TestRunProgress::UseRealLame(const QStringList& wavs, int atOnce) {
    QWidget& ui = *m_form;
    Control<QLabel>(ui, "Label_Location")->setText(kLame);
    Control<QLabel>(ui, "Label_MP3Dir")->setText(QDir::toNativeSeparators(m_dir->path()));
    Control<QCheckBox>(ui, "CheckBox_VBR")->setChecked(true);
    Control<QRadioButton>(ui, "RadioButton_QualitySwitch")->setChecked(true);
    Control<QComboBox>(ui, "ComboBox_VBRQuality")->setCurrentIndex(2);
    Control<QSpinBox>(ui, "SpinEdit_EncodesAtOnce")->setMaximum(atOnce);
    Control<QSpinBox>(ui, "SpinEdit_EncodesAtOnce")->setValue(atOnce);
    Control<QListWidget>(ui, "ListBox_WAVFiles")->clear();
    // By the system's own names, as the queue holds them.
    for (const QString& wav : wavs)
        Control<QListWidget>(ui, "ListBox_WAVFiles")->addItem(QDir::toNativeSeparators(wav));
}

void TestRunProgress::Press() {
    QTest::mouseClick(Control<QPushButton>(*m_form, "Button_LAMEem"), Qt::LeftButton);
}

void TestRunProgress::Watch(Watched& watched) {
    connect(Control<QProgressBar>(*m_form, "Gauge"), &QProgressBar::valueChanged, this,
            [&watched](int value) { watched.values << value; });
    connect(m_form.get(), &QWidget::windowTitleChanged, this,
            [&watched](const QString& title) { watched.titles << title; });
}

// Percentages of the run's titles that carry one, in order.
static QList<int> TitlePercents(const QStringList& titles) {
    static const QRegularExpression runTitle(QStringLiteral("^Vellomar - [0-9]+ of [0-9]+ - ([0-9]+)%"));
    QList<int> percents;
    for (const QString& title : titles)
        if (const QRegularExpressionMatch match = runTitle.match(title); match.hasMatch())
            percents << match.captured(1).toInt();
    return percents;
}

static bool NeverBack(const QList<int>& values) {
    for (qsizetype i = 1; i < values.size(); ++i)
        if (values[i] < values[i - 1])
            return false;
    return true;
}

void TestRunProgress::titleWording_data() {
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("secondsLeft"); // below 0: not told yet
    QTest::addColumn<QString>("title");
    QTest::newRow("start") << 0.0 << -1.0 << QStringLiteral("Vellomar - 3 of 12 - 0%");
    QTest::newRow("never 100 % before the end")
        << 0.9999 << -1.0 << QStringLiteral("Vellomar - 3 of 12 - 99%");
    QTest::newRow("seconds") << 0.41 << 30.0
                             << QStringLiteral("Vellomar - 3 of 12 - 41% - less than a minute left");
    QTest::newRow("minutes") << 0.41 << 250.0
                             << QStringLiteral("Vellomar - 3 of 12 - 41% - about 4 min left");
    QTest::newRow("hours") << 0.41 << 5000.0
                           << QStringLiteral("Vellomar - 3 of 12 - 41% - about 1 h 25 min left");
    QTest::newRow("whole hours") << 0.41 << 7250.0
                                 << QStringLiteral("Vellomar - 3 of 12 - 41% - about 2 h left");
}

void TestRunProgress::titleWording() {
    QFETCH(double, fraction);
    QFETCH(double, secondsLeft);
    QFETCH(QString, title);
    const std::optional<double> left = secondsLeft < 0 ? std::nullopt : std::optional<double>(secondsLeft);
    QCOMPARE(vellomar::RunTitle(3, 12, fraction, left), title);
}

// Also with the output window closed, lame's own progress moves the gauge
// and the title within the file.
void TestRunProgress::gaugeMovesWithinALongFile() {
    TFormMain& form = ShownForm();
    const QString title = form.windowTitle();
    UseRealLame({m_long});
    Watched watched;
    Watch(watched);
    Press();

    QCOMPARE(m_dialogs->boxes,
             (QList<FakeUserDialogs::Box>{
                 {Kind::Information, QStringLiteral("Finished encoding of the selected WAV files!")}}));
    const int full = Control<QProgressBar>(form, "Gauge")->maximum();
    QVERIFY2(NeverBack(watched.values), qPrintable(QStringLiteral("%1").arg(watched.values.size())));
    QCOMPARE(watched.values.last(), full);
    QList<int> within;
    for (const int value : watched.values)
        if (value > 0 && value < full)
            within << value;
    QVERIFY2(within.size() >= 3, qPrintable(QStringLiteral("%1 values within the file").arg(within.size())));

    const QList<int> percents = TitlePercents(watched.titles);
    QVERIFY2(NeverBack(percents), qPrintable(watched.titles.join(u'\n')));
    QVERIFY2(std::any_of(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }),
             qPrintable(watched.titles.join(u'\n')));
    QCOMPARE(form.windowTitle(), title);
}

// The second, shorter file ends while the first still runs: the gauge counts
// it without going back when the first ends or is booked.
void TestRunProgress::twoAtOnceNeverGoBack() {
    TFormMain& form = ShownForm();
    UseRealLame({m_long, m_short}, 2);
    Watched watched;
    Watch(watched);
    Press();

    QCOMPARE(Control<QListWidget>(form, "ListBox_MP3Files")->count(), 2);
    QVERIFY2(NeverBack(watched.values), qPrintable(QString::number(watched.values.size())));
    QCOMPARE(watched.values.last(), Control<QProgressBar>(form, "Gauge")->maximum());
    const QList<int> percents = TitlePercents(watched.titles);
    QVERIFY2(NeverBack(percents), qPrintable(watched.titles.join(u'\n')));
    QVERIFY(percents.size() >= 2);
}

// The close question stays up, as a user might leave it, past the time the
// encode needs: nothing in the run's own wait reads the encoder meanwhile,
// yet it must not stop on a full pipe. Answered No, the run ends at once.
void TestRunProgress::encoderGoesOnWhileTheCloseQuestionIsUp() {
#ifdef _WIN32
    QSKIP("only /proc shows an encoder that has ended before it was waited for");
#endif
    TFormMain& form = ShownForm();
    UseRealLame({m_long});
    bool endedWhileAsked = false;
    QElapsedTimer sinceAnswer;
    m_dialogs->onBox = [&](const FakeUserDialogs::Box& box) {
        if (box.kind != Kind::Question)
            return;
        // The box's own event loop, until the encoder has ended or surely would have.
        QEventLoop boxLoop;
        QTimer look;
        QElapsedTimer asked;
        asked.start();
        connect(&look, &QTimer::timeout, [&] {
            const Encoders encoders = EncoderChildren();
            if (encoders.ended > 0 && encoders.running == 0) {
                endedWhileAsked = true;
                boxLoop.quit();
            } else if (asked.elapsed() > 180'000) {
                boxLoop.quit();
            }
        });
        look.start(50);
        boxLoop.exec();
        sinceAnswer.start(); // answered No
    };
    QTimer user;
    user.setSingleShot(true);
    connect(&user, &QTimer::timeout, [&] { form.close(); });
    connect(Control<QProgressBar>(form, "Gauge"), &QProgressBar::valueChanged, [&](int value) {
        if (value > 0 && !user.isActive() && !sinceAnswer.isValid() && m_dialogs->boxes.isEmpty())
            user.start(0); // once the encoder is under way
    });
    Press();

    QVERIFY(sinceAnswer.isValid());
    QVERIFY2(endedWhileAsked, "the encoder stopped while the question was up");
    QVERIFY2(sinceAnswer.elapsed() < 15'000, qPrintable(QString::number(sinceAnswer.elapsed())));
    QVERIFY(form.isVisible());
    QCOMPARE(Control<QListWidget>(form, "ListBox_MP3Files")->count(), 1);
    QCOMPARE(Control<QListWidget>(form, "ListBox_WAVFiles")->count(), 0);
    QCOMPARE(m_dialogs->boxes.size(), 2);
    QCOMPARE(m_dialogs->boxes.last().kind, Kind::Information);
}

VELLOMAR_QTEST_MAIN(TestRunProgress)
#include "test_run_progress.moc"
