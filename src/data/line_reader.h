#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace morvanti {

// Reads a text file line by line, each line whole whatever its length. A line
// keeps its line feed; a carriage return right before it is dropped, so files
// with either line end read alike. A line is text: what follows a NUL byte up
// to the line end is not part of it and is read past without being stored, so
// the memory held is that of the longest text kept, not of the longest line.
class LineReader {
   public:
    explicit LineReader(std::FILE* file);

    enum class Result { line, end, error };
    Result read_line(std::string& line);
    // Lines read so far, the header being line 1.
    int line_number() const { return line_number_; }

   private:
    bool fill();

    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool error_ = false;
    int line_number_ = 0;
};

}  // namespace morvanti
