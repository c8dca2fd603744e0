#pragma once
// Samples every curve of a clip at one time into a flat float array (streamed, then dense, then
// constant curves), with a per-playback memory that keeps the streamed decode's position so that
// sampling forward only decodes the frames crossed since the previous time. Plain functions: the
// sampling allocates nothing and keeps no state beyond the memory it is given. The clip must be
// one the reader's check passed or the builders made.

#include <cstdint>

class RuntimeBaseAllocator;

namespace orvane
{
struct Clip;
struct DenseClip;

// One streamed curve's current segment: value(t) = ((c0 dt + c1) dt + c2) dt + c3, dt = t - time.
struct StreamedKeyCache
{
    float time;
    float coefficients[4];
};
static_assert(sizeof(StreamedKeyCache) == 20);

struct ClipMemory
{
    StreamedKeyCache* m_KeyCache = nullptr; // one per streamed curve
    uint32_t m_StreamedCurveCount = 0;
    float m_CachedTime = 0;     // -infinity: nothing decoded
    int32_t m_ReadPosition = 0; // bytes into the stream
    uint32_t m_ConstantCurveCount = 0;
};

struct ClipOutput
{
    float* m_Values = nullptr; // one per curve, in curve order
};
static_assert(sizeof(ClipOutput) == 8);

// Every count and offset 0 (8-aligned).
Clip* CreateClip(RuntimeBaseAllocator& allocator);
// Copies all of the clip's constant values.
ClipMemory* CreateClipMemory(const Clip& clip, RuntimeBaseAllocator& allocator);
// Copies the constant values up to curveCount curves in all (none when the streamed and dense
// curves already reach it).
ClipMemory* CreateClipMemoryForCurveCount(const Clip& clip, uint32_t curveCount, RuntimeBaseAllocator& allocator);
// Null accepted.
void DestroyClipMemory(ClipMemory* memory, RuntimeBaseAllocator& allocator);

ClipOutput* CreateClipOutput(const Clip& clip, RuntimeBaseAllocator& allocator);
ClipOutput* CreateClipOutputForCount(uint32_t count, RuntimeBaseAllocator& allocator);
void ClearClipOutput(ClipOutput& output, uint32_t count);
// Null accepted.
void DestroyClipOutput(ClipOutput* output, RuntimeBaseAllocator& allocator);

// time in seconds of clip time.
void EvaluateClip(const Clip& clip, float time, ClipMemory& memory, ClipOutput& output);
// The streamed curves into values[0 .. S-1]. A time below the cached one decodes from the start.
void SampleStreamedClip(const Clip& clip, ClipMemory& memory, float* values, float time);
// The dense curves into values[0 .. D-1]: the frames around time, interpolated (extrapolated by
// a negative fraction less than a frame before the begin), clamped to the first and last frame.
void SampleDenseClip(const DenseClip& clip, float* values, float time);
} // namespace orvane
