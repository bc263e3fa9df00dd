// An existing OUT loses nothing when it is replaced or when replacing it
// fails: not its bytes on a full disk or at the file size limit, nor its ACL,
// extended attributes, owner, group or mode; and every name a file can have
// can be an OUT. The tests that need a full disk, ACLs or extended attributes
// mount a small tmpfs of their own in a private mount namespace, and are
// skipped, with the reason, where that is not allowed.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// A tmpfs mounted on a fresh folder for the life of the object, in a mount
// namespace of this test program's own, which the programs it runs share.
class Tmpfs {
  public:
    explicit Tmpfs(const std::string& options) {
        static bool inOwnNamespace = false;
        if (!inOwnNamespace) {
            if (::unshare(CLONE_NEWNS) != 0) {
                whyNot_ = std::string("a mount namespace of its own is not allowed here (") +
                          std::strerror(errno) + "); the test needs root";
                return;
            }
            // Nothing mounted here reaches the system's namespace.
            if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                whyNot_ = std::string("cannot make the mounts private: ") + std::strerror(errno);
                return;
            }
            inOwnNamespace = true;
        }
        if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
            whyNot_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~Tmpfs() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    // Why there is no tmpfs; empty when there is.
    const std::string& WhyNot() const { return whyNot_; }
    const std::string& path() const { return dir_.path(); }
    std::string File(const std::string& name) const { return dir_.File(name); }

  private:
    TempDir dir_;
    bool mounted_ = false;
    std::string whyNot_;
};

#define SKIP_WITHOUT(tmpfs) \
    if (!(tmpfs).WhyNot().empty()) GTEST_SKIP() << (tmpfs).WhyNot()

// Whether the file system holding `path` has no room left.
bool Full(const std::string& path) {
    struct statvfs st {};
    return ::statvfs(path.c_str(), &st) == 0 && st.f_bavail == 0;
}

// The program run as nobody, with TMPDIR set.
ProgramResult RunAsNobody(const std::string& tmpdir, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/env",   "TMPDIR=" + tmpdir, "/usr/bin/setpriv",
                                  "--reuid=65534",  "--regid=65534",    "--clear-groups",
                                  BMPFX_CLI_COMMAND};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

// A file OUT with two hard links is copied over in place. On a disk with
// room for the new file beside it but not for its copy, OUT keeps its old
// bytes: the room is reserved before a byte of OUT changes.
TEST(KeptFiles, AFullDiskLeavesAnOutCopiedInPlaceAsItWas) {
    const Tmpfs tmpfs("size=2m,mode=0755");
    SKIP_WITHOUT(tmpfs);
    const TempDir dir;
    const std::string big = dir.File("big.bmp");
    ASSERT_TRUE(VariedCanvas(400, 384).SaveAtDepth(big.c_str(), 24));  // 460,854 bytes
    const std::string keep = tmpfs.File("keep.bmp");
    ASSERT_TRUE(VariedCanvas(30, 20).SaveAtDepth(keep.c_str(), 24));
    const Bytes old = ReadFileBytes(keep);
    ASSERT_EQ(::link(keep.c_str(), tmpfs.File("keep2.bmp").c_str()), 0);
    WriteFileBytes(tmpfs.File("filler"), Bytes(1200 * 1024, 0));

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"convert", big, keep}, {"apply", big, keep, "negate"}, {"noise", big, keep}}) {
        const ProgramResult run = RunBmpfx(args);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_EQ(run.err, "bmpfx: cannot write " + keep + ": no space left on device\n")
            << args[0];
        EXPECT_EQ(ReadFileBytes(keep), old) << args[0];
        EXPECT_EQ(NamesIn(tmpfs.path()),
                  (std::vector<std::string>{"filler", "keep.bmp", "keep2.bmp"}))
            << args[0];
    }
}

