/*
 * Creates, publishes and cleans up temporaries on POSIX systems, and moves replaced files to the
 * desktop's trash. A temporary is created exclusively, flushed, hard-linked to its final name and
 * then loses its first name; where links are not possible, a rename that refuses an existing name
 * takes over. The trash is chosen on the file's own disk so that a plain rename can move the file
 * there. RemoveDeadTemporaries reads host and pid back from the names that CreateTemporaryOutput
 * gave.
 */
#include "OutputPublication.h"

#include "DurableDelete.h"
#include "TextHelpers.h"
#include "Translation.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vellomar {
namespace {

namespace fs = std::filesystem;

// A bare file name has an empty parent, which the system calls would refuse; "." stands for the
// current folder.
std::string FolderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

std::string FileNameOf(const std::string& path) {
    return fs::path(path).filename().string();
}

std::string Joined(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / name).string();
}

bool FolderGone(const std::string& path) {
    struct stat info {};
    // ENOTDIR counts as gone too: something on the way is no longer a folder. Other failures, such
    // as a lack of rights, do not.
    return ::stat(FolderOf(path).c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}


// Published although the call failed: on NFS a link whose reply was lost
// is retried and reports the name as taken, by our own file.
bool LinkedAfterAll(const std::string& temporaryPath, const std::string& mp3Path) {
    struct stat temporary {}, published {};
    // The temporary must have exactly two names, and the MP3's name must be the same inode on the
    // same device. lstat() keeps a symbolic link that merely points to the temporary from passing
    // as the second name.
    return ::stat(temporaryPath.c_str(), &temporary) == 0 && temporary.st_nlink == 2 &&
           ::lstat(mp3Path.c_str(), &published) == 0 && published.st_dev == temporary.st_dev &&
           published.st_ino == temporary.st_ino;
}

// --- The desktop's trash, as the freedesktop.org trash specification lays it out.

std::string PercentEncoded(std::string_view path) {
    // Works byte by byte, so a space (0x20) becomes "%20" and a character of several bytes becomes
    // several such groups. Slashes stay, as they separate the folders of the path.
    static const char* hex = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            encoded += c;
        else
            encoded.append("%").append(1, hex[byte >> 4]).append(1, hex[byte & 0x0F]);
    }
    return encoded;
}

