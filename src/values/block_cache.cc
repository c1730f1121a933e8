#include "values/block_cache.h"

#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <new>

namespace zv::siem::utils {
namespace {

// Classes of 16 bytes up to 512; larger blocks go straight to the allocator.
constexpr size_t kClassBytes = 16;
constexpr size_t kLargestCached = 512;
constexpr size_t kClasses = kLargestCached / kClassBytes;
constexpr size_t kBytesPerClass = 32 * 1024;

struct CachedBlock {
    CachedBlock* next;
};

struct ThreadCaches {
    CachedBlock* heads[kClasses];
    uint32_t counts[kClasses];
    bool registered;
    // Set once the thread's caches are being torn down: blocks then go straight back.
    bool closed;
};

constinit thread_local ThreadCaches caches{};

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

// Empties the caches when the thread ends; built on the first block the thread caches.
struct CacheReleaser {
    ~CacheReleaser() {
        caches.closed = true;
        for (size_t index = 0; index < kClasses; ++index) {
            while (CachedBlock* block = caches.heads[index]) {
                ASAN_UNPOISON_MEMORY_REGION(block, classBytes(index));
                caches.heads[index] = block->next;
                ::operator delete(static_cast<void*>(block));
            }
            caches.counts[index] = 0;
        }
    }
};

void registerReleaser() {
    thread_local CacheReleaser releaser;
    (void)releaser;
    caches.registered = true;
}

}  // namespace

void* takeBlock(size_t bytes) {
    if (bytes - 1 >= kLargestCached) return ::operator new(bytes);  // 0 or beyond the classes
    const size_t index = classOf(bytes);
    CachedBlock* block = caches.heads[index];
    if (block == nullptr) {
        void* fresh = ::operator new(classBytes(index));
        // The bytes past the request are out of bounds for the sanitizer, as in a block of
        // exactly the requested size.
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(fresh) + bytes, classBytes(index) - bytes);
        return fresh;
    }
    // A cached block is poisoned for the sanitizer, so a use after release is still reported.
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(CachedBlock));
    caches.heads[index] = block->next;
    --caches.counts[index];
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    return block;
}

void giveBlock(void* storage, size_t bytes) noexcept {
    if (storage == nullptr) return;
    if (bytes - 1 >= kLargestCached) {  // 0 or beyond the largest class
        ::operator delete(storage);
        return;
    }
    const size_t index = classOf(bytes);
    ASAN_UNPOISON_MEMORY_REGION(storage, classBytes(index));
    if (caches.closed || caches.counts[index] >= kClassLimits.blocks[index]) {
        ::operator delete(storage);
        return;
    }
    if (!caches.registered) [[unlikely]]
        registerReleaser();
    CachedBlock* block = static_cast<CachedBlock*>(storage);
    block->next = caches.heads[index];
    caches.heads[index] = block;
    ++caches.counts[index];
    ASAN_POISON_MEMORY_REGION(storage, classBytes(index));
}

}  // namespace zv::siem::utils
