#pragma once

// Work the run hands to a thread of its own (the proof of each MP3), so the
// thread that waits for the encoders, a window's, never holds still longer
// than a frame. Jobs run one after another on one thread, which keeps what a
// job caches per thread (the MP3 decoder). The waiter hears of finished jobs
// through a handle it waits on beside the encoders' (POSIX: the read end of a
// pipe; Windows: an event).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vellomar {

class BackgroundWork {
public:
    BackgroundWork();
    // Finishes the job at hand, drops those not begun and joins the thread.
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs `job` after those posted before; `id` comes back from Finished().
    // A job must not throw.
    void Post(std::size_t id, std::function<void()> job);
    // The ids of the jobs finished since the last call, in the order they
    // finished; what a job wrote is visible to the caller from here on.
    std::vector<std::size_t> Finished();
    // Jobs posted and not yet returned by Finished().
    std::size_t Pending() const { return m_pending; }

    // Ready (readable, signalled) while a finished job waits for Finished().
    std::intptr_t WakeHandle() const { return m_wakeRead; }

private:
    void Work();
    void Wake();
    void Drain();

    std::mutex m_lock;
    std::condition_variable m_posted;
    std::deque<std::pair<std::size_t, std::function<void()>>> m_jobs;
    std::vector<std::size_t> m_finished;
    bool m_closing = false;
    std::size_t m_pending = 0; // the caller's count
    std::intptr_t m_wakeRead = -1;
    std::intptr_t m_wakeWrite = -1;
    std::thread m_thread; // last: starts once everything above is there
};

} // namespace vellomar
