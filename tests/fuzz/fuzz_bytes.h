#pragma once

#include <cstddef>
#include <cstdint>

namespace morvanti::fuzz {

// The bytes of a fuzz input taken one value at a time, from the front. Once
// they run out every value reads as zero, so any input is a whole case.
class FuzzBytes {
   public:
    FuzzBytes(const std::uint8_t* bytes, std::size_t size) : at_(bytes), end_(bytes + size) {}

    bool empty() const { return at_ == end_; }
    std::size_t left() const { return static_cast<std::size_t>(end_ - at_); }

    std::uint8_t byte() { return at_ == end_ ? 0 : *at_++; }

    // Eight bytes, the first the lowest.
    std::uint64_t word() {
        std::uint64_t w = 0;
        for (int i = 0; i < 8; ++i) w |= std::uint64_t{byte()} << (8 * i);
        return w;
    }

   private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

}  // namespace morvanti::fuzz
