#pragma once

// UTF-16LE bytes to UTF-8 text and back, for settings files saved as
// "Unicode". A lone surrogate survives the round trip (encoded like any
// other code point), so a file we only pass through keeps every unit.

#include <string>
#include <string_view>

namespace vellomar {

// bytes: UTF-16LE code units without the byte order mark, an even count.
std::string Utf8FromUtf16Le(std::string_view bytes);

// A byte that is not part of a UTF-8 sequence becomes U+FFFD.
std::string Utf16LeFromUtf8(std::string_view text);

} // namespace vellomar
