#include "NameClaim.h"

#include <utility>

namespace vellomar {

// What every system's claim shares; taking and releasing one is the system's.

std::string ClaimNameFor(const std::string& mp3FileName) {
    return "." + mp3FileName + ".vellomar-claim";
}

NameClaim::NameClaim(NameClaim&& other) noexcept {
    *this = std::move(other);
}

NameClaim& NameClaim::operator=(NameClaim&& other) noexcept {
    if (this != &other) {
        Release();
        m_handle = std::exchange(other.m_handle, kNone);
        m_path = std::move(other.m_path);
        m_identity = std::move(other.m_identity);
        m_heldBy = std::move(other.m_heldBy);
        m_error = std::move(other.m_error);
        m_heldElsewhere = other.m_heldElsewhere;
    }
    return *this;
}

} // namespace vellomar
