#pragma once
// The graphics device's answers to script code (SystemInfo): the version text, the shader level,
// and which texture and graphics formats the device can use and prefers. They read the
// process-wide GraphicsCaps and never change it. Main thread.

#include <cstdint>
#include <string>

struct GraphicsCaps;

namespace ScriptingGraphicsCaps
{
    // The level (20, 25, 30, 35, 40, 45, 46 or 50) the shader feature bits reach; 30 for a word
    // that names no feature.
    int32_t ShaderLevelFromCaps(uint32_t shaderCaps);

    std::string GetGraphicsDeviceVersion();
    int32_t GetGraphicsShaderLevel();
    // Whether the device samples the texture format (uncompressed, non-float formats also
    // through a sampleable format on their fallback chain). False for codes outside 0..71.
    bool SupportsTextureFormat(int32_t textureFormat);
    bool SupportsTextureFormat(const GraphicsCaps& caps, int32_t textureFormat);
    // Whether the graphics format can be used for the usage (a bit number: 0 sample, 4 render
    // target, ...). False for format 0 and for formats outside the table.
    bool IsFormatSupported(int32_t format, int32_t usage);
    bool IsFormatSupported(const GraphicsCaps& caps, int32_t format, int32_t usage);
    // The device's default graphics format of a kind (0 LDR, 1 HDR); 0 for other kinds.
    int32_t GetGraphicsFormat(int32_t kind);
    int32_t GetGraphicsFormat(const GraphicsCaps& caps, int32_t kind);
}
