#pragma once
// Counts the heap allocations the calling thread makes through the global operators new, which
// allocation_counter.cpp replaces (every form) in every test program. Counting is per thread and nests:
// an inner count is also part of every count around it.
//
// Under AddressSanitizer the sanitizer owns operator new, so nothing is replaced there and counting is
// unavailable: a test that needs it must skip instead of passing with a count that is always zero.
namespace test_support {

// False under the sanitizers, and when another replacement of operator new won the link.
bool AllocationCountingAvailable();

// A Start opens a count on this thread; the matching Stop closes it and returns what it saw.
void StartCountingAllocations();
long StopCountingAllocations();

// Counts while alive.
class CountAllocations {
 public:
  CountAllocations();
  ~CountAllocations();
  CountAllocations(const CountAllocations&) = delete;
  CountAllocations& operator=(const CountAllocations&) = delete;

  // Allocations made by this thread since construction.
  long count() const;

 private:
  long start_;
};

}  // namespace test_support
