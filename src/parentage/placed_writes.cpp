/*
 * Gives each text a fixed offset in a regular file when it is handed over, so that the bytes can
 * be written later. place() swaps the filled buffer for an empty one and queues it;
 * write_waiting() empties the queue from the front, writing without the lock, and returns the
 * buffers to the spares. finish() must run once the other threads are done, because
 * write_waiting() returns at once while another thread is writing.
 */
#include "parentage/placed_writes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace morvanti {

PlacedWrites::PlacedWrites(OutputFile& file, std::size_t spares) : file_(file) {
    descriptor_ = file.regular_file_descriptor();
    if (descriptor_ < 0) return;
    const off_t end = lseek(descriptor_, 0, SEEK_CUR);
    if (end < 0) {
        descriptor_ = -1;
        return;
    }
    next_offset_ = static_cast<std::uint64_t>(end);
    // All buffers are made now, so that handing a text over never allocates.
    spares_.reserve(spares);
    waiting_.reserve(spares);
    for (std::size_t s = 0; s < spares; ++s) spares_.push_back(std::make_unique<TextBuffer>());
}

bool PlacedWrites::write_at(const TextBuffer& text, std::uint64_t offset) {
    const std::string_view bytes = text.text();
    std::size_t done = 0;
    // pwrite may take only part of the bytes: if 60 of 100 bytes at offset 500 are written, the
    // other 40 go to offset 560. A result of 0 counts as failure, since repeating it might never
    // end.
    while (done < bytes.size()) {
        const ssize_t wrote = pwrite(descriptor_, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset + done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

void PlacedWrites::failed_at(std::uint64_t offset) {
    const std::lock_guard lock(mutex_);
    // cut_at_ starts at 0, so the first failure has to set it outright; a minimum with that 0
    // would cut the whole file.
    cut_at_ = failed_ ? std::min(cut_at_, offset) : offset;
    failed_ = true;
}

bool PlacedWrites::place(std::unique_ptr<TextBuffer>& text) {
    const std::uint64_t offset = next_offset_;
    next_offset_ += text->size();
    if (text->size() == 0) return true;
    if (spares_.capacity() == 0) {
        // Without spares the placing thread writes every text itself.
        const bool written = write_at(*text, offset);
        text->clear();
        if (!written) failed_at(offset);
        return written;
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        if (failed_) {
            text->clear();
            return false;
        }
        if (!spares_.empty()) break;
        if (writing_) {
            spare_freed_.wait(lock);
            continue;
        }
        // write_waiting() locks mutex_ itself, so holding the lock here would deadlock. The loop
        // then checks again, as that writing may have failed.
        lock.unlock();
        write_waiting();
        lock.lock();
    }
    std::unique_ptr<TextBuffer> spare = std::move(spares_.back());
    spares_.pop_back();
    std::swap(spare, text);
    waiting_.push_back({std::move(spare), offset});
    return true;
}

void PlacedWrites::write_waiting() {
    std::unique_lock lock(mutex_);
    if (writing_) return;
    writing_ = true;
    while (!waiting_.empty()) {
        Waiting next = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        if (failed_) {
            // Nothing after a failure is written: the file is cut anyway.
            cut_at_ = std::min(cut_at_, next.offset);
        } else {
            lock.unlock();
            const bool written = write_at(*next.text, next.offset);
            lock.lock();
            if (!written) {
                cut_at_ = failed_ ? std::min(cut_at_, next.offset) : next.offset;
                failed_ = true;
            }
        }
        next.text->clear();
        spares_.push_back(std::move(next.text));
        spare_freed_.notify_all();
    }
    writing_ = false;
    spare_freed_.notify_all();
}

bool PlacedWrites::finish() {
    if (!active()) return true;
    write_waiting();
    std::uint64_t end = next_offset_;
    bool failed = false;
    {
        const std::lock_guard lock(mutex_);
        failed = failed_;
        if (failed) end = cut_at_;
    }
    // With texts at 0, 100 and 250, a failure at 100 cuts the file to 100 bytes, which also drops
    // whatever part of the second text was written.
    if (failed) {
        if (ftruncate(descriptor_, static_cast<off_t>(end)) != 0) {
            // The file keeps its length; it is reported as failed all the same.
        }
        file_.note_failed_write();
    }
    // pwrite does not move the file position, so it is set past the placed texts here.
    if (lseek(descriptor_, static_cast<off_t>(end), SEEK_SET) < 0) {
        file_.note_failed_write();
        failed = true;
    }
    return !failed;
}

}  // namespace morvanti
