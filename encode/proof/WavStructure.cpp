#include "WavStructure.h"

#include "BufferedFile.h"
#include "EncodeMessages.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vellomar {
namespace {

std::uint64_t Le64(const unsigned char* b) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | b[i];
    return value;
}

std::uint32_t Le32(const unsigned char* b) {
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

std::uint16_t Le16(const unsigned char* b) {
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

// The sizes a streaming writer puts in a RIFF header it cannot come back to.
bool IsStreamingPlaceholder(std::uint64_t size) {
    return size >= 0x7FFF0000u && size <= 0x80000000u;
}

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kMsAdpcm = 2;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kALaw = 6;
constexpr std::uint16_t kMuLaw = 7;
constexpr std::uint16_t kImaAdpcm = 0x11;
constexpr std::uint16_t kGsm610 = 0x31;
constexpr std::uint16_t kExtensible = 0xFFFE;

// The walk jumps from chunk header to chunk header and takes a few bytes at
// each: through the file's buffer, most of them come from one read.
bool ReadWhole(BufferedFile& file, std::uint64_t offset, unsigned char* into, std::size_t size) {
    return file.ReadAt(offset, into, size) == size;
}

struct Chunk {
    std::array<char, 4> Id{};
    std::uint32_t Size = 0;
    std::uint64_t Offset = 0; // of its header

    std::uint64_t Body() const { return Offset + 8; }
    std::uint64_t End() const { return Body() + Size; } // without a pad byte
    bool Is(const char* id) const { return std::memcmp(Id.data(), id, 4) == 0; }
    std::string Name() const { return std::string(Id.data(), 4); }
};

std::optional<Chunk> ChunkAt(BufferedFile& file, std::uint64_t offset) {
    unsigned char b[8];
    if (offset + 8 > file.Size() || !ReadWhole(file, offset, b, sizeof b))
        return std::nullopt;
    Chunk chunk;
    std::memcpy(chunk.Id.data(), b, 4);
    chunk.Size = Le32(b + 4);
    chunk.Offset = offset;
    return chunk;
}

// Chunk ids are four printable ASCII characters; audio bytes rarely are,
// and zeros never. A chunk must end inside the file.
bool Plausible(const Chunk& chunk, std::uint64_t fileSize) {
    for (const char c : chunk.Id)
        if (c < 0x20 || c > 0x7E)
            return false;
    return chunk.End() <= fileSize;
}

bool PlausibleAt(BufferedFile& file, std::uint64_t offset) {
    const auto chunk = ChunkAt(file, offset);
    return chunk && Plausible(*chunk, file.Size());
}

// Where the chunk after one that ends at `end` begins. An odd-sized chunk
// is followed by a pad byte, but some writers leave it out: the next chunk
// is looked for where the pad byte would be, too.
std::uint64_t NextChunkAfter(BufferedFile& file, std::uint64_t end) {
    if (end % 2 == 0 || end >= file.Size())
        return end;
    if (end + 1 == file.Size() || PlausibleAt(file, end + 1) || !PlausibleAt(file, end))
        return end + 1;
    return end;
}

// Zero bytes after the last chunk are padding (some writers round a file
// up to a block of the disk): a few kilobytes of them, nothing else.
constexpr std::uint64_t kMostPaddingBytes = 64 * 1024;

bool OnlyZerosFrom(BufferedFile& file, std::uint64_t offset) {
    if (file.Size() - offset > kMostPaddingBytes)
        return false;
    unsigned char b[4096];
    while (offset < file.Size()) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof b, file.Size() - offset));
        if (!ReadWhole(file, offset, b, size))
            return false;
        for (std::size_t i = 0; i < size; ++i)
            if (b[i] != 0)
                return false;
        offset += size;
    }
    return true;
}

// From offset to the end of the file lies nothing but whole chunks, and
// perhaps zero padding after them.
bool OnlyChunksFrom(BufferedFile& file, std::uint64_t offset) {
    while (offset < file.Size()) {
        const auto chunk = ChunkAt(file, offset);
        if (!chunk || !Plausible(*chunk, file.Size()))
            return OnlyZerosFrom(file, offset);
        offset = NextChunkAfter(file, chunk->End());
    }
    return true;
}

