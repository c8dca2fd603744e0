/*
 * Builds an atlas object whose records say where on a shared page each sprite's texture rectangle
 * now lies. It works in two passes: the first checks the page and the whole sprite list, the
 * second creates the atlas and changes the sprites. A refusal therefore leaves no new object and
 * no altered sprite behind. A sprite and its record are tied together by a key made of a hash of
 * the atlas's name and the sprite's place in the list.
 */
#include "Tools/DataBuilder/SpriteAtlasWriter.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Utilities/Hash128.h"

#include <algorithm>
#include <cstring>

namespace SpriteAtlasWriterDetail
{
    // The same for every build of one atlas name: keys only need to differ within an atlas.
    GUID KeyGUID(const char* atlasName)
    {
        Hash128 hash;
        hash.Append(atlasName, std::strlen(atlasName));
        // Splits the two 64-bit halves of the hash into four 32-bit words, the low word of a half
        // first.
        return GUID(uint32_t(hash.first), uint32_t(hash.first >> 32), uint32_t(hash.second), uint32_t(hash.second >> 32));
    }

    std::string Refusal(const SpriteAtlasDef& def, const char* reason, const Sprite* sprite)
    {
        std::string text = std::string("Sprite atlas \"") + def.name + "\": " + reason;
        if (sprite != nullptr)
            text += std::string(" (sprite \"") + sprite->GetName() + "\")";
        return text;
    }

    // The sprite's record moved onto the page: the rectangle and the pivot's texture position
    // shift with it; packed, as a rectangle, unrotated.
    SpriteAtlasData PackedRecord(const Sprite& sprite, const PackedSpriteDef& packed, const Texture2D& page)
    {
        const SpriteRenderData& rd = sprite.GetRenderData();
        // The shift from the rectangle's place in its own texture to its place on the page. A
        // rectangle at (0, 0) packed at (32, 16) turns an uvTransform of (100, 8, 100, 8) into
        // (100, 40, 100, 24): the scales stay, the offsets move.
        const float dx = packed.pageX - rd.textureRect.x;
        const float dy = packed.pageY - rd.textureRect.y;
        SpriteAtlasData data;
        data.texture = PPtr<Texture2D>(&page);
        data.alphaTexture = rd.alphaTexture;
        data.textureRect = Rectf(packed.pageX, packed.pageY, rd.textureRect.width, rd.textureRect.height);
        data.textureRectOffset = rd.textureRectOffset;
        data.atlasRectOffset = Vector2f(packed.pageX, packed.pageY);
        data.uvTransform = Vector4f(rd.uvTransform.x, rd.uvTransform.y + dx, rd.uvTransform.z, rd.uvTransform.w + dy);
        data.downscaleMultiplier = rd.downscaleMultiplier;
        // Clears the rotation bits before setting the two packing flags; the other settings carry
        // over from the sprite.
        data.settingsRaw = (rd.settingsRaw & ~SpriteSettings::kRotationMask) | SpriteSettings::kPacked | SpriteSettings::kPackingMode;
        return data;
    }
}

SpriteAtlas* WriteSpriteAtlas(const SpriteAtlasDef& def, const std::vector<PackedSpriteDef>& sprites, std::string* error)
{
    using namespace SpriteAtlasWriterDetail;
    if (def.page == nullptr)
    {
        *error = Refusal(def, "no page texture", nullptr);
        return nullptr;
    }
    const float pageWidth = float(def.page->GetDataWidth());
    const float pageHeight = float(def.page->GetDataHeight());
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        const PackedSpriteDef& packed = sprites[i];
        if (packed.sprite == nullptr)
        {
            *error = Refusal(def, "a packed sprite is missing", nullptr);
            return nullptr;
        }
        const Rectf& rect = packed.sprite->GetRenderData().textureRect;
        // Touching the page's edge is allowed: 16 pixels at 16 fit a page of 32, at 17 they do
        // not.
        if (packed.pageX < 0 || packed.pageY < 0 || packed.pageX + rect.width > pageWidth || packed.pageY + rect.height > pageHeight)
        {
            *error = Refusal(def, "the sprite's rectangle leaves the page", packed.sprite);
            return nullptr;
        }
        // A repeated sprite would have its key replaced by the second entry's, leaving the first
        // record without a sprite that refers to it.
        for (size_t j = 0; j < i; ++j)
            if (sprites[j].sprite == packed.sprite)
            {
                *error = Refusal(def, "the sprite is packed twice", packed.sprite);
                return nullptr;
            }
    }

    SpriteAtlas* atlas = CreateObjectFromCode<SpriteAtlas>();
    atlas->SetName(def.name);
    atlas->SetTag(core::string(def.tag));
    atlas->SetIsVariant(def.isVariant);
    const GUID guid = KeyGUID(def.name);
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        Sprite& sprite = *sprites[i].sprite;
        // Numbered from 1 in list order, so reordering the sprites changes their keys.
        const SpriteRenderDataKey key{guid, int64_t(i + 1)};
        sprite.SetRenderDataKey(key);
        dynamic_array<core::string> tags(kMemTempAlloc);
        for (const core::string& tag : sprite.GetAtlasTags())
            tags.push_back(tag);
        // Keeps the sprite's earlier tags and adds the atlas's once, even if the sprite carried it
        // before.
        if (std::find(tags.begin(), tags.end(), atlas->GetTag()) == tags.end())
            tags.push_back(atlas->GetTag());
        sprite.SetAtlasTags(tags);
        atlas->AddRenderData(key, PackedRecord(sprite, sprites[i], *def.page));
        atlas->GetPackedSprites().push_back(PPtr<Sprite>(&sprite));
        atlas->GetPackedSpriteNames().push_back(core::string(sprite.GetName()));
    }
    return atlas;
}
