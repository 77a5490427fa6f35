#include "RunReportFile.h"

#include "AppTranslation.h"
#include "Utf8Text.h"

#include <QDir>
#include <QStandardPaths>

namespace vellomar {

namespace {

// Reports of runs, named so that their order by name is their order in time.
const QString kReportPattern = QStringLiteral("run-*.jsonl");

void RemoveOldReports(QDir& folder) {
    const QStringList reports = folder.entryList({kReportPattern}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i + kReportsKept < reports.size(); ++i)
        folder.remove(reports.at(i));
}

} // namespace

QString ReportsFolder() {
#ifdef _WIN32
    // %LOCALAPPDATA%\Vellomar: the application's name carries its version,
    // and each version would keep its reports apart from the last one's.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Vellomar/reports");
#else
    // The state folder: what a program keeps of its past that is not worth a backup.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/vellomar/reports");
#endif
}

std::unique_ptr<JsonLinesReport> CreateRunReport(const QString& folderPath, const QDateTime& start,
                                                 QString& error) {
    QDir folder(folderPath);
    if (!folder.mkpath(QStringLiteral("."))) {
        error = QTr("the folder %1 cannot be made").arg(folderPath);
        return nullptr;
    }
    const QString stem = QStringLiteral("run-") + start.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString name = stem + QStringLiteral(".jsonl");
    for (int n = 2; folder.exists(name); ++n)
        name = stem + QStringLiteral("-%1.jsonl").arg(n, 2, 10, QLatin1Char('0'));
    std::string reason;
    std::unique_ptr<JsonLinesReport> report =
        JsonLinesReport::Create(Utf8FromQString(folder.filePath(name)), reason);
    if (!report) {
        error = QStringFromUtf8(reason);
        return nullptr;
    }
    RemoveOldReports(folder);
    return report;
}

} // namespace vellomar
