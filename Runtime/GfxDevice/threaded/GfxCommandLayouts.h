#pragma once
// The blocks of the commands that carry more than separate values: written by the client in
// place, read by the worker in place. Each lies at its natural alignment (GfxCommandStream.h).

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
