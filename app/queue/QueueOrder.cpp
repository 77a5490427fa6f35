#include "QueueOrder.h"

#include <QListWidget>

namespace vellomar {

namespace {

QLocale CollationLocale(const QLocale& locale) {
    // QCollator compares code points in the C locale. English orders by the
    // root collation that every language's ordering starts from.
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

QueueOrder::QueueOrder(const QLocale& locale) : m_collator(CollationLocale(locale)) {
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void AddToQueue(QListWidget& queue, const QStringList& paths, const QueueOrder& order) {
    if (paths.isEmpty())
        return;
    // One repaint for the whole batch, however many files were chosen.
    const bool updates = queue.updatesEnabled();
    queue.setUpdatesEnabled(false);
    for (const QString& path : paths) {
        const int row = order.InsertionRow(
            queue.count(), [&queue](int at) { return queue.item(at)->text(); }, path);
        queue.insertItem(row, path);
    }
    queue.setUpdatesEnabled(updates);
}

} // namespace vellomar
