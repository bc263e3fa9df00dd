// The bmpfx program as a person uses it: subcommands, messages, exit codes,
// and output files that are never left half-written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

// Counts the entries directly inside folder, without going into subfolders; tests compare it with
// the number of files they made themselves, so a run that leaves OUT, a temporary file or a folder
// behind fails the count.
std::size_t FilesIn(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

// Each test gets a fresh TempDir holding one small 24-bit BMP named in.bmp, so the folder starts
// with exactly one entry and the expected counts later on are built from that.
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        input = dir.File("in.bmp");
        // Every channel stays within a byte: red reaches 40 * 5 = 200, green 60 * 3 = 180 and blue
        // 5 * 3 = 15, with alpha 0 throughout, so neighbouring pixels differ and a shifted,
        // mirrored or transposed result shows up.
        Canvas source = MakeCanvas(6, 4, [](int x, int y) {
            return Rgba{static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(60 * y),
                        static_cast<std::uint8_t>(x * y), 0};
        });
        // An ASSERT in SetUp stops the test before its body runs when the input cannot be written,
        // so no test runs against a missing in.bmp.
        ASSERT_TRUE(source.Save(input.c_str()));
    }
    // Reads a written result back with the library's own reader; a failed read is recorded, with
    // the path, as a non-fatal failure and the Bitmap is still returned to the caller.
    Bitmap Load(const std::string& path) {
        Bitmap b;
        EXPECT_TRUE(b.ReadFromFile(path.c_str())) << path;
        return b;
    }
    // dir is built before SetUp runs, which is what lets input be placed inside it.
    TempDir dir;
    std::string input;
};

// Every way of asking for help must exit 0 and print the usage line on standard output: --help,
// -h, help COMMAND and COMMAND --help.
TEST_F(CliTest, HelpForTheProgramAndEachCommand) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"},
                                               {"help", "apply"},
                                               {"fun", "--help"},
                                               {"noise", "-h"},
                                               {"convert", "--help"},
                                               {"apply", "--help"},
                                               {"rescale", "--help"},
                                               {"info", "--help"},
                                               {"paste", "--help"},
                                               {"batch", "--help"},
                                               {"help", "info"}}) {
        const ProgramResult run = RunBmpfx(args);
        // args[0] in the failure message tells which of the forms broke.
        EXPECT_EQ(run.exitCode, 0) << args[0];
        EXPECT_TRUE(Contains(run.out, "usage: bmpfx")) << run.out;
    }
    // Phrases from apply's list of operations and its notes must appear; "nearest\n" requires
    // nearest to end a line, and "not\nIN's depth" pins a line break inside that phrase.
    const std::string apply = RunBmpfx({"apply", "--help"}).out;
    for (const char* part :
         {"floyd-steinberg=N", "rescale=MODE,N", "paste=SRC,X,Y", "grey 123", "nearest\n",
          "samples nearest again", "trim keeps it", "brighter", "not\nIN's depth"}) {
        EXPECT_TRUE(Contains(apply, part)) << part;
    }
    // Three ways to one text, for every command.
    for (const char* command :
         {"fun", "noise", "convert", "apply", "rescale", "paste", "info", "batch", "help"}) {
        const std::string text = RunBmpfx({command, "--help"}).out;
        // The help text of each command must be byte for byte the same whether asked as COMMAND
        // --help, help COMMAND or --help COMMAND; help is itself one of the commands checked.
        EXPECT_EQ(RunBmpfx({"help", command}).out, text) << command;
        EXPECT_EQ(RunBmpfx({"--help", command}).out, text) << command;
        // More than two newlines, so that a bare usage line does not pass for a command's help.
        EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 2) << command << ": " << text;
    }
    const std::string info = RunBmpfx({"info", "--help"}).out;
    EXPECT_TRUE(Contains(info, "bcSize")) << info;
    // info writes no image, so its help must not speak of standard output.
    EXPECT_FALSE(Contains(info, "standard output")) << "info writes no file: " << info;
    // Only fun and noise accept - as a file name, and their help must say so in these words.
    for (const char* command : {"fun", "noise"}) {
        EXPECT_TRUE(Contains(RunBmpfx({command, "--help"}).out, "may be - for standard input"))
            << command;
    }
    const std::string program = RunBmpfx({"--help"}).out;
    EXPECT_TRUE(Contains(program, "--version")) << program;
    for (const char* name :
         {"fun", "noise", "convert", "apply", "rescale", "paste", "info", "batch", "help"}) {
        // The program-wide help lists each command at the start of a line, indented by two spaces
        // and followed by a space, so a command's name inside another word does not count.
        EXPECT_TRUE(Contains(program, "\n  " + std::string(name) + " ")) << name;
    }
}

// The manual page names every command, option and operation that --help shows.
TEST_F(CliTest, TheManualPageFollowsTheHelp) {
    const Bytes bytes = ReadFileBytes(SourcePath("man/bmpfx.1"));
    // Each "\-" loses its backslash; the search resumes at the erased position, where the hyphen
    // that moved there cannot begin another escape.
    std::string manual(bytes.begin(), bytes.end());
    // Roff escapes its hyphens.
    for (std::size_t at = manual.find("\\-"); at != std::string::npos; at = manual.find("\\-", at))
        manual.erase(at, 1);
    for (const char* command :
         {"fun", "noise", "convert", "apply", "rescale", "paste", "info", "batch", "help"}) {
        const std::string help = RunBmpfx({command, "--help"}).out;
        // Each command must have its own ".B bmpfx COMMAND" line in the page.
        EXPECT_TRUE(Contains(manual, ".B bmpfx " + std::string(command))) << command;
        // Options in the usage line, operations in the list of apply.
        for (std::size_t at = help.find(" -"); at != std::string::npos;
             at = help.find(" -", at + 1)) {
            // An option runs from its hyphen to the first space, ], = or newline, so "--depth=N"
            // yields --depth and "[--sync]" yields --sync.
            const std::size_t end = help.find_first_of(" ]=\n", at + 1);
            const std::string option = help.substr(at + 1, end - at - 1);
            // A lone - (the standard-input name) and the -- separator are not options, so they are
            // not looked for in the page.
            if (option.size() > 1 && option != "--") {
                EXPECT_TRUE(Contains(manual, option)) << command << " " << option;
            }
        }
        for (std::size_t at = help.find("\n  "); at != std::string::npos;
             at = help.find("\n  ", at + 1)) {
            // In apply's help, lines starting with two spaces list operations; the name stops at
            // the first space, = or newline, so "blur=K" yields blur, and the page may give it
            // with its value (.BI name=) or bare (.B name).
            const std::size_t end = help.find_first_of(" =\n", at + 3);
            const std::string name = help.substr(at + 3, end - at - 3);
            // A deeper-indented line puts a space at at + 3, giving an empty name, which is
            // skipped; other commands' indented lines are not operations.
            if (std::string(command) == "apply" && !name.empty()) {
                EXPECT_TRUE(Contains(manual, ".BI " + name + "=") || Contains(manual, ".B " + name))
                    << name;
            }
        }
    }
}

