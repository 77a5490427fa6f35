/*
 * Keeps running totals of the queue's entries and playing time and shows them in a label. The list
 * model's signals drive the counting on the window's thread, while a reader thread takes paths
 * from m_toRead and posts their lengths back. Only m_toRead and m_closing are shared between the
 * two, both under m_lock. Lengths are remembered by path, so a path that comes back is counted
 * without another read.
 */
#include "QueueSummary.h"

#include "AppMessages.h"
#include "RecordingEstimate.h"
#include "Utf8Text.h"

#include <QLabel>
#include <QListWidget>
#include <cmath>

namespace vellomar {
namespace {

// A burst of removals (a run through short files) changes the text once.
constexpr int kShowAfterMs = 200;
// Results go to the window in batches of this many headers at most.
constexpr std::size_t kBatch = 200;

} // namespace

QueueSummary::QueueSummary(QListWidget& queue, QLabel& label, QObject* parent)
    : QObject(parent), m_queue(queue), m_label(label), m_reader([this] { Read(); }) {
    m_show.setSingleShot(true);
    m_show.setInterval(kShowAfterMs);
    connect(&m_show, &QTimer::timeout, this, &QueueSummary::ShowNow);
    QAbstractItemModel* model = queue.model();
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { Inserted(first, last); });
    // Counted before the rows go, because the items must still be there for their paths to be
    // looked up.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { Removing(first, last); });
    connect(model, &QAbstractItemModel::modelReset, this, &QueueSummary::Recount);
    Recount();
    ShowNow();
}

// The flag is set under the lock so that the reader cannot miss it between testing its condition
// and going to sleep. The join then waits at most for the header being read.
QueueSummary::~QueueSummary() {
    {
        std::lock_guard lock(m_lock);
        m_closing = true;
        m_toRead.clear();
    }
    m_wanted.notify_all();
    m_reader.join();
}

void QueueSummary::Inserted(int first, int last) {
    for (int row = first; row <= last; ++row)
        if (const QListWidgetItem* item = m_queue.item(row))
            Count(item->text(), +1);
    SendToReader();
    Changed();
}

void QueueSummary::Removing(int first, int last) {
    for (int row = first; row <= last; ++row)
        if (const QListWidgetItem* item = m_queue.item(row))
            Count(item->text(), -1);
    Changed();
}

// m_lengths is kept, so paths already measured count at once and only new ones go to the reader.
void QueueSummary::Recount() {
    m_multiplicity.clear();
    m_entries = m_measured = m_unknown = 0;
    m_microseconds = 0;
    for (int row = 0; row < m_queue.count(); ++row)
        Count(m_queue.item(row)->text(), +1);
    SendToReader();
    Changed();
}

// One entry of `path` more (+1) or fewer (-1).
void QueueSummary::Count(const QString& path, int change) {
    int& entries = m_multiplicity[path];
    entries += change;
    if (entries <= 0)
        m_multiplicity.remove(path);
    // Counted even while the length is unknown; Measuring() relies on that gap between the entries
    // and the measured and unknown ones.
    m_entries += change;
    const auto length = m_lengths.constFind(path);
    if (length == m_lengths.constEnd()) {
        if (change > 0)
            Measure(path);
        return;
    }
    if (!length->Known)
        return; // being read: counted when it is
    if (length->Micro) {
        m_measured += change;
        m_microseconds += change * *length->Micro;
    } else {
        m_unknown += change;
    }
}

// The placeholder, not yet Known, keeps a second entry of the same path from sending it to the
// reader again.
void QueueSummary::Measure(const QString& path) {
    m_lengths.insert(path, Length{});
    m_unsent.push_back(path);
}

// A folder's thousands of paths go to the reader in one hand-over.
void QueueSummary::SendToReader() {
    if (m_unsent.empty())
        return;
    {
        std::lock_guard lock(m_lock);
        m_toRead.insert(m_toRead.end(), std::make_move_iterator(m_unsent.begin()),
                        std::make_move_iterator(m_unsent.end()));
    }
    m_unsent.clear();
    m_wanted.notify_one();
}

void QueueSummary::TakeMeasured(const std::vector<std::pair<QString, std::optional<double>>>& results) {
    for (const auto& [path, seconds] : results) {
        Length& length = m_lengths[path];
        length.Known = true;
        // Whole microseconds make later subtractions cancel exactly, where summed fractions could
        // drift.
        if (seconds)
            length.Micro = std::llround(*seconds * 1e6);
        // Uses the entries queued now, not when the read was requested. With 2.5 seconds and three
        // entries, 7500000 microseconds are added; with all entries removed meanwhile, nothing is
        // added but the length stays known.
        const int entries = m_multiplicity.value(path);
        if (length.Micro) {
            m_measured += entries;
            m_microseconds += entries * *length.Micro;
        } else {
            m_unknown += entries;
        }
    }
    Changed();
}

void QueueSummary::Changed() {
    // A running timer is not restarted, or a steady stream of changes would keep putting the text
    // off.
    if (!m_show.isActive())
        m_show.start();
}

void QueueSummary::ShowNow() {
    m_show.stop();
    m_label.setText(QueueSizeText(m_entries, Seconds(), m_unknown, Measuring()));
}

// The reader thread: headers in the order they were queued, results posted
// to the window's thread in batches.
void QueueSummary::Read() {
    for (;;) {
        std::vector<QString> paths;
        {
            std::unique_lock lock(m_lock);
            m_wanted.wait(lock, [this] { return m_closing || !m_toRead.empty(); });
            if (m_closing)
                return;
            // With 450 paths waiting, successive rounds take 200, 200 and 50.
            while (!m_toRead.empty() && paths.size() < kBatch) {
                paths.push_back(std::move(m_toRead.front()));
                m_toRead.pop_front();
            }
        }
        std::vector<std::pair<QString, std::optional<double>>> results;
        results.reserve(paths.size());
        for (QString& path : paths) {
            {
                // Tested before each header so that closing does not wait for the rest of the
                // batch.
                std::lock_guard lock(m_lock);
                if (m_closing)
                    return;
            }
            // Read without holding the lock, so the window's thread can hand over more paths
            // meanwhile.
            const std::optional<double> seconds = EstimatedSeconds(Utf8FromQString(path));
            results.emplace_back(std::move(path), seconds);
        }
        // Delivered on the window's thread; dropped with the object should it go first.
        QMetaObject::invokeMethod(
            this, [this, results = std::move(results)] { TakeMeasured(results); }, Qt::QueuedConnection);
    }
}

} // namespace vellomar
