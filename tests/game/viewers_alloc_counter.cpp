#include "viewers_alloc_counter.h"

#include <cstdlib>
#include <new>

// The sanitizers bring their own operators new and track every block; a replacement here would mix
// the two families, so under them nothing is counted and the allocation tests skip.
#if defined(__SANITIZE_ADDRESS__)
#define VIEWERS_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIEWERS_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef VIEWERS_COUNT_ALLOCATIONS
#define VIEWERS_COUNT_ALLOCATIONS 1
#endif

namespace {
thread_local bool g_counting = false;
thread_local long g_allocations = 0;

[[maybe_unused]] void* Allocate(std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

#if VIEWERS_COUNT_ALLOCATIONS
// The replacements pair malloc with free; GCC cannot see that and warns about the mix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
__attribute__((weak)) void* operator new(std::size_t size) { return Allocate(size); }
__attribute__((weak)) void* operator new[](std::size_t size) { return Allocate(size); }
__attribute__((weak)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif

namespace viewers_testing {

void StartCountingAllocations() {
  g_allocations = 0;
  g_counting = true;
}

long StopCountingAllocations() {
  g_counting = false;
  return g_allocations;
}

namespace {
void* volatile g_sink = nullptr;
}

bool CountingWorks() {
  StartCountingAllocations();
  g_sink = ::operator new(16);
  const long n = StopCountingAllocations();
  ::operator delete(g_sink);
  g_sink = nullptr;
  return n >= 1;
}

}  // namespace viewers_testing