// Any mistake in how the program is called must exit with 2 and put both a specific message and
// the usage line on standard error; no case may create OUT or any other file.
TEST_F(CliTest, UsageErrorsExitWith2AndShowTheUsageLine) {
    const std::string out = dir.File("out.bmp");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each case pairs arguments with part of the expected message. Traced: crop=4,0,3,1 asks for 3
    // columns from column 4, reaching column 7 of a 6-wide image; resize=0.1,1 gives 6 * 0.1 = 0.6
    // columns, reported as 0 x 4; batch with --out-dir dir.path() would write its in.bmp over the
    // input itself; the crop and paste ranges quoted are those of a 32-bit signed integer.
    const Case cases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "unknown command: frobnicate\n"},
        {{"conver"}, "unknown command: conver (did you mean convert?)"},
        {{"help", "bogus"}, "no such command: bogus"},
        {{"fun", input, out}, "expected IN, OUT and MODE, got 2 operands"},
        {{"fun", input, out, "3"}, "MODE must be 0, 1 or 2"},
        {{"fun", input, out, "one"}, "MODE must be 0, 1 or 2"},
        {{"convert", "--depth", "2", input, out}, "--depth must be"},
        {{"convert", "--colour", "2", input, out}, "unknown option: --colour"},
        {{"apply", "-v", input, out, "edges"}, "unknown option: -v"},
        {{"convert", "--depth=8", "--allow-truncated=yes", input, out}, "takes no value"},
        {{"apply", input, out, "sparkle"}, "unknown operation: sparkle"},
        {{"apply", input, out, "blurr=3"}, "unknown operation: blurr (did you mean blur?)"},
        {{"apply", input, out, "noise=-5"}, "0 or more, not -5"},
        {{"apply", input, out, "brightness=nan"}, "not a number"},
        {{"apply", input, out, "rotate=inf"}, "not an angle"},
        {{"apply", input, out, "sample=7"}, "nearest, bilinear, gaussian, 0, 1 or 2, not 7"},
        {{"apply", input, out, "isolate=9"}, "red, green, blue, alpha or 0 to 3, not 9"},
        {{"apply", input, out, "blur=9"}, "kernel must be 2, 3, 4 or 5, not 9"},
        {{"apply", input, out, "sharpen=-1"}, "kernel must be 2, 3, 4 or 5, not -1"},
        {{"apply", input, out, "rescale=P,0"}, "N of 1 or more, not P,0"},
        {{"apply", input, out, "rescale=Q,5"}, "MODE P, W, H or F"},
        {{"apply", input, out, "paste=a.bmp,1"}, "paste needs SRC,X,Y"},
        {{"apply", input, out, "noise=loud"}, "0 or more, not loud"},
        {{"apply", input, out, "noise"}, "noise needs a value"},
        {{"apply", input, out, "edges=1"}, "edges takes no value"},
        {{"apply", input, out, "distort=3"}, "mode must be 0, 1 or 2"},
        {{"apply", input, out, "turn=45"},
         "turn must be 90, 180 or 270 degrees (clockwise), not 45"},
        {{"apply", input, out, "turn=-90"}, "not -90"},
        {{"apply", input, out, "flip=1"}, "flip takes no value"},
        {{"apply", input, out, "posterize=0"}, "bits per channel must be 1 to 8"},
        {{"apply", input, out, "floyd-steinberg=9"}, "bits per channel must be 1 to 8"},
        {{"apply", input, out, "mosaic=0"}, "cell size"},
        {{"apply", input, out, "resize=0.5"}, "two numbers"},
        {{"apply", input, out, "resize=0.1,1"}, "would become 0 x 4"},
        {{"apply", input, out, "crop=4,0,3,1"}, "reaches outside the 6 x 4 image"},
        {{"apply", input, out, "sample=cubic"}, "sampling mode"},
        {{"rescale", input, out, "Q", "50"}, "MODE must be P, W, H or F"},
        {{"rescale", input, out, "P", "half"}, "N must be a whole number"},
        {{"rescale", input, out, "P", "0"}, "of 1 or more, not 0"},
        {{"rescale", input, out, "W", "-3"}, "of 1 or more, not -3"},
        {{"paste", input, input, out, "0", "0", "--from", "3,1,0,1"}, "LEFT must not exceed RIGHT"},
        {{"paste", input, input, out, "0", "0", "--from", "0,1,3,1"}, "nor ROW_A ROW_B"},
        {{"batch", "edges", "--", input}, "--out-dir DIR is needed"},
        {{"batch", "--out-dir", dir.path(), "edges"}, "no input files"},
        {{"batch", "--out-dir", dir.path(), "-j", "0", "edges", "--", input}, "-j must be"},
        {{"batch", "--out-dir", dir.path(), "edges", "--", input}, "would replace it"},
        {{"paste", input, input, out, "0"}, "expected SRC, DST, OUT, X and Y"},
        {{"paste", input, input, out, "0", "0", "--transparent", "red"}, "RRGGBB in hex, not red"},
        // No operation is not a copy.
        {{"apply", input, out}, "no operation given; bmpfx convert IN OUT copies a file"},
        {{"batch", "--out-dir", "edges", "--", input}, "--out-dir took edges as the folder"},
        // The reason, and the value it is about.
        {{"apply", input, out, "brightness=1e-400"}, "1e-400 is out of range (0, or a magnitude"},
        {{"apply", input, out, "resize=1e999,1"}, "1e999 is out of range"},
        {{"apply", input, out, "crop=0,0,99999999999,1"},
         "99999999999 is out of range (-2147483648 to 2147483647)"},
        {{"paste", input, input, out, "0", "5000000000"}, "5000000000 is out of range"},
        {{"apply", input, out, ""}, "an operation is empty (\"\")"},
        {{"apply", input, out, "=5"}, "no name before its = sign: =5"},
        {{"apply", input, out, "blur="}, "blur has an empty value: blur=K"},
        {{"apply", "--depth", input, out, "edges"},
         "--depth must be 1, 4, 8, 16, 24 or 32, not " + input},
        // The bad value, not the count it leaves.
        {{"convert", "--depth", input, out}, "--depth must be 1, 4, 8, 16, 24 or 32, not " + input},
        {{"convert", "--depth=", input, out}, "--depth must be 1, 4, 8, 16, 24 or 32, not ''"},
        // One value for each option: a second would silently win.
        {{"batch", "--out-dir", out, "--out-dir", dir.File("b"), "edges", "--", input},
         "--out-dir is given twice (" + out + " and " + dir.File("b") + "); give it once"},
        {{"convert", "--depth", "8", "--depth=4", input, out}, "--depth is given twice (8 and 4)"},
        {{"--version", "extra"}, "--version takes nothing after it, not extra"},
        {{"apply", "-lead.bmp", out, "edges"},
         "unknown option: -l (if -lead.bmp is a file, write ./-lead.bmp or put -- before it)"},
    };
    for (const Case& c : cases) {
        const ProgramResult run = RunBmpfx(c.args);
        // c.message names the case in a failure, since the arguments alone are hard to tell apart.
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        // The usage line goes to standard error with the message, not to standard output.
        EXPECT_TRUE(Contains(run.err, "usage: bmpfx")) << run.err;
    }
    // Every case above names out as OUT, and none may have written it.
    EXPECT_FALSE(FileExists(out));
    // Only in.bmp remains, so the --out-dir folders named in the batch cases were not made either.
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// Failing to read an input exits with 1, not 2, and convert, apply and rescale all name the path
// and the reason in the same words.
TEST_F(CliTest, UnreadableInputsNameTheFileAndTheReason) {
    const std::string out = dir.File("out.bmp");
    const std::string text = dir.File("notes.txt");
    WriteFileBytes(text, {'h', 'e', 'l', 'l', 'o'});
    const std::string png = dir.File("png.bmp");
    BmpFields fields;
    // With the compression field set to 5 the reader answers with the embedded-PNG message of the
    // last case; the other BuildBmp fields stay as BmpFields holds them.
    fields.biCompression = 5;
    WriteFileBytes(png, BuildBmp(fields));
    struct Case {
        std::string path;
        const char* reason;
    };
    // dir.path() exists but is a folder, which gets its own reason rather than a generic read
    // failure.
    const Case cases[] = {
        {dir.File("missing.bmp"), "no such file or directory"},
        {dir.path(), "is a folder"},
        {text, "not a BMP file"},
        {png, "embedded PNG image is not supported"},
    };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"convert", c.path, out},
                                                   {"apply", c.path, out, "edges"},
                                                   {"rescale", c.path, out, "P", "50"}}) {
            const ProgramResult run = RunBmpfx(args);
            EXPECT_EQ(run.exitCode, 1) << args[0] << " " << c.path;
            EXPECT_TRUE(Contains(run.err, "cannot read " + c.path + ": " + c.reason)) << run.err;
        }
    }
    // None of the twelve runs wrote out.
    EXPECT_FALSE(FileExists(out));
}

