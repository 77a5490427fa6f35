/*
 * Finds the locale setting that decides the character type and, where it does not name UTF-8,
 * returns a copy of the environment with that one variable replaced. The input list is never
 * changed.
 */
#include "EncoderEnvironment.h"

#include "TextHelpers.h"

#include <algorithm>

namespace vellomar {
namespace {

constexpr std::string_view kUtf8Locale = "C.UTF-8";

// The size test keeps the index at '=' inside the entry. A missing variable and an empty one both
// give empty text, so "LC_ALL=" falls through to the next name.
std::string_view ValueOf(const std::vector<std::string>& environment, std::string_view name) {
    for (const std::string& entry : environment)
        if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
            entry[name.size()] == '=')
            return std::string_view(entry).substr(name.size() + 1);
    return {};
}

} // namespace

bool NamesUtf8(std::string_view localeName) {
    const std::string lower = LowerCaseAscii(localeName);
    const auto dot = lower.find('.');
    if (dot == std::string::npos)
        return false;
    std::string_view charset = std::string_view(lower).substr(dot + 1);
    // Drops a modifier: "de_DE.UTF-8@euro" leaves "utf-8".
    charset = charset.substr(0, charset.find('@'));
    return charset == "utf-8" || charset == "utf8";
}

std::vector<std::string> EncoderEnvironment(const std::vector<std::string>& ours) {
    const std::string_view all = ValueOf(ours, "LC_ALL");
    std::string_view effective = all;
    if (effective.empty())
        effective = ValueOf(ours, "LC_CTYPE");
    if (effective.empty())
        effective = ValueOf(ours, "LANG");
    if (NamesUtf8(effective))
        return ours;

    const std::string name = all.empty() ? "LC_CTYPE" : "LC_ALL";
    std::vector<std::string> environment;
    environment.reserve(ours.size() + 1);
    std::copy_if(ours.begin(), ours.end(), std::back_inserter(environment), [&](const std::string& entry) {
        // The "=" limits the match to this exact name. Old entries go first, so the one appended
        // below has no rival.
        return entry.compare(0, name.size() + 1, name + "=") != 0;
    });
    environment.push_back(name + "=" + std::string(kUtf8Locale));
    return environment;
}

} // namespace vellomar
