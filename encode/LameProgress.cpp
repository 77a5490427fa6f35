#include "LameProgress.h"

namespace vellomar {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void SkipSpaces(std::string_view line, std::size_t& at) {
    while (at < line.size() && line[at] == ' ')
        ++at;
}

// Digits at `at`, moving past them; false when there are none.
bool SkipDigits(std::string_view line, std::size_t& at, int* value = nullptr) {
    const std::size_t start = at;
    int read = 0;
    while (at < line.size() && IsDigit(line[at])) {
        if (read <= 1000)
            read = read * 10 + (line[at] - '0');
        ++at;
    }
    if (value)
        *value = read;
    return at > start;
}

} // namespace

// Shape: frames done, "/", frames in all (blank until known), "(", percent, "%)|".
std::optional<int> LameProgressPercent(std::string_view line) {
    std::size_t at = 0;
    SkipSpaces(line, at);
    if (!SkipDigits(line, at) || at >= line.size() || line[at++] != '/')
        return std::nullopt;
    SkipDigits(line, at);
    SkipSpaces(line, at);
    if (at >= line.size() || line[at++] != '(')
        return std::nullopt;
    SkipSpaces(line, at);
    int percent = 0;
    if (!SkipDigits(line, at, &percent) || line.substr(at, 3) != "%)|" || percent > 100)
        return std::nullopt;
    return percent;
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
            if (lower.find(word) != std::string::npos) {
                const auto first = line.find_first_not_of(" \t");
                return line.substr(first, line.find_last_not_of(" \t") - first + 1);
            }
    }
    return {};
}

} // namespace vellomar
