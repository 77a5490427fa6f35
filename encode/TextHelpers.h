#pragma once

// Small text helpers shared by the command line, the console screen and the
// INI layer. Byte-wise on UTF-8 (FoldCase aside): only ASCII letters change
// case, and a byte of a longer sequence is never a blank.

#include <filesystem>
#include <string>
#include <string_view>

namespace vellomar {

// text without the leading and trailing characters found in `blanks`.
std::string_view TrimmedOf(std::string_view text, std::string_view blanks);

// 'A' to 'Z' become 'a' to 'z'; every other byte stays as it is.
char LowerCaseAscii(char c);
std::string LowerCaseAscii(std::string_view text);

// The UTF-8 bytes of one code point (lone surrogates included) added to out.
void AppendUtf8(std::string& out, char32_t codePoint);

// The code point of the UTF-8 sequence at text[i], advancing i; U+FFFD and
// one byte for anything that is no complete sequence.
char32_t NextCodePoint(std::string_view text, std::size_t& i);

// At most `most` bytes of text, never cut inside a UTF-8 sequence.
std::string_view CutToBytes(std::string_view text, std::size_t most);

// Lower-cases the whole of Unicode where the system can, else ASCII only.
std::string FoldCase(const std::string& utf8);

// A path's UTF-8 text, as the run names files.
std::string TextOf(const std::filesystem::path& path);

} // namespace vellomar
