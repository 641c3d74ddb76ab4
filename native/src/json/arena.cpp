/*
 * Hands out memory by moving an offset through a list of blocks, going on to the next block, or a
 * new larger one, when the current one is too full.
 */
#include "json/arena.hpp"

#include <algorithm>
#include <cstdint>

namespace pravik::json {

Arena::Arena(std::size_t first_block, std::size_t keep) : keep_(keep) {
  blocks_.push_back({std::make_unique_for_overwrite<unsigned char[]>(first_block), first_block});
}

// The first block stays whatever its size. With the defaults, blocks of 64, 128, 256 and 512 KiB
// are kept (960 in all), and a following 1 MiB block is freed.
void Arena::reset() noexcept {
  std::size_t kept = 0;
  std::size_t n = 0;
  while (n < blocks_.size() && (n == 0 || kept + blocks_[n].size <= keep_)) {
    kept += blocks_[n].size;
    ++n;
  }
  blocks_.resize(n);
  current_ = 0;
  used_ = 0;
}

void* Arena::do_allocate(std::size_t bytes, std::size_t align) {
  for (;;) {
    Block& block = blocks_[current_];
    const auto base = reinterpret_cast<std::uintptr_t>(block.bytes.get());
    const std::size_t start = ((base + used_ + align - 1) & ~(std::uintptr_t(align) - 1)) - base;
    if (start + bytes <= block.size) {
      used_ = start + bytes;
      return block.bytes.get() + start;
    }
    used_ = 0;
    if (++current_ < blocks_.size()) continue;
    // operator new[] aligns to max_align_t, enough for every value of a document.
    const std::size_t size = std::max(blocks_.back().size * 2, bytes + align);
    blocks_.push_back({std::make_unique_for_overwrite<unsigned char[]>(size), size});
  }
}

}  // namespace pravik::json
