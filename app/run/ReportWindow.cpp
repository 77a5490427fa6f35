/*
 * Turns a JSON Lines report into a read-only table in a window of its own. The constructor reads
 * the whole report once through ReadReport, which parses it line by line and has RowOf make each
 * object into a row of ready-to-show strings. Missing values become empty strings, so the table
 * code needs no special cases. The column titles, the row's fields and the cell array are tied
 * together only by their order, so a new column has to go into each at the same place.
 */
#include "ReportWindow.h"

#include "AppMessages.h"
#include "JsonLinesReport.h"

#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vellomar {

namespace {

// unit: "%1 s" and the like, in the user's language; the figure in the language's form.
QString Number(const QJsonValue& value, int decimals, const QString& unit) {
    // A missing key or a JSON null is no double either, so an unknown figure gives an empty cell
    // instead of "0".
    if (!value.isDouble())
        return {};
    return unit.arg(QLocale().toString(value.toDouble(), 'f', decimals));
}

// The report's result words (a program's to read), shown in the user's
// language; a failed file by what became of its recording, where the
// report's outcome tells (a report of an older version does not).
QString ResultShown(const QString& result, const QString& outcome) {
    // The outcome is looked at before the result, so a file with one of these two outcomes shows
    // that text whatever its result word says.
    if (outcome == QLatin1String(kLeftToAnotherRunOutcome))
        return FailedText(BookedFile::FailedSource::LeftToAnotherRun);
    if (outcome == QLatin1String(kGoneOutcome))
        return FailedText(BookedFile::FailedSource::Gone);
    static const char* const kResults[] = {Translatable("encoded"), kFailedStatus,
                                           Translatable("queued twice"), Translatable("already encoded")};
    // The comparison uses the report's own untranslated word; translation comes only after a
    // match.
    for (const char* known : kResults)
        if (result == QLatin1String(known))
            return QTr(known);
    // A word not in the list is shown as it stands, so the cell still tells something.
    return result;
}

ReportRow RowOf(const QJsonObject& line) {
    ReportRow row;
    row.File = line.value(QStringLiteral("source")).toString();
    row.Result = ResultShown(line.value(QStringLiteral("result")).toString(),
                             line.value(QStringLiteral("outcome")).toString());
    row.Reason = line.value(QStringLiteral("reason")).toString();
    if (const QJsonValue length = line.value(QStringLiteral("audio_seconds")); length.isDouble())
        row.Length = PlayingTime(length.toDouble());
    row.TimeTaken = Number(line.value(QStringLiteral("seconds_taken")), 1, QTr("%1 s"));
    // SI units count in thousands: 1200000 bytes show as "1.2 MB" in an English locale.
    if (const QJsonValue bytes = line.value(QStringLiteral("mp3_bytes")); bytes.isDouble())
        row.Size =
            QLocale().formattedDataSize(static_cast<qint64>(bytes.toDouble()), 1, QLocale::DataSizeSIFormat);
    row.Bitrate = Number(line.value(QStringLiteral("bitrate_kbps")), 0, QTr("%1 kbit/s"));
    return row;
}

} // namespace

// `error` is written only when opening fails and is not cleared on success, so the caller should
// pass an empty string.
QList<ReportRow> ReadReport(const QString& path, QString* error) {
    QList<ReportRow> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return rows;
    }
    while (!file.atEnd()) {
        // Trimming removes the line end, "\r\n" included, so blank lines are skipped and do not
        // end the table.
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        // Rows read so far are kept: if the third line is cut short, the first two still show.
        if (!document.isObject())
            break;
        rows.append(RowOf(document.object()));
    }
    return rows;
}

QStringList ReportColumns() {
    return {QTr("File"), QTr("Result"), QTr("Reason"), QTr("Length"), QTr("Time taken"), QTr("Size"),
            QTr("Bitrate")};
}

ReportWindow::ReportWindow(const QString& reportPath, QWidget* parent)
    : QWidget(parent, Qt::Window), m_table(new QTableWidget(this)) {
    setObjectName(QStringLiteral("ReportWindow"));
    // Closing deletes the window, so it must be created with new, and a pointer kept to it dangles
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QTr(kReportWindowTitle));
    QString error;
    const QList<ReportRow> rows = ReadReport(reportPath, &error);
    const QStringList columns = ReportColumns();
    m_table->setColumnCount(int(columns.size()));
    m_table->setHorizontalHeaderLabels(columns);
    // Both counts must be set before the cells are filled, as setItem needs an existing row and
    // column.
    m_table->setRowCount(int(rows.size()));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    for (int r = 0; r < rows.size(); ++r) {
        const ReportRow& row = rows.at(r);
        // Same order as ReportColumns; index 3, the length, is the first of the right-aligned
        // figures.
        const QString cells[] = {row.File,      row.Result, row.Reason, row.Length,
                                 row.TimeTaken, row.Size,   row.Bitrate};
        for (int c = 0; c < int(std::size(cells)); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Figures line up on the right.
            if (c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item.
            m_table->setItem(r, c, item);
        }
    }
    // Done after filling, since the widths are taken from the cells' contents.
    m_table->resizeColumnsToContents();
    auto* layout = new QVBoxLayout(this);
    // Where the report is, so it can be opened elsewhere; why it cannot be read, if so.
    auto* where = new QLabel(error.isEmpty() ? reportPath : ReportNotReadText(reportPath, error), this);
    where->setTextFormat(Qt::PlainText);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(where);
    layout->addWidget(m_table);
    resize(760, 420);
}

} // namespace vellomar
