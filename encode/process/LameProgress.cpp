#include "LameProgress.h"

#include <algorithm>

namespace vellomar {

namespace {

// A report fits in this many bytes from the start of its line.
constexpr std::size_t kReportPrefixBytes = 64;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void SkipSpaces(std::string_view line, std::size_t& at) {
    while (at < line.size() && line[at] == ' ')
        ++at;
}

// Digits at `at`, moving past them; false when there are none. The value
// stops growing at a size no recording reaches.
bool SkipDigits(std::string_view line, std::size_t& at, std::int64_t* value = nullptr) {
    const std::size_t start = at;
    std::int64_t read = 0;
    while (at < line.size() && IsDigit(line[at])) {
        if (read <= 1'000'000'000'000)
            read = read * 10 + (line[at] - '0');
        ++at;
    }
    if (value)
        *value = read;
    return at > start;
}

} // namespace

double LameProgress::Share() const {
    if (FramesTotal > 0)
        return std::clamp(static_cast<double>(FramesDone) / static_cast<double>(FramesTotal), 0.0, 1.0);
    return std::clamp(Percent / 100.0, 0.0, 1.0);
}

// Shape: frames done, "/", frames in all (blank until known), "(", percent, "%)|".
std::optional<LameProgress> ReadLameProgress(std::string_view line) {
    LameProgress progress;
    std::size_t at = 0;
    SkipSpaces(line, at);
    if (!SkipDigits(line, at, &progress.FramesDone) || at >= line.size() || line[at++] != '/')
        return std::nullopt;
    SkipDigits(line, at, &progress.FramesTotal);
    SkipSpaces(line, at);
    if (at >= line.size() || line[at++] != '(')
        return std::nullopt;
    SkipSpaces(line, at);
    std::int64_t percent = 0;
    if (!SkipDigits(line, at, &percent) || line.substr(at, 3) != "%)|" || percent > 100)
        return std::nullopt;
    progress.Percent = static_cast<int>(percent);
    return progress;
}

std::optional<int> LameProgressPercent(std::string_view line) {
    if (const std::optional<LameProgress> progress = ReadLameProgress(line))
        return progress->Percent;
    return std::nullopt;
}

void LameProgressReader::Feed(std::string_view chunk) {
    while (!chunk.empty()) {
        const std::size_t lineBreak = chunk.find_first_of("\r\n");
        const std::string_view part = chunk.substr(0, lineBreak);
        if (m_collecting) {
            m_line.append(part.substr(0, kReportPrefixBytes - std::min(kReportPrefixBytes, m_line.size())));
            Look();
        }
        if (lineBreak == std::string_view::npos)
            return;
        m_line.clear();
        m_collecting = true;
        chunk.remove_prefix(lineBreak + 1);
    }
}

// A report is whole once its "%)|" has arrived; a line that cannot become
// one is not looked at again.
void LameProgressReader::Look() {
    if (m_line.find('|') == std::string::npos) {
        m_collecting = m_line.size() < kReportPrefixBytes;
        return;
    }
    if (const std::optional<LameProgress> progress = ReadLameProgress(m_line))
        m_latest = progress;
    m_collecting = false;
}

std::string TellingLine(const std::vector<std::string>& lines) {
    // Words of a complaint, matched case aside; lame's banner, progress and
    // summary lines hold none of them.
    static constexpr std::string_view kWords[] = {"unsupported", "not supported", "unrecognized", "unknown",
                                                  "invalid",     "illegal",       "error",        "could not",
                                                  "cannot",      "can't",         "failed",       "no such"};
    for (const std::string& line : lines) {
        std::string lower(line);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        for (const std::string_view word : kWords)
            if (const std::size_t at = lower.find(word); at != std::string::npos) {
                // A complaint written over the progress display shares its
                // line: the display's figures before it are no reason.
                std::size_t first = line.find_first_not_of(" \t");
                while (first < at) {
                    const std::size_t end = std::min(line.find_first_of(" \t", first), at);
                    if (end == first ||
                        line.find_first_not_of("0123456789:./%()x|", first) < end)
                        break;
                    first = line.find_first_not_of(" \t", end);
                }
                return line.substr(first, line.find_last_not_of(" \t") - first + 1);
            }
    }
    return {};
}

} // namespace vellomar
