#pragma once
// The render-state descriptors the engine asks a device to intern (CreateBlendState and its
// siblings). Every field is a byte or a 32-bit value with no padding, so that a descriptor
// compares by its raw bytes; back ends key their caches that way.

#include "Runtime/GfxDevice/CullMode.h"

#include <cstdint>

// Compare functions: 0 disabled (sent as always), 1 never ... 8 always.
enum GfxCompareFunction : uint8_t
{
    kCompareDisabled, kCompareNever, kCompareLess, kCompareEqual, kCompareLessEqual,
    kCompareGreater, kCompareNotEqual, kCompareGreaterEqual, kCompareAlways
};

// Blend factors 0-10 and operations: 0 add, 1 subtract, 2 reverse subtract, 3 min, 4 max,
// 5-20 the logic operations, 21-35 the advanced equations.
enum GfxBlendFactor : uint8_t
{
    kBlendZero, kBlendOne, kBlendDstColor, kBlendSrcColor, kBlendOneMinusDstColor, kBlendSrcAlpha,
    kBlendOneMinusSrcColor, kBlendDstAlpha, kBlendOneMinusDstAlpha, kBlendSrcAlphaSaturate, kBlendOneMinusSrcAlpha
};
constexpr uint8_t kBlendOpAdd = 0;
constexpr uint8_t kBlendOpMin = 3;
constexpr uint8_t kBlendOpMax = 4;
constexpr uint8_t kBlendOpFirstAdvanced = 21;
constexpr uint8_t kBlendOpCount = 36;

// Colour write mask bits: 8 red, 4 green, 2 blue, 1 alpha.
constexpr uint8_t kColorWriteAll = 0xF;

struct GfxRenderTargetBlendState
{
    uint8_t writeMask = kColorWriteAll;
    uint8_t srcColor = kBlendOne;
    uint8_t dstColor = kBlendZero;
    uint8_t srcAlpha = kBlendOne;
    uint8_t dstAlpha = kBlendZero;
    uint8_t colorOp = kBlendOpAdd;
    uint8_t alphaOp = kBlendOpAdd;
};

struct GfxBlendState
{
    GfxRenderTargetBlendState targets[8];
    bool separateMRTBlend = false;
    bool alphaToMask = false;
};

struct GfxDepthState
{
    bool depthWrite = true;
    uint8_t depthFunc = kCompareLessEqual;
};

// Stencil operations: 0 keep, 1 zero, 2 replace, 3 increment, 4 decrement, 5 invert,
// 6 increment wrap, 7 decrement wrap.
struct GfxStencilState
{
    bool enabled = false;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    uint8_t padding = 0;
    uint8_t frontCompare = kCompareAlways, frontPass = 0, frontFail = 0, frontDepthFail = 0;
    uint8_t backCompare = kCompareAlways, backPass = 0, backFail = 0, backDepthFail = 0;
};

struct GfxRasterState
{
    CullMode cullMode = CullMode::Back;
    int32_t depthBias = 0;
    float slopeDepthBias = 0.0f;
    bool depthClip = true;
    uint8_t reserved[3] = {};
};

static_assert(sizeof(GfxBlendState) == 58, "the blend descriptor is 58 bytes without padding");
static_assert(sizeof(GfxDepthState) == 2, "the depth descriptor is two bytes");
static_assert(sizeof(GfxStencilState) == 12, "the stencil descriptor is 12 bytes");
static_assert(sizeof(GfxRasterState) == 16, "the raster descriptor is 16 bytes without padding");
