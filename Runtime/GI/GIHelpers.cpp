#include "Runtime/GI/GIHelpers.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogTiers.h"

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
        bool pointFilter;
    };

    bool KindSettingsOf(int type, KindSettings& out)
    {
        switch (type)
        {
            case kGITextureTypeCharting: out = {" Charting", kTexFormatRGBA8, 1, 0, 0, true}; return true;
            case kGITextureTypeAlbedo: out = {" Albedo", kTexFormatRGBA8, 1, 0, 0, true}; return true;
            case kGITextureTypeEmissive: out = {" Emissive fp16", kTexFormatRGBA16Float, 0, 0, 0, true}; return true;
            case kGITextureTypeIrradiance:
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

Texture2D* BuildSystemTexture(int width, int height, int type)
{
    KindSettings kind;
    if (!KindSettingsOf(type, kind))
        TRELM_ERROR("Explicitly handle all the GI texture types in BuildSystemTexture.");
    char name[64];
    snprintf(name, sizeof(name), "Trelm GI (%dx%d)%s", width, height, kind.suffix);

    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetHideFlags(kSystemTextureHideFlags);
    if (!texture->InitTexture(width, height, kind.format, kind.creationFlags, 1, -1, nullptr))
    {
        Object::DestroyObject(texture);
        return nullptr;
    }
    texture->SetName(name);
    texture->SetLightmapFormat(kind.lightmapFormat);
    texture->SetWrapModeUVW(kClampWrap);
    texture->SetStoredColorSpace(kind.colorSpace);
    if (kind.pointFilter)
        texture->SetFilterModeInternal(kPointFilter);

    texture->UnshareTextureData();
    if (SharedTextureData* store = texture->GetSharedTextureData(); store != nullptr && store->HasData())
        memset(store->GetData(), 0, store->GetDataSize());
    texture->Apply(false, false);
    return texture;
}
