#include "RecordingLength.h"

#include "EncodeMessages.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#ifdef _WIN32
// sndfile.h declares sf_wchar_open only when this is defined before it is included, and the
// declaration needs the Windows types.
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#include <windows.h>
#endif
#include <sndfile.h>

namespace vellomar {
namespace {

std::uint32_t Le32(const unsigned char* b) {
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

std::uint16_t Le16(const unsigned char* b) {
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

bool ReadAt(std::ifstream& file, std::uint64_t offset, unsigned char* into, std::size_t size) {
    file.clear();
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(file.gcount()) == size;
}

struct ChunkHeader {
    std::array<char, 4> Id{};
    std::uint32_t Size = 0;
};

std::optional<ChunkHeader> ChunkAt(std::ifstream& file, std::uint64_t offset) {
    unsigned char b[8];
    if (!ReadAt(file, offset, b, sizeof b))
        return std::nullopt;
    ChunkHeader header;
    std::memcpy(header.Id.data(), b, 4);
    header.Size = Le32(b + 4);
    return header;
}

bool IdIs(const ChunkHeader& header, const char* id) {
    return std::memcmp(header.Id.data(), id, 4) == 0;
}

std::uint64_t Padded(std::uint32_t size) {
    return std::uint64_t(size) + (size & 1);
}

// Chunk ids are four printable ASCII characters; audio bytes rarely are, and
// zeros never.
bool PlausibleChunk(const ChunkHeader& header, std::uint64_t offset, std::uint64_t fileSize) {
    for (const char c : header.Id)
        if (c < 0x20 || c > 0x7E)
            return false;
    return offset + 8 + Padded(header.Size) <= fileSize;
}

// From offset to the end of the file lies nothing but well-formed chunks.
bool OnlyChunksFrom(std::ifstream& file, std::uint64_t offset, std::uint64_t fileSize) {
    while (offset < fileSize) {
        const auto header = ChunkAt(file, offset);
        if (!header || !PlausibleChunk(*header, offset, fileSize))
            return false;
        offset += 8 + Padded(header->Size);
    }
    return true;
}

// Formats whose block align is exactly one frame; compressed ones (ADPCM and
// the like) pack many frames into a block and are left to libsndfile.
bool FramePerBlock(std::uint16_t formatTag) {
    return formatTag == 1 || formatTag == 3 || formatTag == 6 || formatTag == 7;
}

constexpr std::uint16_t kExtensible = 0xFFFE;

struct WavFormat {
    int SampleRate = 0;
    std::uint16_t BlockAlign = 0;
};

std::optional<WavFormat> ReadFormat(std::ifstream& file, std::uint64_t bodyOffset, std::uint32_t size) {
    unsigned char b[40] = {};
    if (size < 16 || !ReadAt(file, bodyOffset, b, size < sizeof b ? size : sizeof b))
        return std::nullopt;
    std::uint16_t tag = Le16(b);
    if (tag == kExtensible) {
        if (size < 40)
            return std::nullopt;
        tag = Le16(b + 24); // the first bytes of the sub-format GUID
    }
    WavFormat format{static_cast<int>(Le32(b + 4)), Le16(b + 12)};
    if (!FramePerBlock(tag) || format.SampleRate <= 0 || format.BlockAlign == 0)
        return std::nullopt;
    return format;
}

// Our own reading of a RIFF/WAVE file; nullopt leaves the file to libsndfile.
std::optional<RecordingLength> LengthOfWav(std::ifstream& file, std::uint64_t fileSize) {
    unsigned char riff[12];
    if (!ReadAt(file, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;

    std::optional<WavFormat> format;
    std::optional<std::uint64_t> dataBytes;
    std::uint64_t offset = 12;
    while (offset + 8 <= fileSize) {
        const auto header = ChunkAt(file, offset);
        if (!header)
            return std::nullopt;
        const std::uint64_t body = offset + 8;
        if (IdIs(*header, "data")) {
            const std::uint64_t held = fileSize - body;
            const std::uint64_t next = body + Padded(header->Size);
            // Writers that never came back to fill in the size leave 0 or
            // 0xFFFFFFFF; a size cut short leaves audio where chunks should be.
            // In each case the audio runs to the end of the file. A size that
            // ends exactly at the end of the file (pad byte missing) is kept.
            const bool claimedSizeHolds = header->Size != 0 && header->Size != 0xFFFFFFFF &&
                                          header->Size <= held &&
                                          (next >= fileSize || OnlyChunksFrom(file, next, fileSize));
            if (!claimedSizeHolds) {
                dataBytes = held;
                break;
            }
            dataBytes = header->Size;
            offset = next;
            continue;
        }
        if (!PlausibleChunk(*header, offset, fileSize))
            return std::nullopt;
        if (IdIs(*header, "fmt ")) {
            format = ReadFormat(file, body, header->Size);
            if (!format)
                return std::nullopt;
        }
        offset = body + Padded(header->Size);
    }
    if (!format || !dataBytes)
        return std::nullopt;
    RecordingLength length;
    length.Known = true;
    length.SampleRate = format->SampleRate;
    length.Frames = static_cast<std::int64_t>(*dataBytes / format->BlockAlign); // whole blocks only
    return length;
}

// Chunks that hold audio or describe it, or pad the file.
bool AudioChunk(const ChunkHeader& header) {
    for (const char* id : {"fmt ", "fact", "data", "JUNK", "junk", "PAD ", "FLLR"})
        if (IdIs(header, id))
            return true;
    return false;
}

bool OpenUnbuffered(std::ifstream& file, const std::filesystem::path& path) {
    // The readers jump from chunk header to chunk header, and a buffer would
    // be filled anew (8 KiB) for each few bytes they take.
    file.rdbuf()->pubsetbuf(nullptr, 0);
    file.open(path, std::ios::binary);
    return static_cast<bool>(file);
}

RecordingLength LengthThroughSndfile(const std::string& path) {
    SF_INFO info{};
#ifdef _WIN32
    SNDFILE* file = sf_wchar_open(std::filesystem::u8path(path).wstring().c_str(), SFM_READ, &info);
#else
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
#endif
    RecordingLength length;
    if (file == nullptr) {
        length.Error = UnreadableRecording(sf_strerror(nullptr));
        return length;
    }
    sf_close(file);
    if (info.samplerate <= 0 || info.frames < 0) {
        length.Error = UnreadableRecording("no sample rate or length");
        return length;
    }
    length.Known = true;
    length.Frames = info.frames;
    length.SampleRate = info.samplerate;
    return length;
}

} // namespace

double RecordingLength::Seconds() const {
    return SampleRate > 0 ? static_cast<double>(Frames) / SampleRate : 0.0;
}

RecordingLength LengthOfRecording(const std::string& path) {
    const std::filesystem::path fsPath = std::filesystem::u8path(path);
    std::ifstream file;
    if (!OpenUnbuffered(file, fsPath)) {
        RecordingLength length;
        length.Error = CannotOpenRecording(std::strerror(errno));
        return length;
    }
    std::error_code error;
    const std::uintmax_t fileSize = std::filesystem::file_size(fsPath, error);
    if (!error)
        if (auto wav = LengthOfWav(file, fileSize))
            return *wav;
    return LengthThroughSndfile(path);
}

bool WavHoldsOnlyAudio(const std::string& path) {
    const std::filesystem::path fsPath = std::filesystem::u8path(path);
    std::ifstream file;
    std::error_code error;
    const std::uintmax_t fileSize = std::filesystem::file_size(fsPath, error);
    unsigned char riff[12];
    if (error || !OpenUnbuffered(file, fsPath) || !ReadAt(file, 0, riff, sizeof riff) ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;
    for (std::uint64_t offset = 12; offset < fileSize;) {
        const auto header = ChunkAt(file, offset);
        // A chunk cut short, or a data size a writer never filled in, hides
        // what follows: a tag may be there.
        if (!header || !AudioChunk(*header) || !PlausibleChunk(*header, offset, fileSize) ||
            (IdIs(*header, "data") && header->Size == 0))
            return false;
        offset += 8 + Padded(header->Size);
    }
    return true;
}

} // namespace vellomar
