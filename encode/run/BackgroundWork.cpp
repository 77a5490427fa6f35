/*
 * Runs posted jobs one at a time on a single worker thread and signals a waitable handle as they
 * finish. Post() queues a job, Work() runs it with the lock released, then records its id and
 * calls Wake(); Finished() drains the handle and takes the ids. The lock guards both lists and the
 * closing flag but not the pending count, so Post() and Finished() belong to one thread.
 */
#include "BackgroundWork.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vellomar {

BackgroundWork::BackgroundWork() {
#ifdef _WIN32
    // Manual reset: it stays signalled until Finished() takes the jobs.
    m_wakeRead = m_wakeWrite = reinterpret_cast<std::intptr_t>(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
#else
    int ends[2] = {-1, -1};
    // Non-blocking at both ends: Drain() reads until the pipe is empty, and Wake() must not stall
    // while the lock is held.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_wakeRead = ends[0];
        m_wakeWrite = ends[1];
    }
#endif
    m_thread = std::thread([this] { Work(); });
}

BackgroundWork::~BackgroundWork() {
    {
        const std::lock_guard lock(m_lock);
        m_closing = true;
        m_jobs.clear();
    }
    m_posted.notify_one();
    // Joined before the handles are closed, since the job at hand still ends in Wake().
    m_thread.join();
#ifdef _WIN32
    if (m_wakeRead)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_wakeRead));
#else
    if (m_wakeRead >= 0) {
        ::close(static_cast<int>(m_wakeRead));
        ::close(static_cast<int>(m_wakeWrite));
    }
#endif
}

void BackgroundWork::Post(std::size_t id, std::function<void()> job) {
    {
        const std::lock_guard lock(m_lock);
        m_jobs.emplace_back(id, std::move(job));
    }
    ++m_pending;
    m_posted.notify_one();
}

std::vector<std::size_t> BackgroundWork::Finished() {
    std::vector<std::size_t> finished;
    {
        const std::lock_guard lock(m_lock);
        Drain(); // before the list is taken: a job finishing now wakes the next wait
        finished.swap(m_finished);
    }
    m_pending -= finished.size();
    return finished;
}

void BackgroundWork::Work() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_posted.wait(lock, [this] { return m_closing || !m_jobs.empty(); });
        if (m_closing)
            return;
        auto [id, job] = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
        m_finished.push_back(id);
        Wake();
    }
}

void BackgroundWork::Wake() {
#ifdef _WIN32
    ::SetEvent(reinterpret_cast<HANDLE>(m_wakeWrite));
#else
    const char byte = 1;
    // A write refused because the pipe is full loses nothing: the bytes already in it keep the
    // read end readable.
    [[maybe_unused]] const ssize_t written = ::write(static_cast<int>(m_wakeWrite), &byte, 1);
#endif
}

void BackgroundWork::Drain() {
#ifdef _WIN32
    ::ResetEvent(reinterpret_cast<HANDLE>(m_wakeRead));
#else
    char bytes[64];
    while (::read(static_cast<int>(m_wakeRead), bytes, sizeof bytes) > 0) {
    }
#endif
}

} // namespace vellomar
