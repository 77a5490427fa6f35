#pragma once

// "Show report": a run's JSON Lines report as a table, one row per file:
// the file, its result and reason, the recording's length, the time its pass
// took, the MP3's size and its average bitrate.

#include <QList>
#include <QString>
#include <QWidget>

class QTableWidget;

namespace vellomar {

struct ReportRow {
    QString File;
    QString Result;
    QString Reason;
    QString Length;    // the recording's, "1:05"; empty where unknown
    QString TimeTaken; // "2.4 s"
    QString Size;      // "1.2 MB"; empty where there is no MP3
    QString Bitrate;   // "128 kbit/s"
};

// The rows of the report at `path`, in its order. A line that is not a JSON
// object (a report cut short) ends the table there; `error` says why when
// the file cannot be read at all.
QList<ReportRow> ReadReport(const QString& path, QString* error = nullptr);

// The column titles, in the order of ReportRow.
QStringList ReportColumns();

class ReportWindow final : public QWidget {
public:
    ReportWindow(const QString& reportPath, QWidget* parent);

    QTableWidget* Table() const { return m_table; }

private:
    QTableWidget* m_table;
};

} // namespace vellomar
