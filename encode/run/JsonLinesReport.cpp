/*
 * Turns each booked file into one line of JSON and appends it to a report that is kept to whole
 * lines. Add() builds the text with ReportLine(), which escapes strings through JsonString() and
 * writes unknown figures as null, then writes and flushes it. The count of bytes written in whole
 * lines is what a failed write is cut back to, and the first error ends the report for good. UTF-8
 * is checked by one decoder, shared by the escaping and by the choice to add a path's bytes in
 * hex.
 */
#include "JsonLinesReport.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace vellomar {
namespace {

// The length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    // Unsigned, so that bytes from 0x80 up compare as 128 to 255 where char is signed.
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    // 0xC0 and 0xC1 could only begin overlong forms, and 0x80 to 0xBF are continuation bytes; both
    // fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // The size is tested first, so a sequence cut off by the end of the text is refused before its
    // second byte is read.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    return length;
}

std::string Hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += digits[b >> 4];
        hex += digits[b & 0x0F];
    }
    return hex;
}

// Seconds with millisecond digits, the same in every locale; null for none.
std::string JsonNumber(std::optional<double> value, int decimals) {
    // JSON has no literal for NaN or infinity.
    if (!value || !std::isfinite(*value))
        return "null";
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, *value, std::chars_format::fixed, decimals);
    // A value too long for the buffer ends here: 1e70 in fixed notation needs 71 digits before the
    // point.
    if (error != std::errc())
        return "null";
    return std::string(text, end);
}

// The system's reason for the last failed call; an input/output error where it gave none.
std::string SystemReason() {
    // Callers set errno to 0 before the stream call, so a 0 here means that the call failed
    // without setting it.
    const int code = errno != 0 ? errno : EIO;
    return std::error_code(code, std::generic_category()).message();
}

} // namespace

bool IsWellFormedUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string JsonString(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        // One replacement per byte, not per broken sequence: a text ending in E2 82 gives two, as
        // neither byte begins a whole sequence.
        if (length == 0) {
            json += "\xEF\xBF\xBD"; // U+FFFD for a byte that begins no well-formed sequence
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '\r') {
            json += "\\r";
        } else if (c == '\t') {
            json += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            json += "\\u00";
            json += digits[c >> 4];
            json += digits[c & 0x0F];
        } else {
            // Printable ASCII and whole multi-byte sequences are copied unchanged.
            json.append(text.substr(i, length));
        }
        i += length;
    }
    return json + "\"";
}

std::string_view ReportResultName(BookedFile::Result result) {
    switch (result) {
    case BookedFile::Result::Encoded:
        return "encoded";
    case BookedFile::Result::Failed:
        return "failed";
    case BookedFile::Result::QueuedTwice:
        return "queued twice";
    case BookedFile::Result::AlreadyEncoded:
        return "already encoded";
    }
    return "failed";
}

std::string_view ReportOutcomeName(const BookedFile& file) {
    if (file.Outcome != BookedFile::Result::Failed)
        return ReportResultName(file.Outcome);
    // Asked only of failed files; a source that was kept leaves the plain result name.
    switch (file.SourceAfterFailure()) {
    case BookedFile::FailedSource::Kept:
        break;
    case BookedFile::FailedSource::LeftToAnotherRun:
        return kLeftToAnotherRunOutcome;
    case BookedFile::FailedSource::Gone:
        return kGoneOutcome;
    }
    return "failed";
}

double AverageKbps(std::uint64_t mp3Bytes, double audioSeconds) {
    // Written as a negation so that NaN seconds give 0 too.
    if (mp3Bytes == 0 || !(audioSeconds > 0))
        return 0;
    // 2,400,000 bytes over 100 seconds are 19,200,000 bits, so 192 kbit/s.
    return static_cast<double>(mp3Bytes) * 8 / audioSeconds / 1000;
}

// JsonString() escapes line breaks inside paths and reasons, so the only raw one is the last
// character, and a reader can split the report on it.
std::string ReportLine(const BookedFile& file) {
    std::string line = "{\"source\":" + JsonString(file.WavPath);
    if (!IsWellFormedUtf8(file.WavPath))
        line += ",\"source_hex\":\"" + Hex(file.WavPath) + "\"";
    line += ",\"mp3\":" + JsonString(file.Mp3Path);
    if (!IsWellFormedUtf8(file.Mp3Path))
        line += ",\"mp3_hex\":\"" + Hex(file.Mp3Path) + "\"";
    line += ",\"result\":" + JsonString(ReportResultName(file.Outcome));
    line += ",\"outcome\":" + JsonString(ReportOutcomeName(file));
    line += ",\"reason\":" + (file.Reason.empty() ? std::string("null") : JsonString(file.Reason));
    line += std::string(",\"deleted\":") + (file.Deleted ? "true" : "false");
    line += ",\"audio_seconds\":" + JsonNumber(file.AudioSeconds, 3);
    line += ",\"seconds_taken\":" + JsonNumber(file.SecondsTaken, 3);
    line += ",\"mp3_bytes\":" + (file.Mp3Bytes ? std::to_string(*file.Mp3Bytes) : std::string("null"));
    // 0 stands for unknown here and is written as null below, never as a bitrate.
    const double kbps =
        file.Mp3Bytes && file.AudioSeconds ? AverageKbps(*file.Mp3Bytes, *file.AudioSeconds) : 0;
    line += ",\"bitrate_kbps\":" + (kbps > 0 ? JsonNumber(kbps, 1) : std::string("null"));
    return line + "}\n";
}

std::unique_ptr<JsonLinesReport> JsonLinesReport::Create(const std::string& path, std::string& error) {
    // Plain new, since the constructor is private and make_unique could not reach it. The buffer
    // is turned off before open(), as a library may ignore the request on a file already open.
    std::unique_ptr<JsonLinesReport> report(new JsonLinesReport(path));
    // Unbuffered: each line goes to the system in one write, whole.
    report->m_file.rdbuf()->pubsetbuf(nullptr, 0);
    errno = 0;
    report->m_file.open(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    if (!report->m_file) {
        error = SystemReason();
        return nullptr;
    }
    error.clear();
    return report;
}

JsonLinesReport::JsonLinesReport(std::string path) : m_path(std::move(path)) {}

bool JsonLinesReport::Add(const BookedFile& file) {
    if (!m_error.empty())
        return false;
    const std::string line = ReportLine(file);
    errno = 0;
    m_file.write(line.data(), static_cast<std::streamsize>(line.size()));
    m_file.flush();
    if (m_file) {
        // Counted only after the flush succeeded, so it marks the end of the last whole line.
        m_written += line.size();
        return true;
    }
    // Read before close() and resize_file(), whose own system calls could overwrite errno. Once
    // set, it makes each later Add() return at once.
    m_error = SystemReason();
    // A line written in part (a full disk) would leave a report no reader takes.
    m_file.close();
    std::error_code ignored;
    // With 600 bytes of whole lines and 100 of a broken one, the file is cut from 700 back to 600.
    // If the cut fails, the write's own error is still the one reported.
    std::filesystem::resize_file(std::filesystem::u8path(m_path), m_written, ignored);
    return false;
}

} // namespace vellomar
