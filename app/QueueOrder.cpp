#include "QueueOrder.h"

#include <QListWidget>

namespace vellomar {

int CompareQueuePaths(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive);
}

void AddToQueue(QListWidget& queue, const QStringList& paths) {
    if (paths.isEmpty())
        return;
    // One repaint for the whole batch, however many files were chosen.
    const bool updates = queue.updatesEnabled();
    queue.setUpdatesEnabled(false);
    for (const QString& path : paths) {
        const int row = InsertionRow(
            queue.count(), [&queue](int at) { return queue.item(at)->text(); }, path);
        queue.insertItem(row, path);
    }
    queue.setUpdatesEnabled(updates);
}

} // namespace vellomar