// An empty name shows as '' rather than vanish from the message; nothing is
// read or written for an empty OUT.
TEST_F(CliTest, AnEmptyNameIsShownQuoted) {
    // The whole of standard error is compared, so the message is exactly one line with the empty
    // name shown as ''.
    const ProgramResult write = RunBmpfx({"convert", input, ""});
    EXPECT_EQ(write.exitCode, 1);
    EXPECT_EQ(write.err, "bmpfx: cannot write '': no such file or directory\n");
    const ProgramResult read = RunBmpfx({"apply", "", dir.File("out.bmp"), "edges"});
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_EQ(read.err, "bmpfx: cannot read '': no such file or directory\n");
    // batch treats an empty input name as a calling mistake, exit 2, and makes no output folder
    // for it.
    const ProgramResult batch = RunBmpfx({"batch", "--out-dir", dir.File("o"), "edges", "--", ""});
    EXPECT_EQ(batch.exitCode, 2);
    EXPECT_TRUE(Contains(batch.err, "bmpfx: '' does not name a file\n")) << batch.err;
    // Neither out.bmp nor the folder o appeared.
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// Files of other image formats, told by their first bytes, whatever their names.
TEST_F(CliTest, OtherFormatsAreNamedByEveryCommandThatReads) {
    // Each entry pairs a format's name with the bytes such a file begins with; the file written
    // holds only those twelve bytes.
    const std::pair<const char*, Bytes> signatures[] = {
        {"PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}},
        {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1}},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0}},
        {"TIFF", {'I', 'I', '*', 0, 8, 0, 0, 0, 0, 0, 0, 0}},
        {"WebP", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'}},
    };
    const std::string out = dir.File("out.bmp");
    for (const auto& [format, bytes] : signatures) {
        SCOPED_TRACE(format);
        // The .bmp ending shows that the contents, not the name, decide what the file is.
        const std::string other = dir.File(std::string("photo-") + format + ".bmp");
        WriteFileBytes(other, bytes);
        const std::string named = other + " is a " + format + " file, not a BMP";
        // Every command that reads must exit 1 with the same sentence, including paste= inside
        // apply and paste with the foreign file as SRC or as DST.
        std::vector<std::vector<std::string>> commands = {
            {"convert", other, out},
            {"apply", other, out, "edges"},
            {"apply", input, out, "paste=" + other + ",0,0"},
            {"rescale", other, out, "P", "50"},
            {"paste", other, input, out, "0", "0"},
            {"paste", input, other, out, "0", "0"}};
        // batch starts itself for each file, which an emulated program can
        // do only through binfmt_misc.
        if (WhyProgramsCannotStartThemselves().empty())
            commands.push_back(
                {"batch", "--quiet", "--out-dir", dir.File("batch"), "edges", "--", other});
        for (const std::vector<std::string>& args : commands) {
            const ProgramResult run = RunBmpfx(args);
            EXPECT_EQ(run.exitCode, 1) << args[0];
            EXPECT_TRUE(Contains(run.err, named)) << run.err;
        }
        // fun and noise keep their own failure form: exit 255, a fixed one-line message and
        // nothing on standard output, whatever the reason.
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"fun", other, out, "1"}, {"noise", other, out}}) {
            const ProgramResult run = RunBmpfx(args);
            EXPECT_EQ(run.exitCode, 255) << args[0];
            EXPECT_EQ(run.err, "Error loading image: " + other + "\n");
            EXPECT_EQ(run.out, "");
        }
        const std::string reason = std::string("is a ") + format + " file, not a BMP";
        const std::string failure = "bmpfx: " + other + ": " + reason + "\n";
        // info on a single unreadable file prints only its readable line, no header fields, and
        // also reports the failure on standard error with exit 1.
        const ProgramResult one = RunBmpfx({"info", other});
        EXPECT_EQ(one.exitCode, 1);
        EXPECT_EQ(one.out, "readable: no (" + reason + ")\n") << "no BMP fields";
        EXPECT_EQ(one.err, failure);
        // With several files info prints one summary line per file; the foreign file's line is
        // "PATH: reason".
        const ProgramResult lines = RunBmpfx({"info", other, input});
        EXPECT_TRUE(Contains(lines.out, other + ": " + reason + "\n")) << lines.out;
        EXPECT_EQ(lines.err, failure);
        // --json prints one object per file on a line of its own; an unreadable file's object
        // holds only file, readable and reason.
        const ProgramResult json = RunBmpfx({"info", "--json", other});
        EXPECT_EQ(json.out, "{\"file\":\"" + other + "\",\"readable\":false,\"reason\":\"" +
                                reason + "\"}\n");
        EXPECT_EQ(json.err, failure);
    }
    EXPECT_FALSE(FileExists(out));
}

