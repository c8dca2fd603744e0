/*
 * Creates the textures that hold GI system images and works out how large they must be.
 * GetSystemTextureSize reads the size from a system's loaded data, and BuildSystemTexture makes a
 * cleared texture of a given size, with format, colour space and filter looked up by kind. The two
 * don't call each other; a caller passes the size on. The realtime irradiance format depends on
 * the device, which IsRealtimeIrradianceRGB9e5 decides for the whole lookup.
 */
#include "Runtime/GI/GIHelpers.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/Materials.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#define TRELM_LOG_SOURCE "./Runtime/GI/GIHelpers"

namespace
{
    constexpr uint32_t kSystemTextureHideFlags = 61;
    constexpr int kClampWrap = 1;
    constexpr int kPointFilter = 0;
    constexpr int kLightmapFormatRGBM = 9;
    constexpr int kLightmapFormatBaked = 2;
    constexpr uint32_t kBakedCreationFlag = 0x20;

    struct KindSettings
    {
        const char* suffix;
        int format;
        int colorSpace;
        int lightmapFormat;
        uint32_t creationFlags;
        // False leaves the filter mode the texture was created with.
        bool pointFilter;
    };

    // Fills out in every case, also when it returns false for an unknown type, so the caller can
    // go on with a plain RGBA8 texture and an empty suffix.
    bool KindSettingsOf(int type, KindSettings& out)
    {
        switch (type)
        {
            case kGITextureTypeCharting: out = {" Charting", kTexFormatRGBA8, 1, 0, 0, true}; return true;
            case kGITextureTypeAlbedo: out = {" Albedo", kTexFormatRGBA8, 1, 0, 0, true}; return true;
            case kGITextureTypeEmissive: out = {" Emissive fp16", kTexFormatRGBA16Float, 0, 0, 0, true}; return true;
            case kGITextureTypeIrradiance:
                // Without RGB9e5 sampling the irradiance goes into RGBA8 as RGBM. The lightmap
                // format has to change with it, and so does the decode vector that
                // GetGITextureViewParameters returns for viewing.
                if (IsRealtimeIrradianceRGB9e5())
                    out = {" Irradiance RGB9e5", kTexFormatRGB9E5Float, 0, 0, 0, false};
                else
                    out = {" Irradiance RGBM", kTexFormatRGBA8, 0, kLightmapFormatRGBM, 0, false};
                return true;
            case kGITextureTypeRealtimeDirectionality: out = {" Realtime Directionality", kTexFormatRGBA8, 0, 0, 0, false}; return true;
            case kGITextureTypeBaked: out = {" Baked", kTexFormatRGBA8, 1, kLightmapFormatBaked, kBakedCreationFlag, false}; return true;
            case kGITextureTypeBakedDirectional: out = {" Baked Dir", kTexFormatRGBA8, 1, 0, kBakedCreationFlag, false}; return true;
            case kGITextureTypeInputWorkspace: out = {" Input Workspace", kTexFormatRGBA8, 1, 0, 0, true}; return true;
            case kGITextureTypeBakedAlbedo: out = {" Baked Albedo", kTexFormatARGB8, 1, 0, 0, true}; return true;
            case kGITextureTypeBakedEmissive: out = {" Baked Emissive fp16", kTexFormatRGBA16Float, 0, 0, 0, true}; return true;
            case kGITextureTypeBakedCharting: out = {" Baked Charting", kTexFormatRGBA8, 1, 0, 0, true}; return true;
            case kGITextureTypeBakedTexelValidity: out = {" Baked Texel Validity", kTexFormatRGBA8, 1, 0, 0, true}; return true;
            case kGITextureTypeBakedUVOverlap: out = {" Baked UV Overlap", kTexFormatRGBA8, 1, 0, 0, true}; return true;
            case kGITextureTypeBakedLightmapCulling: out = {" Baked Lightmap Culling", kTexFormatRGBA8, 1, 0, 0, true}; return true;
            default: out = {"", kTexFormatRGBA8, 1, 0, 0, false}; return false;
        }
    }
}

