#pragma once
// Counts heap allocations of the calling thread between Start and Stop, through replaced global
// operators new. They are weak definitions, so another counter in this test program takes precedence
// instead of clashing; CountingWorks() says whether this one is the one in use (never under ASan).
namespace viewers_testing {

void StartCountingAllocations();
// Allocations since the matching Start.
long StopCountingAllocations();
// One deliberate allocation is seen.
bool CountingWorks();

}  // namespace viewers_testing
