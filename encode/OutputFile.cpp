/*
 * Tells whether an encoder pass wrote its output, whether that output begins like an MP3, and
 * removes it when the pass came to nothing. A stamp taken before the pass is compared with one
 * taken after it, so the first must exist before the encoder starts. Only the leading bytes are
 * looked at here, which says nothing about the rest of the file.
 */
#include "OutputFile.h"

#include <chrono>
#include <fstream>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vellomar {
namespace {

std::filesystem::path PathOf(const std::string& text) {
    return std::filesystem::u8path(text);
}

std::filesystem::path Normalised(const std::string& text) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(PathOf(text), error);
    if (error)
        path = PathOf(text);
    return path.lexically_normal();
}

// ID3v2: "ID3", a major version 2 to 4, a revision byte, flags, and a size of
// four bytes of seven bits each.
bool Id3v2Header(const unsigned char* b, std::size_t size) {
    if (size < 10 || b[0] != 'I' || b[1] != 'D' || b[2] != '3')
        return false;
    if (b[3] < 2 || b[3] > 4 || b[4] == 0xFF)
        return false;
    for (int i = 6; i < 10; ++i)
        if (b[i] & 0x80)
            return false;
    return true;
}

// MPEG audio: eleven sync bits, then no reserved version, layer, bitrate or
// sampling rate.
bool FrameHeader(const unsigned char* b, std::size_t size) {
    if (size < 4 || b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return false;
    const int version = (b[1] >> 3) & 0x03;
    const int layer = (b[1] >> 1) & 0x03;
    const int bitrate = (b[2] >> 4) & 0x0F;
    const int sampling = (b[2] >> 2) & 0x03;
    // FF FB 90 gives version 3, layer 1, bitrate 9, sampling 0 and passes; FF F1, as AAC in ADTS
    // begins, has layer 0 and fails.
    return version != 1 && layer != 0 && bitrate != 0x0F && sampling != 3;
}

} // namespace

FileStamp StampOf(const std::string& path) {
    FileStamp stamp;
#ifdef _WIN32
    std::error_code error;
    const std::filesystem::path file = PathOf(path);
    if (!std::filesystem::is_regular_file(file, error) || error)
        return stamp;
    stamp.Exists = true;
    stamp.Size = std::filesystem::file_size(file, error);
    stamp.Modified = std::filesystem::last_write_time(file, error);
#else
    // One stat for all of it: a run takes two stamps of every MP3.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    stamp.Exists = true;
    stamp.Size = static_cast<std::uintmax_t>(info.st_size);
    // The nanoseconds are kept so that a rewrite to the same size within one second can still
    // change the stamp.
    const std::chrono::nanoseconds sinceEpoch =
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    stamp.Modified = std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(sinceEpoch));
    stamp.Device = static_cast<std::uint64_t>(info.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(info.st_ino);
#endif
    return stamp;
}

bool WrittenBetween(const FileStamp& before, const FileStamp& after) {
    // An older file left untouched has equal stamps and doesn't count as written, nor does one
    // that is gone afterwards.
    return after.Exists && !(before == after);
}

bool BeginsLikeMp3Bytes(const unsigned char* bytes, std::size_t size) {
    return Id3v2Header(bytes, size) || FrameHeader(bytes, size);
}

bool BeginsLikeMp3(const std::string& path) {
    std::ifstream file;
    file.rdbuf()->pubsetbuf(nullptr, 0); // ten bytes are read, not a buffer's worth
    file.open(PathOf(path), std::ios::binary);
    unsigned char head[10] = {};
    file.read(reinterpret_cast<char*>(head), sizeof head);
    // A missing or empty file yields a count of 0, which both checks refuse; four to nine bytes
    // can pass only as a frame header.
    return BeginsLikeMp3Bytes(head, static_cast<std::size_t>(file.gcount()));
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    const bool aExists = std::filesystem::exists(PathOf(a), error);
    const bool bExists = std::filesystem::exists(PathOf(b), error);
    if (aExists && bExists) {
        // Sees through links, which a comparison of texts would miss. If it fails, or neither file
        // exists, the normalised paths decide.
        const bool same = std::filesystem::equivalent(PathOf(a), PathOf(b), error);
        if (!error)
            return same;
    } else if (aExists != bExists) {
        return false; // one file cannot be there and missing at once
    }
    return Normalised(a) == Normalised(b);
}

bool RemoveFile(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(PathOf(path), error);
    // A file that was already missing counts as removed, since remove reports no error for it.
    return !error && !std::filesystem::exists(PathOf(path), error);
}

void RemoveWhatThePassWrote(const std::string& mp3Path, const std::string& sourcePath,
                            const FileStamp& before) {
    // Both conditions guard a deletion: an earlier MP3 the encoder never touched stays, and so
    // does the source when the output path leads to it.
    if (WrittenBetween(before, StampOf(mp3Path)) && !SameFile(mp3Path, sourcePath))
        RemoveFile(mp3Path);
}

} // namespace vellomar
