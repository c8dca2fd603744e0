#pragma once
// The fixed table of profiler categories (kProfilerCategoryCount entries): a name and a colour
// for each category number. Any thread.

#include <cstdint>

struct ProfilerCategoryColorRGBA
{
    uint8_t r, g, b, a;
};

// "" for a number outside the table.
const char* ProfilerCategoryName(uint16_t category);
// Transparent black for a number outside the table.
ProfilerCategoryColorRGBA ProfilerCategoryColor(uint16_t category);
