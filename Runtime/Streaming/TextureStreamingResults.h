#pragma once
// What the texture streaming job works out, kept between jobs: one wish array per renderer
// slice (each slice's last run stays in force until that slice runs again), the merged
// per-texture results with their budgeted levels, the order they were budgeted in, and the
// change list the manager works through. Written only by the job; the manager reads it after
// waiting for the job, and resizes it only then. Reference counted like the snapshot.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

struct TextureStreamingSliceEntry
{
    // Squared distance of the nearest renderer use (the largest float when none).
    float distanceSq;
    uint8_t wantedMip;
};

struct TextureStreamingTextureResult
{
    float distanceSq;
    uint8_t wantedMip;
    uint8_t budgetedMip;
    // (127 - priority) << 24 | the distance (clamped to 24 bits): ascending is the budget order.
    uint32_t sortKey;
};

struct TextureStreamingResults
{
    MemLabelId label;
    std::atomic<int32_t> refCount;
    uint8_t textureMipLimit = 0;
    uint8_t maxLevelReduction = 0;
    dynamic_array<dynamic_array<TextureStreamingSliceEntry>> sliceResults;
    dynamic_array<int32_t> sortOrder;
    dynamic_array<TextureStreamingTextureResult> textureResults;
    // Texture indices whose loaded level should change next, in that order.
    dynamic_array<int32_t> updateList;
    int32_t rendererCount = 0;
    int32_t renderersPerSlice = 512;
    int32_t sliceCount = 1;
    int32_t updateListLength = 0;
    // Most entries a job writes to the update list (the quality's file IO request cap).
    int32_t updateListCapacity = 0;

    explicit TextureStreamingResults(MemLabelId memLabel);

    static TextureStreamingResults* Create(MemLabelId label);
    void Retain() { refCount.fetch_add(1, std::memory_order_relaxed); }
    static void Release(TextureStreamingResults* results);

    // Slices for the renderer count (at least one), per-slice arrays added or removed to match;
    // a new slice array starts empty (it wishes nothing until its slice runs).
    void SetRenderers(int32_t count, int32_t perSlice);
    // Forgets every wish: all slices and the merged results (deactivation).
    void Reset();
    // Marks texture index in every slice as wishing nothing, so a reused record does not
    // inherit the removed texture's wishes.
    void ForgetTexture(int32_t index);
};
