// SPDX-License-Identifier: GPL-2.0-or-later
// The fuzz input read as numbers: the targets build their cases from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The input's bytes as numbers, zeros once it runs out.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint32_t next(int bytes) {
    std::uint32_t v = 0;
    for (int n = 0; n < bytes; ++n) v = v << 8 | (pos_ < size_ ? data_[pos_++] : 0);
    return v;
  }
  int between(int lo, int hi) { return lo + static_cast<int>(next(2) % static_cast<std::uint32_t>(hi - lo + 1)); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace fuzz