bool IsOwnFolder(const std::string& path) {
    struct stat info {};
    // lstat() refuses a symbolic link even when it leads to a folder of this user, so the trash
    // cannot be diverted elsewhere.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

bool MakeOwnFolder(const std::string& path) {
    // An existing entry is no failure yet, but it may be a file, a link or another user's folder;
    // the check below decides.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return IsOwnFolder(path);
}

// Makes the folders of a path that are missing, each for this user alone.
bool MakeOwnFolders(const fs::path& path) {
    std::error_code error;
    if (fs::is_directory(path, error))
        return true;
    // Parents come first, by recursion that ends at an existing folder or at the root, whose
    // parent is itself.
    if (path.has_parent_path() && path.parent_path() != path && !MakeOwnFolders(path.parent_path()))
        return false;
    // EEXIST is accepted because another process may make the same folder in between.
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

struct TrashPlace {
    std::string Folder;   // holding files/ and info/
    std::string BasePath; // paths in the info files are relative to it; "" for absolute
};

std::string DataHome() {
    // A relative value is passed over, as it would mean another folder for each working directory.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return data;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.local/share";
    return {};
}

// The home trash where it is on the file's disk, else the trash at the top of that disk.
bool FindTrash(const std::string& absoluteFolder, dev_t device, TrashPlace& place) {
    if (const std::string data = DataHome(); !data.empty()) {
        const std::string trash = data + "/Trash";
        struct stat info {};
        // rename() cannot move a file between devices, so the home trash serves just files on its
        // own disk.
        if (MakeOwnFolders(trash) && ::stat(trash.c_str(), &info) == 0 && info.st_dev == device) {
            place = {trash, {}};
            return true;
        }
    }
    // The top folder of the disk: the highest folder above the file on the same device.
    fs::path top = absoluteFolder;
    // For a file in "/mnt/usb/a" on a disk mounted at "/mnt/usb", the walk ends at "/mnt/usb",
    // because "/mnt" is on another device. The root ends it as well, being its own parent.
    for (;;) {
        const fs::path up = top.parent_path();
        struct stat info {};
        if (up == top || ::stat(up.c_str(), &info) != 0 || info.st_dev != device)
            break;
        top = up;
    }
    const std::string uid = std::to_string(::getuid());
    const std::string shared = (top / ".Trash").string();
    struct stat info {};
    // The shared folder counts when it is a real folder with the sticky bit, which keeps users
    // from removing or renaming each other's entries. Each user has a folder named by uid inside
    // it.
    if (::lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
        const std::string own = shared + "/" + uid;
        if (MakeOwnFolder(own)) {
            place = {own, top.string()};
            return true;
        }
    }
    // Without a usable shared folder, the user gets a separate one at the top of the disk.
    const std::string own = (top / (".Trash-" + uid)).string();
    if (MakeOwnFolder(own)) {
        place = {own, top.string()};
        return true;
    }
    return false;
}

std::string NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

} // namespace

std::string ThisHost() {
    char name[256] = {};
    // One byte less than the buffer is offered, so the text stays terminated even when a long name
    // is cut.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    std::string host = name;
    // '@' marks where the host begins in a temporary's name, and '/' cannot be part of a file
    // name. RemoveDeadTemporaries compares with this same altered form, so both sides match.
    for (char& c : host)
        if (c == '/' || c == '@')
            c = '_';
    return std::string(CutToBytes(host, 64));
}

TemporaryOutput CreateTemporaryOutput(const std::string& mp3Path) {
    // Shared by all threads of the process, which thus get different numbers under the same pid.
    static std::atomic<int> counter{0};
    TemporaryOutput output;
    const std::string folder = FolderOf(mp3Path);
    const std::string host = ThisHost();
    // Room for the marker, the numbers and the host within a file name's 255 bytes.
    const std::string name(CutToBytes(FileNameOf(mp3Path), 255 - 48 - host.size()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = Joined(folder, TemporaryNameFor(name, ::getpid(), ++counter, host));
        // O_EXCL makes the call fail on an existing entry, so a file of another run is not opened
        // or emptied. The mode is narrowed by the umask and stays with the file once it is
        // published.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            ::close(fd);
            output.Path = path;
            return output;
        }
        // Just a taken name is worth another number; any other error would come back at each
        // attempt.
        if (errno != EEXIST) {
            output.Error = std::strerror(errno);
            output.FolderMissing = errno == ENOENT || errno == ENOTDIR;
            return output;
        }
    }
    output.Error = std::strerror(EEXIST);
    return output;
}

Publication PublishWithoutReplacing(const std::string& temporaryPath, const std::string& mp3Path) {
    Publication publication;
    // The data goes to the disk before the name appears, so that a power cut cannot leave the
    // final name on unwritten content.
    if (std::string error = Fsync(temporaryPath, 0); !error.empty()) {
        publication.Error = error;
        publication.FolderMissing = FolderGone(temporaryPath);
        return publication;
    }
    if (::link(temporaryPath.c_str(), mp3Path.c_str()) != 0) {
        const int error = errno;
        // When the link turns out to be there after all, control falls through to the removal of
        // the temporary name and the call counts as a success.
        if (error == EEXIST && !LinkedAfterAll(temporaryPath, mp3Path)) {
            publication.NameTaken = true;
            return publication;
        }
        if (error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS) {
            // A disk without hard links: a rename that refuses an existing name.
            if (::renameat2(AT_FDCWD, temporaryPath.c_str(), AT_FDCWD, mp3Path.c_str(), RENAME_NOREPLACE) != 0) {
                const int renameError = errno;
                publication.NameTaken = renameError == EEXIST;
                if (!publication.NameTaken)
                    publication.Error = std::strerror(renameError);
                return publication;
            }
        } else if (error != EEXIST) {
            publication.Error = std::strerror(error);
            publication.FolderMissing = FolderGone(mp3Path);
            return publication;
        }
    }
    ::unlink(temporaryPath.c_str()); // gone already after a rename; a leftover name only after a link
    // From here the MP3 has its name, so a failed unlink or folder flush does not turn the result
    // into a failure.
    publication.Published = true;
    // The new name reaches the disk with its folder; the run flushes both again before a WAV goes.
    (void)Fsync(FolderOf(mp3Path), O_DIRECTORY);
    return publication;
}

std::string MoveToTrash(const std::string& path) {
    struct stat file {};
    if (::lstat(path.c_str(), &file) != 0)
        return std::strerror(errno);
    // Folders and special files such as devices or pipes are refused; a symbolic link is accepted
    // and moved itself.
    if (!S_ISREG(file.st_mode) && !S_ISLNK(file.st_mode))
        return std::strerror(S_ISDIR(file.st_mode) ? EISDIR : EINVAL);
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error).lexically_normal();
    if (error)
        return error.message();
    // Just the folder is resolved. The last element is left alone, since resolving it would turn a
    // link into the file it leads to.
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), error);
    TrashPlace place;
    if (error || !FindTrash(folder.string(), file.st_dev, place))
        return Tr("there is no trash on its disk that this user can write");
    const std::string files = place.Folder + "/files", info = place.Folder + "/info";
    if (!MakeOwnFolder(files) || !MakeOwnFolder(info))
        return Tr("the trash on its disk cannot be written");
    // A trash at the top of a disk stores paths relative to that top, which stay right when the
    // disk is mounted elsewhere: "/mnt/usb/music/a.mp3" becomes "music/a.mp3". The home trash
    // stores the absolute path.
    const std::string shownPath =
        place.BasePath.empty() ? (folder / absolute.filename()).string()
                               : fs::relative(folder / absolute.filename(), place.BasePath, error).string();
    const fs::path name = absolute.filename();
    const std::string stem = name.stem().string(), ending = name.extension().string();
    for (int number = 1; number < 10000; ++number) {
        // The names tried are "a.mp3", "a.2.mp3", "a.3.mp3" and so on, which keeps the extension
        // at the end.
        const std::string trashed = number == 1 ? name.string() : stem + "." + std::to_string(number) + ending;
        const std::string infoPath = info + "/" + trashed + ".trashinfo";
        // The info file is made exclusively first: it reserves the name in the trash.
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::strerror(errno);
        }
        const std::string text = "[Trash Info]\nPath=" + PercentEncoded(shownPath) +
                                 "\nDeletionDate=" + NowText() + "\n";
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        // Kept now because close() and unlink() may change errno.
        const int writeError = errno;
        ::close(fd);
        struct stat there {};
        const std::string target = files + "/" + trashed;
        // rename() would replace a file left in files/ without an info file. The reservation is
        // therefore given back and the next number tried.
        if (!written || ::lstat(target.c_str(), &there) == 0) {
            ::unlink(infoPath.c_str());
            if (!written)
                return std::strerror(writeError);
            continue;
        }
        // If the move fails, the info file goes again, so the trash shows no entry without a file.
        if (::rename(path.c_str(), target.c_str()) != 0) {
            const int renameError = errno;
            ::unlink(infoPath.c_str());
            return std::strerror(renameError);
        }
        (void)Fsync(files, O_DIRECTORY);
        (void)Fsync(FolderOf(path), O_DIRECTORY);
        return {};
    }
    return std::strerror(EEXIST);
}

bool DiskIsFull(const std::string& folder) {
    struct statvfs disk {};
    // A failed query answers "not full": the caller is told of a full disk just when that is
    // known.
    if (::statvfs(folder.c_str(), &disk) != 0)
        return false;
    // Root may write into the blocks kept back for it.
    const unsigned long long blocks = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
    // f_bfree and f_bavail count in units of f_frsize. With units of 4096 bytes, 15 free ones
    // (61440) are full and 16 (65536) are not.
    return blocks * disk.f_frsize < 64 * 1024;
}

int RemoveDeadTemporaries(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return 0;
    const std::string host = ThisHost();
    const long self = ::getpid();
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        TemporaryName parts;
        // A pid means something just on the machine that gave it, so the host is compared before
        // the process is looked up.
        if (!ParseTemporaryName(entry->d_name, parts) || parts.Host != host || parts.Pid == self)
            continue;
        // Only a run that is surely gone: no process of that number is there at all.
        if (::kill(static_cast<pid_t>(parts.Pid), 0) == 0 || errno != ESRCH)
            continue;
        if (::unlinkat(::dirfd(listing), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

} // namespace vellomar
