// Where an output goes: descriptors and devices written through, terminals
// refused, and a file replaced so that it keeps what its user relies on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

// A failed stat is recorded as a non-fatal test failure, and the zero-filled struct is returned so
// the caller can continue.
struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// SetUp writes an input and a reference produced by the CLI itself into an ordinary file; each
// test then compares output sent to other destinations against that reference.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(VariedCanvas(30, 20).Save(input.c_str()));
        ASSERT_EQ(RunBmpfx({"apply", input, reference, "edges"}).exitCode, 0);
    }
    // The program run as another user than root (nobody), for the rules that
    // permissions make; as the user itself when that is not root already.
    ProgramResult RunAsUser(const std::vector<std::string>& args) {
        std::vector<std::string> argv;
        // setpriv is used only under root; any other user already runs without root's permission
        // bypass, so the program is started directly.
        if (::geteuid() == 0) {
            argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        }
        argv.push_back(BMPFX_CLI_COMMAND);
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv);
    }
    TempDir dir;
    std::string input = dir.File("in.bmp");
    std::string reference = dir.File("reference.bmp");
};

TEST_F(FilesTest, NamesOfOpenDescriptorsAreWrittenThrough) {
    const std::string got = dir.File("got.bmp");
    // The shell's 3>&1 makes descriptor 3 a copy of the pipe as well, so all four names reach the
    // same pipe into cat.
    for (const std::string out : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "/dev/fd/3"}) {
        const ProgramResult run =
            RunBmpfxShell("\"$BMPFX\" apply " + input + " " + out + " edges 3>&1 | cat > " + got);
        EXPECT_EQ(run.exitCode, 0) << out << ": " << run.err;
        EXPECT_EQ(ReadFileBytes(got), ReadFileBytes(reference)) << out;
    }
    const ProgramResult substituted =
        RunBmpfxShell("\"$BMPFX\" apply " + input + " >(cat > " + got + ") edges; wait");
    EXPECT_EQ(substituted.exitCode, 0) << substituted.err;
    EXPECT_EQ(ReadFileBytes(got), ReadFileBytes(reference));
}

TEST_F(FilesTest, PipesByNameAreWrittenInPlace) {
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string got = dir.File("got.bmp");
    // cat is started in the background as the reader, because opening a FIFO for writing blocks
    // until a reader has opened it.
    const ProgramResult run = RunBmpfxShell("cat " + fifo + " > " + got + " & \"$BMPFX\" apply " +
                                            input + " " + fifo + " edges; wait");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(got), ReadFileBytes(reference));
    struct stat st = StatOf(fifo);
    // The FIFO is still a FIFO afterwards, so the output was written into it and did not replace
    // it with a regular file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A pipe can be read only once: every command that reads an input opens it
