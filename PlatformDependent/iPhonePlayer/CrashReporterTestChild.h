#pragma once
// The crash tests' program: run with kCrashChildOption + a scenario it is the crashing child,
// otherwise the tests. Under the address sanitizer it counts the process's heap allocations.
#include <cstddef>

constexpr const char* kCrashChildOption = "--crash-child=";

void ResetAllocationCount();
size_t AllocationCount();
// False where nothing counts them (AllocationCount stays 0).
bool AllocationsAreCounted();
