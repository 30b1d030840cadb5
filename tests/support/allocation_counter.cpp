#include "support/allocation_counter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

// The sanitizers bring their own operators new and track every block; replacing them would mix the
// two families, so under them nothing is replaced and nothing is counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_HWADDRESS__) || defined(__SANITIZE_THREAD__)
#define TEST_SUPPORT_REPLACES_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(hwaddress_sanitizer) || \
    __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define TEST_SUPPORT_REPLACES_NEW 0
#endif
#endif
#ifndef TEST_SUPPORT_REPLACES_NEW
#define TEST_SUPPORT_REPLACES_NEW 1
#endif

namespace {

// Plain zero-initialised thread_locals: the operators below may run before or after any constructor.
thread_local int t_depth = 0;  // open counts on this thread
thread_local long t_seen = 0;  // allocations made while at least one count was open
constexpr int kMaxOpen = 32;
thread_local long t_starts[kMaxOpen];  // t_seen at each open Start, innermost last
thread_local int t_open = 0;

[[maybe_unused]] void Note() {
  if (t_depth > 0) ++t_seen;
}

[[maybe_unused]] void* Allocate(std::size_t size) {
  Note();
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

[[maybe_unused]] void* AllocateAligned(std::size_t size, std::align_val_t al) {
  Note();
  std::size_t a = static_cast<std::size_t>(al);
  if (a < sizeof(void*)) a = sizeof(void*);
  if (size == 0) size = 1;
  if (size > SIZE_MAX - a) throw std::bad_alloc();
  size = (size + a - 1) / a * a;  // aligned_alloc takes whole multiples of the alignment
  for (;;) {
    if (void* p = std::aligned_alloc(a, size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

#if TEST_SUPPORT_REPLACES_NEW
// Weak, so a test program that still carries a counter of its own links with that one winning;
// AllocationCountingAvailable() then says this one is not in use. Never inlined, so the compiler does
// not pair the malloc/free inside with the new/delete around a call.
#define TEST_SUPPORT_OPERATOR __attribute__((weak, noinline))

TEST_SUPPORT_OPERATOR void* operator new(std::size_t size) { return Allocate(size); }
TEST_SUPPORT_OPERATOR void* operator new[](std::size_t size) { return Allocate(size); }
TEST_SUPPORT_OPERATOR void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
TEST_SUPPORT_OPERATOR void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
TEST_SUPPORT_OPERATOR void* operator new(std::size_t size, std::align_val_t al) {
  return AllocateAligned(size, al);
}
TEST_SUPPORT_OPERATOR void* operator new[](std::size_t size, std::align_val_t al) {
  return AllocateAligned(size, al);
}
TEST_SUPPORT_OPERATOR void* operator new(std::size_t size, std::align_val_t al,
                                         const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, al);
  } catch (...) {
    return nullptr;
  }
}
TEST_SUPPORT_OPERATOR void* operator new[](std::size_t size, std::align_val_t al,
                                           const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, al);
  } catch (...) {
    return nullptr;
  }
}

TEST_SUPPORT_OPERATOR void operator delete(void* p) noexcept { std::free(p); }
TEST_SUPPORT_OPERATOR void operator delete[](void* p) noexcept { std::free(p); }
TEST_SUPPORT_OPERATOR void operator delete(void* p, std::size_t) noexcept { std::free(p); }
TEST_SUPPORT_OPERATOR void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
TEST_SUPPORT_OPERATOR void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
TEST_SUPPORT_OPERATOR void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
TEST_SUPPORT_OPERATOR void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
TEST_SUPPORT_OPERATOR void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
TEST_SUPPORT_OPERATOR void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
TEST_SUPPORT_OPERATOR void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
TEST_SUPPORT_OPERATOR void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
TEST_SUPPORT_OPERATOR void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
#undef TEST_SUPPORT_OPERATOR
#endif

namespace test_support {

namespace {
void* volatile g_probe = nullptr;

bool ReplacementInUse() {
  CountAllocations counter;
  g_probe = ::operator new(16);
  const long seen = counter.count();
  ::operator delete(g_probe);
  g_probe = nullptr;
  return seen == 1;
}
}  // namespace

bool AllocationCountingAvailable() {
  static const bool available = TEST_SUPPORT_REPLACES_NEW && ReplacementInUse();
  return available;
}

void StartCountingAllocations() {
  if (t_open == kMaxOpen) {
    std::fprintf(stderr, "StartCountingAllocations: more than %d counts open\n", kMaxOpen);
    std::abort();
  }
  t_starts[t_open++] = t_seen;
  ++t_depth;
}

long StopCountingAllocations() {
  if (t_open == 0) {
    std::fprintf(stderr, "StopCountingAllocations without a Start\n");
    std::abort();
  }
  --t_depth;
  return t_seen - t_starts[--t_open];
}

CountAllocations::CountAllocations() : start_(t_seen) { ++t_depth; }
CountAllocations::~CountAllocations() { --t_depth; }
long CountAllocations::count() const { return t_seen - start_; }

}  // namespace test_support
