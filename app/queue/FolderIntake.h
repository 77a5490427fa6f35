#pragma once

// Folders added to the queue: each is walked (SourcesInFolder) on a thread of
// its own, and what it holds is put into the queue on the window's thread a
// slice at a time, so the window keeps painting and taking input however
// large the folder is. While `accepting` says no (a run works on the queue)
// the found files wait and go in once it says yes again.

#include "FolderWalk.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QListWidget;

namespace vellomar {

class FolderIntake : public QObject {
    Q_OBJECT
public:
    // unreadable: told once per added folder with the folders below it that
    // could not be read, "<folder>: <reason>" each. alreadyQueued: told once
    // every folder added so far is in the queue, with how many of the files
    // found were queued already and so were not queued again (when any were).
    FolderIntake(QListWidget& queue, std::function<bool()> accepting,
                 std::function<void(const QStringList& unreadable)> unreadable, QObject* parent = nullptr,
                 std::function<void(int count)> alreadyQueued = {});
    ~FolderIntake() override;

    // Absolute or relative folder paths; each is walked in turn.
    void Add(const QStringList& folders);
    // Folders being walked or found files not yet in the queue.
    bool Busy() const;

    // How many entries go into the queue per turn of the event loop.
    static constexpr int kSlice = 500;

signals:
    // Every folder added so far is in the queue.
    void Idle();

private:
    void Walk();
    void Take(FolderContents contents);
    void InsertSlice();

    QListWidget& m_queue;
    std::function<bool()> m_accepting;
    std::function<void(const QStringList&)> m_unreadable;
    std::function<void(int)> m_alreadyQueued;
    int m_leftOut = 0; // found files already queued, since the intake was last idle

    mutable std::mutex m_mutex;
    std::deque<std::string> m_folders; // waiting to be walked (guarded)
    bool m_walking = false;            // the walker thread is at work (guarded)
    int m_pending = 0;                 // folders added whose files are not yet taken in
    std::atomic<bool> m_stop{false};
    std::thread m_walker;

    std::vector<QueuedSource> m_found; // walked, not yet in the queue
    std::size_t m_inserted = 0;        // of m_found
    QTimer m_slices;
};

} // namespace vellomar
