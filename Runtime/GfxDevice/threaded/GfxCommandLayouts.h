#pragma once
// The blocks of the commands that carry more than separate values: written by the client in
// place, read by the worker in place. Each lies at its natural alignment (GfxCommandStream.h).

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

struct GfxClearCommand
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};
static_assert(sizeof(GfxClearCommand) == 28 && alignof(GfxClearCommand) == 4, "Clear carries a 28-byte block");

struct GfxStereoEyeVectorsCommand
{
    Vector4f values[2];
    int32_t kind;
};

struct GfxStereoTargetCommand
{
    int32_t a;
    int32_t b;
    int32_t c;
    int64_t d;
};
static_assert(sizeof(GfxStereoTargetCommand) == 24 && alignof(GfxStereoTargetCommand) == 8, "SetStereoTarget carries an 8-aligned 24-byte block");

class GpuProgram;

// SetShadersMainThread: the six stages' programs and parameter descriptions; each stage with a
// program is followed by its value stream's capacity, the length it took and the values.
struct GfxShadersCommand
{
    GpuProgram* programs[6];
    const void* parameters[6];
};
static_assert(sizeof(GfxShadersCommand) == 96, "SetShadersMainThread carries a 96-byte block");

// UpdateConstantBuffer: the id, and the size of the data block that follows (0: none).
struct GfxConstantBufferCommand
{
    uint64_t id;
    uint64_t size;
};

// SubmitConstantBufferData: the fence the worker waits for, then count data pointers, keys and
// sizes (three 8-aligned arrays).
struct GfxSubmitConstantBuffersCommand
{
    JobFence fence;
    uint64_t count;
};
static_assert(sizeof(GfxSubmitConstantBuffersCommand) == 24, "SubmitConstantBufferData carries an 8-aligned 24-byte block");
