#pragma once

// libsndfile keeps why an open failed in globals of the whole process (what
// sf_strerror(NULL) reads). Our opens are made one at a time under this lock,
// and a failed open's reason is read before it is let go, so each reason is
// its own file's whichever threads open recordings at once (a run's proofs,
// the window's queue summary).

#include <mutex>

namespace vellomar {

inline std::mutex& SndfileOpenLock() {
    static std::mutex lock;
    return lock;
}

} // namespace vellomar
