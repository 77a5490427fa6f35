#pragma once

// The environment the encoder starts with: ours, except that its character
// type is UTF-8 even where ours is not. lame converts tag texts with the C
// library's multibyte functions; started from a service, cron or a bare
// session (no LANG) it would cut every non-ASCII tag.

#include <string>
#include <string_view>
#include <vector>

namespace vellomar {

// Whether a locale name such as "de_DE.UTF-8" or "C.utf8" has UTF-8 as its character set.
bool NamesUtf8(std::string_view localeName);

// `ours` as "NAME=value" entries. Unchanged where LC_ALL, else LC_CTYPE,
// else LANG already names UTF-8; otherwise LC_CTYPE (or LC_ALL where that
// is set, since it would win) becomes C.UTF-8 and all else is inherited.
std::vector<std::string> EncoderEnvironment(const std::vector<std::string>& ours);

} // namespace vellomar
