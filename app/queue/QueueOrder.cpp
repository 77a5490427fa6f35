#include "QueueOrder.h"

#include "Utf8Text.h"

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

namespace {

// Each entry at its insertion row, with one repaint for the whole batch
// however many files were chosen.
template <typename Entries, typename PathOf, typename Place>
void Insert(QListWidget& queue, const Entries& entries, const QueueOrder& order, PathOf pathOf, Place place) {
    if (entries.empty())
        return;
    const bool updates = queue.updatesEnabled();
    queue.setUpdatesEnabled(false);
    for (const auto& entry : entries) {
        const QString path = pathOf(entry);
        const int row = order.InsertionRow(
            queue.count(), [&queue](int at) { return queue.item(at)->text(); }, path);
        place(row, path, entry);
    }
    queue.setUpdatesEnabled(updates);
}

} // namespace

void AddToQueue(QListWidget& queue, const QStringList& paths, const QueueOrder& order) {
    Insert(
        queue, paths, order, [](const QString& path) { return path; },
        [&queue](int row, const QString& path, const QString&) { queue.insertItem(row, path); });
}

void AddToQueue(QListWidget& queue, const std::vector<QueuedSource>& sources, const QueueOrder& order) {
    Insert(
        queue, sources, order, [](const QueuedSource& source) { return QStringFromUtf8(source.Path); },
        [&queue](int row, const QString& path, const QueuedSource& source) {
            auto* item = new QListWidgetItem(path);
            item->setData(kAddedFolderRole, QStringFromUtf8(source.AddedFolder));
            queue.insertItem(row, item);
        });
}

} // namespace vellomar
