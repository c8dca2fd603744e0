/*
 * Resolves a symbol's sprite name against an atlas and keeps the placement, so later calls skip
 * the lookup. Validate fills the fields and sets isValid, after which it no longer compares the
 * atlas it is given. MarkAsChanged must therefore come before Validate when the atlas or sprite
 * has changed.
 */
#include "Scripts/Kits/Oxbel/assets/FontSymbol.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelAtlas.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <algorithm>
#include <new>

namespace Oxbel
{
using Tarnix::Collector;

FontSymbol* FontSymbol::New(Tarnix::String* text)
{
    auto* symbol = static_cast<FontSymbol*>(StaticClass()->NewObject());
    if (symbol == nullptr)
        throw std::bad_alloc();
    Collector::StoreReference(&symbol->sequence, text);
    return symbol;
}

// Zero also means not yet counted, so an empty or null sequence is examined again on each call.
// MarkAsChanged leaves a counted length as it is.
int32_t FontSymbol::GetLength()
{
    if (length == 0)
        length = sequence != nullptr ? sequence->GetLength() : 0;
    return length;
}

bool FontSymbol::Validate(TE::Object* atlas)
{
    const AtlasRef own = AtlasRef::Of(atlas);
    if (!own)
        return false;
    if (!isValid)
    {
        if (spriteName == nullptr || spriteName->GetLength() == 0)
            return false;
        // A failed lookup stores null, dropping any earlier sprite.
        Collector::StoreReference(&sprite, own.GetSprite(spriteName));
        if (sprite != nullptr)
        {
            TE::Texture* texture = own.GetTexture();
            // Without a live texture there are no coordinates to compute; clearing the sprite
            // makes the call answer false, and the next one tries again.
            if (!IsLive(texture))
                Collector::StoreReference(&sprite, static_cast<UISpriteData*>(nullptr));
            else
            {
                const TE::Rect pixels{float(sprite->x), float(sprite->y), float(sprite->width), float(sprite->height)};
                uvRect = OxbelMath::ConvertToTexCoords(pixels, texture->GetWidth(), texture->GetHeight());
                offsetX = sprite->paddingLeft;
                offsetY = sprite->paddingTop;
                width = sprite->width;
                height = sprite->height;
                // Summed in 64 bits and clamped, so extreme paddings cannot overflow: width 8 with
                // padding 1 on both sides gives 10.
                advance = int32_t(std::clamp<int64_t>(int64_t(width) + sprite->paddingLeft + sprite->paddingRight, INT32_MIN, INT32_MAX));
                isValid = true;
            }
        }
    }
    return sprite != nullptr;
}

void RegisterFontSymbol(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = FontSymbol;
    // Only the sequence and sprite name are stored; the rest is worked out again after loading.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<Self>(game, "", "FontSymbol", RH::kSerializableRecord)
        .Field("sequence", &Self::sequence)
        .Field("spriteName", &Self::spriteName)
        .Field("sprite", &Self::sprite, kRunTime)
        .Field("isValid", &Self::isValid, kRunTime)
        .Field("length", &Self::length, kRunTime)
        .Field("offsetX", &Self::offsetX, kRunTime)
        .Field("offsetY", &Self::offsetY, kRunTime)
        .Field("width", &Self::width, kRunTime)
        .Field("height", &Self::height, kRunTime)
        .Field("advance", &Self::advance, kRunTime)
        .Field("uvRect", &Self::uvRect, kRunTime)
        .Method("get_length", &Self::GetLength, RH::kAccessor)
        .Method("MarkAsChanged", &Self::MarkAsChanged)
        .Method("Validate", &Self::Validate);
}
} // namespace Oxbel
