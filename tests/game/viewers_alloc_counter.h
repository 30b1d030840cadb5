#pragma once
// The old name of the one allocation counter in tests/support, for tests not yet moved to it. It holds
// no counter of its own; include "support/allocation_counter.h" instead.
#include "support/allocation_counter.h"

namespace viewers_testing {

inline void StartCountingAllocations() { test_support::StartCountingAllocations(); }
inline long StopCountingAllocations() { return test_support::StopCountingAllocations(); }
inline bool CountingWorks() { return test_support::AllocationCountingAvailable(); }

}  // namespace viewers_testing
