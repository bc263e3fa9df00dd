// Every operation's whole output, pinned by its SHA-256: the table in
// outputs.txt was made once by regenerate.sh and reviewed, and any change to
// the bytes an operation gives shows here as the line of the run that changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/sha256.h"
#include "helpers/test_support.h"

namespace bmpfx::testing {
namespace {

struct GoldenRun {
    std::string hash;
    std::string input;
    std::vector<std::string> words;  // the arguments, with IN, OUT and {src} in them
    std::string line;
};

std::vector<GoldenRun> ReadTable(const std::string& relative) {
    const Bytes bytes = ReadFileBytes(SourcePath(relative));
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    std::vector<GoldenRun> runs;
    for (std::string line; std::getline(text, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        GoldenRun run;
        run.line = line;
        fields >> run.hash >> run.input;
        for (std::string word; fields >> word;)
            run.words.push_back(word);
        runs.push_back(run);
    }
    return runs;
}

std::string Substituted(std::string word, const std::string& input, const std::string& output) {
    if (word == "IN") return SourcePath(input);
    if (word == "OUT") return output;
    const std::string source = "{src}";
    for (std::size_t at = word.find(source); at != std::string::npos; at = word.find(source, at))
        word.replace(at, source.size(), BMPFX_SOURCE_DIR);
    return word;
}

TEST(Sha256Test, KnownDigests) {
    EXPECT_EQ(Sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex({'a', 'b', 'c'}),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length no longer fits in the last block.
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(Sha256Hex(Bytes(two.begin(), two.end())),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// The table, with the rows of operations that draw from rand() taken from the
// C runtime's own table where its generator is not glibc's.
std::vector<GoldenRun> RunsOfThisRuntime() {
    std::vector<GoldenRun> runs = ReadTable("tests/golden/outputs.txt");
#ifdef _WIN32
    const std::vector<GoldenRun> own = ReadTable("tests/windows/rand_outputs.txt");
    std::size_t replaced = 0;
    for (GoldenRun& run : runs) {
        for (const GoldenRun& row : own) {
            if (row.input == run.input && row.words == run.words) {
                run.hash = row.hash;
                run.line = row.line;
                ++replaced;
            }
        }
    }
    EXPECT_EQ(replaced, own.size()) << "a row of the runtime's table matches no run";
#endif
    return runs;
}

TEST(GoldenOutputsTest, EveryRunGivesItsRecordedBytes) {
    const std::vector<GoldenRun> runs = RunsOfThisRuntime();
    ASSERT_GT(runs.size(), 200u) << "the table is missing or cut short";
    TempDir dir;
    const std::string output = dir.File("out.bmp");
    for (const GoldenRun& run : runs) {
        std::vector<std::string> args;
        for (const std::string& word : run.words)
            args.push_back(Substituted(word, run.input, output));
        std::remove(output.c_str());
        const ProgramResult result = RunBmpfx(args);
        ASSERT_EQ(result.exitCode, 0) << run.line << "\n" << result.err;
        EXPECT_EQ(Sha256Hex(ReadFileBytes(output)), run.hash) << run.line;
    }
}

}  // namespace
}  // namespace bmpfx::testing
