#include "bench/support/alloc_count.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace bench_support {
bool counting = false;
long long allocations = 0;
int traceLeft = 0;
}  // namespace bench_support

namespace {
bool g_tracing = false;

void Trace() {
  // backtrace() may allocate the first time it runs; that allocation must not trace itself.
  g_tracing = true;
  void* frames[24];
  const int n = backtrace(frames, 24);
  std::fprintf(stderr, "--- allocation %lld while counting\n", bench_support::allocations);
  backtrace_symbols_fd(frames, n, 2);
  g_tracing = false;
}

void* Allocate(std::size_t n) {
  if (bench_support::counting && !g_tracing) {
    ++bench_support::allocations;
    if (bench_support::traceLeft > 0) {
      --bench_support::traceLeft;
      Trace();
    }
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

// The replacement pair is malloc/free; GCC cannot see that and warns about the mix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
