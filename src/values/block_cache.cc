#include "values/block_cache.h"

#include <new>

namespace zv::siem::utils {
namespace block_cache_detail {

constinit thread_local ThreadCaches caches{};

namespace {

// Empties the caches when the thread ends; built on the first block the thread gives back.
struct CacheReleaser {
    ~CacheReleaser() {
        caches.closed = true;
        // Blocks given back from now on go straight to operator delete.
        caches.registered = false;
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

void* takeNew(size_t bytes) {
    if (bytes - 1 >= kLargestCached) return ::operator new(bytes);  // 0 or beyond the classes
    const size_t index = classOf(bytes);
    void* fresh = ::operator new(classBytes(index));
    // The bytes past the request are out of bounds for the sanitizer, as in a block of exactly
    // the requested size.
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(fresh) + bytes, classBytes(index) - bytes);
    return fresh;
}

void giveSlow(void* storage, size_t bytes) noexcept {
    if (storage == nullptr) return;
    if (bytes - 1 >= kLargestCached || caches.closed) {  // 0, beyond the classes, or thread end
        ::operator delete(storage);
        return;
    }
    const size_t index = classOf(bytes);
    ASAN_UNPOISON_MEMORY_REGION(storage, classBytes(index));
    if (caches.counts[index] >= kClassLimits.blocks[index]) {
        ::operator delete(storage);
        return;
    }
    registerReleaser();
    CachedBlock* block = static_cast<CachedBlock*>(storage);
    block->next = caches.heads[index];
    caches.heads[index] = block;
    ++caches.counts[index];
    ASAN_POISON_MEMORY_REGION(storage, classBytes(index));
}

}  // namespace block_cache_detail
}  // namespace zv::siem::utils