bool AudioChunk(const Chunk& chunk) {
    for (const char* id : {"fmt ", "fact", "data", "ds64", "JUNK", "junk", "PAD ", "FLLR"})
        if (chunk.Is(id))
            return true;
    return false;
}

// The format description; an empty text when it is taken, else why not.
std::string ReadFormat(BufferedFile& file, const Chunk& chunk, WavFormat& format) {
    unsigned char b[40] = {};
    if (chunk.Size < 16 || !ReadWhole(file, chunk.Body(), b, chunk.Size < sizeof b ? chunk.Size : sizeof b))
        return WavFormatTooShort();
    format.Tag = Le16(b);
    format.Channels = Le16(b + 2);
    format.SampleRate = static_cast<int>(Le32(b + 4));
    format.BytesPerSecond = Le32(b + 8);
    const std::uint16_t blockAlign = Le16(b + 12);
    format.BitsPerSample = Le16(b + 14);
    const std::uint16_t extraSize = chunk.Size >= 18 ? Le16(b + 16) : 0;
    if (format.Tag == kExtensible) {
        if (chunk.Size < 40 || extraSize < 22)
            return WavFormatTooShort();
        format.Tag = Le16(b + 24); // the first bytes of the sub-format GUID
    }
    if (format.Channels < 1 || format.SampleRate < 1)
        return WavFormatUnreadable(format.Tag, format.Channels, format.SampleRate, format.BitsPerSample);
    if (format.IsPcmLike()) {
        const int sampleBytes = (format.BitsPerSample + 7) / 8;
        const bool knownSize = format.Tag == kFloat ? (sampleBytes == 4 || sampleBytes == 8)
                               : format.Tag == kPcm ? (sampleBytes >= 1 && sampleBytes <= 4)
                                                    : sampleBytes == 1;
        if (!knownSize)
            return WavFormatUnreadable(format.Tag, format.Channels, format.SampleRate, format.BitsPerSample);
        format.BlockBytes = static_cast<std::uint32_t>(format.Channels * sampleBytes);
        format.FramesPerBlock = 1;
        return {};
    }
    if (blockAlign == 0)
        return WavFormatUnreadable(format.Tag, format.Channels, format.SampleRate, format.BitsPerSample);
    format.BlockBytes = blockAlign;
    // ADPCM formats say how many frames a block holds; GSM 6.10 always holds 320.
    if ((format.Tag == kImaAdpcm || format.Tag == kMsAdpcm) && chunk.Size >= 20 && extraSize >= 2)
        format.FramesPerBlock = Le16(b + 18);
    else if (format.Tag == kGsm610)
        format.FramesPerBlock = 320;
    return {};
}

// The RF64 header's data size, from its ds64 chunk, which comes first.
std::optional<std::uint64_t> Rf64DataSize(BufferedFile& file, std::string& refusal) {
    const auto ds64 = ChunkAt(file, 12);
    unsigned char b[24];
    if (!ds64 || !ds64->Is("ds64") || ds64->Size < 24 || !Plausible(*ds64, file.Size()) ||
        !ReadWhole(file, ds64->Body(), b, sizeof b)) {
        refusal = Tr(kWavNoDs64);
        return std::nullopt;
    }
    return Le64(b + 8);
}

} // namespace

bool WavFormat::IsPcmLike() const {
    return Tag == kPcm || Tag == kFloat || Tag == kALaw || Tag == kMuLaw;
}

std::optional<std::int64_t> WavFormat::FramesIn(std::uint64_t bytes) const {
    if (BlockBytes == 0 || FramesPerBlock == 0)
        return std::nullopt;
    return static_cast<std::int64_t>(bytes / BlockBytes * FramesPerBlock);
}

double WavFormat::SecondsOf(std::uint64_t bytes) const {
    if (const auto frames = FramesIn(bytes); frames && SampleRate > 0)
        return static_cast<double>(*frames) / SampleRate;
    return BytesPerSecond > 0 ? static_cast<double>(bytes) / BytesPerSecond : 0.0;
}

bool WavStructure::ClaimDisagrees() const {
    if (!ClaimedDataBytes || Format.BlockBytes == 0)
        return false;
    return *ClaimedDataBytes / Format.BlockBytes != HeldDataBytes / Format.BlockBytes;
}

