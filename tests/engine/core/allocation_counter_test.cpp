// The allocation counter every test program shares: each form of the global operator new is seen,
// counts nest, and only the counting thread is counted. The zero-allocation tests are only as good as
// this.
#include "support/allocation_counter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>

namespace {

using test_support::CountAllocations;

void* volatile g_sink = nullptr;  // keeps the compiler from pairing away an allocation and its release

// Above the alignment plain new promises on common platforms, so the over-aligned type below goes
// through the aligned overloads.
constexpr std::align_val_t kAlign{64};

bool Aligned(void* p) { return reinterpret_cast<std::uintptr_t>(p) % static_cast<std::size_t>(kAlign) == 0; }

struct Form {
  const char* name;
  // A plain function pointer: the lambdas capture nothing, which is why they pass the block
  // through the global g_sink.
  void (*allocateAndFree)();
  // False means the address is not checked, not that it must be misaligned.
  bool aligned;
};

// The nesting test picks entries 0 to 4 by index, and the threading test uses entry 0, so each
// entry must keep making exactly one allocation.
const Form kForms[] = {
    {"plain",
     [] {
       g_sink = ::operator new(24);
       ::operator delete(g_sink);
     },
     false},
    {"array",
     [] {
       g_sink = ::operator new[](24);
       ::operator delete[](g_sink);
     },
     false},
    {"sized delete",
     [] {
       g_sink = ::operator new(24);
       ::operator delete(g_sink, 24);
     },
     false},
    {"nothrow",
     [] {
       g_sink = ::operator new(24, std::nothrow);
       ::operator delete(g_sink, std::nothrow);
     },
     false},
    {"nothrow array",
     [] {
       g_sink = ::operator new[](24, std::nothrow);
       ::operator delete[](g_sink, std::nothrow);
     },
     false},
    {"aligned",
     [] {
       g_sink = ::operator new(24, kAlign);
       ::operator delete(g_sink, kAlign);
     },
     true},
    {"aligned array",
     [] {
       g_sink = ::operator new[](24, kAlign);
       ::operator delete[](g_sink, kAlign);
     },
     true},
    {"aligned nothrow",
     [] {
       g_sink = ::operator new(24, kAlign, std::nothrow);
       ::operator delete(g_sink, kAlign, std::nothrow);
     },
     true},
    {"aligned nothrow array",
     [] {
       g_sink = ::operator new[](24, kAlign, std::nothrow);
       ::operator delete[](g_sink, kAlign, std::nothrow);
     },
     true},
    {"new-expression of an over-aligned type",
     [] {
       struct alignas(64) Wide {
         char bytes[64];
       };
       Wide* w = new Wide;
       g_sink = w;
       delete w;
     },
     true},
};

class AllocationCounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "no allocation counting in this build";
  }
};

TEST_F(AllocationCounterTest, EveryFormOfGlobalNewCountsOnceAndAlignsAsAsked) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    // A new counter per form starts from zero, so an extra allocation in one form cannot hide a
    // missing one in another.
    CountAllocations counter;
    f.allocateAndFree();
    EXPECT_EQ(counter.count(), 1);
    if (f.aligned) {
      // The block is already released; only the address left in g_sink is examined, never the
      // memory behind it.
      EXPECT_TRUE(Aligned(g_sink));
    }
  }
}

// Five allocations are made, one from each of entries 0 to 4. The outer counter spans all five,
// the Start/Stop pair entries 1 to 3, and the inner counter entries 2 and 3, which gives 5, 3 and
// 2.
TEST_F(AllocationCounterTest, CountsNestAndAnInnerCountIsPartOfEveryOuterOne) {
  CountAllocations outer;
  kForms[0].allocateAndFree();
  test_support::StartCountingAllocations();
  kForms[1].allocateAndFree();
  {
    CountAllocations inner;
    kForms[2].allocateAndFree();
    kForms[3].allocateAndFree();
    EXPECT_EQ(inner.count(), 2);
  }
  EXPECT_EQ(test_support::StopCountingAllocations(), 3);
  kForms[4].allocateAndFree();
  EXPECT_EQ(outer.count(), 5);
}

TEST_F(AllocationCounterTest, AnotherThreadsAllocationsAreItsOwn) {
  std::atomic<bool> go{false};
  // -1 means the other thread has not finished; its count, 0 or more, ends the wait below.
  std::atomic<long> seenThere{-1};
  std::thread other([&] {
    while (!go.load()) std::this_thread::yield();
    CountAllocations there;
    for (int i = 0; i < 10; ++i) kForms[0].allocateAndFree();
    // Stored while the counter there is still open, and the store is also the signal this thread
    // waits for.
    seenThere = there.count();
  });
  long seenHere;
  {
    CountAllocations here;  // opened after the thread was made: making it allocates
    // Released only once the counter here is open, so the ten allocations fall inside its lifetime
    // and would show up if the count were shared.
    go = true;
    while (seenThere.load() < 0) std::this_thread::yield();
    // Read before join, so the window covers the other thread's allocations and little else.
    seenHere = here.count();
  }
  other.join();
  EXPECT_EQ(seenThere.load(), 10);
  EXPECT_EQ(seenHere, 0);
}

}  // namespace
