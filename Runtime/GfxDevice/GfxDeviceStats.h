#pragma once
// The frame statistics a device keeps: counters the back ends add to, the screen block that a
// reset leaves alone, and the timing pair of BeginFrameStats / EndFrameStats.

#include <cstdint>

struct GfxDeviceStats
{
    // Counters zeroed by ResetFrameStats.
    uint64_t drawCalls = 0;
    uint64_t batches = 0;
    uint64_t triangles = 0;
    uint64_t primitives = 0;            // every topology's primitives, as triangles counts them
    uint64_t vertices = 0;
    uint64_t vertexBufferUploads = 0;
    uint64_t vertexBufferBytes = 0;
    uint64_t indexBufferUploads = 0;
    uint64_t indexBufferBytes = 0;
    uint64_t setPassCalls = 0;
    uint64_t renderTargetChanges = 0;
    uint64_t passes = 0;                // IncrementPassCount
    uint64_t screenGrabs = 0;           // pixels grabbed from the active target into a render texture
    uint64_t shadowCasters = 0;         // shadow-caster draws the shadow maps sorted
    uint32_t dynamicBatches = 0;
    uint32_t dynamicBatchedMeshes = 0;
    uint64_t dynamicBatchedPrimitives = 0;
    uint64_t dynamicBatchedVertices = 0;
    uint64_t dynamicBatchingTicks = 0;  // host clock units

    // The screen block: kept by a reset.
    struct ScreenBlock
    {
        uint32_t width = 64;
        uint32_t height = 64;
        uint32_t values[3] = { 4, 4, 4 };
        uint64_t bytes = 49152;
        uint64_t reserved = 0;
    } screen;

    // The draw calls and batches a reset cleared: the last whole frame's, for the frame that
    // follows (performance reporting reads them early in its frame).
    uint64_t lastFrameDrawCalls = 0;
    uint64_t lastFrameBatches = 0;

    // Timing: start in seconds, accumulated seconds and the value after it.
    double timeStart = 0.0;
    float timeAccumulated = 0.0f;
    int32_t timeValue = 0;
    // Seconds the threaded device's render thread worked on the frame (not counting its waits).
    float renderThreadTime = 0.0f;

    // Zeroes every counter, not the screen block or the timing pair; the cleared draw calls and
    // batches become the last frame's.
    void ResetCounters();
    // Copies the counters and the accumulated time with its neighbour (SaveDrawStats).
    void CopyCountersAndTimeFrom(const GfxDeviceStats& other);
};
