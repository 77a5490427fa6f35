/*
 * Walks added folders on one worker thread and moves their files into the queue in batches on the
 * window's thread. Add fills m_folders; Walk empties it and posts each result to Take, which
 * appends to m_found and starts the timer; InsertSlice then runs on each tick until all is in. The
 * mutex guards the lists and counters the threads share, and the callbacks run outside it, so they
 * can call Add or Busy without a deadlock.
 */
#include "FolderIntake.h"

#include "QueueOrder.h"
#include "Utf8Text.h"

#include <QListWidget>
#include <QMetaObject>
#include <utility>

namespace vellomar {

FolderIntake::FolderIntake(QListWidget& queue, std::function<bool()> accepting,
                           std::function<void(const QStringList&)> unreadable, QObject* parent,
                           std::function<void(int)> alreadyQueued)
    : QObject(parent), m_queue(queue), m_accepting(std::move(accepting)), m_unreadable(std::move(unreadable)),
      m_alreadyQueued(std::move(alreadyQueued)) {
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &FolderIntake::InsertSlice);
}

FolderIntake::~FolderIntake() {
    // The thread must be joined before the members go: Walk uses them, and destroying a joinable
    // std::thread ends the program.
    m_stop = true;
    if (m_walker.joinable())
        m_walker.join();
}

void FolderIntake::Add(const QStringList& folders) {
    std::lock_guard lock(m_mutex);
    for (const QString& folder : folders)
        m_folders.push_back(Utf8FromQString(folder));
    m_pending += int(folders.size());
    if (m_walking || m_folders.empty())
        return;
    // Joining below with the mutex held cannot deadlock: the old walker cleared m_walking under it
    // and does not take it again.
    m_walking = true;
    // The previous walker has said it is done; it only has to be joined.
    if (m_walker.joinable())
        m_walker.join();
    m_walker = std::thread([this] { Walk(); });
}

bool FolderIntake::Busy() const {
    std::lock_guard lock(m_mutex);
    return m_pending > 0 || m_inserted < m_found.size();
}

// The walker thread: one folder after another until none is left.
void FolderIntake::Walk() {
    for (;;) {
        std::string folder;
        {
            std::lock_guard lock(m_mutex);
            // Finding no folder and clearing m_walking happen under one lock; otherwise Add could
            // leave a folder to a walker that is about to end.
            if (m_folders.empty() || m_stop) {
                m_walking = false;
                break;
            }
            folder = std::move(m_folders.front());
            m_folders.pop_front();
        }
        FolderContents contents = SourcesInFolder(folder, [this] { return m_stop.load(); });
        if (m_stop)
            break;
        // Handed to the window's thread; dropped with the intake should it go first.
        QMetaObject::invokeMethod(
            this, [this, contents = std::move(contents)]() mutable { Take(std::move(contents)); },
            Qt::QueuedConnection);
    }
}

void FolderIntake::Take(FolderContents contents) {
    if (!contents.Unreadable.empty() && m_unreadable) {
        QStringList unreadable;
        for (const std::string& line : contents.Unreadable)
            unreadable << QStringFromUtf8(line);
        m_unreadable(unreadable);
    }
    std::lock_guard lock(m_mutex);
    --m_pending;
    m_found.insert(m_found.end(), std::make_move_iterator(contents.Sources.begin()),
                   std::make_move_iterator(contents.Sources.end()));
    // Started even for a folder without files, so that InsertSlice still gets to report Idle.
    if (!m_slices.isActive())
        m_slices.start();
}

void FolderIntake::InsertSlice() {
    if (m_accepting && !m_accepting()) {
        // Tried again every turn would keep a run's event loop spinning.
        m_slices.start(100);
        return;
    }
    m_slices.setInterval(0);
    std::unique_lock lock(m_mutex);
    // With 1200 files found, three turns take 500, 500 and 200.
    const std::size_t end = std::min(m_found.size(), m_inserted + std::size_t(kSlice));
    const std::vector<QueuedSource> slice(m_found.begin() + std::ptrdiff_t(m_inserted),
                                          m_found.begin() + std::ptrdiff_t(end));
    m_inserted = end;
    const bool allIn = m_inserted == m_found.size();
    if (allIn) {
        m_found.clear();
        m_inserted = 0;
    }
    // An emptied m_found is not the end while folders are pending; the next Take starts the timer
    // again.
    const bool idle = allIn && m_pending == 0;
    lock.unlock();

    m_leftOut += AddToQueue(m_queue, slice);
    if (allIn)
        m_slices.stop();
    if (idle) {
        // Said once for everything added since the intake was last idle.
        const int leftOut = std::exchange(m_leftOut, 0);
        if (leftOut > 0 && m_alreadyQueued)
            m_alreadyQueued(leftOut);
        emit Idle();
    }
}

} // namespace vellomar