// A file in a folder its user cannot write is prepared in TMPDIR and copied
// over in place: a full disk leaves it as it was too.
TEST(KeptFiles, AFullDiskLeavesAnOutInALockedFolderAsItWas) {
    if (::geteuid() != 0 || !FileExists("/usr/bin/setpriv")) {
        GTEST_SKIP() << "needs root, to mount a tmpfs and act as nobody with setpriv";
    }
    const Tmpfs tmpfs("size=2m,mode=0755");
    SKIP_WITHOUT(tmpfs);
    const TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string big = dir.File("big.bmp");
    ASSERT_TRUE(VariedCanvas(400, 384).SaveAtDepth(big.c_str(), 24));
    ASSERT_EQ(::chmod(big.c_str(), 0644), 0);
    const TempDir temporary;
    ASSERT_EQ(::chmod(temporary.path().c_str(), 0777), 0);
    // Root's folder: nobody may write the file in it, but not make one there.
    const std::string locked = tmpfs.File("locked");
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    const std::string out = locked + "/out.bmp";
    ASSERT_TRUE(VariedCanvas(30, 20).SaveAtDepth(out.c_str(), 24));
    ASSERT_EQ(::chmod(out.c_str(), 0666), 0);
    const Bytes old = ReadFileBytes(out);
    WriteFileBytes(tmpfs.File("filler"), Bytes(1700 * 1024, 0));

    const ProgramResult run = RunAsNobody(temporary.path(), {"convert", big, out});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "bmpfx: cannot write " + out + ": no space left on device\n");
    EXPECT_EQ(ReadFileBytes(out), old);
    EXPECT_EQ(NamesIn(locked), (std::vector<std::string>{"out.bmp"}));
    EXPECT_TRUE(NamesIn(temporary.path()).empty());
}

// An access ACL as system.posix_acl_access holds it: a version, then a tag,
// permissions and ID for each entry.
Bytes Acl(const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>>& entries) {
    Bytes bytes;
    Put32(bytes, 2);
    for (const auto& [tag, permissions, id] : entries) {
        Put16(bytes, tag);
        Put16(bytes, permissions);
        Put32(bytes, id);
    }
    return bytes;
}

constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10,
                        kOther = 0x20;
constexpr std::uint32_t kNoId = 0xFFFFFFFF;

// user::rw-, user:nobody:rw-, group::r--, mask::rw-, other::r--.
const Bytes kNobodyMayWrite = Acl({{kUserObj, 6, kNoId},
                                   {kUser, 6, 65534},
                                   {kGroupObj, 4, kNoId},
                                   {kMask, 6, kNoId},
                                   {kOther, 4, kNoId}});

// Every extended attribute of a file, ACLs included, by name.
std::map<std::string, Bytes> AttributesOf(const std::string& path) {
    std::map<std::string, Bytes> attributes;
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    EXPECT_GE(size, 0) << path << ": " << std::strerror(errno);
    if (size <= 0) return attributes;
    std::string names(static_cast<std::size_t>(size), '\0');
    names.resize(static_cast<std::size_t>(
        std::max<ssize_t>(::listxattr(path.c_str(), names.data(), names.size()), 0)));
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = std::min(names.find('\0', at), names.size());
        const std::string name = names.substr(at, end - at);
        at = end + 1;
        const ssize_t length = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        EXPECT_GE(length, 0) << path << " " << name;
        Bytes value(static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
        if (!value.empty()) {
            const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
            EXPECT_EQ(got, length) << path << " " << name;
        }
        attributes[name] = value;
    }
    return attributes;
}

