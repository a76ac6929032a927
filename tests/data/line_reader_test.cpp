// The line reader holds only the text it keeps: the bytes after a NUL are read
// past, however many there are.
#include "data/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace morvanti {
namespace {

// A stream of `head`, then `nuls` NUL bytes, then `tail`, made as it is read.
struct NulStream {
    std::string head;
    std::size_t nuls = 0;
    std::string tail;
    std::size_t at = 0;
};

ssize_t read_nul_stream(void* cookie, char* buffer, std::size_t size) {
    NulStream& s = *static_cast<NulStream*>(cookie);
    const std::size_t total = s.head.size() + s.nuls + s.tail.size();
    const std::size_t n = std::min(size, total - s.at);
    for (std::size_t i = 0; i < n; ++i, ++s.at) {
        if (s.at < s.head.size())
            buffer[i] = s.head[s.at];
        else if (s.at < s.head.size() + s.nuls)
            buffer[i] = '\0';
        else
            buffer[i] = s.tail[s.at - s.head.size() - s.nuls];
    }
    return static_cast<ssize_t>(n);
}

std::FILE* open_nul_stream(NulStream& stream) {
    cookie_io_functions_t functions{};
    functions.read = read_nul_stream;
    return ::fopencookie(&stream, "r", functions);
}

TEST(LineReader, ALongRunOfNulsAfterTheTextCostsNoMemory) {
    NulStream stream{"1,A\r", std::size_t{64} << 20, "\n2,B\r\n"};
    std::FILE* file = open_nul_stream(stream);
    ASSERT_NE(file, nullptr);
    LineReader reader(file);
    std::string line;
    ASSERT_EQ(reader.read_line(line), LineReader::Result::line);
    // The text ends at the first NUL, line end and all.
    EXPECT_EQ(line, "1,A\r");
    EXPECT_LT(line.capacity(), std::size_t{1} << 20);
    ASSERT_EQ(reader.read_line(line), LineReader::Result::line);
    EXPECT_EQ(line, "2,B\n");
    EXPECT_EQ(reader.read_line(line), LineReader::Result::end);
    EXPECT_EQ(reader.line_number(), 2);
    std::fclose(file);
}

TEST(LineReader, TextBeforeANulIsKeptWhereverTheNulFalls) {
    struct Case {
        std::string data;
        std::string first;
    };
    // The NUL at the start, inside the reader's buffer and past it.
    const Case cases[] = {
        {std::string("\0abc\n", 5), ""},
        {std::string("ab\0c\n", 5), "ab"},
        {std::string(70000, 'x') + std::string("\0y\n", 3), std::string(70000, 'x')},
    };
    for (const Case& c : cases) {
        std::FILE* file = ::fmemopen(const_cast<char*>(c.data.data()), c.data.size(), "r");
        ASSERT_NE(file, nullptr);
        LineReader reader(file);
        std::string line;
        ASSERT_EQ(reader.read_line(line), LineReader::Result::line);
        EXPECT_EQ(line, c.first);
        EXPECT_EQ(reader.read_line(line), LineReader::Result::end);
        std::fclose(file);
    }
}

}  // namespace
}  // namespace morvanti
