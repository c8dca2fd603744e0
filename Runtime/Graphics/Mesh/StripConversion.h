#pragma once
// Triangle strips as triangle lists. Triangle j of a strip is (i[j], i[j+1], i[j+2]); every
// second one is written as (i[j+1], i[j], i[j+2]) so all keep the first one's winding.
// Triangles that repeat an index (the joins between strips) are dropped; fewer than 3
// indices give nothing. Output follows the strip's order. Any thread, no allocation except
// the Append forms' growth.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

size_t CountStripTriangles16(const uint16_t* indices, size_t count);
size_t CountStripTriangles32(const uint32_t* indices, size_t count);

// Writes 3 indices per counted triangle; output holds at least 3 x the count.
void ConvertStripToTriangles16(const uint16_t* indices, size_t count, uint32_t* output);
void ConvertStripToTriangles32(const uint32_t* indices, size_t count, uint32_t* output);

// Grows output by 3 x the triangle count and converts into the new tail; the rest stays.
void AppendStripAsTriangles16(const uint16_t* indices, size_t count, dynamic_array<uint32_t>& output);
void AppendStripAsTriangles32(const uint32_t* indices, size_t count, dynamic_array<uint32_t>& output);
