#pragma once

// Where a new WAV path goes in the queue. The queue keeps the order the user
// gave it (entries moved with the spin button stay put), so a new path is
// placed by a binary search over the order as it stands, never by re-sorting.

#include <QString>
#include <QStringList>

class QListWidget;

namespace vellomar {

// Case-insensitive, as a reader of the list would order it.
int CompareQueuePaths(const QString& a, const QString& b);

// The row before which `path` goes among `count` entries whose texts `textAt`
// gives: after every entry that does not compare greater, so an equal path
// (a duplicate, or one differing only in case) goes after its equals.
template <typename TextAt> int InsertionRow(int count, TextAt textAt, const QString& path) {
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (CompareQueuePaths(path, textAt(middle)) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

inline int InsertionRow(const QStringList& texts, const QString& path) {
    return InsertionRow(
        int(texts.size()), [&texts](int row) { return texts.at(row); }, path);
}

// Adds every path, in the order given, each at its InsertionRow. The current
// entry and the selection stay with their entries.
void AddToQueue(QListWidget& queue, const QStringList& paths);

} // namespace vellomar