// Chunk headers and the format sit in the first few kilobytes as a rule.
constexpr std::size_t kHeaderBuffer = 4096;

WavStructure ReadWavStructure(const std::string& path) {
    BufferedFile file(path, kHeaderBuffer);
    return ReadWavStructure(file);
}

WavStructure ReadWavStructure(BufferedFile& file) {
    WavStructure wav;
    unsigned char riff[12];
    if (!file.IsOpen() || !ReadWhole(file, 0, riff, sizeof riff) || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return wav;
    const bool rf64 = std::memcmp(riff, "RF64", 4) == 0;
    if (!rf64 && std::memcmp(riff, "RIFF", 4) != 0)
        return wav;
    wav.IsRiffWave = true;
    std::optional<std::uint64_t> rf64DataSize;
    if (rf64 && !(rf64DataSize = Rf64DataSize(file, wav.Refusal)))
        return wav;

    bool haveFormat = false;
    bool haveData = false;
    wav.OnlyAudioChunks = true;
    std::uint64_t offset = 12;
    while (offset + 8 <= file.Size()) {
        const auto chunk = ChunkAt(file, offset);
        if (!chunk) {
            wav.Refusal = WavChunkUnreadable(offset);
            return wav;
        }
        wav.OnlyAudioChunks = wav.OnlyAudioChunks && AudioChunk(*chunk);
        if (chunk->Is("data")) {
            if (haveData) {
                wav.Refusal = Tr(kWavTwoDataChunks);
                return wav;
            }
            haveData = true;
            const std::uint64_t held = file.Size() - chunk->Body();
            std::optional<std::uint64_t> claimed = chunk->Size;
            if (rf64 && chunk->Size == 0xFFFFFFFF)
                claimed = *rf64DataSize;
            // Writers that never came back to fill in the size leave 0 or
            // 0xFFFFFFFF (an RF64 writer 0 in its ds64 chunk); one writing
            // into a pipe (espeak-ng --stdout) a placeholder near 2 GiB in
            // both the RIFF and the data size, far beyond the file. A
            // plausible size beyond the file is a copy cut short, and stays.
            if (claimed == 0u || claimed == 0xFFFFFFFFu ||
                (!rf64 && IsStreamingPlaceholder(*claimed) && IsStreamingPlaceholder(Le32(riff + 4)) &&
                 *claimed > held))
                claimed.reset();
            wav.ClaimedDataBytes = claimed;
            const std::uint64_t end = claimed ? chunk->Body() + *claimed : file.Size();
            // The claim holds where it ends inside the file and only whole
            // chunks follow it; otherwise the audio runs to the end of the
            // file, as a writer that was cut short or lied about it left it.
            if (!claimed || *claimed > held || !OnlyChunksFrom(file, NextChunkAfter(file, end))) {
                wav.HeldDataBytes = held;
                break;
            }
            wav.HeldDataBytes = *claimed;
            offset = NextChunkAfter(file, end);
            continue;
        }
        if (!Plausible(*chunk, file.Size()) && OnlyZerosFrom(file, offset))
            break; // padding after the last chunk
        if (!Plausible(*chunk, file.Size())) {
            wav.Refusal = WavChunkPastEnd(chunk->Name(), offset);
            return wav;
        }
        if (chunk->Is("fmt ")) {
            if (haveFormat) {
                wav.Refusal = Tr(kWavTwoFormatChunks);
                return wav;
            }
            haveFormat = true;
            if (std::string why = ReadFormat(file, *chunk, wav.Format); !why.empty()) {
                wav.Refusal = std::move(why);
                return wav;
            }
        }
        offset = NextChunkAfter(file, chunk->End());
    }
    if (!haveFormat)
        wav.Refusal = Tr(kWavNoFormatChunk);
    else if (!haveData)
        wav.Refusal = Tr(kWavNoDataChunk);
    return wav;
}

bool WavHoldsOnlyAudio(const std::string& path) {
    const WavStructure wav = ReadWavStructure(path);
    // A data size a writer never filled in, or one that disagrees with the
    // file, hides what follows: a tag may be there.
    return wav.Taken() && wav.OnlyAudioChunks && wav.ClaimedDataBytes &&
           *wav.ClaimedDataBytes == wav.HeldDataBytes;
}

} // namespace vellomar
