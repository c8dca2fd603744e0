#pragma once
// TextureSettings: the sampler settings every texture carries (stored as "GLTextureSettings"
// version 2) and the step that hands them to the graphics device with the fallbacks it needs:
// trilinear without mip maps samples bilinear, an unfilterable format samples point, restricted
// non-power-of-two 2-D textures clamp, mirror-once falls back to mirror where the device lacks
// it, and the anisotropy level stays inside the global limits the quality level sets.
// Main thread.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;

struct TextureSettings
{
    enum FilterMode
    {
        kFilterPoint = 0,
        kFilterBilinear = 1,
        kFilterTrilinear = 2,
    };
    enum WrapMode
    {
        kWrapRepeat = 0,
        kWrapClamp = 1,
        kWrapMirror = 2,
        kWrapMirrorOnce = 3,
    };

    int32_t m_FilterMode = kFilterBilinear;
    int32_t m_Aniso = 1;
    float m_MipBias = 0.0f;
    int32_t m_WrapU = kWrapRepeat;
    int32_t m_WrapV = kWrapRepeat;
    int32_t m_WrapW = kWrapRepeat;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    // Version 2; a checked read of version 1 puts "m_WrapMode" into all three wraps.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Filter 0..2, wraps 0..3; anisotropy and mip bias untouched.
    void CheckConsistency();
    // Point filtering when the graphics format cannot be filtered.
    void ValidateFilterForGraphicsFormat(uint32_t graphicsFormat);

    // The global anisotropy limits (initially 1 and 16). Values outside 1..16 are logged as
    // errors and kept.
    static void SetAnisoLimits(int minimum, int maximum);
    static int GetUserMinAniso();
    static int GetUserMaxAniso();

    // The sampler parameters after the fallbacks; a mirror-once wrap on a device without it
    // logs a warning.
    TextureSamplerParams MakeSamplerParams(int dimension, bool hasMipMap, int colorSpace, int samplingMode, bool nonPowerOfTwo) const;
    // Hands them to the device for the texture (GetGfxDevice without a device argument).
    void Apply(GfxDevice& device, TextureID texture, int dimension, bool hasMipMap, int colorSpace, int samplingMode, bool nonPowerOfTwo) const;
    void Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace, int samplingMode, bool nonPowerOfTwo) const;
};