bool SetAttribute(const std::string& path, const char* name, const Bytes& value) {
    return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// A replaced OUT keeps its ACL and extended attributes, and so its rights:
// the named user keeps its entry, and the group does not gain the mask's
// rights. One that had no ACL gets none from its folder's default ACL.
TEST(KeptFiles, AReplacedFileKeepsItsAclAndExtendedAttributes) {
    const Tmpfs tmpfs("size=16m,mode=0755");
    SKIP_WITHOUT(tmpfs);
    const TempDir dir;
    const std::string input = dir.File("in.bmp");
    ASSERT_TRUE(VariedCanvas(30, 20).Save(input.c_str()));
    const std::string reference = dir.File("reference.bmp");
    ASSERT_EQ(RunBmpfx({"apply", input, reference, "negate"}).exitCode, 0);

    const std::string out = tmpfs.File("acl.bmp");
    WriteFileBytes(out, {'o', 'l', 'd'});
    ASSERT_EQ(::chmod(out.c_str(), 0644), 0);
    if (!SetAttribute(out, "system.posix_acl_access", kNobodyMayWrite)) {
        GTEST_SKIP() << "this system's tmpfs takes no ACL: " << std::strerror(errno);
    }
    if (!SetAttribute(out, "user.comment", {'k', 'e', 'p', 't'})) {
        GTEST_SKIP() << "this system's tmpfs takes no user attributes: " << std::strerror(errno);
    }
    const auto attributes = AttributesOf(out);
    ASSERT_EQ(attributes.size(), 2u);
    const mode_t mode = StatOf(out).st_mode;
    const ProgramResult run = RunBmpfx({"apply", input, out, "negate"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(reference));
    EXPECT_EQ(AttributesOf(out), attributes);
    EXPECT_EQ(StatOf(out).st_mode, mode);
    EXPECT_EQ(StatOf(out).st_nlink, 1u) << "renamed into place, not copied";

    const std::string shared = tmpfs.File("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_TRUE(SetAttribute(shared, "system.posix_acl_default", kNobodyMayWrite));
    const std::string plain = shared + "/plain.bmp";
    WriteFileBytes(plain, {'o', 'l', 'd'});
    ASSERT_EQ(::removexattr(plain.c_str(), "system.posix_acl_access"), 0);
    ASSERT_EQ(::chmod(plain.c_str(), 0640), 0);
    const ProgramResult inShared = RunBmpfx({"apply", input, plain, "negate"});
    EXPECT_EQ(inShared.exitCode, 0) << inShared.err;
    EXPECT_TRUE(AttributesOf(plain).empty());
    EXPECT_EQ(StatOf(plain).st_mode & 07777, 0640u);
    EXPECT_EQ(NamesIn(shared), (std::vector<std::string>{"plain.bmp"}));
}

// A new file in a set-group-ID folder takes the folder's group; a file
// replaced there keeps its own.
TEST(KeptFiles, ASetGroupIdFolderLeavesTheGroupOfAReplacedFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another group";
    const TempDir dir;
    const std::string input = dir.File("in.bmp");
    ASSERT_TRUE(VariedCanvas(30, 20).Save(input.c_str()));
    const std::string shared = dir.File("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chown(shared.c_str(), 0, 65534), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
    const std::string out = shared + "/out.bmp";
    WriteFileBytes(out, {'o', 'l', 'd'});
    ASSERT_EQ(::chown(out.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    const ProgramResult run = RunBmpfx({"apply", input, out, "negate"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const struct stat st = StatOf(out);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Under `ulimit -f` a write past the limit fails with "file too large", as
// any failed write does: exit 1, OUT as it was, and no temporary file, beside
// OUT or in TMPDIR.
TEST(KeptFiles, TheFileSizeLimitFailsTheWriteAndLeavesNoTemporaryFile) {
    const TempDir dir;
    const std::string big = dir.File("big.bmp");
    ASSERT_TRUE(VariedCanvas(200, 200).SaveAtDepth(big.c_str(), 24));  // 120,054 bytes
    const std::string temporary = dir.File("tmp");
    ASSERT_EQ(::mkdir(temporary.c_str(), 0755), 0);
    const std::string out = dir.File("out.bmp");
    const Bytes old{'o', 'l', 'd'};
    WriteFileBytes(out, old);
    for (const std::string& command :
         {"convert " + big + " " + out, "convert " + big + " - > /dev/null",
          "apply " + big + " " + out + " negate", "fun " + big + " " + out + " 0"}) {
        const ProgramResult run =
            RunBmpfxShell("ulimit -f 100; TMPDIR=" + temporary + " \"$BMPFX\" " + command);
        EXPECT_EQ(run.exitCode, 1) << command << ": " << run.err;
        EXPECT_TRUE(Contains(run.err, "file too large")) << command << ": " << run.err;
        EXPECT_EQ(ReadFileBytes(out), old) << command;
        EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"big.bmp", "out.bmp", "tmp"}))
            << command;
        EXPECT_TRUE(NamesIn(temporary).empty()) << command;
    }
}

// Names of up to 255 bytes, the most a file system allows, can be written,
// replaced by a rename and copied over in place: the temporary file's name
// takes only the start of a long one.
TEST(KeptFiles, EveryNameUpTo255BytesCanBeAnOut) {
    const TempDir dir;
    const std::string input = dir.File("in.bmp");
    ASSERT_TRUE(VariedCanvas(30, 20).Save(input.c_str()));
    const std::string reference = dir.File("reference.bmp");
    ASSERT_EQ(RunBmpfx({"apply", input, reference, "negate"}).exitCode, 0);
    std::vector<std::string> names;
    for (const std::size_t length : {225, 226, 240, 255})
        names.push_back(std::string(length - 4, 'n') + ".bmp");
    // 254 bytes of two-byte characters: cut between characters.
    std::string accents;
    for (int i = 0; i < 125; ++i)
        accents += "\xC3\xA9";
    names.push_back(accents + ".bmp");
    for (const std::string& name : names) {
        const std::string out = dir.File(name);
        const ProgramResult created = RunBmpfx({"apply", input, out, "negate"});
        EXPECT_EQ(created.exitCode, 0) << name.size() << ": " << created.err;
        const ProgramResult renamed = RunBmpfx({"apply", input, out, "negate"});
        EXPECT_EQ(renamed.exitCode, 0) << name.size() << ": " << renamed.err;
        const std::string link = dir.File("link.bmp");
        ASSERT_EQ(::link(out.c_str(), link.c_str()), 0);
        const ProgramResult copied = RunBmpfx({"apply", input, out, "negate"});
        EXPECT_EQ(copied.exitCode, 0) << name.size() << ": " << copied.err;
        EXPECT_EQ(ReadFileBytes(link), ReadFileBytes(reference)) << name.size();
        std::vector<std::string> expected{"in.bmp", "link.bmp", name, "reference.bmp"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(NamesIn(dir.path()), expected) << "no temporary file is left";
        ::unlink(link.c_str());
        ::unlink(out.c_str());
    }
}

// The temporary file is named ".NAME.<random>.tmp", NAME being the first 225
// bytes (at most) of OUT's name: what the manual page gives for cleaning up
// after a SIGKILL. Seen here while the program waits for a reader of the
// FIFO it writes, its file ready in TMPDIR.
TEST(KeptFiles, TheTemporaryNameStartsWithTheStartOfOut) {
    const TempDir dir;
    const std::string input = dir.File("in.bmp");
    ASSERT_TRUE(VariedCanvas(30, 20).Save(input.c_str()));
    const std::string reference = dir.File("reference.bmp");
    ASSERT_EQ(RunBmpfx({"convert", input, reference}).exitCode, 0);
    const std::string temporary = dir.File("tmp");
    ASSERT_EQ(::mkdir(temporary.c_str(), 0755), 0);
    const std::string name = std::string(246, 'f') + ".bmp";
    const std::string fifo = dir.File(name);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string seen = dir.File("seen.txt");
    const std::string got = dir.File("got.bmp");
    const ProgramResult run = RunBmpfxShell(
        "TMPDIR=" + temporary + " \"$BMPFX\" convert " + input + " " + fifo + " & pid=$!; " +
        "for i in $(seq 1 2000); do [ -n \"$(ls -A " + temporary +
        ")\" ] && break; kill -0 $pid 2>/dev/null || break; sleep 0.01; done; " + "ls -A " +
        temporary + " > " + seen + "; if kill -0 $pid 2>/dev/null; then timeout 60 cat " + fifo +
        " > " + got + "; fi; wait $pid");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const Bytes listing = ReadFileBytes(seen);
    const std::string temporaryName(listing.begin(), listing.end());
    EXPECT_TRUE(temporaryName.starts_with("." + name.substr(0, 225) + "."))
        << temporaryName << " (" << temporaryName.size() << " bytes)";
    EXPECT_TRUE(temporaryName.ends_with(".tmp\n")) << temporaryName;
    EXPECT_LE(temporaryName.size(), 256u) << temporaryName;
    EXPECT_EQ(ReadFileBytes(got), ReadFileBytes(reference));
    EXPECT_TRUE(NamesIn(temporary).empty());
}

// TMPDIR on a full file system takes an empty file but not an image: the
// file for standard output is prepared in /tmp instead, with a warning.
TEST(KeptFiles, AFullTmpdirFallsBackToTmp) {
    const Tmpfs tmpfs("size=1m,mode=0755");
    SKIP_WITHOUT(tmpfs);
    WriteFileBytes(tmpfs.File("filler"), Bytes(2 * 1024 * 1024, 0));
    ASSERT_TRUE(Full(tmpfs.path()));
    const TempDir dir;
    const std::string input = dir.File("in.bmp");
    ASSERT_TRUE(VariedCanvas(300, 200).Save(input.c_str()));
    const std::string reference = dir.File("reference.bmp");
    ASSERT_EQ(RunBmpfx({"apply", input, reference, "negate"}).exitCode, 0);
    const std::string got = dir.File("got.bmp");
    const ProgramResult run = RunBmpfxShell("TMPDIR=" + tmpfs.path() + " \"$BMPFX\" apply " +
                                            input + " - negate | cat > " + got);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "bmpfx: warning: TMPDIR=" + tmpfs.path() +
                           " cannot take a temporary file (no space left on device); using /tmp\n");
    EXPECT_EQ(ReadFileBytes(got), ReadFileBytes(reference));
    EXPECT_EQ(NamesIn(tmpfs.path()), (std::vector<std::string>{"filler"}));
}

}  // namespace
}  // namespace bmpfx::testing
