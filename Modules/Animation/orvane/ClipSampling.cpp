/*
 * Creates the memory and output buffers for a clip and fills the output with its curve values at a
 * given time. EvaluateClip writes three runs one after another: streamed curves, dense curves,
 * then constants copied as they are. Only the streamed part has a history: SampleStreamedClip
 * keeps the current cubic segment of each curve and its place in the stream in ClipMemory, so each
 * playback needs a memory of its own, made for the same clip. Memory and output must be released
 * through the allocator that made them.
 */
#include "Modules/Animation/orvane/ClipSampling.h"

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Modules/Animation/orvane/memory/RuntimeBaseAllocator.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace orvane
{
namespace
{
constexpr float kStreamInfinity = std::numeric_limits<float>::infinity();

// A count of 0 gives null without asking the allocator, so the arrays of an empty clip are null.
template<class T>
T* AllocateZeroed(RuntimeBaseAllocator& allocator, size_t count, size_t alignment)
{
    if (count == 0)
        return nullptr;
    void* memory = allocator.Allocate(count * sizeof(T), alignment);
    if (memory != nullptr)
        std::memset(memory, 0, count * sizeof(T));
    return static_cast<T*>(memory);
}

ClipMemory* MakeClipMemory(const Clip& clip, uint32_t constantCount, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ClipMemory), alignof(ClipMemory));
    if (memory == nullptr)
        return nullptr;
    ClipMemory* result = new (memory) ClipMemory();
    result->m_StreamedCurveCount = clip.m_StreamedClip.curveCount;
    result->m_KeyCache = AllocateZeroed<StreamedKeyCache>(allocator, result->m_StreamedCurveCount, 4);
    // Any finite time is later than this, so the first sample decodes from the start of the
    // stream.
    result->m_CachedTime = -kStreamInfinity;
    result->m_ReadPosition = 0;
    result->m_ConstantCurveCount = constantCount;
    return result;
}

// Copying the bytes avoids reading an integer through a float pointer, which the aliasing rules
// forbid.
float StreamWordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Clamped to [0, last]; NaN gives 0.
int32_t ClampFrame(float frame, int32_t last)
{
    if (!(frame >= 0.0f))
        return 0;
    // Compared as floats before the cast, because converting a float beyond the int32 range is
    // undefined.
    return frame >= float(last) ? last : int32_t(frame);
}
} // namespace

Clip* CreateClip(RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Clip), 8);
    return memory == nullptr ? nullptr : new (memory) Clip();
}

ClipMemory* CreateClipMemory(const Clip& clip, RuntimeBaseAllocator& allocator)
{
    return MakeClipMemory(clip, clip.m_ConstantClip.dataSize, allocator);
}

ClipMemory* CreateClipMemoryForCurveCount(const Clip& clip, uint32_t curveCount, RuntimeBaseAllocator& allocator)
{
    // Added in 64 bits so that two large counts cannot wrap. With 5 streamed and 3 dense curves, a
    // limit of 10 leaves 2 constants and a limit of 8 or less leaves none.
    const uint64_t sampled = uint64_t(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount;
    const uint64_t constants = curveCount > sampled ? curveCount - sampled : 0;
    return MakeClipMemory(clip, uint32_t(constants < clip.m_ConstantClip.dataSize ? constants : clip.m_ConstantClip.dataSize), allocator);
}

void DestroyClipMemory(ClipMemory* memory, RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    allocator.Deallocate(memory->m_KeyCache);
    allocator.Deallocate(memory);
}

ClipOutput* CreateClipOutput(const Clip& clip, RuntimeBaseAllocator& allocator)
{
    return CreateClipOutputForCount(clip.GetCurveCount(), allocator);
}

ClipOutput* CreateClipOutputForCount(uint32_t count, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ClipOutput), alignof(ClipOutput));
    if (memory == nullptr)
        return nullptr;
    ClipOutput* output = new (memory) ClipOutput();
    output->m_Values = AllocateZeroed<float>(allocator, count, 4);
    return output;
}

void ClearClipOutput(ClipOutput& output, uint32_t count)
{
    // The array is null when the output was made for no curves, and memset must not be given null.
    if (count != 0)
        std::memset(output.m_Values, 0, count * sizeof(float));
}

void DestroyClipOutput(ClipOutput* output, RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_Values);
    allocator.Deallocate(output);
}

