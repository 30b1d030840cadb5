/*
 * Replaces the global operator new and delete so that heap allocations can be counted per thread.
 * The new operators go through Allocate or AllocateAligned, which raise g_count while g_depth is
 * above zero. CountAllocations objects raise and lower that depth, and the outermost one zeroes
 * the count. With AddressSanitizer the replacements are left out.
 */
#include "allocation_count.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define CORE_TEST_COUNTING 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Tested on a line of its own, since a preprocessor without __has_feature could not parse the
// call.
#define CORE_TEST_COUNTING 0
#endif
#endif
#ifndef CORE_TEST_COUNTING
#define CORE_TEST_COUNTING 1
#endif

namespace {
thread_local int g_depth = 0;
thread_local int g_count = 0;
}  // namespace

#if CORE_TEST_COUNTING
namespace {
void* Allocate(std::size_t size) {
  if (g_depth > 0) ++g_count;
  // malloc may return null for size 0, but operator new must not, so one byte is asked for.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t al) {
  if (g_depth > 0) ++g_count;
  std::size_t a = static_cast<std::size_t>(al);
  // The size is rounded up to a multiple of the alignment: 24 bytes at 64 become (24 + 63) / 64 *
  // 64 = 64.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t al) { return AllocateAligned(size, al); }
void* operator new[](std::size_t size, std::align_val_t al) { return AllocateAligned(size, al); }
// Plain and aligned blocks both come from the C allocator, so free suits all the deletes.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif

namespace core_test {

bool AllocationCountingAvailable() { return CORE_TEST_COUNTING != 0; }

CountAllocations::CountAllocations() {
  if (g_depth++ == 0) g_count = 0;
}
CountAllocations::~CountAllocations() { --g_depth; }
int CountAllocations::count() const { return g_count; }

}  // namespace core_test
