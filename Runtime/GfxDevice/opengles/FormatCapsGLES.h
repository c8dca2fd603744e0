#pragma once
// What the OpenGL ES device can do with each graphics format (sample, filter, render, blend,
// read back, multisample), and the default render formats chosen from it.

class ApiGLES;
struct GraphicsCaps;

// Usage bits of GraphicsCaps::formatCaps.
enum FormatUsageGLES : unsigned
{
    kFormatUsageSample = 1u << 0,
    kFormatUsageLinear = 1u << 1,
    kFormatUsageSparse = 1u << 2,
    kFormatUsageRender = 1u << 4,
    kFormatUsageBlend = 1u << 5,
    kFormatUsageGetPixels = 1u << 6,
    kFormatUsageSetPixels = 1u << 7,
    kFormatUsageReadPixels = 1u << 8,
    kFormatUsageLoadStore = 1u << 9,
    kFormatUsageMSAA2 = 1u << 10,
    kFormatUsageMSAA4 = 1u << 11,
    kFormatUsageMSAA8 = 1u << 12,
    kFormatUsageMSAA16 = 1u << 13,
};

// The last step of the capability set-up: every format's word, the CPU-access bits and the
// default formats (the back buffer's bits are read through api).
void InitFormatCapsGLES(ApiGLES& api, GraphicsCaps& caps);
// After the translation tables exist: the multisampling bits of every renderable format.
void ApplyMultisampleFormatCaps(ApiGLES& api, GraphicsCaps& caps);