// A BMP under another format's name would fool whoever opens it: refused
// before anything is read (the inputs here do not even exist).
TEST_F(CliTest, OutputsNamedAsOtherFormatsAreRefused) {
    const std::string missing = dir.File("missing.bmp");
    // Endings are matched in any case: .JPG, .Gif and .TIFF are caught as well as the lower-case
    // names.
    for (const std::string name :
         {"a.png", "a.JPG", "a.jpeg", "a.Gif", "a.tif", "a.TIFF", "a.webp"}) {
        const std::string out = dir.File(name);
        // Every input here is missing, so exit 2 rather than 1 proves the output name is checked
        // before anything is read.
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"fun", missing, out, "0"},
                                                   {"noise", missing, out},
                                                   {"convert", missing, out},
                                                   {"apply", missing, out, "edges"},
                                                   {"rescale", missing, out, "P", "50"},
                                                   {"paste", missing, missing, out, "0", "0"}}) {
            const ProgramResult run = RunBmpfx(args);
            EXPECT_EQ(run.exitCode, 2) << args[0] << " " << name;
            EXPECT_TRUE(Contains(run.err, out + " names a ")) << run.err;
            EXPECT_TRUE(Contains(run.err, "bmpfx writes only BMP files")) << run.err;
        }
    }
    // batch names its outputs after its inputs.
    const std::string png = dir.File("p.PNG");
    // A real BMP is made under a .bmp name and then renamed to .PNG, so the input reads fine and
    // only the output name, o/p.PNG, is at fault.
    ASSERT_EQ(RunBmpfx({"convert", input, dir.File("p.bmp")}).exitCode, 0);
    ASSERT_EQ(::rename(dir.File("p.bmp").c_str(), png.c_str()), 0);
    const ProgramResult batch = RunBmpfx({"batch", "--out-dir", dir.File("o"), "edges", "--", png});
    EXPECT_EQ(batch.exitCode, 2);
    EXPECT_TRUE(Contains(batch.err, dir.File("o/p.PNG") + " names a PNG file")) << batch.err;
    // batch refuses before making its output folder.
    EXPECT_FALSE(FileExists(dir.File("o")));
}

// The program finds out by the exports' own rules whether they would refuse
// IN, and says so on standard error; standard output only ever gets an image.
TEST_F(CliTest, FunAndNoiseReportAnInputTheExportsRefuse) {
    const std::string missing = dir.File("missing.bmp");
    const std::string text = dir.File("notes.txt");
    WriteFileBytes(text, {'h', 'e', 'l', 'l', 'o'});
    // An 8-bit file with compression 1, which the exports refuse to load per the checks below.
    BmpFields rle;
    rle.biBitCount = 8;
    rle.biCompression = 1;
    const std::string runLength = dir.File("rle.bmp");
    WriteFileBytes(runLength, BuildBmp(rle));
    const std::string out = dir.File("out.bmp");
    // Four inputs (missing, not a BMP, the compressed 8-bit file and a folder), each sent both to
    // a file and to standard output by both commands: sixteen runs.
    for (const std::string& in : {missing, text, runLength, dir.path()}) {
        for (const std::string& to : {out, std::string("-")}) {
            for (const std::vector<std::string>& args :
                 std::vector<std::vector<std::string>>{{"fun", in, to, "0"}, {"noise", in, to}}) {
                const ProgramResult run = RunBmpfx(args);
                EXPECT_EQ(run.exitCode, 255) << args[0] << " " << in << " " << to;
                EXPECT_EQ(run.err, "Error loading image: " + in + "\n");
                // Even with - as OUT, standard output stays empty, so a pipe never receives part
                // of an image.
                EXPECT_EQ(run.out, "");
            }
        }
    }
    // The three entries are in.bmp, notes.txt and rle.bmp, so out.bmp never appeared.
    EXPECT_EQ(FilesIn(dir.path()), 3u) << "nothing but the inputs may be in the folder";
}

TEST_F(CliTest, FunAndNoiseReadAndWriteStreams) {
    for (const std::string command : {"noise", "fun"}) {
        // fun takes a MODE and noise takes none; the leading space keeps the words of the command
        // line apart.
        const std::string mode = command == "fun" ? " 1" : "";
        const std::string reference = dir.File(command + ".bmp");
        // The reference is made from file to file, with $BMPFX set to the program by
        // RunBmpfxShell.
        ASSERT_EQ(
            RunBmpfxShell("\"$BMPFX\" " + command + " " + input + " " + reference + mode).exitCode,
            0);
        const std::string piped = dir.File(command + "-piped.bmp");
        // cat on both sides makes standard input and output pipes rather than files, so the
        // program cannot seek on either.
        const ProgramResult run = RunBmpfxShell("cat " + input + " | \"$BMPFX\" " + command +
                                                " - - " + mode + " | cat > " + piped);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Reading from and writing to pipes must give the same bytes as the file-to-file run.
        EXPECT_EQ(ReadFileBytes(piped), ReadFileBytes(reference)) << command;
        // With empty input, wc -c counts what reached standard output, and "0\n" means not one
        // byte did.
        const ProgramResult empty =
            RunBmpfxShell("\"$BMPFX\" " + command + " - - " + mode + " < /dev/null | wc -c");
        EXPECT_EQ(empty.exitCode, 255) << command;
        EXPECT_EQ(empty.err, "Error loading image: -\n");
        EXPECT_EQ(empty.out, "0\n");
    }
    // A file that ends inside its pixels is one the exports read.
    Bytes cut = ReadFileBytes(input);
    // in.bmp is 134 bytes, 80 of them pixels after 54 bytes of headers; dropping 20 bytes removes
    // one 20-byte row, so the file ends inside its pixel array.
    cut.resize(cut.size() - 20);
    const std::string short_ = dir.File("short.bmp");
    WriteFileBytes(short_, cut);
    // noise must still succeed on that shortened file.
    EXPECT_EQ(RunBmpfx({"noise", short_, dir.File("out.bmp")}).exitCode, 0);
}

