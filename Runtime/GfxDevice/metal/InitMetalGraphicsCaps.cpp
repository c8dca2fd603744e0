/*
 * Works out what the current Metal device can do and records it in a GraphicsCaps.
 * InitMetalGraphicsCaps asks the device for its name, feature sets and sample counts and the
 * platform hooks for OS version, memory and display state, then derives limits and flags from the
 * answers. InitFormatWords runs near the end because it reads flags set earlier. The global Metal
 * device must be set beforehand, and the buffer option mask is written back into the same globals.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalPlatformHooks.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Logging/Console.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace
{
    // Only the name is lowered, so vendor has to be given in lower case: "INTEL(R)" matches
    // "intel", but asking for "Intel" would find nothing. The lambda takes unsigned char because
    // std::tolower is undefined for negative values.
    bool NameContains(const std::string& name, const char* vendor)
    {
        std::string lower(name);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return lower.find(vendor) != std::string::npos;
    }

    // A platform may leave a hook null. An OS version that falls back to 0 keeps the OS 10
    // features off.
    template<typename T> T Ask(T (*hook)(), T fallback) { return hook != nullptr ? hook() : fallback; }

    // The per-format words: the shared initialiser over the two tables, then the device's own
    // corrections.
    void InitFormatWords(GraphicsCaps& caps, MTLDevice& device, bool f2v1, bool wideColorP3)
    {
        uint32_t samples = 0;
        if (device.supportsTextureSampleCount(2))
            samples |= kFormatUsageMSAA2;
        if (device.supportsTextureSampleCount(4))
            samples |= kFormatUsageMSAA4;
        if (device.supportsTextureSampleCount(8))
            samples |= kFormatUsageMSAA8;

        bool sampled[72] = {};
        for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 30, 31, 32, 33, 34, 41, 42, 43, 44, 45, 46, 47, 62, 63})
            sampled[code] = true;
        for (int code = 14; code <= 22; ++code)
            sampled[code] = true;
        if (f2v1)
            for (int code = 48; code <= 53; ++code)
                sampled[code] = true;
        bool render[29] = {};
        for (int code : {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23, 24, 25, 28})
            render[code] = true;
        // These two need the wide colour feature and an active P3 display, whereas words 83 and 84
        // below need only the feature.
        render[26] = render[27] = wideColorP3;
        caps.InitMetalFormats(samples | 0x220u, sampled, render);

        // Gives a reference, so the lines below edit words in place; they have to follow
        // InitMetalFormats, whose results they correct.
        auto word = [&caps](uint32_t format) -> uint32_t& { return caps.formatCaps[format]; };
        for (int code : {19, 18, 17, 24, 11})
            if (const uint32_t format = GetBuiltinRenderTextureGraphicsFormat(code, false))
                word(format) &= ~uint32_t(kFormatUsageBlend);
        // Takes the sample count bits away from both variants of code 11: the mask covers 0x400,
        // 0x800 and 0x1000, which the queries above may have set.
        for (bool sRGB : {false, true})
            if (const uint32_t format = GetBuiltinRenderTextureGraphicsFormat(11, sRGB))
                word(format) &= ~0x3C00u;
        const uint32_t all = samples | 0x231u;
        // These words are replaced outright, while the next group only gains bits. With counts 2
        // and 4 supported, the value is 0x231 | 0x400 | 0x800 = 0xE31.
        for (uint32_t format : {0u, 142u, 143u})
            word(format) = all;
        for (uint32_t format : {48u, 57u, 59u})
            word(format) |= all;
        if (caps.metal.hasWideColor)
            word(83) |= all, word(84) |= all;
        for (uint32_t format : {92u, 93u, 94u})
            word(format) |= 0x11u;
        word(87) = word(4) & 0x30u;
        word(88) = word(8) & 0x30u;
    }
}

void InitMetalGraphicsCaps(GraphicsCaps& caps)
{
    MTLDevice& device = *GetMetalGlobals().device;
    const GfxDeviceMetalPlatformHooks& platform = GetGfxDeviceMetalPlatformHooks();
    const std::string name = device.name();
    const bool f1v3 = device.supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily1_v3);
    const bool f2v1 = device.supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily2_v1);
    const bool f3v1 = device.supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily3_v1);
    const bool f3v2 = device.supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily3_v2);
    const int os = Ask(platform.osVersion, 0);
    // The version packs major * 10000 + minor * 100 + patch, so 9.3 is 90300, 10.0 is 100000 and
    // 10.13.3 is 101303.
    const bool os10 = os > 99999;
    printf_console("Initializing Metal device caps: %s\n", name.c_str());

    GraphicsCapsMetal& metal = caps.metal;
    caps.rendererString = name;
    caps.vendorString = "Apple";
    caps.driverVersionString = caps.versionString = caps.fixedVersionString = "Metal";
    metal.vendorAMD = NameContains(name, "amd");
    metal.vendorApple = NameContains(name, "apple");
    metal.vendorIntel = NameContains(name, "intel");
    metal.vendorNVIDIA = NameContains(name, "nvidia");
    // The optional bits are clear in the base value; a device with both feature sets ends up with
    // 0x13CEFB.
    caps.shaderCaps = 0x10CEEBu | (f2v1 ? 0x10u : 0u) | (f3v2 ? 0x30000u : 0u);
    caps.videoMemoryMB = float(Ask(platform.recommendedMemoryMB, 0));
    caps.maxAnisotropy = 16;
    caps.maxTextureUnits = 31;
    caps.maxConstantBufferSize = 65536;
    // Family 3 v1 is tested first because such a device may report family 1 v3 as well. Only
    // family 1 v3 without it lowers the limit to 8192; a device with neither gets 16384.
    const int32_t textureSize = f3v1 ? 16384 : f1v3 ? 8192 : 16384;
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = textureSize;
    metal.max3DTextureSize = 2048;
    caps.maxRenderTargets = f2v1 ? 8 : 4;
    caps.maxRandomWriteTargets = 8;
    caps.hasAnisotropicFilter = true;
    metal.isOS10OrLater = os10;
    caps.hasMemorylessSurfaces = f3v2;
    // Surfaces can be made again at a scaled size (SetSurfaceScale).
    caps.hasDynamicResolution = true;
    // Device depth runs from 1 (near) to 0: projections are converted so, as the depth-stencil
    // states compare (less-equal becomes greater-equal) and the clears clear.
    caps.usesReversedZ = true;
    // Texture rows run top down: render textures are drawn through the flipped projection so
    // they are read as OpenGL's, and those stored otherwise (grabs) are marked flipped.
    caps.usesOpenGLTextureCoords = false;
    // Render passes are the device's own (its BeginRenderPass, NextSubPass and EndRenderPass), so
    // a threaded client sends them whole instead of emulating them with target changes.
    caps.hasNativeRenderPass = true;
    metal.hasMemorylessOnOS10 = os10 && caps.hasMemorylessSurfaces;
    // Intel devices need 10.13.4 (101304) or later; with an unknown version of 0 they go without.
    caps.has32BitIndexBuffer = !metal.vendorIntel || os > 101303;
    metal.hasWideColor = f3v2;
    metal.displayP3Active = Ask(platform.displayP3Active, false);
    const bool wideColorP3 = metal.hasWideColor && metal.displayP3Active;
    metal.hasDeferredStoreActions = f3v2;
    metal.hasMultisampleDepthResolve = f3v1;
    metal.hasDrawIndirect = f3v1;
    metal.hasStageInputCompute = true;
    metal.isFamily3v2 = f3v2;
    metal.needsLoadActionWorkaround = !caps.hasMemorylessSurfaces && !f3v1;
    metal.hasFunctionLabels = MTLProtocolDeclaresInstanceMethod("MTLFunction", "setLabel:");
    metal.hasFences = os10;
    metal.hasHeaps = metal.hasFences && f1v3;
    metal.isFamily2v1 = f2v1;
    metal.splitCommandBufferCommits = false;
    // The log line appears whenever the variable is set, even to 0. Text that is not a number
    // reads as 0 and leaves splitting off.
    if (const char* split = std::getenv("TRELM_METAL_SPLITTING_CB_COMMITS"))
    {
        metal.splitCommandBufferCommits = std::atoi(split) != 0;
        printf_console("Metal command buffer splitting enabled: %d\n", metal.splitCommandBufferCommits ? 1 : 0);
    }
    metal.hasOptimizeContentsForGPUAccess = MTLProtocolDeclaresInstanceMethod("MTLBlitCommandEncoder", "optimizeContentsForGPUAccess:");

    // Has to come after hasWideColor is assigned, since InitFormatWords reads it from caps.
    InitFormatWords(caps, device, f2v1, wideColorP3);
    const ColorSpace colorSpace = GetActiveColorSpace();
    caps.InitMetalDefaults(colorSpace);
    caps.defaultLDRFormat[0] = wideColorP3 ? kFormatBGR10XR_UNorm : kFormatBGRA8_UNorm;
    caps.defaultLDRFormat[1] = wideColorP3 ? kFormatBGR10XR_SRGB : kFormatBGRA8_SRGB;
    caps.defaultFormat = caps.defaultLDRFormat[colorSpace == ColorSpace::Linear ? 1 : 0];

    // From OS 10 the result is 0x31 | 0x100 = 0x131, before it 0x21; each call overwrites the
    // global mask.
    MTLResourceOptions mask = os10 ? 0x31u : 0x21u;
    if (os10 && metal.hasFences)
        mask |= MTLResourceHazardTrackingModeUntracked;
    GetMetalGlobals().bufferOptionMask = mask;
}
