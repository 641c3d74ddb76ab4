#pragma once
// Memory for parsing one document after another, such as the frames of an event socket: an
// allocation takes the next bytes of a block, freeing does nothing, and reset() makes every kept
// block free again. A stream of documents of similar size thus allocates nothing after the first.
#include <boost/json/memory_resource.hpp>
#include <boost/json/storage_ptr.hpp>

#include <cstddef>
#include <memory>
#include <vector>

namespace pravik::json {

class Arena final : public boost::json::memory_resource {
 public:
  // `keep`: the bytes of blocks that reset() keeps; a larger document's extra blocks are freed.
  explicit Arena(std::size_t first_block = 64 * 1024, std::size_t keep = 1024 * 1024);
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Every value allocated here must be gone by then.
  void reset() noexcept;

  // For values that live in this arena (and need no destructor run: freeing is a no-op here).
  boost::json::storage_ptr storage() noexcept { return boost::json::storage_ptr(this); }

 private:
  void* do_allocate(std::size_t bytes, std::size_t align) override;
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

  struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size;
  };
  std::vector<Block> blocks_;
  std::size_t current_ = 0;  // the block being filled
  std::size_t used_ = 0;     // its bytes taken
  std::size_t keep_;
};

}  // namespace pravik::json

template <>
struct boost::json::is_deallocate_trivial<pravik::json::Arena> : std::true_type {};
