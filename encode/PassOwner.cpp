#include "PassOwner.h"

#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace vellomar {
namespace {

// The owners alive, for the exit handler. Never destroyed: an exit handler
// may run after static objects are gone.
struct Owners {
    std::recursive_mutex Lock;
    std::set<PassOwner*> Alive;
};

Owners& AllOwners() {
    static Owners* owners = new Owners;
    return *owners;
}

} // namespace

PassOwner::PassOwner(std::string mp3Path, std::string sourcePath, const FileStamp& before, bool created)
    : m_mp3Path(std::move(mp3Path)), m_sourcePath(std::move(sourcePath)), m_before(before),
      m_created(created) {
    const std::lock_guard lock(AllOwners().Lock);
    AllOwners().Alive.insert(this);
}

PassOwner::~PassOwner() {
    End();
    const std::lock_guard lock(AllOwners().Lock);
    AllOwners().Alive.erase(this);
}

void PassOwner::Adopt(std::unique_ptr<EncoderProcess> process) {
    m_process = std::move(process);
}

bool PassOwner::Keep() {
    const std::lock_guard lock(AllOwners().Lock);
    if (m_ended)
        return false;
    m_kept = true;
    return true;
}

void PassOwner::RequestStop() {
    if (m_process && !m_process->Ended())
        m_process->RequestStop();
}

bool PassOwner::End() {
    const std::lock_guard lock(AllOwners().Lock);
    if (m_ended)
        return false;
    m_ended = true;
    if (m_process) {
        RequestStop();
        // Poll kills an encoder that outlasts the grace.
        while (!m_process->Poll())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_process.reset();
    }
    if (m_kept)
        return false;
    return RemoveWhatThePassWrote(m_mp3Path, m_sourcePath, m_before, m_created);
}

void EndEveryPass() {
    Owners& owners = AllOwners();
    const std::lock_guard lock(owners.Lock);
    // Every encoder is asked first, so they end side by side, not one grace after another.
    for (PassOwner* owner : owners.Alive)
        owner->RequestStop();
    for (PassOwner* owner : owners.Alive)
        owner->End();
}

} // namespace vellomar