TEST_F(CliTest, NoiseIsTheSameFromRunToRun) {
    const std::string first = dir.File("first.bmp");
    const std::string second = dir.File("second.bmp");
    // Two separate processes over the same input.
    ASSERT_EQ(RunBmpfx({"noise", input, first}).exitCode, 0);
    ASSERT_EQ(RunBmpfx({"noise", input, second}).exitCode, 0);
    // Identical bytes from the two runs, so noise depends on nothing that changes from run to run.
    EXPECT_EQ(ReadFileBytes(first), ReadFileBytes(second));
    // And the output differs from the input, so noise did change the pixels.
    EXPECT_NE(ReadFileBytes(first), ReadFileBytes(input));
}

// Large enough for several strips of columns, whose noise is drawn while
// the file loads.
TEST_F(CliTest, NoiseIsTheToolkitsForEveryThreadCount) {
    const std::string large = dir.File("large.bmp");
    // A 700 x 200 image saved at 24 bits.
    ASSERT_TRUE(VariedCanvas(700, 200).SaveAndRelease(large.c_str(), 24));
    // A fresh process's generator starts as if seeded with 1.
    std::srand(1);
    // The expected image is the library's own AddNoise on the same loaded file, computed in this
    // test's process after srand(1).
    Canvas expected = *Canvas::Load(large.c_str());
    expected.AddNoise(1.0);
    const std::string want = dir.File("want.bmp");
    ASSERT_TRUE(expected.SaveAndRelease(want.c_str(), 24));
    // Three thread counts, each of which must give exactly want's bytes.
    for (const std::string threads : {"1", "2", "7"}) {
        const std::string out = dir.File("threads" + threads + ".bmp");
        // /usr/bin/env sets BMPFX_THREADS for that one child only, leaving the test's own
        // environment alone.
        const ProgramResult run = RunProgram(
            {"/usr/bin/env", "BMPFX_THREADS=" + threads, BMPFX_CLI_COMMAND, "noise", large, out});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(want)) << threads << " threads";
    }
}

// --sync changes when the file reaches the disk, never what it holds.
TEST_F(CliTest, EveryWritingCommandTakesSyncAndWritesTheSameFile) {
    // "OUT" is a placeholder that run below replaces with a real path; for batch it is the output
    // folder.
    const std::vector<std::vector<std::string>> commands{
        {"fun", input, "OUT", "1"},
        {"noise", input, "OUT"},
        {"convert", input, "OUT"},
        {"apply", input, "OUT", "rotate=30"},
        {"rescale", input, "OUT", "P", "50"},
        {"paste", input, input, "OUT", "1", "1"},
        {"batch", "--quiet", "--out-dir", "OUT", "blur=2", "--", input}};
    // batch starts itself for each file, so it is skipped where that cannot work.
    const bool batchRuns = WhyProgramsCannotStartThemselves().empty();
    for (const std::vector<std::string>& words : commands) {
        if (words[0] == "batch" && !batchRuns) continue;  // it starts itself for each file
        // run fills in OUT, puts --sync straight after the command name when asked, checks for
        // exit 0 and returns the written bytes; batch's result is OUT/in.bmp, named after its
        // input.
        const auto run = [&](const std::string& out, bool sync) {
            std::vector<std::string> args = words;
            for (std::string& arg : args) {
                if (arg == "OUT") arg = out;
            }
            if (sync) args.insert(args.begin() + 1, "--sync");
            const ProgramResult result = RunBmpfx(args);
            EXPECT_EQ(result.exitCode, 0) << words[0] << (sync ? " --sync: " : ": ") << result.err;
            return ReadFileBytes(words[0] == "batch" ? out + "/in.bmp" : out);
        };
        // Each command writes two distinct files, so the comparison is between a synced and a
        // plain file, not one file read twice.
        EXPECT_EQ(run(dir.File(words[0] + "-synced"), true),
                  run(dir.File(words[0] + "-plain"), false))
            << words[0];
    }
}

TEST_F(CliTest, ConvertKeepsOrChangesTheDepth) {
    const std::string rgba = dir.File("rgba.bmp");
    // A 2 x 1 image at 32 bits whose alpha values, 4 and 200, must survive.
    Bitmap b;
    b.SetBitDepth(32);
    b.SetSize(2, 1);
    b.SetPixel(0, 0, BgraPixel{1, 2, 3, 4});
    b.SetPixel(1, 0, BgraPixel{5, 6, 7, 200});
    ASSERT_TRUE(b.WriteToFile(rgba.c_str()));

    const std::string kept = dir.File("kept.bmp");
    ASSERT_EQ(RunBmpfx({"convert", rgba, kept}).exitCode, 0);
    // Without --depth the output keeps the input's depth, and here matches it byte for byte.
    EXPECT_EQ(ReadFileBytes(kept), ReadFileBytes(rgba)) << "alpha survives a 32-bit round trip";

    // A depth that is read but not written says so.
    const std::string pal2 = SourcePath("tests/corpus/bmpsuite/q/pal2.bmp");
    // A 2-bit palette file from the test corpus still converts with exit 0, but with a warning.
    const ProgramResult twoBits = RunBmpfx({"convert", pal2, kept});
    EXPECT_EQ(twoBits.exitCode, 0);
    EXPECT_EQ(twoBits.err, "bmpfx: warning: " + pal2 +
                               " has 2 bits per pixel, a depth bmpfx does not write; it is "
                               "written at 4\n");
    // The warning's claim is checked: the file read back is 4-bit.
    EXPECT_EQ(Load(kept).BitDepth(), 4);
    // Asking for a depth explicitly silences the warning; standard error is entirely empty.
    EXPECT_EQ(RunBmpfx({"convert", "--depth", "4", pal2, kept}).err, "");

    // Every depth that --depth accepts is written and read back at that depth.
    for (const int depth : {1, 4, 8, 16, 24, 32}) {
        const std::string out = dir.File("d" + std::to_string(depth) + ".bmp");
        ASSERT_EQ(RunBmpfx({"convert", "--depth", std::to_string(depth), input, out}).exitCode, 0);
        EXPECT_EQ(Load(out).BitDepth(), depth);
    }
}

