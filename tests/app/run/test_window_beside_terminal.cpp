// The window's run and a terminal run of the built program on one folder at
// once, both deleting WAVs, with the real lame: no recording is lost, every
// MP3 name holds a whole MP3, nothing of either run is left behind, and
// each side tells a file the other took as the other's, never as kept.
#include "Mp3Proof.h"
#include "QtTestMain.h"
#include "QueueRowLook.h"
#include "RecordingLength.h"
#include "ShownFormTest.h"
#include "WavWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTest>

namespace {

using vellomar::QueueRowLook;

const QString kRealLame = QStringLiteral("/usr/bin/lame");
constexpr int kFiles = 8;
constexpr int kRounds = 10;

QByteArray ContentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a report says of each source: its outcome, and whether its WAV was deleted.
struct Said {
    QString Outcome;
    bool Deleted = false;
    QString Reason;
};

QMap<QString, Said> ReportOf(const QString& path) {
    QMap<QString, Said> said;
    for (const QByteArray& line : ContentsOf(path).split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.isEmpty())
            continue;
        said.insert(object.value(QStringLiteral("source")).toString(),
                    {object.value(QStringLiteral("outcome")).toString(),
                     object.value(QStringLiteral("deleted")).toBool(),
                     object.value(QStringLiteral("reason")).toString()});
    }
    return said;
}

// A reason that names the holder of an MP3 name names this process.
bool NamesHolder(const QString& reason, qint64 pid) {
    return !reason.contains(QStringLiteral("process ")) ||
           reason.contains(QStringLiteral("process %1 on ").arg(pid));
}

} // namespace

class TestWindowBesideTerminal : public vellomar::testing::ShownFormTest {
    Q_OBJECT

private slots:
    void init() { QVERIFY(CreateForm()); }
    void cleanup() { DestroyForm(); }
    void bothDeletingLoseNoRecording();

private:
    // The round's WAVs, each of its own length (an MP3 proves only its own
    // recording), with a copy of each to prove against.
    QStringList WriteRound(const QString& folder);
    QString Original(const QString& wav) const {
        return m_dir->filePath(QStringLiteral("originals/")) + Name(wav);
    }
    QString Name(const QString& wav) const { return QDir(m_dir->path()).relativeFilePath(wav); }
    QStringList Leftovers(const QString& folder) const;
    QStringList Mp3sNotWhole(const QString& folder) const;
};

QStringList TestWindowBesideTerminal::WriteRound(const QString& folder) {
    QStringList wavs;
    QDir().mkpath(m_dir->filePath(QStringLiteral("originals/")) + Name(folder));
    for (int i = 0; i < kFiles; ++i) {
        const QString wav = folder + QStringLiteral("/t%1.wav").arg(i);
        if (!vellomar::testing::WriteToneWav(wav.toStdString(), 0.05 + 0.02 * i, 8000, 1) ||
            !QFile::copy(wav, Original(wav)))
            return {};
        wavs << wav;
    }
    return wavs;
}

// Files of the program's own kinds (temporaries, claims) left in the folder.
QStringList TestWindowBesideTerminal::Leftovers(const QString& folder) const {
    QStringList left;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext())
        if (const QString path = it.next(); path.contains(QStringLiteral(".vellomar-")))
            left << path;
    return left;
}

// Files under an MP3 name that do not hold their recording whole.
QStringList TestWindowBesideTerminal::Mp3sNotWhole(const QString& folder) const {
    QStringList bad;
    QDirIterator it(folder, {QStringLiteral("*.mp3")}, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString mp3 = it.next();
        const QString original = Original(mp3.chopped(4) + QStringLiteral(".wav"));
        const vellomar::Mp3Proof proof =
            vellomar::ProveMp3(mp3.toStdString(), vellomar::LengthOfRecording(original.toStdString()));
        if (!proof.Whole)
            bad << mp3 + QStringLiteral(": ") + QString::fromStdString(proof.Reason);
    }
    return bad;
}

