#pragma once
// The elapsed time the preload manager's budgets compare with.

#include <cstdint>

// Whole milliseconds since start, rounded to nearest.
int64_t ElapsedMillisecondsRounded(uint64_t startTicks);
