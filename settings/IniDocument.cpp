#include "IniDocument.h"

#include "TextHelpers.h"
#include "Utf16Text.h"

#include <algorithm>

namespace vellomar {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
// Ctrl-Z, the old end-of-file mark, counts as a blank, as it does for Windows.
constexpr std::string_view kBlanks = " \t\v\f\x1A";

std::string_view Trim(std::string_view text) {
    return TrimmedOf(text, kBlanks);
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerCaseAscii(x) == LowerCaseAscii(y);
           });
}

// The section name when the line is a section header.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    const auto close = text.rfind(']');
    if (close == std::string_view::npos || close == 0)
        return std::nullopt;
    return Trim(text.substr(1, close - 1));
}

// Lines that begin so hold no key for placing new keys after; Windows still
// reads "; x = 1" as the key "; x".
bool IsComment(std::string_view line) {
    const std::string_view text = Trim(line);
    return !text.empty() && (text.front() == ';' || text.front() == '#');
}

// Position of the "=" when the line is a key line.
std::optional<std::size_t> KeySign(std::string_view line) {
    if (SectionName(line))
        return std::nullopt;
    const auto sign = line.find('=');
    if (sign == std::string_view::npos)
        return std::nullopt;
    return sign;
}

bool HasLineBreak(std::string_view text) {
    // A NUL would end the value on the next read.
    return text.find_first_of("\r\n") != std::string_view::npos || text.find('\0') != std::string_view::npos;
}

// The line end starting at text[at] (a CR or LF): CR LF, CR CR LF, LF or CR.
std::string_view LineEndAt(std::string_view text, std::size_t at) {
    for (const std::string_view end : {"\r\n", "\r\r\n", "\n"})
        if (text.substr(at).starts_with(end))
            return end;
    return "\r";
}

// A value in matching double or single quotes is read without them.
bool InMatchingQuotes(std::string_view value) {
    return value.size() >= 2 && value.front() == value.back() &&
           (value.front() == '"' || value.front() == '\'');
}

// Values that would not read back as written (outer blanks, outer quotes)
// are put in quotes, which the reader takes off again. Windows writes them
// bare and loses the blanks and quotes on the next read: a deliberate
// difference, so a typed tag comes back as typed.
std::string EncodeValue(std::string_view value) {
    const bool outerBlank = !value.empty() && Trim(value).size() != value.size();
    if (outerBlank || InMatchingQuotes(value))
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

} // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument document;
    std::string decoded;
    std::string_view text = bytes;
    if (bytes.starts_with(kUtf16LeBom)) {
        document.m_encoding = Encoding::Utf16Le;
        bytes.remove_prefix(kUtf16LeBom.size());
        if (bytes.size() % 2 != 0) {
            document.m_oddByte = bytes.back();
            bytes.remove_suffix(1);
        }
        decoded = Utf8FromUtf16Le(bytes);
        text = decoded;
    } else if (bytes.starts_with(kBom)) {
        document.m_bom = kBom;
        text.remove_prefix(kBom.size());
    }
    while (!text.empty()) {
        const auto at = text.find_first_of("\r\n");
        if (at == std::string_view::npos) {
            document.m_lines.push_back({std::string(text), ""});
            break;
        }
        const std::string_view end = LineEndAt(text, at);
        document.m_lines.push_back({std::string(text.substr(0, at)), std::string(end)});
        text.remove_prefix(at + end.size());
    }
    return document;
}

std::string IniDocument::Text() const {
    std::string text = m_bom;
    for (const Line& line : m_lines)
        text += line.Text + line.End;
    if (m_encoding == Encoding::Utf16Le)
        return std::string(kUtf16LeBom) + Utf16LeFromUtf8(text) + m_oddByte;
    return text;
}

std::string IniDocument::NewLineEnd() const {
    const auto count = [this](auto isEnd) { return std::count_if(m_lines.begin(), m_lines.end(), isEnd); };
    const auto crlf = count([](const Line& l) { return l.End == "\r\n" || l.End == "\r\r\n"; });
    const auto lf = count([](const Line& l) { return l.End == "\n"; });
    const auto cr = count([](const Line& l) { return l.End == "\r"; });
    if (cr > crlf && cr > lf)
        return "\r";
    if (crlf != lf)
        return crlf > lf ? "\r\n" : "\n";
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

std::size_t IniDocument::FindSection(std::string_view section) const {
    const std::string_view wanted = Trim(section);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const auto name = SectionName(m_lines[i].Text);
        if (name && SameName(*name, wanted))
            return i;
    }
    return m_lines.size();
}

std::size_t IniDocument::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < m_lines.size() && !SectionName(m_lines[i].Text))
        ++i;
    return i;
}

void IniDocument::EnsureLineEnd(std::size_t index) {
    if (m_lines[index].End.empty())
        m_lines[index].End = NewLineEnd();
}

std::optional<std::string> IniDocument::Read(std::string_view section, std::string_view key) const {
    const std::size_t header = FindSection(section);
    if (header == m_lines.size())
        return std::nullopt;
    const std::string_view wanted = Trim(key);
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const std::string_view line = m_lines[i].Text;
        const auto sign = KeySign(line);
        if (!sign || !SameName(Trim(line.substr(0, *sign)), wanted))
            continue;
        std::string_view value = Trim(line.substr(*sign + 1));
        if (InMatchingQuotes(value))
            value = value.substr(1, value.size() - 2);
        // Windows hands the value over as a C string: it ends at a NUL.
        value = value.substr(0, value.find('\0'));
        return std::string(CutToBytes(value, kIniValueLimit));
    }
    return std::nullopt;
}

bool IniDocument::Write(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view name = Trim(key);
    const std::string_view sectionName = Trim(section);
    if (name.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        name.find('=') != std::string_view::npos || sectionName.find(']') != std::string_view::npos ||
        name.front() == '[') {
        m_refused.push_back("[" + std::string(sectionName) + "] " + std::string(name));
        return false;
    }
    const std::string encoded = EncodeValue(value);

    const std::size_t header = FindSection(sectionName);
    if (header == m_lines.size()) {
        const std::string end = NewLineEnd();
        if (!m_lines.empty()) {
            EnsureLineEnd(m_lines.size() - 1);
            if (!Trim(m_lines.back().Text).empty())
                m_lines.push_back({"", end});
        }
        m_lines.push_back({"[" + std::string(sectionName) + "]", end});
        m_lines.push_back({std::string(name) + "=" + encoded, end});
        return true;
    }

    const std::size_t end = SectionEnd(header);
    std::size_t lastContent = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        const std::string_view line = m_lines[i].Text;
        const auto sign = KeySign(line);
        if (sign && SameName(Trim(line.substr(0, *sign)), name)) {
            // Keep the key's own spelling and the blanks around "=". A line
            // without a value keeps all of its blanks, so "Album = " stays as
            // it is when it is written empty again.
            const auto valueStart = line.find_first_not_of(kBlanks, *sign + 1);
            const std::size_t keep = valueStart == std::string_view::npos ? line.size() : valueStart;
            m_lines[i].Text = std::string(line.substr(0, keep)) + encoded;
            return true;
        }
        if (!Trim(line).empty() && !IsComment(line))
            lastContent = i;
    }
    // New keys go after the section's last key, ahead of the blank lines and
    // comments that usually lead into the next section.
    EnsureLineEnd(lastContent);
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(lastContent) + 1,
                   {std::string(name) + "=" + encoded, NewLineEnd()});
    return true;
}

} // namespace vellomar
