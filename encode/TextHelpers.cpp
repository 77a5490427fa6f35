/*
 * Trims, lower-cases, cuts and converts UTF-8 text held in plain byte strings. NextCodePoint and
 * AppendUtf8 are the decoding and encoding halves; outside Windows, FoldCase runs a name through
 * both with a lower-casing step between them. On Windows it goes through UTF-16 instead. Either
 * way it falls back on LowerCaseAscii when the text or the system does not allow more.
 */
#include "TextHelpers.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <locale.h>
#include <wctype.h>
#endif

namespace vellomar {

std::string_view TrimmedOf(std::string_view text, std::string_view blanks) {
    const auto first = text.find_first_not_of(blanks);
    // Text made of blanks alone, or empty, ends here; substr would throw on a start of npos.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

char LowerCaseAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerCaseAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return LowerCaseAscii(c); });
    return lower;
}

// The lead byte's high bits tell the sequence length, and each further byte carries six bits:
// U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The caller must keep i below text.size(). Each path advances i by at least one, so a loop over
// the text ends.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
    }
    // Length 0 means a stray continuation byte or a lead of F8 and above. The size test keeps the
    // loop below from reading past a sequence cut off at the end.
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return c;
}

std::string TextOf(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string FoldCase(const std::string& utf8) {
#ifdef _WIN32
    // Strict conversion returns 0 for malformed UTF-8, and also for an empty name; both take the
    // ASCII path.
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
    if (size <= 0)
        return LowerCaseAscii(utf8);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    ::CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    // Lower-casing in place keeps the UTF-16 length, but the UTF-8 length may change, so it is
    // asked for again.
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string folded(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, folded.data(), length, nullptr, nullptr);
    return folded;
#else
    // The program's own locale may be "C"; case folding must not depend on it.
    static const locale_t utf8Locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8Locale == static_cast<locale_t>(0))
        return LowerCaseAscii(utf8);
    std::string folded;
    for (std::size_t i = 0; i < utf8.size();) {
        // A genuine U+FFFD in the name takes three bytes; only the one-byte advance marks a
        // decoding error.
        const std::size_t at = i;
        const char32_t c = NextCodePoint(utf8, i);
        // Bytes that are no UTF-8: the name is folded as ASCII.
        if (c == 0xFFFD && i == at + 1)
            return LowerCaseAscii(utf8);
        AppendUtf8(folded, static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), utf8Locale)));
    }
    return folded;
#endif
}

std::string_view CutToBytes(std::string_view text, std::size_t most) {
    if (text.size() <= most)
        return text;
    // text[end] is the first byte dropped. While it is a continuation byte the cut would split a
    // sequence, so end moves back to the lead: 61 E2 82 AC cut to 3 bytes leaves just 61.
    std::size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace vellomar
