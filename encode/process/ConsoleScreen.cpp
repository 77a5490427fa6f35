/*
 * Turns the bytes a console program writes into the lines a terminal would show. Feed sends each
 * byte through Decode, whose state lives in members, so a character or escape sequence may be
 * split between two calls. Text and controls then edit the rows at the cursor, and Touch remembers
 * the lowest line changed until TakeFirstChanged hands it out. Line numbers run on for good: when
 * old rows are dropped, m_first grows and the remaining rows keep their numbers.
 */
#include "ConsoleScreen.h"

#include "TextHelpers.h"

#include <algorithm>
#include <limits>

namespace vellomar {

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1A;
constexpr unsigned char kDel = 0x7F;
constexpr char32_t kReplacement = 0xFFFD;
// Capping after each digit keeps the next step small: 99999 * 10 + 9 is far within an int.
constexpr int kMaxParameter = 99999;
constexpr std::size_t kMaxParameters = 16;
// The highest value, so that the first min() in Touch replaces it with a real row.
constexpr std::uint64_t kNothingChanged = std::numeric_limits<std::uint64_t>::max();

bool IsBlank(const std::u32string& row) {
    return row.find_first_not_of(U' ') == std::u32string::npos;
}

std::string ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

} // namespace

ConsoleScreen::ConsoleScreen(std::size_t maxLines)
    : m_maxLines(std::max<std::size_t>(maxLines, 2)), m_firstChanged(kNothingChanged) {}

void ConsoleScreen::Feed(std::string_view bytes) {
    for (const char c : bytes)
        Decode(static_cast<unsigned char>(c));
}

