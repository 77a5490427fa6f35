#pragma once

// Typed reads and writes of INI values: flags are "1"/"0", integers are
// written in decimal, text is stored as it is. A missing or unreadable value
// gives the caller's default.

#include "IniDocument.h"

#include <optional>
#include <string>
#include <string_view>

namespace vellomar {

// Decimal with an optional sign, or hexadecimal after "$", "0x" or "0X".
// Anything else (trailing characters, an empty text, a number outside int)
// gives nothing.
std::optional<int> ParseIniInteger(std::string_view text);

int ReadIniInteger(const IniDocument& document, std::string_view section, std::string_view key, int fallback);
// On when the stored integer is not 0.
bool ReadIniFlag(const IniDocument& document, std::string_view section, std::string_view key, bool fallback);
std::string ReadIniText(const IniDocument& document, std::string_view section, std::string_view key,
                        std::string_view fallback = {});

void WriteIniInteger(IniDocument& document, std::string_view section, std::string_view key, int value);
void WriteIniFlag(IniDocument& document, std::string_view section, std::string_view key, bool value);
void WriteIniText(IniDocument& document, std::string_view section, std::string_view key,
                  std::string_view value);

} // namespace vellomar