TEST_F(CliTest, ApplyRunsOperationsInOrder) {
    const std::string out = dir.File("out.bmp");
    // Operations run left to right: sample=bilinear sets the sampling for the later resize; 6 x 4
    // times 2 and 1.5 becomes 12 x 6; crop=1,1,8,4 takes 8 columns and 4 rows from (1, 1), giving
    // the 8 x 4 checked below; blur and posterize then work on that crop.
    const ProgramResult run = RunBmpfx({"apply", "--depth", "32", input, out, "sample=bilinear",
                                        "resize=2,1.5", "crop=1,1,8,4", "blur=3", "posterize=2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Bitmap b = Load(out);
    EXPECT_EQ(b.Width(), 8);
    EXPECT_EQ(b.Height(), 4);
    EXPECT_EQ(b.BitDepth(), 32);

    // The same chain is rebuilt with the library so the bytes can be compared exactly.
    Canvas expected = *Canvas::Load(input.c_str());
    expected.SetSampleMode(Bilinear);
    // Resize and Crop return new images, dereferenced into expected, while Blur and Posterize are
    // called for their effect on expected.
    expected = *expected.Resize(2, 1.5)->Crop(1, 1, 8, 4);
    expected.Blur(3);
    expected.Posterize(2);
    const std::string reference = dir.File("reference.bmp");
    // Saved at 32 bits, matching --depth 32 on the command line.
    ASSERT_TRUE(expected.SaveAtDepth(reference.c_str(), 32));
    EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(reference));
}

// The exact operations, written at 32 bits so that alpha shows, against
// images built pixel by pixel here; the sizes make the row padding change.
TEST_F(CliTest, TurnsMirrorsAndNegateAreExact) {
    struct Case {
        const char* op;
        // sideways swaps the result's width and height.
        bool sideways;
        // The source pixel of result pixel (x, y), for a w x h source.
        std::function<Rgba(const Canvas& s, int x, int y)> pixel;
    };
    // For a 5 x 3 source, turn=90 yields 3 x 5 and result (0, 0) comes from s.At(0, 2); turn=270
    // takes result (0, 0) from s.At(4, 0); flip reverses the rows and flop the columns.
    const Case cases[] = {
        {"turn=90", true, [](const Canvas& s, int x, int y) { return s.At(y, s.height - 1 - x); }},
        {"turn=180", false,
         [](const Canvas& s, int x, int y) { return s.At(s.width - 1 - x, s.height - 1 - y); }},
        {"turn=270", true, [](const Canvas& s, int x, int y) { return s.At(s.width - 1 - y, x); }},
        {"flip", false, [](const Canvas& s, int x, int y) { return s.At(x, s.height - 1 - y); }},
        {"flop", false, [](const Canvas& s, int x, int y) { return s.At(s.width - 1 - x, y); }},
        {"negate", false,
         [](const Canvas& s, int x, int y) {
             // Negate inverts the three colour channels and leaves alpha as it was.
             const Rgba p = s.At(x, y);
             return Rgba{static_cast<std::uint8_t>(255 - p.r), static_cast<std::uint8_t>(255 - p.g),
                         static_cast<std::uint8_t>(255 - p.b), p.a};
         }},
    };
    const std::string in = dir.File("in32.bmp");
    const std::string out = dir.File("out.bmp");
    const std::string reference = dir.File("reference.bmp");
    // A 1 x 1 source, where every turn and mirror gives back the pixel itself, and a 5 x 3 one.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{5, 3}}) {
        Canvas source = VariedCanvas(w, h);
        ASSERT_TRUE(source.SaveAtDepth(in.c_str(), 32));
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.op << " of " << w << " x " << h);
            const ProgramResult run = RunBmpfx({"apply", "--depth", "32", in, out, c.op});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            // The expected image is built pixel by pixel from the case's mapping, independent of
            // the library's own turning code.
            Canvas expected = MakeCanvas(c.sideways ? h : w, c.sideways ? w : h,
                                         [&](int x, int y) { return c.pixel(source, x, y); });
            ASSERT_TRUE(expected.SaveAtDepth(reference.c_str(), 32));
            EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(reference));
        }
    }
}