void ConsoleScreen::Decode(unsigned char byte) {
    // Finish or abandon a UTF-8 character first; a byte that breaks one off
    // is then read on its own.
    if (m_pendingBytes > 0) {
        if ((byte & 0xC0) == 0x80) {
            // Each following byte adds six bits: C3 leaves 3, and A9 makes it 3 * 64 + 41 = 233,
            // which is U+00E9.
            m_codePoint = (m_codePoint << 6) | (byte & 0x3F);
            if (--m_pendingBytes == 0) {
                // The minimum rejects overlong forms, such as E0 80 80 for zero. Surrogates and
                // values above 0x10FFFF are no characters either.
                const bool valid = m_codePoint >= m_minimum && m_codePoint <= 0x10FFFF &&
                                   (m_codePoint < 0xD800 || m_codePoint > 0xDFFF);
                Put(valid ? m_codePoint : kReplacement);
            }
            return;
        }
        m_pendingBytes = 0;
        Put(kReplacement);
    }

    switch (m_state) {
    case State::Text:
        if (byte < 0x20 || byte == kDel) {
            Control(byte);
        } else if (byte < 0x80) {
            Put(byte);
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            m_codePoint = byte & 0x1F, m_pendingBytes = 1, m_minimum = 0x80;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            m_codePoint = byte & 0x0F, m_pendingBytes = 2, m_minimum = 0x800;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            m_codePoint = byte & 0x07, m_pendingBytes = 3, m_minimum = 0x10000;
        } else {
            // Lands here: a following byte without a start, C0 and C1, which could begin just
            // overlong forms, and F5 upwards, which would pass 0x10FFFF.
            Put(kReplacement);
        }
        return;

    case State::Escape:
    case State::EscapeIntermediate:
        if (byte >= 0x80) {
            m_state = State::Text; // not a sequence after all: the byte is text
            // The state is Text by now, so this goes one level deep and no further.
            Decode(byte);
        } else if (byte < 0x20 || byte == kDel) {
            Control(byte);
        } else if (byte <= 0x2F) {
            m_state = State::EscapeIntermediate;
        } else if (m_state == State::Escape && byte == '[') {
            m_state = State::Csi;
            // One parameter of 0 is there from the start, so "ESC[K" reads like "ESC[0K" and
            // front() is valid.
            m_params.assign(1, 0);
            m_csiPlain = true;
        } else if (m_state == State::Escape &&
                   (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_')) {
            m_state = State::String; // OSC, DCS, SOS, PM, APC
        } else {
            m_state = State::Text; // a two-byte sequence, or one with intermediates: dropped
        }
        return;

    case State::Csi:
        if (byte >= 0x80) {
            m_state = State::Text;
            Decode(byte);
        } else if (byte < 0x20 || byte == kDel) {
            Control(byte);
        } else if (byte >= '0' && byte <= '9') {
            int& value = m_params.back();
            value = std::min(value * 10 + (byte - '0'), kMaxParameter);
        } else if (byte == ';' || byte == ':') {
            // Beyond the limit a separator adds nothing and later digits run into the last
            // parameter. FinishCsi reads just the first, so its result is unaffected.
            if (m_params.size() < kMaxParameters)
                m_params.push_back(0);
        } else if (byte <= 0x3F) {
            m_csiPlain = false; // an intermediate byte or a private marker ('<', '=', '>', '?')
        } else {
            FinishCsi(byte);
            m_state = State::Text;
        }
        return;

    case State::String:
        // Other bytes of the string are swallowed, including those from 0x80 up, so a window title
        // leaves no text on the screen.
        if (byte == 0x07 || byte == kCan || byte == kSub)
            m_state = State::Text;
        else if (byte == kEsc)
            m_state = State::Escape; // ESC \ ends the string as a dropped two-byte sequence
        return;
    }
}

// C0 controls act in text and inside a sequence, as on a terminal.
void ConsoleScreen::Control(unsigned char byte) {
    switch (byte) {
    case '\n':
        LineFeed();
        break;
    case '\r':
        // The row keeps its text and later characters overwrite it in place, which is how a
        // progress line is redrawn.
        m_cursorColumn = 0;
        break;
    case '\b':
        if (m_cursorColumn > 0)
            --m_cursorColumn;
        break;
    case '\t':
        // Moves to the next multiple of 8: column 3 goes to 8 and column 8 to 16. The row itself
        // grows just when something is put there.
        m_cursorColumn = std::min((m_cursorColumn / 8 + 1) * 8, kMaxColumns);
        break;
    case kEsc:
        m_state = State::Escape;
        break;
    case kCan:
    case kSub:
        m_state = State::Text;
        break;
    default:
        break; // bell and the rest show nothing
    }
}

void ConsoleScreen::FinishCsi(unsigned char final) {
    // Sequences with private markers or intermediates mean something else even with the same final
    // byte. Colours and other movements end here without effect.
    if (!m_csiPlain)
        return;
    if (final == 'A')
        CursorUp(m_params.front());
    else if (final == 'K')
        EraseInLine(m_params.front());
}

void ConsoleScreen::Put(char32_t c) {
    // The wrap waits for the next character, so a full row followed by a line feed does not leave
    // an empty row behind.
    if (m_cursorColumn >= kMaxColumns)
        LineFeed();
    std::u32string& row = Row();
    if (m_cursorColumn < row.size()) {
        row[m_cursorColumn] = c;
    } else {
        // A tab can place the cursor past the row's end; blanks fill the gap.
        row.append(m_cursorColumn - row.size(), U' ');
        row.push_back(c);
    }
    ++m_cursorColumn;
    Touch(m_cursorRow);
}

void ConsoleScreen::LineFeed() {
    // A row is added just from the last one. After CursorUp, a line feed moves down onto the
    // existing row and leaves its text.
    if (m_cursorRow + 1 == m_first + m_rows.size()) {
        m_rows.emplace_back();
        if (m_rows.size() > m_maxLines) {
            m_rows.pop_front();
            ++m_first;
        }
    }
    ++m_cursorRow;
    m_cursorColumn = 0;
}

void ConsoleScreen::CursorUp(int count) {
    const std::uint64_t up = static_cast<std::uint64_t>(std::max(count, 1));
    // A count of 0 moves one row. Comparing the distance first avoids unsigned wrap-around: with
    // m_first 10 and the cursor on 12, going up 5 stops at 10.
    m_cursorRow = m_cursorRow - m_first > up ? m_cursorRow - up : m_first;
}

void ConsoleScreen::EraseInLine(int mode) {
    std::u32string& row = Row();
    if (mode == 0) {
        if (m_cursorColumn < row.size())
            row.resize(m_cursorColumn);
    } else if (mode == 1) {
        // This mode erases up to and including the cursor: "abcdef" at column 2 becomes three
        // blanks and "def".
        if (m_cursorColumn + 1 >= row.size())
            row.clear();
        else
            std::fill_n(row.begin(), m_cursorColumn + 1, U' ');
    } else if (mode == 2) {
        row.clear();
    } else {
        return;
    }
    Touch(m_cursorRow);
}

std::u32string& ConsoleScreen::Row() {
    // Holds because the cursor stays between m_first and the last row: CursorUp stops at m_first,
    // and LineFeed adds a row before it steps past the end.
    return m_rows[static_cast<std::size_t>(m_cursorRow - m_first)];
}

void ConsoleScreen::Touch(std::uint64_t row) {
    m_firstChanged = std::min(m_firstChanged, row);
}

std::uint64_t ConsoleScreen::EndLine() const {
    const std::uint64_t end = m_first + m_rows.size();
    // A blank last row is usually just where the cursor waits after a line feed: "abc" and a line
    // feed make two rows, but the end is 1.
    return IsBlank(m_rows.back()) ? end - 1 : end;
}

std::string ConsoleScreen::Line(std::uint64_t number) const {
    // Numbers of dropped rows and those not reached yet give an empty text.
    if (number < m_first || number >= m_first + m_rows.size())
        return {};
    const std::u32string& row = m_rows[static_cast<std::size_t>(number - m_first)];
    const std::size_t last = row.find_last_not_of(U' ');
    return last == std::u32string::npos ? std::string()
                                        : ToUtf8(std::u32string_view(row).substr(0, last + 1));
}

std::vector<std::string> ConsoleScreen::Lines() const {
    std::vector<std::string> lines;
    for (std::uint64_t n = FirstLine(); n < EndLine(); ++n)
        lines.push_back(Line(n));
    return lines;
}

std::uint64_t ConsoleScreen::TakeFirstChanged() {
    const std::uint64_t end = EndLine();
    // Lines past the end reported last time are new, even if nothing was written on them.
    const std::uint64_t first = std::max(std::min({m_firstChanged, m_reportedEnd, end}), m_first);
    m_firstChanged = kNothingChanged;
    m_reportedEnd = end;
    return first;
}

std::string ConsoleScreen::LastNonEmptyLine() const {
    for (auto row = m_rows.rbegin(); row != m_rows.rend(); ++row) {
        const std::size_t first = row->find_first_not_of(U' ');
        // Blanks go at both ends here, whereas Line keeps the leading ones.
        if (first != std::u32string::npos)
            return ToUtf8(std::u32string_view(*row).substr(first, row->find_last_not_of(U' ') + 1 - first));
    }
    return {};
}

} // namespace vellomar
