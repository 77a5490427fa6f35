#pragma once

// Where a new WAV path goes in the queue. The queue keeps the order the user
// gave it (entries moved with the spin button stay put), so a new path is
// placed by a binary search over the order as it stands, never by re-sorting.

#include "QueuedSource.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

class QListWidget;

namespace vellomar {

// Paths compared as a reader of the list in `locale` orders them: letters
// with accents beside their base letters, case ignored. A locale without a
// language (C, POSIX) gets the language-neutral ordering rather than code
// point order, which would put every accented name after "z".
class QueueOrder {
public:
    explicit QueueOrder(const QLocale& locale = QLocale());

    int Compare(const QString& a, const QString& b) const { return m_collator.compare(a, b); }
    bool operator()(const QString& a, const QString& b) const { return Compare(a, b) < 0; }

    // The row before which `path` goes among `count` entries whose texts
    // `textAt` gives: after every entry that does not compare greater, so an
    // equal path (a duplicate, or one differing only in case) goes after its
    // equals.
    template <typename TextAt> int InsertionRow(int count, TextAt textAt, const QString& path) const {
        int low = 0;
        int high = count;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (Compare(path, textAt(middle)) < 0)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

    int InsertionRow(const QStringList& texts, const QString& path) const {
        return InsertionRow(
            int(texts.size()), [&texts](int row) { return texts.at(row); }, path);
    }

private:
    QCollator m_collator;
};

// Adds every path, in the order given, each at its insertion row in the
// user's ordering. The current entry and the selection stay with their entries.
// A file already queued (the same file as the disk knows it, however it is
// named: a link, "./", another case on a case-blind disk) is not queued
// again; returns how many were left out so.
int AddToQueue(QListWidget& queue, const QStringList& paths, const QueueOrder& order = QueueOrder());
// The same for files found in folders; each entry keeps the folder it was
// added through under kAddedFolderRole.
int AddToQueue(QListWidget& queue, const std::vector<QueuedSource>& sources,
               const QueueOrder& order = QueueOrder());

// Where a queue entry keeps the folder it was added through (a QString);
// nothing for a file added by itself.
inline constexpr int kAddedFolderRole = Qt::UserRole + 1;
// Where a queue entry keeps its file's identity as the disk gave it when it
// was added (a QByteArray), so a large queue is not asked of the disk again.
inline constexpr int kFileIdentityRole = Qt::UserRole + 2;

} // namespace vellomar
