/*
 * Places one output of a GI system inside a texture that all systems of the same atlas share, and
 * hands back the address and row pitch for writing it. The mapping turns the system's hash into an
 * atlas and an offset; the atlas hash then finds or creates a counted record, whose slots lead to
 * textures by instance ID. The rectangle is checked before any record is looked up. The system is
 * pointed at the record before textures are made, so a bind that fails later is still counted and
 * given back by the system.
 */
#include "Runtime/GI/Enlighten/AtlasBinding.h"

#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Lights/EnlightenSceneMapping.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeRules.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

#include <algorithm>
#include <cstring>

namespace
{
    // The texture of slot t, made (kind) when it is not live; false when it cannot be made.
    Texture2D* LiveOrNewTexture(AtlasTextureRecord& record, int t, int32_t atlasSize, int kind)
    {
        if (Texture2D* texture = FindAtlasTexture(record.textures[t]))
            return texture;
        Texture2D* texture = BuildSystemTexture(atlasSize, atlasSize, kind);
        // An ID whose texture is gone is overwritten here, with 0 when creation fails, so the next
        // bind tries again.
        record.textures[t] = texture != nullptr ? texture->GetInstanceID() : 0;
        record.needsUpload[t].store(1, std::memory_order_relaxed);
        record.hasContent[t].store(0, std::memory_order_relaxed);
        return texture;
    }

    // Level 0 of the texture's own (unshared) image, and its row bytes; null without pixels.
    uint8_t* PrivateImage(Texture2D& texture, int32_t atlasSize, int32_t& rowBytes, int32_t& pixelBytes)
    {
        texture.UnshareTextureData();
        SharedTextureData* store = texture.GetSharedTextureData();
        pixelBytes = GetBytesPerPixelForTextureFormat(texture.GetTextureFormat());
        rowBytes = atlasSize * pixelBytes;
        // The size is multiplied as size_t so that it cannot overflow 32 bits; an 8 × 8 atlas of
        // 4-byte texels needs 32 × 8 = 256 bytes.
        if (store == nullptr || !store->HasData() || pixelBytes <= 0 || store->GetDataSize() < size_t(rowBytes) * size_t(atlasSize))
            return nullptr;
        return store->GetData();
    }
}

Texture2D* FindAtlasTexture(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<Texture2D*>(Object::IDToPointer(instanceID)) : nullptr;
}

SystemOutputBinding BindSystemOutput(AtlasTextureMap& atlases, const EnlightenSceneMapping& mapping, const Hash128& inputSystemHash,
    int32_t outputWidth, int32_t outputHeight, const Geo::GeoRGBXTexture* rgbImage, AtlasedSystem& system, int output)
{
    SystemOutputBinding binding;
    const EnlightenSystemInformation* info = mapping.FindSystem(inputSystemHash);
    const EnlightenSystemAtlasInformation* atlas = info != nullptr ? mapping.GetSystemAtlas(*info) : nullptr;
    const int32_t s = atlas != nullptr ? atlas->atlasSize : 0;
    // The kit writes the whole output rectangle: it must lie inside the atlas.
    if (atlas == nullptr || s <= 0 || info->atlasOffsetX < 0 || info->atlasOffsetY < 0 || outputWidth <= 0 || outputHeight <= 0
        || int64_t(info->atlasOffsetX) + outputWidth > s || int64_t(info->atlasOffsetY) + outputHeight > s)
    {
        // With no record set, the system's destructor gives no binding back, which matches that
        // this call took none.
        system.SetAtlasRecord(nullptr);
        return binding;
    }

    AtlasTextureRecord* record;
    auto it = atlases.find(atlas->atlasHash);
    if (it != atlases.end())
    {
        record = it->second;
        // A found record gains one binding here; a new record already starts at 1 for the call
        // that creates it, so the other branch adds nothing.
        record->bindingCount.fetch_add(1, std::memory_order_acq_rel);
    }
    else
    {
        record = CreateAtlasTextureRecord();
        if (record == nullptr)
        {
            system.SetAtlasRecord(nullptr);
            return binding;
        }
        atlases.emplace(atlas->atlasHash, record);
    }
    system.SetAtlasRecord(record);

    const int t = output == 1 ? AtlasTextureRecord::kDirectionality : AtlasTextureRecord::kIrradiance;
    Texture2D* texture = LiveOrNewTexture(*record, t, s, t == 0 ? kGITextureTypeIrradiance : kGITextureTypeRealtimeDirectionality);

    // The RGB image travels with output 1, so binding output 0 leaves the third slot alone.
    if (output == 1)
    {
        Texture2D* image = LiveOrNewTexture(*record, AtlasTextureRecord::kSystemImage, s, kGITextureTypeRealtimeDirectionality);
        int32_t rowBytes = 0, pixelBytes = 0;
        uint8_t* pixels = image != nullptr ? PrivateImage(*image, s, rowBytes, pixelBytes) : nullptr;
        if (pixels == nullptr)
            return binding;
        // The copy moves 4-byte texels, so it is skipped when the atlas image has another texel
        // size.
        if (rgbImage != nullptr && rgbImage->GetTexels() != nullptr && pixelBytes == 4)
        {
            // The image's size is the file's: clip it to the atlas.
            const int32_t width = std::min(rgbImage->GetWidth(), s - info->atlasOffsetX);
            // For a system at (4, 2) in an 8 × 8 atlas, a 16 × 16 image is cut to 4 × 6 texels,
            // while the source still advances by its full 16 texels per row.
            const int32_t height = std::min(rgbImage->GetHeight(), s - info->atlasOffsetY);
            for (int32_t y = 0; y < height; ++y)
                memcpy(pixels + size_t(info->atlasOffsetY + y) * rowBytes + size_t(info->atlasOffsetX) * 4,
                       rgbImage->GetTexels() + size_t(y) * rgbImage->GetWidth(), size_t(std::max(width, 0)) * 4);
        }
        record->needsUpload[AtlasTextureRecord::kSystemImage].store(1, std::memory_order_relaxed);
        record->hasContent[AtlasTextureRecord::kSystemImage].store(1, std::memory_order_relaxed);
    }

    int32_t rowBytes = 0, pixelBytes = 0;
    uint8_t* pixels = texture != nullptr ? PrivateImage(*texture, s, rowBytes, pixelBytes) : nullptr;
    if (pixels == nullptr)
        return binding;
    // At (4, 2) with a pitch of 32 bytes this is 2 × 32 + 4 × 4 = 80 bytes into the image.
    binding.data = pixels + size_t(info->atlasOffsetY) * rowBytes + size_t(info->atlasOffsetX) * pixelBytes;
    binding.rowPitch = rowBytes;
    return binding;
}