bool IsRealtimeIrradianceRGB9e5()
{
    return GetGraphicsCaps().IsFormatSupported(kFormatRGB9E5_UFloat, kFormatUsageSample);
}

// Returns null if the texture's storage can't be set up, so callers must check. An unknown type is
// reported but still gets a texture.
Texture2D* BuildSystemTexture(int width, int height, int type)
{
    KindSettings kind;
    if (!KindSettingsOf(type, kind))
        TRELM_ERROR("Explicitly handle all the GI texture types in BuildSystemTexture.");
    // Large enough for the longest name: 10 characters of prefix, two numbers of up to 11, two
    // separators and the 24-character directionality suffix make 58, plus the terminator.
    char name[64];
    snprintf(name, sizeof(name), "Trelm GI (%dx%d)%s", width, height, kind.suffix);

    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetHideFlags(kSystemTextureHideFlags);
    if (!texture->InitTexture(width, height, kind.format, kind.creationFlags, 1, -1, nullptr))
    {
        // The object exists even though its initialisation failed, so it is destroyed here rather
        // than left without an owner.
        Object::DestroyObject(texture);
        return nullptr;
    }
    texture->SetName(name);
    texture->SetLightmapFormat(kind.lightmapFormat);
    texture->SetWrapModeUVW(kClampWrap);
    texture->SetStoredColorSpace(kind.colorSpace);
    if (kind.pointFilter)
        texture->SetFilterModeInternal(kPointFilter);

    // Has to come before the memset, which would otherwise also clear the image of whoever shares
    // the data.
    texture->UnshareTextureData();
    if (SharedTextureData* store = texture->GetSharedTextureData(); store != nullptr && store->HasData())
        memset(store->GetData(), 0, store->GetDataSize());
    // Applied after the clearing, so that the zeroed pixels are what takes effect.
    texture->Apply(false, false);
    return texture;
}

// Width and height are meaningful only when the result is true. That needs the data behind the
// kind to be loaded; the baked kinds have no size here and give false.
bool GetSystemTextureSize(RadiosityData& data, int type, int32_t& width, int32_t& height)
{
    switch (type)
    {
        case kGITextureTypeAlbedo:
            // The order of the checks matters: the core is tested before the calls that follow,
            // and the size is asked for last. Emissive below uses the albedo size as well, but
            // requires its own emission data.
            return data.m_SystemCore != nullptr && data.GetAlbedoTextureData() != nullptr && data.GetAlbedoTextureSize(width, height);
        case kGITextureTypeEmissive:
            return data.m_SystemCore != nullptr && data.GetEmissionTextureData() != nullptr && data.GetAlbedoTextureSize(width, height);
        case kGITextureTypeCharting:
        case kGITextureTypeIrradiance:
        case kGITextureTypeRealtimeDirectionality:
            if (data.m_SystemCore == nullptr)
                return false;
            width = data.m_SystemCore->m_OutputWidth;
            height = data.m_SystemCore->m_OutputHeight;
            return true;
        case kGITextureTypeInputWorkspace:
        {
            if (data.m_InputWorkspace == nullptr)
                return false;
            const int32_t points = Enlighten::GetNumberOfPointsInInputWorkspace(data.m_InputWorkspace);
            if (points <= 0)
                return false;
            // A nearly square image with room for every point: the width is the truncated square
            // root, and the added 1 gives a row for the remainder. Ten points give width 3 and
            // height int(3.33 + 1) = 4, so 12 texels. An exact fit still gets a spare row: nine
            // points give 3 × 4.
            width = std::max(1, int32_t(std::sqrt(double(points))));
            height = int32_t(double(points) / double(width) + 1.0);
            return true;
        }
        default:
            return false;
    }
}