// Each round the window and `vellomar --encode --delete-wav` take the same
// eight WAVs, two at once each; the terminal starts first in even rounds (the
// window is started once it holds a name), the window in odd ones. Each WAV
// is encoded by exactly one of them, its WAV deleted, its MP3 whole; the
// other names it "left to another run" or "gone" (or never saw it), in its
// queue, its report and its lines, never "failed, kept".
void TestWindowBesideTerminal::bothDeletingLoseNoRecording() {
    if (!QFile::exists(kRealLame))
        QSKIP("no /usr/bin/lame");
    vellomar::TFormMain& form = ShownForm();
    Control<QLabel>(form, "Label_Location")->setText(kRealLame);
    Control<QCheckBox>(form, "CheckBox_DeleteWAVFile")->setChecked(true);
    Control<QSpinBox>(form, "SpinEdit_EncodesAtOnce")->setMaximum(2);
    Control<QSpinBox>(form, "SpinEdit_EncodesAtOnce")->setValue(2);
    form.SetReportsFolder(m_dir->filePath(QStringLiteral("reports")));
    const QString settings = m_dir->filePath(QStringLiteral("terminal.ini"));
    {
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Primary Settings]\nLocation of LAME.EXE=" + kRealLame.toUtf8() + "\n");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C")); // its lines in English

    int met = 0; // files one run left to the other or found gone
    for (int round = 0; round < kRounds; ++round) {
        const QString folder = m_dir->filePath(QStringLiteral("round%1").arg(round));
        QVERIFY(QDir().mkpath(folder));
        const QStringList wavs = WriteRound(folder);
        QVERIFY(!wavs.isEmpty());
        Control<QListWidget>(form, "ListBox_WAVFiles")->clear();
        Control<QListWidget>(form, "ListBox_WAVFiles")->addItems(wavs);
        const QString terminalReport = m_dir->filePath(QStringLiteral("terminal%1.jsonl").arg(round));
        QProcess terminal;
        terminal.setProcessEnvironment(environment);
        terminal.setProgram(QStringLiteral(VELLOMAR_PROGRAM));
        terminal.setArguments({QStringLiteral("--encode"), QStringLiteral("--settings"), settings,
                               QStringLiteral("--delete-wav"), QStringLiteral("--jobs"), QStringLiteral("2"),
                               QStringLiteral("--report"), terminalReport, folder});
        terminal.start();
        QVERIFY(terminal.waitForStarted(60000));
        const qint64 terminalPid = terminal.processId();
        if (round % 2 == 0)
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return terminal.state() == QProcess::NotRunning ||
                           !QDir(folder)
                                .entryList({QStringLiteral(".*.vellomar-claim")}, QDir::Files | QDir::Hidden)
                                .isEmpty();
                },
                60000));
        m_dialogs->boxes.clear();
        QTest::mouseClick(Control<QPushButton>(form, "Button_LAMEem"), Qt::LeftButton);
        QVERIFY(terminal.state() == QProcess::NotRunning || terminal.waitForFinished(120000));
        const QString out = QString::fromUtf8(terminal.readAllStandardOutput());
        const QString err = QString::fromUtf8(terminal.readAllStandardError());
        QVERIFY2(terminal.exitStatus() == QProcess::NormalExit &&
                     (terminal.exitCode() == 0 || terminal.exitCode() == 1),
                 qPrintable(out + err));
        QVERIFY2(!out.contains(QStringLiteral("failed, kept")), qPrintable(out));

        const QMap<QString, Said> window = ReportOf(form.LastReport());
        const QMap<QString, Said> other = ReportOf(terminalReport);
        QMap<QString, QueueRowLook> rows;
        const QListWidget* queue = Control<QListWidget>(form, "ListBox_WAVFiles");
        for (int row = 0; row < queue->count(); ++row)
            rows.insert(queue->item(row)->text(), vellomar::RowLookOf(*queue->item(row)));
        for (const QString& wav : wavs) {
            const QString context = QStringLiteral("round %1, %2\nwindow's report: %3\nterminal's: %4\n%5")
                                        .arg(round)
                                        .arg(wav, window.value(wav).Outcome, other.value(wav).Outcome, out);
            const QByteArray why = context.toUtf8();
            // Deleted, and its sound whole in its MP3: by the one run that encoded it.
            QVERIFY2(!QFile::exists(wav), why);
            QVERIFY2((window.value(wav).Outcome == QStringLiteral("encoded")) !=
                         (other.value(wav).Outcome == QStringLiteral("encoded")),
                     why);
            const bool byWindow = window.value(wav).Outcome == QStringLiteral("encoded");
            const Said encoder = byWindow ? window.value(wav) : other.value(wav);
            QVERIFY2(encoder.Deleted, why);
            const QString mp3 = wav.chopped(4) + QStringLiteral(".mp3");
            QVERIFY2(vellomar::ProveMp3(mp3.toStdString(),
                                        vellomar::LengthOfRecording(Original(wav).toStdString()))
                         .Whole,
                     why);
            // The other run left it or found it gone, or never came to it.
            const Said left = byWindow ? other.value(wav) : window.value(wav);
            QVERIFY2(left.Outcome.isEmpty() || left.Outcome == QStringLiteral("left to another run") ||
                         left.Outcome == QStringLiteral("gone"),
                     why);
            met += left.Outcome.isEmpty() ? 0 : 1;
            QVERIFY2(NamesHolder(left.Reason, byWindow ? QCoreApplication::applicationPid() : terminalPid),
                     why);
            // The window's queue keeps only what it did not encode, each row told as its report tells it.
            QCOMPARE(rows.contains(wav), !byWindow);
            if (!byWindow)
                QCOMPARE(rows.value(wav), window.value(wav).Outcome == QStringLiteral("gone")
                                              ? QueueRowLook::Gone
                                              : QueueRowLook::LeftToAnotherRun);
        }
        // The window says it deleted the WAVs only where it deleted every one.
        bool saysAllDeleted = false;
        for (const auto& box : m_dialogs->boxes)
            saysAllDeleted =
                saysAllDeleted || box.text == QStringLiteral("In addition the WAV files have been deleted!");
        QCOMPARE(saysAllDeleted, rows.isEmpty());
        QCOMPARE(Mp3sNotWhole(folder), QStringList());
        QCOMPARE(Leftovers(folder), QStringList());
    }
    QVERIFY2(met > 0, "the two runs never met on a file");
}

VELLOMAR_QTEST_MAIN(TestWindowBesideTerminal)
#include "test_window_beside_terminal.moc"
