#include "QueueOrder.h"

#include "FileIdentity.h"
#include "Utf8Text.h"

#include <QDir>
#include <QListWidget>
#include <QSet>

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

QByteArray IdentityOfPath(const QString& path) {
    return QByteArray::fromStdString(FileIdentity::Of(Utf8FromQString(path)).Text());
}

// The files the queue holds: by identity, and by text (a file replaced since
// it was queued has another identity under the same name).
struct Queued {
    QSet<QByteArray> Identities;
    QSet<QString> Paths;

    explicit Queued(QListWidget& queue) {
        for (int row = 0; row < queue.count(); ++row) {
            QListWidgetItem* item = queue.item(row);
            QVariant identity = item->data(kFileIdentityRole);
            if (!identity.isValid()) {
                identity = IdentityOfPath(item->text());
                item->setData(kFileIdentityRole, identity);
            }
            Identities.insert(identity.toByteArray());
            Paths.insert(item->text());
        }
    }
};

// Each entry at its insertion row, with one repaint for the whole batch
// however many files were chosen; a file already queued is left out. Qt's
// dialogs and file names use "/" on Windows too; the queue holds the
// system's own names ("C:\Music\a.wav"), which the name rules take apart by
// "\" there.
template <typename Entries, typename PathOf, typename Place>
int Insert(QListWidget& queue, const Entries& entries, const QueueOrder& order, PathOf pathOf, Place place) {
    if (entries.empty())
        return 0;
    Queued queued(queue);
    int leftOut = 0;
    const bool updates = queue.updatesEnabled();
    queue.setUpdatesEnabled(false);
    for (const auto& entry : entries) {
        const QString path = QDir::toNativeSeparators(pathOf(entry));
        const QByteArray identity = IdentityOfPath(path);
        if (queued.Paths.contains(path) || queued.Identities.contains(identity)) {
            ++leftOut;
            continue;
        }
        queued.Paths.insert(path);
        queued.Identities.insert(identity);
        const int row = order.InsertionRow(
            queue.count(), [&queue](int at) { return queue.item(at)->text(); }, path);
        QListWidgetItem* item = place(row, path, entry);
        item->setData(kFileIdentityRole, identity);
    }
    queue.setUpdatesEnabled(updates);
    return leftOut;
}

} // namespace

int AddToQueue(QListWidget& queue, const QStringList& paths, const QueueOrder& order) {
    return Insert(
        queue, paths, order, [](const QString& path) { return path; },
        [&queue](int row, const QString& path, const QString&) {
            auto* item = new QListWidgetItem(path);
            queue.insertItem(row, item);
            return item;
        });
}

int AddToQueue(QListWidget& queue, const std::vector<QueuedSource>& sources, const QueueOrder& order) {
    return Insert(
        queue, sources, order, [](const QueuedSource& source) { return QStringFromUtf8(source.Path); },
        [&queue](int row, const QString& path, const QueuedSource& source) {
            auto* item = new QListWidgetItem(path);
            item->setData(kAddedFolderRole, QDir::toNativeSeparators(QStringFromUtf8(source.AddedFolder)));
            queue.insertItem(row, item);
            return item;
        });
}

} // namespace vellomar
