#include "support/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "output_file_parts.h"
#include "support/files.h"
#include "support/system_error.h"
#include "support/temporary_file.h"
#include "support/termination_signals.h"

namespace bmpfx {
namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why a file came out short when the code that wrote it cannot say (the
// exports ignore a failed save, and a buffered stream may lose the error):
// asks the file system for the room the whole file takes, which fails with
// its reason ("no space left on device", "disk quota exceeded").
std::string WhyShort(const std::string& path) {
    const Descriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (file.get() < 0) return SystemErrorText(errno);
    struct stat st {};
    const off_t size = ::fstat(file.get(), &st) == 0 ? st.st_size : 0;
    // Without a header, room for a little more than there is.
    const off_t wanted = std::max<off_t>(static_cast<off_t>(DeclaredSize(file.get()).value_or(0)),
                                         size + (off_t{1} << 16));
    const int error = ::posix_fallocate(file.get(), 0, wanted);
    if (error != 0 && error != EOPNOTSUPP && error != EINVAL) return SystemErrorText(error);
    return "the file could not be written completely";
}

// The file must be as long as its header says, and with `flush` be on the disk.
std::optional<std::string> CheckAndFlush(const std::string& path, bool flush) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return SystemErrorText(errno);
    struct stat st {};
    const bool complete = ::fstat(file.get(), &st) == 0 &&
                          DeclaredSize(file.get()) == static_cast<std::uint64_t>(st.st_size);
    if (!complete) return WhyShort(path);
    if (flush && ::fsync(file.get()) != 0) return SystemErrorText(errno);
    return std::nullopt;
}

// The descriptor of this process that a path names: /dev/stdin, /dev/stdout,
// /dev/stderr, /dev/fd/N, and N under /proc/self/fd, /proc/thread-self/fd or
// /proc/PID/fd of this process. Nothing for any other path, or when N is not
// open.
std::optional<int> NamedDescriptor(std::string_view path) {
    constexpr std::array<std::string_view, 3> kStandard{"/dev/stdin", "/dev/stdout", "/dev/stderr"};
    std::optional<int> fd;
    for (int i = 0; i < 3; ++i) {
        if (path == kStandard[i]) fd = i;
    }
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string_view folder :
         {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
          std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
        if (!path.starts_with(folder)) continue;
        const std::string_view number = path.substr(folder.size());
        int n = -1;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
        if (error == std::errc() && end == number.data() + number.size() && n >= 0) fd = n;
    }
    if (fd && ::fcntl(*fd, F_GETFD) < 0) return std::nullopt;
    return fd;
}

// Where an output goes.
struct Destination {
    enum Kind {
        kDescriptor,  // "-" or a name of an open descriptor: written through it
        kInPlace,     // a device or a pipe: opened and written
        kFile,        // a regular file, or one to create
    };
    Kind kind = kFile;
    int fd = -1;       // kDescriptor
    std::string path;  // kInPlace and kFile: the final target, links followed
    bool exists = false;
    struct stat st {};  // of an existing target
};

// Follows a chain of symbolic links to what is finally written: a relative
// target is taken from the link's folder, a dangling link gives the path of
// the file to create, and a link to an open descriptor (/dev/stdout) that
// descriptor.
std::optional<Destination> Resolve(const std::string& out, std::string& reason) {
    Destination d;
    if (out == "-") {
        d.kind = Destination::kDescriptor;
        d.fd = STDOUT_FILENO;
        return d;
    }
    if (out.empty()) {
        reason = SystemErrorText(ENOENT);
        return std::nullopt;
    }
    std::string path = out;
    for (int hop = 0; hop < 40; ++hop) {
        if (const auto fd = NamedDescriptor(path)) {
            d.kind = Destination::kDescriptor;
            d.fd = *fd;
            return d;
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            d.path = path;
            d.exists = ::stat(path.c_str(), &d.st) == 0;
            if (!d.exists && errno != ENOENT) {
                reason = SystemErrorText(errno);
                return std::nullopt;
            }
            if (d.exists && S_ISDIR(d.st.st_mode)) {
                reason = "is a folder";
                return std::nullopt;
            }
            // Devices and pipes are written in place: renaming over
            // /dev/null as root would replace the device.
            if (d.exists && !S_ISREG(d.st.st_mode)) d.kind = Destination::kInPlace;
            return d;
        }
        std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
            reason = length < 0 ? SystemErrorText(errno) : "the link changed while it was read";
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    reason = SystemErrorText(ELOOP);
    return std::nullopt;
}

// Why the destination cannot take an image: a terminal, by descriptor or by name.
std::optional<std::string> TerminalProblem(const std::string& out, const Destination& d) {
    bool terminal = false;
    if (d.kind == Destination::kDescriptor) {
        terminal = ::isatty(d.fd) != 0;
    } else if (d.kind == Destination::kInPlace && S_ISCHR(d.st.st_mode)) {
        const Descriptor device(
            ::open(d.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        terminal = device.get() >= 0 && ::isatty(device.get()) != 0;
    }
    if (!terminal) return std::nullopt;
    return TerminalReason(out);
}

// Where a file prepared in the temporary folder failed: TMPDIR may be the
// file system that is full, not OUT's.
std::string InTemporaryFolder(const std::string& path) {
    return " (preparing it in the temporary folder " + FolderOf(path) + ")";
}

std::string WhyShortInTemporaryFolder(const std::string& path) {
    return WhyShort(path) + InTemporaryFolder(path);
}

// Writes through a temporary file in the temporary folder into a descriptor,
// a device or a pipe.
std::optional<std::string> WriteThrough(const Destination& d,
                                        const std::function<bool(const char* path)>& produce) {
    TemporaryFile temporary;
    const std::string name = d.kind == Destination::kDescriptor ? "bmpfx-stdout" : NameOf(d.path);
    if (const int error = temporary.CreateInTemporaryFolder(name)) {
        return "cannot create a temporary file: " + SystemErrorText(error);
    }
    if (!produce(temporary.path().c_str())) return WhyShortInTemporaryFolder(temporary.path());
    if (auto failure = CheckAndFlush(temporary.path(), false)) {
        return *failure + InTemporaryFolder(temporary.path());
    }
    if (d.kind == Destination::kDescriptor) return CopyInto(temporary.path(), d.fd);
    Descriptor target(::open(d.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (target.get() < 0) return SystemErrorText(errno);
    auto failure = CopyInto(temporary.path(), target.get());
    if (const int error = target.Close(); error != 0 && !failure) failure = SystemErrorText(error);
    return failure;
}

// Makes room for `size` bytes in the file without changing a byte of it or
// its size, so that a full disk or quota shows before the file is touched.
// Where the file system cannot reserve room, nothing: the copy goes ahead
// as before, and only a copy-on-write file system, which writes every block
// anew, can still run out of room during it.
std::optional<std::string> ReserveRoom(int target, off_t size) {
#if defined(__linux__) && defined(FALLOC_FL_KEEP_SIZE)
    if (size <= 0) return std::nullopt;
    for (;;) {
        if (::fallocate(target, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return std::nullopt;
        switch (errno) {
            case EINTR:
                continue;
            case EOPNOTSUPP:
            case ENOSYS:
            case EINVAL:
            case ENODEV:
            case ESPIPE:
                return std::nullopt;
            default:
                return SystemErrorText(errno);
        }
    }
#else
    (void)target;
    (void)size;
    return std::nullopt;
#endif
}

// Copies the finished file over an existing one, keeping its inode (and so
// its hard links, owner, permissions and extended attributes). The room the
// new bytes take is reserved first, so that a full disk leaves the file as
// it was. Signals wait until it is done; only a crash or SIGKILL in the
// middle (or a copy-on-write file system filling up) can leave it short.
std::optional<std::string> CopyOver(const std::string& from, int target, bool sync) {
    struct stat st {};
    if (::stat(from.c_str(), &st) != 0) return SystemErrorText(errno);
    if (auto failure = ReserveRoom(target, st.st_size)) return failure;
    const HoldTerminationSignals hold;
    if (::lseek(target, 0, SEEK_SET) != 0) return SystemErrorText(errno);
    if (auto failure = CopyInto(from, target)) return failure;
    const off_t end = ::lseek(target, 0, SEEK_CUR);
    if (end < 0 || ::ftruncate(target, end) != 0) return SystemErrorText(errno);
    if (sync && ::fsync(target) != 0) return SystemErrorText(errno);
    return std::nullopt;
}

// The names of a file's extended attributes (those the caller may see), as
// `list` (listxattr or flistxattr) gives them; none on a file system without
// them. False, with errno, when they cannot be read.
template <typename List>
bool AttributeNames(List list, std::vector<std::string>& names) {
    names.clear();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        std::string buffer(static_cast<std::size_t>(size), '\0');
        const ssize_t got = size > 0 ? list(buffer.data(), buffer.size()) : 0;
        if (got < 0) {
            if (errno == ERANGE) continue;  // one was added meanwhile
            return errno == ENOTSUP;
        }
        buffer.resize(static_cast<std::size_t>(got));
        for (std::size_t start = 0; start < buffer.size();) {
            const std::size_t end = std::min(buffer.find('\0', start), buffer.size());
            if (end > start) names.push_back(buffer.substr(start, end - start));
            start = end + 1;
        }
        return true;
    }
    errno = ERANGE;
    return false;
}

// The value of one attribute, as `get` (getxattr or fgetxattr) gives it;
// false, with errno (ENODATA when there is none), when it cannot be read.
template <typename Get>
bool AttributeValue(Get get, std::string& value) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return false;
        value.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t got = size > 0 ? get(value.data(), value.size()) : 0;
        if (got < 0) {
            if (errno == ERANGE) continue;
            return false;
        }
        value.resize(static_cast<std::size_t>(got));
        return true;
    }
    errno = ERANGE;
    return false;
}

// The attribute that holds a file's access ACL: put last, with the mode,
// since it may take away the owner's right to write the file.
constexpr const char* kAccessAcl = "system.posix_acl_access";

// What a replacement must take of the file it replaces besides its owner,
// group and mode: the access ACL, if it has one.
struct Identity {
    std::optional<std::string> acl;
};

// Gives the new file, still empty, the owner, group and extended attributes
// of the existing file at `d.path`, and removes any it has that the old one
// lacks (an ACL taken from the folder's default, say). The access ACL and
// the mode are kept in `identity` for FinishIdentity. False when any of it
// cannot be done: the file is then copied over in place instead.
bool BeginIdentity(const Destination& d, const std::string& path, Identity& identity) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0) return false;
    // A new file takes the folder's group in a set-group-ID folder.
    if ((st.st_uid != d.st.st_uid || st.st_gid != d.st.st_gid) &&
        ::fchown(file.get(), d.st.st_uid, d.st.st_gid) != 0) {
        return false;
    }
    const char* const target = d.path.c_str();
    std::vector<std::string> names;
    if (!AttributeNames([&](char* to, std::size_t n) { return ::listxattr(target, to, n); },
                        names)) {
        return false;
    }
    for (const std::string& name : names) {
        std::string value;
        if (!AttributeValue(
                [&](void* to, std::size_t n) { return ::getxattr(target, name.c_str(), to, n); },
                value)) {
            if (errno == ENODATA) continue;  // removed meanwhile
            return false;
        }
        if (name == kAccessAcl) {
            identity.acl = std::move(value);
            continue;
        }
        std::string current;
        if (AttributeValue(
                [&](void* to, std::size_t n) {
                    return ::fgetxattr(file.get(), name.c_str(), to, n);
                },
                current) &&
            current == value) {
            continue;  // a security label the new file has already
        }
        if (::fsetxattr(file.get(), name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    std::vector<std::string> own;
    if (!AttributeNames([&](char* to, std::size_t n) { return ::flistxattr(file.get(), to, n); },
                        own)) {
        return false;
    }
    for (const std::string& name : own) {
        if (name == kAccessAcl || std::find(names.begin(), names.end(), name) != names.end()) {
            continue;
        }
        if (::fremovexattr(file.get(), name.c_str()) != 0 && errno != ENODATA) return false;
    }
    return true;
}

// Gives the finished file the access ACL (or none) and the mode of the file
// it replaces, in that order: the mode's group bits are then the ACL's mask,
// as they were. After the owner, whose change clears set-ID bits. False when
// that cannot be done.
bool FinishIdentity(const Destination& d, const std::string& path, const Identity& identity) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return false;
    if (identity.acl) {
        if (::fsetxattr(file.get(), kAccessAcl, identity.acl->data(), identity.acl->size(), 0) !=
            0) {
            return false;
        }
    } else if (::fremovexattr(file.get(), kAccessAcl) != 0 && errno != ENODATA &&
               errno != ENOTSUP) {
        return false;
    }
    const mode_t mode = d.st.st_mode & 07777;
    if (::fchmod(file.get(), mode) == 0) return true;
    // A file system whose files all have one mode (vfat) refuses to change it.
    struct stat st {};
    return ::fstat(file.get(), &st) == 0 && (st.st_mode & 07777) == mode;
}

// Replaces or creates a regular file. A new file, and one whose identity a
// rename keeps (one link, in a writable folder, and an owner, group,
// extended attributes and ACL the new file can be given), is written beside
// it and renamed into place; any other is prepared beside it or in the
// temporary folder and copied over it in place.
std::optional<std::string> Replace(const Destination& d, bool sync,
                                   const std::function<bool(const char* path)>& produce) {
    const std::string folder = FolderOf(d.path);
    TemporaryFile temporary;
    const int besideError = temporary.Create(folder, NameOf(d.path));
    if (besideError != 0 && !d.exists) {
        return "cannot create a file in the folder " + folder + ": " + SystemErrorText(besideError);
    }
    bool rename = besideError == 0 && (!d.exists || d.st.st_nlink == 1);
    Identity identity;
    if (rename && d.exists) rename = BeginIdentity(d, temporary.path(), identity);
    // Checked before any work: a file copied over must take writing in place.
    auto target =
        std::make_unique<Descriptor>(rename ? -1 : ::open(d.path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!rename && target->get() < 0) return SystemErrorText(errno);
    if (besideError != 0) {
        if (const int error = temporary.CreateInTemporaryFolder(NameOf(d.path))) {
            return "cannot create a temporary file: " + SystemErrorText(error);
        }
        if (!produce(temporary.path().c_str())) return WhyShortInTemporaryFolder(temporary.path());
    } else if (!produce(temporary.path().c_str())) {
        return WhyShort(temporary.path());
    }
    if (auto failure = CheckAndFlush(temporary.path(), sync && rename)) return failure;
    if (rename && d.exists && !FinishIdentity(d, temporary.path(), identity)) {
        // Seldom: what could be given to the empty file could not be given
        // to the finished one. It is copied over in place after all.
        rename = false;
        target = std::make_unique<Descriptor>(::open(d.path.c_str(), O_WRONLY | O_CLOEXEC));
        if (target->get() < 0) return SystemErrorText(errno);
    }
    if (!rename) {
        auto failure = CopyOver(temporary.path(), target->get(), sync);
        if (const int error = target->Close(); error != 0 && !failure)
            failure = SystemErrorText(error);
        return failure;
    }
    const HoldTerminationSignals hold;
    if (::rename(temporary.path().c_str(), d.path.c_str()) != 0) return SystemErrorText(errno);
    temporary.Keep();
    return std::nullopt;
}

}  // namespace

std::optional<std::string> OutputProblem(const std::string& out) {
    std::string reason;
    const auto destination = Resolve(out, reason);
    if (!destination) return reason;
    return TerminalProblem(out, *destination);
}

std::optional<std::string> WriteOutputFile(const std::string& out, bool sync,
                                           const std::function<bool(const char* path)>& produce) {
    std::string reason;
    const auto destination = Resolve(out, reason);
    if (!destination) return reason;
    if (auto problem = TerminalProblem(out, *destination)) return problem;
    if (destination->kind == Destination::kFile) return Replace(*destination, sync, produce);
    return WriteThrough(*destination, produce);
}

}  // namespace bmpfx
