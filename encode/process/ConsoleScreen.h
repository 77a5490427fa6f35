#pragma once

// What a console program's output looks like on a terminal, kept as lines of
// text. The encoder draws its progress display with carriage returns,
// cursor-up and erase-in-line sequences; fed through this, the display reads
// as a few lines updated in place instead of a new copy per update.
//
// Understood: line feed (next line, column 0, as a terminal shows it),
// carriage return, backspace, tab, ESC [ n A (cursor up) and ESC [ n K
// (erase in line: 0 to the end, 1 to the start, 2 whole line). Every other
// escape sequence (CSI with any parameters, OSC and other strings, two-byte
// ESC sequences) and every other control character is recognised and dropped.
// Text is UTF-8; a malformed byte shows as U+FFFD.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vellomar {

class ConsoleScreen {
public:
    static constexpr std::size_t kDefaultMaxLines = 4000;
    // A line is wrapped onto the next one at this width, as a terminal wraps.
    static constexpr std::size_t kMaxColumns = 1024;

    // Keeps the newest maxLines lines (at least 2); older ones are dropped.
    explicit ConsoleScreen(std::size_t maxLines = kDefaultMaxLines);

    // Bytes as the program wrote them; a chunk may end anywhere, even inside
    // an escape sequence or a UTF-8 character.
    void Feed(std::string_view bytes);

    // Lines are numbered from 0 at the first byte ever fed, so a line keeps
    // its number while it is kept. The kept lines are FirstLine() up to, not
    // including, EndLine(). A line feed at the very end of the output does
    // not make an empty last line.
    std::uint64_t FirstLine() const { return m_first; }
    std::uint64_t EndLine() const;
    // The line as shown (UTF-8, trailing blanks dropped); "" outside the kept range.
    std::string Line(std::uint64_t number) const;
    std::vector<std::string> Lines() const;

    // The first line changed or added since the last call (EndLine() when
    // none was); every kept line from there on may have changed. Lines past
    // EndLine() that were shown before are gone.
    std::uint64_t TakeFirstChanged();

    // The line the cursor is on: the one still being written. It may be at
    // EndLine() (a fresh empty line) or above it (a display redrawn in place).
    std::uint64_t CursorLine() const { return m_cursorRow; }

    // The newest line holding more than blanks, trimmed at both ends; "" if none.
    std::string LastNonEmptyLine() const;

private:
    enum class State { Text, Escape, EscapeIntermediate, Csi, String };

    void Decode(unsigned char byte);
    void Control(unsigned char byte);
    void FinishCsi(unsigned char final);
    void Put(char32_t c);
    void LineFeed();
    void CursorUp(int count);
    void EraseInLine(int mode);
    std::u32string& Row();
    void Touch(std::uint64_t row);

    std::size_t m_maxLines;
    std::deque<std::u32string> m_rows{std::u32string()};
    std::uint64_t m_first = 0; // number of m_rows.front()
    std::uint64_t m_cursorRow = 0;
    std::size_t m_cursorColumn = 0;
    std::uint64_t m_firstChanged;    // lowest line written since the last look
    std::uint64_t m_reportedEnd = 0; // EndLine() at the last look

    State m_state = State::Text;
    // Parameters of the CSI sequence being read.
    std::vector<int> m_params;
    bool m_csiPlain = true; // no private marker or intermediate byte
    // A UTF-8 character being put together.
    char32_t m_codePoint = 0;
    int m_pendingBytes = 0;
    char32_t m_minimum = 0;
};

} // namespace vellomar
