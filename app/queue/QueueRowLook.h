#pragma once

// How a queue entry shows what the run makes of it: in bold while its
// encoder runs; once it failed and stays queued, an icon and "failed: why"
// on hovering, or the words for a recording left to another run, struck
// through where the recording is gone; each said to a screen reader too.
// The entry's text stays its path: the run reads it.

#include "RunQueue.h"

#include <QString>

class QListWidgetItem;

namespace vellomar {

enum class QueueRowLook { Waiting, Encoding, Failed, LeftToAnotherRun, Gone };

// Where an entry keeps its look (an int of QueueRowLook); none: Waiting.
inline constexpr int kRowLookRole = Qt::UserRole + 3;

// The look of an entry that failed; `reason` is the run's.
QueueRowLook FailedRowLook(BookedFile::FailedSource source);

void SetRowLook(QListWidgetItem& item, QueueRowLook look, const QString& reason = {});
QueueRowLook RowLookOf(const QListWidgetItem& item);

} // namespace vellomar
