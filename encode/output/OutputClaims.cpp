/*
 * Keeps two maps from output files to the WAV that owns them. Claims go by identity alone and can
 * be released, while published MP3s go by identity, size and time and have no release. In both,
 * emplace keeps the first owner when a key comes again.
 */
#include "OutputClaims.h"

namespace vellomar {

std::optional<std::string> OutputClaims::Holder(const FileIdentity& identity) const {
    const auto held = m_claims.find(identity);
    if (held == m_claims.end())
        return std::nullopt;
    return held->second;
}

void OutputClaims::Claim(const FileIdentity& identity, const std::string& byWav) {
    m_claims.emplace(identity, byWav); // the first claim stands
}

void OutputClaims::Release(const FileIdentity& identity) {
    m_claims.erase(identity);
}

OutputClaims::Published OutputClaims::PublishedOf(const FileStamp& mp3) {
    // The time enters the key as its raw tick count, a plain number the map can order.
    return {IdentityOf(mp3), mp3.Size, mp3.Modified.time_since_epoch().count()};
}

std::optional<std::string> OutputClaims::PublishedHolder(const FileStamp& mp3) const {
    // Missing files would otherwise all meet on one key and seem to share an owner.
    if (!mp3.Exists)
        return std::nullopt;
    const auto held = m_published.find(PublishedOf(mp3));
    if (held == m_published.end())
        return std::nullopt;
    return held->second;
}

void OutputClaims::ClaimPublished(const FileStamp& mp3, const std::string& byWav) {
    if (mp3.Exists)
        m_published.emplace(PublishedOf(mp3), byWav);
}

} // namespace vellomar
