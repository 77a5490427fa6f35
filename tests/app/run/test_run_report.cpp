// Where the window keeps its runs' reports, how many, and how a report reads back.
#include "JsonLinesReport.h"
#include "QtTestMain.h"
#include "ReportWindow.h"
#include "RunReportFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks report storage from both ends: which folder is chosen, what creating a report does to the
// older ones there, and what rows come back from a written file. Qt Test runs the private slots in
// the order declared, and no slot needs the result of another. The two that write files work in
// temporary folders of their own, so a user's real reports are not touched. What outlives a slot
// is process-wide: the environment variable and the default locale.
class TestRunReport : public QObject {
    Q_OBJECT
private slots:
    void theStateFolderIsTheUsers();
    void theNewestFiftyAreKept();
    void aReportReadsBackAsRows();
};

void TestRunReport::theStateFolderIsTheUsers() {
#ifdef _WIN32
    // The user's local application data, whatever the program's version.
    const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    // Checked first, since an empty variable would turn the expected path into a bare
    // "/Vellomar/reports".
    QVERIFY(!local.isEmpty());
    QCOMPARE(vellomar::ReportsFolder(), local + QStringLiteral("/Vellomar/reports"));
    // What follows is still compiled on Windows but not reached, as the XDG variable plays no part
    // there.
    return;
#endif
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/srv/state");
    QCOMPARE(vellomar::ReportsFolder(), QStringLiteral("/srv/state/vellomar/reports"));
    // Unset, the folder falls back to .local/state under the home directory.
    qunsetenv("XDG_STATE_HOME");
    QCOMPARE(vellomar::ReportsFolder(), QDir::homePath() + QStringLiteral("/.local/state/vellomar/reports"));
    qputenv("XDG_STATE_HOME", "relative/state"); // not absolute: ignored, as the base directory rules say
    QCOMPARE(vellomar::ReportsFolder(), QDir::homePath() + QStringLiteral("/.local/state/vellomar/reports"));
    qputenv("XDG_STATE_HOME", saved);
}

void TestRunReport::theNewestFiftyAreKept() {
    const QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("state/vellomar/reports")); // made as needed
    QVERIFY(QDir().mkpath(folder));
    const QDateTime start(QDate(2026, 12, 1), QTime(9, 0));
    // One second apart, so each name is distinct and sorting by name is sorting by age.
    for (int i = 0; i < 55; ++i) {
        QString error;
        QVERIFY2(vellomar::CreateRunReport(folder, start.addSecs(i), error), qPrintable(error));
    }
    QFile other(folder + QStringLiteral("/notes.txt")); // not a report: never removed
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QString error;
    const auto report = vellomar::CreateRunReport(folder, start.addSecs(100), error);
    QVERIFY(report);
    // The pattern leaves notes.txt out of the count.
    const QStringList reports =
        QDir(folder).entryList({QStringLiteral("run-*.jsonl")}, QDir::Files, QDir::Name);
    QCOMPARE(reports.size(), vellomar::kReportsKept);
    // 55 reports and the one at second 100 make 56; with 50 kept, seconds 0 to 5 go and second 6,
    // 09:00:06, is the oldest left.
    QCOMPARE(reports.first(), QStringLiteral("run-20261201-090006-000.jsonl")); // the oldest gone
    QCOMPARE(reports.last(), QFileInfo(QString::fromStdString(report->Path())).fileName());
    QVERIFY(QFile::exists(other.fileName()));

    // A folder that cannot be made: no report, and why.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    // A plain file where a parent folder is needed makes creation fail whatever the user's rights,
    // even for root.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!vellomar::CreateRunReport(dir.filePath(QStringLiteral("file/reports")), start, error));
    QVERIFY(!error.isEmpty());
}

// The report of a run with a failure: each file's figures as the table shows them.
void TestRunReport::aReportReadsBackAsRows() {
    const QTemporaryDir dir;
    std::string error;
    const std::string path = dir.filePath(QStringLiteral("r.jsonl")).toStdString();
    {
        // The inner block ends the report's life before the same file is opened again for
        // appending.
        auto report = vellomar::JsonLinesReport::Create(path, error);
        QVERIFY(report);
        vellomar::BookedFile encoded{vellomar::BookedFile::Result::Encoded, "/m/a.wav", "/m/a.mp3", "", true};
        // 1040000 bytes are 8320000 bits; over 65 seconds that is 128000 bit/s, the 128 kbit/s
        // expected below.
        encoded.AudioSeconds = 65.0;
        encoded.SecondsTaken = 2.44;
        encoded.Mp3Bytes = 1040000;
        vellomar::BookedFile failed{vellomar::BookedFile::Result::Failed, "/m/b.wav", "/m/b.mp3",
                                    "the encoder ended with exit status 1", false};
        // No audio length or MP3 size is set here, so those cells and the bitrate must come back
        // empty, not as zeros.
        failed.SecondsTaken = 0.1;
        QVERIFY(report->Add(encoded) && report->Add(failed));
    }
    QFile cut(QString::fromStdString(path)); // a run killed while writing: the whole lines count
    QVERIFY(cut.open(QIODevice::Append));
    // Neither the string, the object nor the line is closed, so this third record must yield no
    // row.
    cut.write("{\"source\":\"/m/c.w");
    cut.close();
    // Set before reading, so that the expected "2.4 s" and "1.0 MB" hold where the system's locale
    // writes a decimal comma.
    QLocale::setDefault(QLocale::c());
    const QList<vellomar::ReportRow> rows = vellomar::ReadReport(QString::fromStdString(path));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].File, QStringLiteral("/m/a.wav"));
    QCOMPARE(rows[0].Result, QStringLiteral("encoded"));
    QCOMPARE(rows[0].Reason, QString());
    QCOMPARE(rows[0].Length, QStringLiteral("1:05"));
    QCOMPARE(rows[0].TimeTaken, QStringLiteral("2.4 s"));
    QCOMPARE(rows[0].Size, QStringLiteral("1.0 MB"));
    QCOMPARE(rows[0].Bitrate, QStringLiteral("128 kbit/s"));
    QCOMPARE(rows[1].Result, QStringLiteral("failed"));
    QCOMPARE(rows[1].Reason, QStringLiteral("the encoder ended with exit status 1"));
    QCOMPARE(rows[1].Length, QString());
    QCOMPARE(rows[1].Size, QString());
    QCOMPARE(rows[1].Bitrate, QString());

    QString why;
    // An empty list alone could also mean a report without rows; the reason tells the two apart.
    QVERIFY(vellomar::ReadReport(dir.filePath(QStringLiteral("missing.jsonl")), &why).isEmpty());
    QVERIFY(!why.isEmpty());
}

VELLOMAR_QTEST_MAIN(TestRunReport)
#include "test_run_report.moc"
