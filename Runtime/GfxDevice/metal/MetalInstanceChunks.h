#pragma once
// How a batched draw's instance arrays are cut for the GPU: each item's array into chunks of at
// most maxChunkBytes (whole elements, at least one), laid out one after the other at 64-byte
// aligned offsets of one allocation.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct DrawBatchRecord;

struct MetalInstanceChunk
{
    uint32_t item;
    uint32_t first;  // element
    uint32_t count;
    uint64_t offset; // in the instance allocation
};

// chunks in item order; totalBytes the allocation they need.
void MetalPlanInstanceChunks(const DrawBatchRecord& batch, uint64_t maxChunkBytes, dynamic_array<MetalInstanceChunk>& chunks, uint64_t& totalBytes);