// once and reads it as it reads standard input, fun and noise too (which
// keep it in a file for the shared library's exports). A FIFO opened twice
// could wait for a second writer: each run is given a minute.
TEST_F(FilesTest, PipesByNameAreReadAsInputs) {
    const std::string fifo = dir.File("in-fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string got = dir.File("got.bmp");
    const std::string want = dir.File("want.bmp");
    for (const std::string command : {"convert", "apply", "fun", "noise", "rescale"}) {
        // The extra arguments each command needs; convert and noise take none here.
        const std::string tail = command == "apply"     ? " edges"
                                 : command == "fun"     ? " 1"
                                 : command == "rescale" ? " P 50"
                                                        : "";
        // want comes from the same command reading the ordinary file, so each pipe form must give
        // the same bytes as a normal run.
        ASSERT_EQ(RunBmpfxShell("\"$BMPFX\" " + command + " " + input + " " + want + tail).exitCode,
                  0);
        // timeout 60 ends a run that hangs on a second open of the FIFO, so a hang shows up as a
        // failing exit code.
        const std::string run = "timeout 60 \"$BMPFX\" " + command + " ";
        // The three forms are a named FIFO, /dev/stdin fed by a pipe, and process substitution.
        for (const std::string& line :
             {"cat " + input + " > " + fifo + " & " + run + fifo + " " + got + tail + "; wait",
              "cat " + input + " | " + run + "/dev/stdin " + got + tail,
              run + "<(cat " + input + ") " + got + tail}) {
            for (int attempt = 0; attempt < 4; ++attempt) {
                ::unlink(got.c_str());
                const ProgramResult result = RunBmpfxShell(line);
                EXPECT_EQ(result.exitCode, 0) << line << ": " << result.err;
                EXPECT_EQ(ReadFileBytes(got), ReadFileBytes(want)) << line;
            }
        }
    }
}

TEST_F(FilesTest, TerminalsAreRefusedByNameAsByDescriptor) {
    if (!FileExists("/usr/bin/script")) GTEST_SKIP() << "no script(1) to give a terminal";
    // "$(tty)" is expanded inside script's shell to the terminal's own device name; /dev/stdout
    // reaches the same terminal by descriptor.
    for (const std::string out : {"/dev/tty", "$(tty)", "/dev/stdout"}) {
        // script runs the command on a pseudo-terminal and copies what reaches that terminal into
        // run.out; the transcript goes to /dev/null.
        const ProgramResult run = RunProgram(
            {"/usr/bin/script", "-qec",
             std::string(BMPFX_CLI_COMMAND) + " convert " + input + " " + out, "/dev/null"});
        EXPECT_EQ(run.exitCode, 1) << out;
        EXPECT_TRUE(Contains(run.out, "is a terminal")) << out << ": " << run.out;
        EXPECT_FALSE(Contains(run.out, "BM")) << "no image bytes on the terminal";
    }
}

TEST_F(FilesTest, AnUnusableTmpdirFallsBackToTmpWithOneWarning) {
    const std::string got = dir.File("got.bmp");
    // The output is "-", standard output, yet a temporary file is still looked for, and the bad
    // TMPDIR triggers the fallback.
    const ProgramResult run =
        RunBmpfxShell("TMPDIR=/nonexistent \"$BMPFX\" apply " + input + " - edges > " + got);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Exact equality checks that exactly one warning line is printed and nothing else.
    EXPECT_EQ(run.err,
              "bmpfx: warning: TMPDIR=/nonexistent cannot take a temporary file (no such file or "
              "directory); using /tmp\n");
    EXPECT_EQ(ReadFileBytes(got), ReadFileBytes(reference));
    const ProgramResult unset =
        RunBmpfxShell("unset TMPDIR; \"$BMPFX\" apply " + input + " - edges > " + got);
    // With TMPDIR unset, /tmp is used without any message.
    EXPECT_EQ(unset.err, "");
}

TEST_F(FilesTest, AReplacedFileKeepsItsHardLinks) {
    const std::string out = dir.File("out.bmp");
    const std::string link = dir.File("link.bmp");
    WriteFileBytes(out, {'o', 'l', 'd'});
    ASSERT_EQ(::link(out.c_str(), link.c_str()), 0);
    const ino_t inode = StatOf(out).st_ino;
    ASSERT_EQ(RunBmpfx({"apply", input, out, "edges"}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(link), ReadFileBytes(reference));
    // Same inode and a link count of 2 show the file was rewritten in place rather than replaced
    // by a new file under the same name.
    EXPECT_EQ(StatOf(out).st_ino, inode);
    EXPECT_EQ(StatOf(out).st_nlink, 2u);
    // A longer old file is cut to the new length.
    WriteFileBytes(out, Bytes(5000, 'x'));
    // This time the write goes through the link's name, and the result is read through out, so
    // both names still share the one shortened file.
    ASSERT_EQ(RunBmpfx({"apply", input, link, "edges"}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(reference));
}

TEST_F(FilesTest, AFileOfAnotherUserKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const std::string out = dir.File("theirs.bmp");
    WriteFileBytes(out, {'o', 'l', 'd'});
    // The uid and gid are arbitrary numbers that differ from root's, so an output recreated by
    // root would show root's ids instead.
    ASSERT_EQ(::chown(out.c_str(), 12345, 23456), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    ASSERT_EQ(RunBmpfx({"apply", input, out, "edges"}).exitCode, 0);
    const struct stat st = StatOf(out);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 23456u);
    // The permission bits survive as well, not only the owner.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(reference));
}

// Permissions bind only a user other than root: as root the test drops to
// nobody with setpriv.
TEST_F(FilesTest, AWritableFileInALockedFolderIsWrittenInPlace) {
    if (::geteuid() == 0 && !FileExists("/usr/bin/setpriv")) {
        GTEST_SKIP() << "no setpriv to act as another user than root";
    }
    // The folder and the input must be readable by nobody when the program runs under setpriv.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(input.c_str(), 0644), 0);
    const std::string locked = dir.File("locked");
    ASSERT_EQ(::mkdir(locked.c_str(), 0755), 0);
    const std::string out = locked + "/out.bmp";
    WriteFileBytes(out, {'o', 'l', 'd'});
    ASSERT_EQ(::chmod(out.c_str(), 0666), 0);
    // Under root the folder stays 0755: it belongs to root, so nobody cannot write in it anyway;
    // any other user needs 0555 to lose write access to a folder it owns.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    }

    const ProgramResult run = RunAsUser({"apply", input, out, "edges"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(reference));

    const ProgramResult fresh = RunAsUser({"apply", input, locked + "/new.bmp", "edges"});
    // A new file needs write access to the folder, so this run must fail with the exact message,
    // while the existing writable file above was written in place.
    EXPECT_EQ(fresh.exitCode, 1);
    EXPECT_EQ(fresh.err, "bmpfx: cannot write " + locked +
                             "/new.bmp: cannot create a file in the folder " + locked +
                             ": permission denied\n");
    ::chmod(locked.c_str(), 0755);
}

}  // namespace
}  // namespace bmpfx::testing