void EvaluateClip(const Clip& clip, float time, ClipMemory& memory, ClipOutput& output)
{
    float* values = output.m_Values;
    if (clip.m_StreamedClip.curveCount != 0)
        SampleStreamedClip(clip, memory, values, time);
    values += clip.m_StreamedClip.curveCount;
    if (clip.m_DenseClip.m_CurveCount != 0)
        SampleDenseClip(clip.m_DenseClip, values, time);
    values += clip.m_DenseClip.m_CurveCount;
    // The count comes from the memory and can be lower than the clip's; values beyond it are not
    // written and keep what they held.
    if (memory.m_ConstantCurveCount != 0)
        std::memcpy(values, clip.m_ConstantClip.data.Get(), memory.m_ConstantCurveCount * sizeof(float));
}

void SampleStreamedClip(const Clip& clip, ClipMemory& memory, float* values, float time)
{
    // Sampling again at the cached time skips the decode and only evaluates. NaN never equals
    // itself, so it always comes in here.
    if (time != memory.m_CachedTime)
    {
        // Backward (or NaN on either side): decode again from the start.
        if (!(time >= memory.m_CachedTime))
        {
            // The old segments stay in the cache; the frames at the head of the stream overwrite
            // them as they are decoded again.
            memory.m_ReadPosition = 0;
            memory.m_CachedTime = -kStreamInfinity;
        }
        // The stream is read as stored: a frame or key past its end, or a key of a curve the
        // cache does not hold, ends the decode there (the checked constant has none of these).
        const uint32_t* stream = clip.m_StreamedClip.data.Get();
        const uint64_t words = stream == nullptr ? 0 : clip.m_StreamedClip.dataSize;
        int32_t position = memory.m_ReadPosition;
        // The position counts bytes and the stream counts words of 4 bytes. A frame header is two
        // words, time and key count, and both must lie inside the stream.
        while (position >= 0 && position % 4 == 0 && uint64_t(position) / 4 + 2 <= words)
        {
            const uint32_t* frame = stream + position / 4;
            const float frameTime = StreamWordAsFloat(frame[0]);
            // The +infinity end frame is never stepped over, whatever the time.
            if (!(frameTime <= time) || frameTime == kStreamInfinity)
                break;
            const uint32_t keyCount = frame[1];
            // A key is five words, a curve index and four coefficients, so a frame with one key is
            // 7 words or 28 bytes. The 64-bit sum cannot wrap for any key count.
            const uint64_t end = uint64_t(position) / 4 + 2 + uint64_t(keyCount) * 5;
            if (end > words || end > uint64_t(std::numeric_limits<int32_t>::max()) / 4)
                break;
            // All indices are checked before anything is written, so a frame is applied whole or
            // not at all.
            const uint32_t* key = frame + 2;
            bool known = true;
            for (uint32_t k = 0; k < keyCount && known; ++k, key += 5)
                known = key[0] < memory.m_StreamedCurveCount;
            if (!known)
                break;
            key = frame + 2;
            for (uint32_t k = 0; k < keyCount; ++k, key += 5)
            {
                StreamedKeyCache& entry = memory.m_KeyCache[key[0]];
                entry.time = frameTime;
                std::memcpy(entry.coefficients, key + 1, sizeof(entry.coefficients));
            }
            position = int32_t(end * 4);
        }
        // Kept even when the decode stopped early; a later call tries again from the same frame.
        memory.m_CachedTime = time;
        memory.m_ReadPosition = position;
    }

    // One expression for every curve; the compiler runs it four curves per vector step.
    const StreamedKeyCache* cache = memory.m_KeyCache;
    const uint32_t count = memory.m_StreamedCurveCount;
    for (uint32_t k = 0; k < count; ++k)
    {
        const float dt = time - cache[k].time;
        const float* c = cache[k].coefficients;
        values[k] = ((c[0] * dt + c[1]) * dt + c[2]) * dt + c[3];
    }
}

void SampleDenseClip(const DenseClip& clip, float* values, float time)
{
    const float x = (time - clip.m_BeginTime) * clip.m_SampleRate;
    // Truncation is toward zero. With begin 1 and rate 2, time 0.75 gives x = -0.5, so frames 0
    // and 1 are used with fraction -0.5. Time 0.25 gives -1.5, and both frames clamp to 0.
    const float whole = std::trunc(x);
    const float fraction = x - whole;
    const int32_t last = clip.m_FrameCount - 1;
    const uint32_t curves = clip.m_CurveCount;
    // The values of one frame lie side by side, so a frame starts at its index times the curve
    // count. Past the end both pointers are the last frame and the fraction has no effect.
    const float* a = clip.m_SampleArray.Get() + size_t(ClampFrame(whole, last)) * curves;
    const float* b = clip.m_SampleArray.Get() + size_t(ClampFrame(whole + 1.0f, last)) * curves;
    for (uint32_t k = 0; k < curves; ++k)
        values[k] = a[k] + fraction * (b[k] - a[k]);
}
} // namespace orvane
