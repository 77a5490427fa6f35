#pragma once

// The run's report as JSON Lines: one object per file, written and flushed
// as the file is booked, so that a run killed at any moment leaves a file of
// whole lines, one for each file that had finished. Both front ends feed it
// from IRunQueueHost::FileBooked.

#include "RunQueue.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace vellomar {

// The text as a JSON string literal, quotes included. Bytes that are not
// UTF-8 (a path is bytes) become U+FFFD, so every JSON reader takes the line.
std::string JsonString(std::string_view text);

// The text holds nothing but well-formed UTF-8 (no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
bool IsWellFormedUtf8(std::string_view text);

// The result as the report names it: "encoded", "failed", "queued twice",
// "already encoded".
std::string_view ReportResultName(BookedFile::Result result);

// The result with a failed file told apart by what became of its source:
// "failed" (kept), "left to another run" (the live run holding its MP3 name
// may still take it), "gone" (another run took it); else the result's name.
std::string_view ReportOutcomeName(const BookedFile& file);
inline constexpr const char* kLeftToAnotherRunOutcome = "left to another run";
inline constexpr const char* kGoneOutcome = "gone";

// Average bitrate in kbit/s of an MP3 of that many bytes holding that many
// seconds of audio; 0 when either is unknown or zero.
double AverageKbps(std::uint64_t mp3Bytes, double audioSeconds);

// One report line for the file, "\n" included. Keys: "source", "mp3",
// "result", "outcome", "reason", "deleted", "audio_seconds", "seconds_taken",
// "mp3_bytes", "bitrate_kbps" (null where unknown); a path that is not
// well-formed UTF-8 also gets its exact bytes in hex ("source_hex",
// "mp3_hex"), since its text had to change.
std::string ReportLine(const BookedFile& file);

class JsonLinesReport {
public:
    // Creates the report (an existing file is emptied); nothing and the
    // system's reason in `error` when it cannot.
    static std::unique_ptr<JsonLinesReport> Create(const std::string& path, std::string& error);

    // Writes the file's line and flushes it to the system before returning.
    // False once a line could not be written; the report then ends with the
    // last line that was, and takes no more.
    bool Add(const BookedFile& file);

    const std::string& Path() const { return m_path; }
    // Why a line could not be written, or "".
    const std::string& Error() const { return m_error; }

private:
    explicit JsonLinesReport(std::string path);

    std::string m_path;
    std::ofstream m_file;
    std::uintmax_t m_written = 0; // bytes of whole lines
    std::string m_error;
};

} // namespace vellomar