TEST_F(CliTest, RescaleAndPasteAreChainOperations) {
    const std::string other = dir.File("other.bmp");
    ASSERT_TRUE(VariedCanvas(5, 7).Save(other.c_str()));
    const std::string chained = dir.File("chained.bmp");
    const std::string reference = dir.File("reference.bmp");
    struct Case {
        std::vector<std::string> apply;
        std::vector<std::string> command;
    };
    // apply's rescale=MODE,N and paste=SRC,X,Y must match the standalone commands byte for byte;
    // the lower-case f shows the mode letter is taken in either case, and in paste= the image
    // being worked on plays DST.
    const Case cases[] = {
        {{"apply", input, chained, "rescale=P,50"}, {"rescale", input, reference, "P", "50"}},
        {{"apply", input, chained, "rescale=f,13"}, {"rescale", input, reference, "F", "13"}},
        {{"apply", input, chained, "paste=" + other + ",-2,1"},
         {"paste", other, input, reference, "-2", "1"}},
    };
    for (const Case& c : cases) {
        // The standalone command writes the reference first, then apply writes chained over the
        // same comparison.
        ASSERT_EQ(RunBmpfx(c.command).exitCode, 0) << c.apply.back();
        const ProgramResult run = RunBmpfx(c.apply);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadFileBytes(chained), ReadFileBytes(reference)) << c.apply.back();
    }
    // A missing paste source is a read failure, exit 1, not a calling mistake.
    const ProgramResult missing =
        RunBmpfx({"apply", input, chained, "paste=" + dir.File("none.bmp") + ",0,0"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(Contains(missing.err, "cannot read " + dir.File("none.bmp"))) << missing.err;
}

TEST_F(CliTest, TrimAndRotateOfAnAllWhiteImageAreRefused) {
    const std::string white = dir.File("white.bmp");
    // A 3 x 3 image with every pixel opaque white, saved at 32 bits so alpha is kept.
    Canvas canvas = UniformCanvas(3, 3, kOpaqueWhite);
    ASSERT_TRUE(canvas.SaveAtDepth(white.c_str(), 32));
    const std::string out = dir.File("out.bmp");
    // trim and rotate are refused with the same message about trimming away an image that is all
    // opaque white.
    for (const char* op : {"trim", "rotate=30"}) {
        const ProgramResult run = RunBmpfx({"apply", white, out, op});
        EXPECT_EQ(run.exitCode, 1) << op;
        EXPECT_TRUE(Contains(run.err, "entirely opaque white, which trimming cuts away"))
            << run.err;
    }
    // Neither refusal left an output.
    EXPECT_FALSE(FileExists(out));
}

TEST_F(CliTest, RotateThatLosesItsOnlyContentIsRefused) {
    // A lone near-white pixel that bilinear sampling turns into opaque white:
    // the source has content, the turned image has none (found by fuzzing).
    Canvas canvas = UniformCanvas(4, 4, kOpaqueWhite);
    // The one pixel that is not pure white.
    canvas.At(1, 3) = Rgba{255, 251, 255, 255};
    const std::string in = dir.File("lone.bmp");
    ASSERT_TRUE(canvas.SaveAtDepth(in.c_str(), 32));
    const std::string out = dir.File("out.bmp");
    const ProgramResult run = RunBmpfx({"apply", in, out, "sample=bilinear", "rotate=-356.7"});
    EXPECT_EQ(run.exitCode, 1);
    // The message names rotate as the step whose result was empty.
    EXPECT_TRUE(Contains(run.err, "rotate: the result is entirely opaque white")) << run.err;
    EXPECT_FALSE(FileExists(out));
}

TEST_F(CliTest, OutputIntoAMissingFolderFailsCleanly) {
    const std::string out = dir.File("no/such/out.bmp");
    // A folder two levels deep that does not exist; three writing commands, fun with mode 2 among
    // them.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"convert", input, out}, {"noise", input, out}, {"fun", input, out, "2"}}) {
        const ProgramResult run = RunBmpfx(args);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        // The message names the full output path that could not be written.
        EXPECT_TRUE(Contains(run.err, "cannot write " + out)) << run.err;
    }
}

