/*
 * Converts INI text to integers, flags and strings and back, on top of IniDocument's Read and
 * Write. The reads build on one another: a flag is read as an integer, and an integer goes through
 * ParseIniInteger, which strips a sign or prefix and leaves the rest to Digits. Text that does not
 * parse is treated like a missing key: the caller's fallback comes back and no error is reported.
 */
#include "IniValues.h"

#include <climits>
#include <cstdint>

namespace vellomar {
namespace {

// The -1 here and the digit >= base test in Digits let one function serve both bases: the 'a' in
// "12a" gives 10, which decimal refuses.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Digits in the given base up to a limit; nothing when a character is not a
// digit, the text is empty or the value passes the limit.
std::optional<std::int64_t> Digits(std::string_view text, int base, std::int64_t limit) {
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * base + digit;
        // Tested after each digit, so value is at most 2147483648 before a step and cannot
        // overflow 64 bits in the next one.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<int> ParseIniInteger(std::string_view text) {
    if (text.starts_with('$'))
        text.remove_prefix(1);
    else if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    else {
        bool negative = false;
        if (text.starts_with('+') || text.starts_with('-')) {
            negative = text.front() == '-';
            text.remove_prefix(1);
        }
        // The limit is one higher after a minus, as INT_MIN has no positive counterpart in int:
        // "-2147483648" parses, "2147483648" gives nothing.
        const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
        const auto value = Digits(text, 10, limit);
        if (!value)
            return std::nullopt;
        return static_cast<int>(negative ? -*value : *value);
    }
    // No sign is accepted after a prefix, and "0xFFFFFFFF" passes the limit and gives nothing
    // instead of wrapping to -1.
    const auto value = Digits(text, 16, INT_MAX);
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

int ReadIniInteger(const IniDocument& document, std::string_view section, std::string_view key,
                   int fallback) {
    const auto text = document.Read(section, key);
    if (!text)
        return fallback;
    return ParseIniInteger(*text).value_or(fallback);
}

bool ReadIniFlag(const IniDocument& document, std::string_view section, std::string_view key, bool fallback) {
    // The fallback travels as 1 or 0 through the integer read, so a stored "2" is on, while "yes"
    // does not parse and gives the fallback.
    return ReadIniInteger(document, section, key, fallback ? 1 : 0) != 0;
}

std::string ReadIniText(const IniDocument& document, std::string_view section, std::string_view key,
                        std::string_view fallback) {
    return document.Read(section, key).value_or(std::string(fallback));
}

void WriteIniInteger(IniDocument& document, std::string_view section, std::string_view key, int value) {
    document.Write(section, key, std::to_string(value));
}

void WriteIniFlag(IniDocument& document, std::string_view section, std::string_view key, bool value) {
    document.Write(section, key, value ? "1" : "0");
}

void WriteIniText(IniDocument& document, std::string_view section, std::string_view key,
                  std::string_view value) {
    document.Write(section, key, value);
}

} // namespace vellomar
