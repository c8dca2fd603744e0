/*
 * Joins the sprites to the atlases through three callbacks that pass atlases as instance IDs. The
 * ID that the tag lookup returns can later be handed back to fetch a sprite's packed record or to
 * ask whether the atlas still exists. Those two resolve the ID afresh, so an atlas destroyed in
 * between reads as absent.
 */
#include "Runtime/2D/SpriteAtlas/SpriteAtlasBinding.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteAtlasHooks.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"

namespace SpriteAtlasBindingDetail
{
    int32_t FindAtlasForSprite(const Sprite& sprite)
    {
        const SpriteAtlas* atlas = GetSpriteAtlasManager().FindAtlasForSprite(sprite);
        // 0 stands for no atlas; by then the manager has also queued the sprite under its tags.
        return atlas != nullptr ? atlas->GetInstanceID() : 0;
    }

    bool GetPackedData(int32_t atlasInstanceID, const Sprite& sprite, SpritePackedData& out)
    {
        const SpriteAtlas* atlas = PPtr<SpriteAtlas>(atlasInstanceID).Get();
        const SpriteAtlasData* data = atlas != nullptr ? atlas->FindRenderData(sprite.GetRenderDataKey()) : nullptr;
        // A dead atlas and a key without a record end alike here, with out left untouched.
        if (data == nullptr)
            return false;
        out.texture = data->texture;
        out.alphaTexture = data->alphaTexture;
        out.textureRect = data->textureRect;
        out.textureRectOffset = data->textureRectOffset;
        out.atlasRectOffset = data->atlasRectOffset;
        out.uvTransform = data->uvTransform;
        out.downscaleMultiplier = data->downscaleMultiplier;
        out.settingsRaw = data->settingsRaw;
        return true;
    }

    bool IsLiveAtlas(int32_t atlasInstanceID)
    {
        return PPtr<SpriteAtlas>(atlasInstanceID).Get() != nullptr;
    }

    const SpriteAtlasHooks kHooks = {&FindAtlasForSprite, &GetPackedData, &IsLiveAtlas};
}

void InstallSpriteAtlasBinding()
{
    SetSpriteAtlasHooks(SpriteAtlasBindingDetail::kHooks);
}

void RemoveSpriteAtlasBinding()
{
    SetSpriteAtlasHooks({});
}
