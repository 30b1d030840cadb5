#pragma once
// Counts the heap allocations a bench program makes through the global operator new, which
// alloc_count.cpp replaces in every bench program. Benches are single-threaded: plain globals.
namespace bench_support {

extern bool counting;          // count while true
extern long long allocations;  // counted so far
extern int traceLeft;          // print the call stacks of this many more counted allocations

}  // namespace bench_support