TEST_F(CliTest, DiskFullIsReportedAndTheDeviceIsKept) {
    // Skipped where the system has no /dev/full.
    if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // /dev/full can be opened, but writing to it fails for lack of space, so each command must
    // report that and exit 1.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"convert", input, "/dev/full"},
                                               {"noise", input, "/dev/full"},
                                               {"apply", input, "/dev/full", "edges"}}) {
        const ProgramResult run = RunBmpfx(args);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_TRUE(Contains(run.err, "cannot write /dev/full: no space left on device"))
            << run.err;
    }
    struct stat st {};
    // After the runs /dev/full must still be a character device; a regular file in its place would
    // fail S_ISCHR.
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(CliTest, DevicesAreWrittenInPlace) {
    // Writing an image to /dev/null succeeds with exit 0.
    const ProgramResult run = RunBmpfx({"convert", input, "/dev/null"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    // /dev/null is still a character device after the write.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(CliTest, OutputMayReplaceTheInput) {
    const std::string copy = dir.File("copy.bmp");
    // A copy of the input, which the run overwrites.
    WriteFileBytes(copy, ReadFileBytes(input));
    ::chmod(copy.c_str(), 0640);
    // IN and OUT are the same path.
    ASSERT_EQ(RunBmpfx({"apply", copy, copy, "edges"}).exitCode, 0);
    // The expected image comes from the untouched in.bmp, since copy itself has been replaced.
    Canvas expected = *Canvas::Load(input.c_str());
    expected.DetectEdges();
    const std::string reference = dir.File("reference.bmp");
    ASSERT_TRUE(expected.Save(reference.c_str()));
    EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(reference));
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    // The replaced file keeps mode 0640 rather than getting new permissions.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
    // in.bmp, copy.bmp and reference.bmp only: no temporary file was left.
    EXPECT_EQ(FilesIn(dir.path()), 3u);
}

TEST_F(CliTest, AFailedRunLeavesAnExistingOutputAlone) {
    const std::string out = dir.File("out.bmp");
    // Four bytes that are not a BMP, so any change to the file is obvious.
    WriteFileBytes(out, {'k', 'e', 'e', 'p'});
    // Three kinds of failure, each with its own exit code: a missing input (1), noise's load
    // failure (255) and a crop reaching past 6 columns, a calling mistake (2).
    EXPECT_EQ(RunBmpfx({"convert", dir.File("missing.bmp"), out}).exitCode, 1);
    EXPECT_EQ(RunBmpfx({"noise", dir.File("missing.bmp"), out}).exitCode, 255);
    EXPECT_EQ(RunBmpfx({"apply", input, out, "crop=0,0,99,1"}).exitCode, 2);
    // The existing file is still byte for byte what it was before the failed runs.
    EXPECT_EQ(ReadFileBytes(out), (Bytes{'k', 'e', 'e', 'p'}));
}

TEST_F(CliTest, UnwritableFolderIsReported) {
    // root is not bound by folder permissions, so the test would prove nothing there.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    const std::string locked = dir.File("locked");
    // Mode 0555 allows reading and entering the folder but not creating files in it.
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    const ProgramResult run = RunBmpfx({"convert", input, locked + "/out.bmp"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "permission denied")) << run.err;
}

TEST_F(CliTest, InfoPrintsTheHeaderFields) {
    const ProgramResult run = RunBmpfx({"info", input});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Worked numbers for 6 x 4 at 24 bits: 6 * 3 = 18 bytes per row, padded to 20; 4 rows give 80,
    // biSizeImage; the 14-byte file header plus the 40-byte info header give 54, bfOffBits; and 54
    // + 80 = 134, bfSize.
    for (const char* line :
         {"bfType: 19778\n", "bfSize: 134\n", "bfOffBits: 54\n", "biSize: 40\n", "biWidth: 6\n",
          "biHeight: 4\n", "biBitCount: 24\n", "biSizeImage: 80\n", "biXPelsPerMeter: 3780\n",
          "readable: yes (6 x 4, 24 bits per pixel)\n"}) {
        EXPECT_TRUE(Contains(run.out, line)) << line << run.out;
    }
    // A 16-bit file's alpha mask is shown with its colour masks.
    const ProgramResult argb =
        RunBmpfx({"info", SourcePath("tests/corpus/imagemagick/argb1555.bmp")});
    // The masks are printed in red, green, blue, alpha order as eight hex digits each.
    EXPECT_TRUE(Contains(argb.out,
                         "masks: red 0x00007c00, green 0x000003e0, blue 0x0000001f, "
                         "alpha 0x00008000\n"))
        << argb.out;
    // A missing file makes info exit 1 too.
    const ProgramResult missing = RunBmpfx({"info", dir.File("missing.bmp")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(Contains(missing.err, "no such file or directory"));
}

TEST_F(CliTest, InfoExitsWith1ForWhatCannotBeRead) {
    const std::string text = dir.File("notes.txt");
    WriteFileBytes(text, {'h', 'e', 'l', 'l', 'o'});
    // A five-byte text file.
    const ProgramResult onText = RunBmpfx({"info", text});
    EXPECT_EQ(onText.exitCode, 1);
    EXPECT_TRUE(Contains(onText.out, "bfType: 25960\n")) << "the fields found are still shown";
    EXPECT_TRUE(Contains(onText.out, "readable: no (not a BMP file)")) << onText.out;
    // A folder is unreadable for info too, exit 1.
    EXPECT_EQ(RunBmpfx({"info", dir.path()}).exitCode, 1);

    // With several files, one summary line each in the order given; any unreadable file makes the
    // exit code 1.
    const ProgramResult several = RunBmpfx({"info", input, text, dir.path()});
    EXPECT_EQ(several.exitCode, 1);
    EXPECT_EQ(several.out,
              input + ": 6 x 4, 24-bit, Windows (40 bytes) header, compression none, readable\n" +
                  text + ": not a BMP file\n" + dir.path() + ": is a folder\n");
    // The same readable file given twice is not refused.
    EXPECT_EQ(RunBmpfx({"info", input, input}).exitCode, 0);

    // A readable file's object holds every header field and a null reason; the folder's holds only
    // file, readable and reason.
    const ProgramResult json = RunBmpfx({"info", "--json", input, dir.path()});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_TRUE(Contains(json.out, "{\"file\":\"" + input + "\",\"bfType\":19778,")) << json.out;
    EXPECT_TRUE(Contains(json.out, "\"biWidth\":6,")) << json.out;
    EXPECT_TRUE(Contains(json.out, "\"header\":\"Windows (40 bytes)\",\"compression\":\"none\","))
        << json.out;
    EXPECT_TRUE(Contains(json.out, "\"readable\":true,\"reason\":null}\n")) << json.out;
    EXPECT_TRUE(Contains(json.out, "{\"file\":\"" + dir.path() +
                                       "\",\"readable\":false,\"reason\":\"is a folder\"}\n"));
}

// A file name is bytes; the JSON holds valid UTF-8 whatever they are, and the
// exact bytes beside it when they are not UTF-8.
TEST_F(CliTest, InfoJsonIsValidForAnyFileName) {
    // The name mixes a lone \xFF, a valid two-byte é, a control byte, a quote and the pair
    // \xC0\xAF; the literal is split after \xFF because hex escapes take every hex digit that
    // follows, and b is one.
    const std::string name = dir.File(
        "a\xFF"
        "b\xC3\xA9\x01\"\xC0\xAF.bmp");
    // convert first writes a real BMP under that name.
    ASSERT_EQ(RunBmpfx({"convert", input, name}).exitCode, 0);
    const ProgramResult run = RunBmpfx({"info", "--json", name, input});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string hex;
    // The hex form covers every byte of the full path, two lower-case digits each; digits holds
    // the two digits and the terminating NUL.
    for (const unsigned char c : name) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", c);
        hex += digits;
    }
    // The UTF-8 bytes of U+FFFD, the replacement character.
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_TRUE(Contains(run.out, "{\"file\":\"" + dir.path() + "/a" + replacement +
                                      "b\xC3\xA9\\u0001\\\"" + replacement + replacement +
                                      ".bmp\",\"file_hex\":\"" + hex + "\",\"bfType\":"))
        << run.out;
    // The plain name of in.bmp gets no file_hex: bfType follows file directly.
    EXPECT_TRUE(Contains(run.out, "{\"file\":\"" + input + "\",\"bfType\":")) << run.out;

    const std::string lines = dir.File("info.json");
    // Standard output is saved so another program can read it.
    WriteFileBytes(lines, Bytes(run.out.begin(), run.out.end()));
    // Without python3 the test skips here, after the checks above have run.
    if (!FileExists("/usr/bin/python3")) GTEST_SKIP() << "no python3 to parse the JSON";
    // Python reads the file strictly as UTF-8 and parses each line on its own, so every line must
    // be a complete, valid JSON object.
    const ProgramResult parsed =
        RunProgram({"/usr/bin/python3", "-c",
                    "import json, sys\n"
                    "for line in open(sys.argv[1], encoding='utf-8', errors='strict'):\n"
                    "    json.loads(line)\n",
                    lines});
    EXPECT_EQ(parsed.exitCode, 0) << parsed.err;
}

TEST_F(CliTest, RescaleAndPaste) {
    const std::string half = dir.File("half.bmp");
    // The mode letter may be lower case; 50 percent of 6 x 4 gives 3 x 2.
    ASSERT_EQ(RunBmpfx({"rescale", input, half, "p", "50"}).exitCode, 0);
    Bitmap b = Load(half);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Height(), 2);

    const std::string pasted = dir.File("pasted.bmp");
    const ProgramResult run =
        RunBmpfx({"paste", half, input, pasted, "-1", "2", "--from", "0,2,0,1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Bitmap result = Load(pasted);
    Bitmap original = Load(input);
    // The result keeps DST's width, so the paste does not grow the image.
    EXPECT_EQ(result.Width(), 6);
    // (5, 0) lies outside the pasted area and keeps the original pixel.
    EXPECT_EQ(result.GetPixel(5, 0), original.GetPixel(5, 0));
    // With X = -1, result column 1 takes source column 2, and Y = 2 puts source row 0 on result
    // row 2.
    EXPECT_EQ(result.GetPixel(1, 2), b.GetPixel(2, 0));
}

}  // namespace
}  // namespace bmpfx::testing
