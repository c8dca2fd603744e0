/*
 * Checks a sprite definition against its texture before anything is created, then makes the
 * Sprite, names it, has Sprite::Initialize fill it from the definition and attaches the atlas
 * tags. A refusal travels as text, the empty string meaning accepted, so a refused definition
 * leaves no object behind.
 */
#include "Tools/DataBuilder/SpriteWriter.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

#include <cmath>

namespace SpriteWriterDetail
{
    bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

    std::string Refusal(const SpriteDef& def, const Texture2D* texture)
    {
        if (texture == nullptr)
            return "it has no texture";
        const Rectf& r = def.rect;
        // The finite test is needed because ordered comparisons with NaN are false, so a NaN would
        // slip past the bounds. Touching the edge is allowed: on a texture 64 wide, x 32 with
        // width 32 passes, while width 33 reaches 65 and is refused.
        if (!Finite(r.x, r.y) || !Finite(r.width, r.height) || r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 ||
            r.x + r.width > float(texture->GetDataWidth()) || r.y + r.height > float(texture->GetDataHeight()))
            return "its rectangle does not lie inside its texture";
        if (!std::isfinite(def.pixelsPerUnit) || def.pixelsPerUnit <= 0)
            return "its pixels per unit is not a finite number above 0";
        if (!Finite(def.pivot.x, def.pivot.y))
            return "its pivot is not finite";
        const Vector4f& b = def.border;
        // Left and right share the width, bottom and top the height. They may meet exactly: 40 and
        // 24 fit a width of 64, 40 and 30 do not.
        if (!Finite(b.x, b.y) || !Finite(b.z, b.w) || b.x < 0 || b.y < 0 || b.z < 0 || b.w < 0 || b.x + b.z > r.width || b.y + b.w > r.height)
            return "its borders overlap or leave its rectangle";
        return std::string();
    }
}

Sprite* AddSprite(const SpriteDef& def, Texture2D* texture, std::string* error)
{
    const std::string refusal = SpriteWriterDetail::Refusal(def, texture);
    if (!refusal.empty())
    {
        *error = std::string("sprite '") + def.name + "': " + refusal;
        return nullptr;
    }
    Sprite* sprite = static_cast<Sprite*>(Object::CreateByType(Object::GetTypeStatic(), Sprite::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    sprite->Reset();
    sprite->SetName(def.name);
    sprite->Initialize(texture, def.rect, def.pivot, def.extrude, def.tightMesh ? kSpriteMeshTypeTight : kSpriteMeshTypeFullRect, def.border, false,
                       def.pixelsPerUnit, -1.f, nullptr, nullptr, def.physicsShape, nullptr);
    dynamic_array<core::string> tags(kMemTempAlloc);
    for (const std::string& tag : def.atlasTags)
        tags.push_back(core::string(tag.c_str()));
    sprite->SetAtlasTags(tags);
    return sprite;
}
