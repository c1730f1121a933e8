// Per-thread caches of freed small blocks, by size class. Values build and drop the same few
// small blocks over and over (a dictionary's bucket table and nodes, the heap text of a string);
// a block given back here goes to the next request of its class on the same thread for a few
// loads, where the allocator's own per-size cache holds only a handful. Each class keeps at most
// 32 KB; what does not fit, and whatever comes back while the thread ends, goes to operator
// delete. A block may be given back on another thread than the one that took it.
// Taking and giving a cached block are inline: every node and every heap text passes here.
#pragma once

#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>

namespace zv::siem::utils {

namespace block_cache_detail {

// Classes of 16 bytes up to 512; larger blocks go straight to the allocator.
constexpr size_t kClassBytes = 16;
constexpr size_t kLargestCached = 512;
constexpr size_t kClasses = kLargestCached / kClassBytes;
constexpr size_t kBytesPerClass = 32 * 1024;

constexpr size_t classOf(size_t bytes) noexcept { return (bytes - 1) / kClassBytes; }
constexpr size_t classBytes(size_t index) noexcept { return (index + 1) * kClassBytes; }

// How many blocks each class keeps.
constexpr auto kClassLimits = [] {
    struct Limits {
        uint32_t blocks[kClasses];
    } limits{};
    for (size_t index = 0; index < kClasses; ++index) {
        limits.blocks[index] = static_cast<uint32_t>(kBytesPerClass / classBytes(index));
    }
    return limits;
}();

struct CachedBlock {
    CachedBlock* next;
};

struct ThreadCaches {
    CachedBlock* heads[kClasses];
    uint32_t counts[kClasses];
    // Set once the releaser that empties the caches at thread end exists; until then every
    // block goes back through the slow path, which makes it.
    bool registered;
    // Set once the thread's caches are being torn down: blocks then go straight back.
    bool closed;
};

extern constinit thread_local ThreadCaches caches;

void* takeNew(size_t bytes);
void giveSlow(void* block, size_t bytes) noexcept;

}  // namespace block_cache_detail

// A block of at least `bytes`; it must be given back with the same `bytes`.
inline void* takeBlock(size_t bytes) {
    using namespace block_cache_detail;
    if (bytes - 1 < kLargestCached) {  // neither 0 nor beyond the classes
        const size_t index = classOf(bytes);
        if (CachedBlock* block = caches.heads[index]) {
            // A cached block is poisoned for the sanitizer, so a use after release is still
            // reported.
            ASAN_UNPOISON_MEMORY_REGION(block, sizeof(CachedBlock));
            caches.heads[index] = block->next;
            --caches.counts[index];
            ASAN_UNPOISON_MEMORY_REGION(block, bytes);
            return block;
        }
    }
    return takeNew(bytes);
}

inline void giveBlock(void* storage, size_t bytes) noexcept {
    using namespace block_cache_detail;
    if (storage != nullptr && bytes - 1 < kLargestCached && caches.registered) {
        const size_t index = classOf(bytes);
        if (caches.counts[index] < kClassLimits.blocks[index]) {
            ASAN_UNPOISON_MEMORY_REGION(storage, classBytes(index));
            CachedBlock* block = static_cast<CachedBlock*>(storage);
            block->next = caches.heads[index];
            caches.heads[index] = block;
            ++caches.counts[index];
            ASAN_POISON_MEMORY_REGION(storage, classBytes(index));
            return;
        }
    }
    giveSlow(storage, bytes);
}

}  // namespace zv::siem::utils
