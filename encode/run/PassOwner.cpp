#include "PassOwner.h"

#include "CoverPicture.h"
#include "OutputFile.h"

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

PassOwner::PassOwner(std::string mp3Path, std::string temporaryPath)
    : m_mp3Path(std::move(mp3Path)), m_temporaryPath(std::move(temporaryPath)) {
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

Publication PassOwner::Publish(bool& ended) {
    const std::lock_guard lock(AllOwners().Lock);
    ended = m_ended;
    if (m_ended)
        return {};
    const Publication publication = PublishOverTrashing(m_temporaryPath, m_mp3Path);
    m_published = publication.Published;
    return publication;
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
    if (m_published)
        return false;
    return RemoveFile(m_temporaryPath);
}

void EndEveryPass() {
    Owners& owners = AllOwners();
    const std::lock_guard lock(owners.Lock);
    // Every encoder is asked first, so they end side by side, not one grace after another.
    for (PassOwner* owner : owners.Alive)
        owner->RequestStop();
    for (PassOwner* owner : owners.Alive)
        owner->End();
    // The covers their encoders were given go too, once no encoder reads them.
    RemoveEveryTemporaryPicture();
}

} // namespace vellomar
