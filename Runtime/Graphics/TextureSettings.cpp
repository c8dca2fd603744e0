/*
 * Stores a texture's sampler settings and turns them into the parameters the graphics device
 * receives. Transfer reads or writes the raw values, CheckConsistency clamps them in place, and
 * MakeSamplerParams works on a copy, so device fallbacks never change the stored settings. Apply
 * builds that copy and passes it to the device. The anisotropy limits are shared by all textures,
 * so a change affects the next MakeSamplerParams call and not parameters already handed over.
 */
#include "Runtime/Graphics/TextureSettings.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <algorithm>
#include <type_traits>

#define TRELM_LOG_SOURCE "Runtime/Graphics/TextureSettings"

namespace
{
    // Usage 1, filtering: bit 1 of the format capabilities (bit 0 is sampling).
    constexpr uint32_t kFormatUsageFilter = 1u << 1;
    // The 2-D texture dimension.
    constexpr int kDimension2D = 2;

    // Written by SetAnisoLimits and read without a lock, in keeping with main-thread use.
    int s_UserMinAniso = 1;
    int s_UserMaxAniso = 16;

    int32_t ClampWrap(int32_t wrap)
    {
        // Out-of-range values go to the nearest end: 7 becomes 3 (mirror once), -1 becomes 0
        // (repeat).
        return std::clamp(wrap, int32_t(TextureSettings::kWrapRepeat), int32_t(TextureSettings::kWrapMirrorOnce));
    }
}

// The order of the calls is the stored layout, six 4-byte values or 24 bytes. A plain stream read
// goes by position, so reordering them would misread existing data.
template<class TransferFunction>
void TextureSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_FilterMode, "m_FilterMode");
    transfer.Transfer(m_Aniso, "m_Aniso");
    transfer.Transfer(m_MipBias, "m_MipBias");
    transfer.Transfer(m_WrapU, "m_WrapU");
    transfer.Transfer(m_WrapV, "m_WrapV");
    transfer.Transfer(m_WrapW, "m_WrapW");
    // The branch is compiled for the checked reader alone, which can tell the version of the data
    // it reads.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsOldVersion(1))
        {
            // Starts from m_WrapU, so the variable holds a defined value before the read.
            int32_t wrap = m_WrapU;
            transfer.Transfer(wrap, "m_WrapMode");
            m_WrapU = m_WrapV = m_WrapW = wrap;
        }
    }
}
// The template's body is in this file, so a transfer type used elsewhere needs an instantiation
// here or it will not link.
template void TextureSettings::Transfer(BinaryStreamWrite&);
template void TextureSettings::Transfer(BinaryStreamRead&);
template void TextureSettings::Transfer(PPtrRemapper&);
template void TextureSettings::Transfer(TypeTreeBuilder&);
template void TextureSettings::Transfer(SafeBinaryRead&);

void TextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, int32_t(kFilterPoint), int32_t(kFilterTrilinear));
    m_WrapU = ClampWrap(m_WrapU);
    m_WrapV = ClampWrap(m_WrapV);
    m_WrapW = ClampWrap(m_WrapW);
}

void TextureSettings::ValidateFilterForGraphicsFormat(uint32_t graphicsFormat)
{
    // One-way: the stored filter is overwritten, and a later call with a filterable format does
    // not bring it back.
    if (!GetGraphicsCaps().IsFormatSupported(graphicsFormat, kFormatUsageFilter))
        m_FilterMode = kFilterPoint;
}

void TextureSettings::SetAnisoLimits(int minimum, int maximum)
{
    // Stored before the checks, so a value that is logged as an error still takes effect.
    s_UserMinAniso = minimum;
    s_UserMaxAniso = maximum;
    if (minimum < 1)
        TRELM_ERROR_AT_LINE(15, 0, "gUserMinAniso < 1");
    if (maximum > 16)
        TRELM_ERROR_AT_LINE(16, 0, "gUserMaxAniso > 16");
}

int TextureSettings::GetUserMinAniso()
{
    return s_UserMinAniso;
}

int TextureSettings::GetUserMaxAniso()
{
    return s_UserMaxAniso;
}

TextureSamplerParams TextureSettings::MakeSamplerParams(int dimension, bool hasMipMap, int colorSpace, int samplingMode, bool nonPowerOfTwo) const
{
    TextureSamplerParams params;
    params.dimension = dimension;
    // Clamped here as well, because CheckConsistency may not have run on freshly read values.
    params.wrapU = ClampWrap(m_WrapU);
    params.wrapV = ClampWrap(m_WrapV);
    params.wrapW = ClampWrap(m_WrapW);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Comes before the mirror-once step, so a texture forced to clamp does not set off that
    // warning.
    if (nonPowerOfTwo && caps.npotSupport == NPOTSupport::kRestricted && dimension == kDimension2D)
        params.wrapU = params.wrapV = params.wrapW = kWrapClamp;
    if (!caps.hasMirrorOnceWrap)
    {
        // Tested before the loop rewrites the wraps, and as one condition, so a call warns once
        // however many axes use mirror once.
        if (params.wrapU == kWrapMirrorOnce || params.wrapV == kWrapMirrorOnce || params.wrapW == kWrapMirrorOnce)
            TRELM_WARNING_AT_LINE(84, 0, "Using mirror once texture wrap mode which is not supported by the platform. Using mirror wrap mode instead, check "
                              "SystemInfo.supportsTextureWrapMirrorOnce before using.\n");
        for (int32_t* wrap : { &params.wrapU, &params.wrapV, &params.wrapW })
            if (*wrap == kWrapMirrorOnce)
                *wrap = kWrapMirror;
    }
    // Trilinear blends between mip levels; with a single level there is nothing to blend.
    params.filterMode = m_FilterMode == kFilterTrilinear && !hasMipMap ? int32_t(kFilterBilinear) : m_FilterMode;
    // Point filtering and level 0 opt out of the global minimum. With limits 9 and 16, level 0
    // gives 1, level 4 gives 9 and level 32 gives 16.
    if (m_FilterMode == kFilterPoint || m_Aniso == 0)
        params.anisoLevel = 1;
    else if (m_Aniso < s_UserMinAniso)
        params.anisoLevel = s_UserMinAniso;
    else
        params.anisoLevel = std::min(m_Aniso, int32_t(s_UserMaxAniso));
    params.mipBias = m_MipBias;
    params.hasMipMap = hasMipMap;
    params.colorSpace = colorSpace;
    params.samplingMode = samplingMode;
    return params;
}

void TextureSettings::Apply(GfxDevice& device, TextureID texture, int dimension, bool hasMipMap, int colorSpace, int samplingMode, bool nonPowerOfTwo) const
{
    const TextureSamplerParams params = MakeSamplerParams(dimension, hasMipMap, colorSpace, samplingMode, nonPowerOfTwo);
    // The pointer refers to a local, so it is valid only until this call returns.
    device.SetTextureParams(texture, &params);
}

void TextureSettings::Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace, int samplingMode, bool nonPowerOfTwo) const
{
    Apply(GetGfxDevice(), texture, dimension, hasMipMap, colorSpace, samplingMode, nonPowerOfTwo);
}
