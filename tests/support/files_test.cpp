#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "helpers/test_support.h"
#include "support/files.h"

namespace bmpfx::testing {
namespace {

// Threads reading one descriptor at once each get the bytes at their own
// offsets: a read that went through the descriptor's position would hand
// some of them another thread's bytes.
TEST(ReadAtTest, ThreadsSharingADescriptorEachReadTheirOwnOffsets) {
    constexpr std::size_t kSize = std::size_t{1} << 20;
    constexpr std::size_t kPiece = 4096;
    Bytes content(kSize);
    for (std::size_t i = 0; i < kSize; ++i)
        content[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    const TempDir dir;
    const std::string path = dir.File("pieces.bin");
    WriteFileBytes(path, content);
    const int fd = OpenReadOnly(path.c_str());
    ASSERT_GE(fd, 0);

    constexpr int kThreads = 4;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Bytes piece(kPiece);
            // Each thread walks the file from its own end of a stride.
            for (std::size_t n = 0; n < kSize / kPiece; ++n) {
                const std::size_t index =
                    (n * (2 * t + 1) + static_cast<std::size_t>(t) * 37) % (kSize / kPiece);
                const std::uint64_t offset = index * kPiece;
                const std::int64_t got = ReadAt(fd, piece.data(), kPiece, offset);
                if (got != static_cast<std::int64_t>(kPiece) ||
                    !std::equal(piece.begin(), piece.end(), content.begin() + offset))
                    ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(CloseDescriptor(fd), 0);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

// Threads writing pieces of one file through one descriptor, each at its own
// offsets and out of order, leave every byte where it was written; a
// descriptor open only for reading refuses the write.
TEST(WriteAllAtTest, ThreadsSharingADescriptorEachWriteTheirOwnOffsets) {
    constexpr std::size_t kPieces = 64;
    constexpr std::size_t kPiece = 12345;  // pieces straddle pages
    Bytes content(kPieces * kPiece);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    const TempDir dir;
    const std::string path = dir.File("pieces.bin");
    std::FILE* const stream = OpenStream(path.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    const int fd = DescriptorOf(stream);

    constexpr int kThreads = 4;
    std::vector<int> failed(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // From the end back: the file grows from its last piece.
            for (std::size_t n = kPieces - 1 - static_cast<std::size_t>(t); n < kPieces;
                 n -= kThreads) {
                if (!WriteAllAt(fd, content.data() + n * kPiece, kPiece, n * kPiece)) ++failed[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(std::fclose(stream), 0);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failed[t], 0) << "thread " << t;
    EXPECT_EQ(ReadFileBytes(path), content);

    const int reading = OpenReadOnly(path.c_str());
    ASSERT_GE(reading, 0);
    EXPECT_FALSE(WriteAllAt(reading, content.data(), kPiece, 0));
    EXPECT_EQ(CloseDescriptor(reading), 0);
    EXPECT_EQ(ReadFileBytes(path), content);
}

// A stream opened to write ("wb") holds only what is written to it, whether
// the file was missing, empty or longer than what is written.
TEST(OpenStreamTest, WritingReplacesWhatEveryFileHeld) {
    const TempDir dir;
    for (const std::size_t before : {std::size_t{0}, std::size_t{1} << 16}) {
        const std::string path = dir.File("written.bin");
        WriteFileBytes(path, Bytes(before, 0xAB));
        std::FILE* const stream = OpenStream(path.c_str(), "wb");
        ASSERT_NE(stream, nullptr);
        const Bytes written{1, 2, 3};
        EXPECT_EQ(std::fwrite(written.data(), 1, written.size(), stream), written.size());
        EXPECT_EQ(std::fclose(stream), 0);
        EXPECT_EQ(ReadFileBytes(path), written) << before << " bytes before";
    }
    const std::string fresh = dir.File("fresh.bin");
    std::FILE* const stream = OpenStream(fresh.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(ReadFileBytes(fresh), Bytes{});
    EXPECT_EQ(OpenStream(dir.File("missing/x.bin").c_str(), "wb"), nullptr);
}

}  // namespace
}  // namespace bmpfx::testing
