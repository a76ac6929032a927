#pragma once

#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "format/output_file.h"
#include "format/text_buffer.h"

namespace morvanti {

// Writes the texts of a run into a regular file beside the threads that make
// them. The texts are placed in the order of the run, each right after the
// one before, so that where each goes is known when it is handed over; the
// bytes themselves are then written at those offsets (pwrite) by whichever
// thread comes by, while the others make the next texts. The file reads as if
// the texts had been written one after the other. One thread writes at a
// time: the kernel takes a lock of the file for each write, and writers that
// wait for it spin on its locks and slow the one that writes.
class PlacedWrites {
   public:
    // Takes over `file` from its current end when it holds a regular file;
    // `spares` buffers may wait to be written at one time. Otherwise
    // active() is false and nothing is written here.
    PlacedWrites(OutputFile& file, std::size_t spares);
    PlacedWrites(const PlacedWrites&) = delete;
    PlacedWrites& operator=(const PlacedWrites&) = delete;

    bool active() const { return descriptor_ >= 0; }

    // Called in the order of the texts, by one thread at a time: places the
    // text and leaves `text` empty. A free spare buffer takes the text's
    // place and the text waits for write_waiting(); without one this thread
    // writes what waits, or waits for the thread that does. False once a
    // write has failed.
    bool place(std::unique_ptr<TextBuffer>& text);

    // Writes the texts that wait until none does, unless another thread is
    // writing them. Any thread.
    void write_waiting();

    // After the run: writes what still waits, leaves the file's position at
    // its end and tells the file of a failed write. After a failed write the
    // file is cut after the last text that every text before it was written
    // with, as if they had been written in turn. False when a write failed.
    bool finish();

   private:
    struct Waiting {
        std::unique_ptr<TextBuffer> text;
        std::uint64_t offset = 0;
    };

    bool write_at(const TextBuffer& text, std::uint64_t offset);
    void failed_at(std::uint64_t offset);

    OutputFile& file_;
    int descriptor_ = -1;
    std::uint64_t next_offset_ = 0;  // where the next text placed goes; placing thread only

    std::mutex mutex_;  // guards everything below
    std::condition_variable spare_freed_;
    bool writing_ = false;  // a thread is in write_waiting
    std::vector<std::unique_ptr<TextBuffer>> spares_;
    std::vector<Waiting> waiting_;  // in the order placed
    bool failed_ = false;
    std::uint64_t cut_at_ = 0;  // after a failure: the offset of the first text not written
};

}  // namespace morvanti
