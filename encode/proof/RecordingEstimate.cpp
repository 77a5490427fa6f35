#include "RecordingEstimate.h"

#include "SndfileOpenLock.h"

#include <filesystem>

#ifdef _WIN32
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#include <windows.h>
#endif
#include <sndfile.h>

namespace vellomar {

std::optional<double> EstimatedSeconds(const std::string& path) {
    SF_INFO info{};
    std::unique_lock lock(SndfileOpenLock()); // a failed open writes libsndfile's globals
#ifdef _WIN32
    SNDFILE* file = sf_wchar_open(std::filesystem::u8path(path).wstring().c_str(), SFM_READ, &info);
#else
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
#endif
    lock.unlock();
    if (!file)
        return std::nullopt;
    sf_close(file);
    // Longer than a week is no recording's header telling the truth.
    constexpr double kWeek = 7 * 24 * 3600.0;
    if (info.samplerate <= 0 || info.frames <= 0)
        return std::nullopt;
    const double seconds = static_cast<double>(info.frames) / info.samplerate;
    if (seconds > kWeek)
        return std::nullopt;
    return seconds;
}

} // namespace vellomar
