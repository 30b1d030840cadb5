#pragma once
// Counts heap allocations made by the calling thread between Start and Stop. Lives in its own file so
// the replaced operator new/delete are never inlined next to the code they count.
namespace render_test {

void StartCountingAllocations();
// Allocations since the matching Start.
int StopCountingAllocations();

}  // namespace render_test
