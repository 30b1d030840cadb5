#pragma once
// Counts heap allocations made by the calling thread between Start and Stop. In its own file so the
// replaced operator new is never inlined next to the code it counts.
namespace physics_test_alloc {

void StartCountingAllocations();
int StopCountingAllocations();  // allocations since the matching Start

}  // namespace physics_test_alloc
