#pragma once

// The queue's size beside its caption: how many entries it holds and how
// long they play together, by each recording's header (as the run's
// progress weighs them). The headers are read on a thread of their own, so
// a library of thousands queued at once keeps the window painting; the text
// follows every insertion and removal (the user's, a folder's, a run's) and
// changes at most a few times a second.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

class QLabel;
class QListWidget;

namespace vellomar {

class QueueSummary final : public QObject {
    Q_OBJECT
public:
    QueueSummary(QListWidget& queue, QLabel& label, QObject* parent = nullptr);
    ~QueueSummary() override;

    int Entries() const { return m_entries; }
    // Entries whose length is known, and their length together.
    int Measured() const { return m_measured; }
    double Seconds() const { return double(m_microseconds) / 1e6; }
    // Entries whose header says nothing believable.
    int Unknown() const { return m_unknown; }
    // Headers still being read.
    bool Measuring() const { return m_entries > m_measured + m_unknown; }
    // Shows the text now rather than within the next fraction of a second.
    void ShowNow();

private:
    struct Length {
        bool Known = false;                // read (or found unreadable)
        std::optional<std::int64_t> Micro; // the header's length
    };
    void Inserted(int first, int last);
    void Removing(int first, int last);
    void Recount();
    void Count(const QString& path, int change);
    void Measure(const QString& path);
    void SendToReader();
    void TakeMeasured(const std::vector<std::pair<QString, std::optional<double>>>& results);
    void Changed();
    void Read();

    QListWidget& m_queue;
    QLabel& m_label;
    QTimer m_show;
    QHash<QString, Length> m_lengths;   // every path seen, kept while the window lives
    QHash<QString, int> m_multiplicity; // entries of each path now queued
    int m_entries = 0;
    int m_measured = 0;
    int m_unknown = 0;
    std::int64_t m_microseconds = 0;
    std::vector<QString> m_unsent; // paths to measure, not yet handed to the reader

    std::mutex m_lock;
    std::condition_variable m_wanted;
    std::deque<QString> m_toRead;
    bool m_closing = false;
    std::thread m_reader; // last: starts once everything above is there
};

} // namespace vellomar
