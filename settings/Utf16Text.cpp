/*
 * Converts settings text between UTF-16LE bytes and UTF-8, one code point at a time. Decoding
 * joins a surrogate pair into one code point before it writes UTF-8, and encoding splits a code
 * point from 0x10000 up into a pair again.
 */
#include "Utf16Text.h"

#include "TextHelpers.h"

namespace vellomar {
namespace {

void AppendUnit(std::string& out, char32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>((unit >> 8) & 0xFF);
}

bool IsHigh(char32_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLow(char32_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

} // namespace

std::string Utf8FromUtf16Le(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    const auto unitAt = [&](std::size_t k) {
        // Going through unsigned char keeps a byte of 0x80 or more from turning negative and
        // filling the upper bits.
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                     (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char32_t unit = unitAt(k);
        if (IsHigh(unit) && k + 1 < units && IsLow(unitAt(k + 1))) {
            // Units 0xD83D 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(k + 1) - 0xDC00));
            ++k;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::string Utf16LeFromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            AppendUnit(out, 0xD800 + ((c - 0x10000) >> 10));
            AppendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else if (c > 0x10FFFF) {
            AppendUnit(out, 0xFFFD);
        } else {
            AppendUnit(out, c);
        }
    }
    return out;
}

} // namespace vellomar
