#pragma once
// Counts heap allocations made by this thread while a CountAllocations is alive. Under AddressSanitizer
// the allocator belongs to the sanitizer, so counting is unavailable and tests that need it skip.
namespace core_test {

bool AllocationCountingAvailable();

class CountAllocations {
 public:
  CountAllocations();
  ~CountAllocations();
  int count() const;
};

}  // namespace core_test
