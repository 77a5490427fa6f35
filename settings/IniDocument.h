#pragma once

// An INI file held as text, read and written key by key the way the Windows
// private-profile functions do it, so a file written by Windows (or by hand)
// keeps every line we do not touch byte for byte.
//
// - CR LF, LF, CR CR LF and a lone CR each end a line.
// - A file that starts with the UTF-16LE byte order mark (Notepad's
//   "Unicode") is read as UTF-16 and saved back as UTF-16LE; any other file
//   is taken as bytes (UTF-8 text, with or without its byte order mark).
// - Section and key names match without regard to (ASCII) letter case, and
//   blanks around names and values do not count. A line beginning with ";" or
//   "#" is no comment: its text before "=" is a key like any other.
// - Ctrl-Z counts as a blank; in matching double or single quotes a value is
//   read without them; a value ends at a NUL character and is cut to 1023
//   bytes.
// - Writing a key replaces its value on the line where it stands, or adds the
//   key after the last key of its section, or adds the section at the end.
// - Line ends are kept as found; new lines get the file's most common line
//   end (CR CR LF counts as CR LF; "\n" for a file that has none yet on
//   Linux, "\r\n" on Windows).
// - Where we differ from Windows on purpose: a value with blanks at either
//   end, or in matching quotes, is written in double quotes, so that it reads
//   back exactly as written; Windows writes it bare and reads it back trimmed
//   and unquoted.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellomar {

inline constexpr std::size_t kIniValueLimit = 1023;

class IniDocument {
public:
    IniDocument() = default;

    static IniDocument Parse(std::string_view text);
    // The whole file as it would be saved.
    std::string Text() const;

    // The value of the first matching key of the first matching section, or
    // nothing when the section or key is missing.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;

    // Returns false, and changes nothing, when the line could not be written
    // without breaking the file (a line break or NUL in a name or value, "="
    // in a key, "]" in a section name). Such refusals are remembered in RefusedWrites()
    // so a save can be stopped instead of losing a value silently.
    bool Write(std::string_view section, std::string_view key, std::string_view value);

    // "[Section] Key" for each refused write, in order.
    const std::vector<std::string>& RefusedWrites() const { return m_refused; }

private:
    enum class Encoding { Bytes, Utf16Le };

    struct Line {
        std::string Text; // without its line end
        std::string End;  // "\r\n", "\n", "\r\r\n", "\r", or "" for a last line without one
    };

    std::string NewLineEnd() const;
    // Index of the first header line naming the section, or m_lines.size().
    std::size_t FindSection(std::string_view section) const;
    // End (exclusive) of the section whose header is at index header.
    std::size_t SectionEnd(std::size_t header) const;
    void EnsureLineEnd(std::size_t index);

    Encoding m_encoding = Encoding::Bytes;
    std::string m_bom;     // a UTF-8 byte order mark, kept but not parsed
    std::string m_oddByte; // the last byte of a UTF-16 file of odd length, kept
    std::vector<Line> m_lines;
    std::vector<std::string> m_refused;
};

} // namespace vellomar
