// Per-thread caches of freed small blocks, by size class. Values build and drop the same few
// small blocks over and over (a dictionary's bucket array and nodes, the heap text of a string);
// a block given back here goes to the next request of its class on the same thread for a few
// loads, where the allocator's own per-size cache holds only a handful. Each class keeps at most
// 32 KB; what does not fit, and whatever comes back while the thread ends, goes to operator
// delete. A block may be given back on another thread than the one that took it.
#pragma once

#include <cstddef>

namespace zv::siem::utils {

// A block of at least `bytes`; it must be given back with the same `bytes`.
void* takeBlock(size_t bytes);
void giveBlock(void* block, size_t bytes) noexcept;

}  // namespace zv::siem::utils
