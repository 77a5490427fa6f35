#pragma once

// Where the window keeps the report of each run: one JSON Lines file per run
// (the terminal's `--report` format) in the user's state folder,
// `$XDG_STATE_HOME/vellomar/reports/` (`~/.local/state/vellomar/reports/`
// when it is not set; the local application-data folder on Windows), named
// by the run's start, the newest kReportsKept kept.

#include "JsonLinesReport.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace vellomar {

inline constexpr int kReportsKept = 50;

QString ReportsFolder();

// A new report in `folder` for a run started at `start`, named by that time
// to the millisecond, older reports beyond the newest kReportsKept removed. Nothing, and why in `error`, when
// it cannot be made.
std::unique_ptr<JsonLinesReport> CreateRunReport(const QString& folder, const QDateTime& start,
                                                 QString& error);

} // namespace vellomar
