// The buffered writer of the output files and the line writer of standard
// output.
#include "format/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "format/console.h"
#include "support/run_program.h"

namespace morvanti {
namespace {

using testing::read_file;
using testing::ScratchDir;

// The iteration holds a descriptor of its own open on the directory, so each count is one too
// high. The tests compare two such counts, where the extra one cancels.
std::size_t open_descriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(OutputFile, CreatingAgainFinishesTheFileHeldBefore) {
    if (!std::filesystem::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc/self/fd on this host";
    ScratchDir dir;
    const std::size_t before = open_descriptors();
    {
        OutputFile file;
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(file.create((dir.path() / ("f" + std::to_string(i))).string()));
            file.put("text ");
            file.put_int(i);
        }
        // Nineteen files are finished, one is open.
        EXPECT_EQ(open_descriptors(), before + 1);
        // Read while the writer still holds f19, so this text can only be there because the next
        // create wrote out the buffer of the file before it. f19 itself is read after close, since
        // its text may still be in the buffer until then.
        EXPECT_EQ(read_file(dir.path() / "f0"), "text 0");
        EXPECT_EQ(read_file(dir.path() / "f18"), "text 18");
        EXPECT_TRUE(file.close());
    }
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(read_file(dir.path() / "f19"), "text 19");
}

TEST(OutputFile, AFailedCreateLeavesNothingOpen) {
    ScratchDir dir;
    OutputFile file;
    ASSERT_TRUE(file.create((dir.path() / "a").string()));
    file.put("kept");
    // The directory no/such does not exist, so the open fails. The file held before must be
    // finished all the same, which the next read shows.
    EXPECT_FALSE(file.create((dir.path() / "no" / "such" / "b").string()));
    EXPECT_EQ(read_file(dir.path() / "a"), "kept");
    file.put("lost");  // written nowhere, and no fault
    // With no file open there is nothing to finish, and the text dropped above does not count as a
    // failed write.
    EXPECT_TRUE(file.close());
}

// What the read end of a pipe holds at once.
std::string available(int fd) {
    std::string text;
    pollfd watched{fd, POLLIN, 0};
    // A timeout of 0 makes poll return at once. A bare read would block on the empty pipe, because
    // this process still holds the write end open.
    while (::poll(&watched, 1, 0) > 0) {
        char chunk[256];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A hang-up also makes poll return above 0, so without this exit the loop would spin at
        // the end of the stream.
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
}

TEST(LineOutput, EveryLineReachesTheStreamWhenItEnds) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The C library buffers a stream on a pipe in full, so a line seen at the read end was pushed
    // out by LineOutput and not by the stream.
    std::FILE* stream = ::fdopen(ends[1], "w");
    ASSERT_NE(stream, nullptr);
    {
        LineOutput out(stream);
        out.put("Read ");
        out.put_int(12);
        out.put(" clones with ");
        out.put_int(3, 3);
        EXPECT_EQ(available(ends[0]), "");  // half a line stays in the stream's buffer
        out.put(" Loci\n");
        EXPECT_EQ(available(ends[0]), "Read 12 clones with   3 Loci\n");
        out.put_fixed(0.015625, 5, 7);
        out.put('\n');
        out.put_exponent(0.5, 6);
        out.put("\nand the rest");
        // 0.015625 is exactly 1/64, a tie at five decimals, and it must go up to 0.01563, not to
        // the even 0.01562. The exponent has three digits. The last text ends without a line end,
        // but the one at its front sends the whole of it.
        EXPECT_EQ(available(ends[0]), "0.01563\n5.000000e-001\nand the rest");
        EXPECT_TRUE(out.flush());
    }
    std::fclose(stream);
    ::close(ends[0]);
}

TEST(LineOutput, AFailedWriteIsRemembered) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this host";
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    {
        LineOutput out(full);
        // Opening /dev/full succeeds and writing to it fails, so the error first shows when the
        // line end pushes the text out.
        out.put("no room\n");
        EXPECT_TRUE(out.failed());
        EXPECT_FALSE(out.flush());
    }
    std::fclose(full);
}

}  // namespace
}  // namespace morvanti
