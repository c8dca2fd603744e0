/*
 * Builds the scene-component atlas, converts its old entries and registers the class with the
 * runtime. Conversion is lazy: LoadSprites calls Upgrade while there are no sprite records, and
 * Upgrade either passes the call to a replacement component or turns the legacy entries into
 * UISpriteData records and empties the legacy list. The name index is an object separate from the
 * sprite list, and MarkSpriteListAsChanged brings it back in line after the list changes.
 */
#include "Scripts/Kits/Oxbel/assets/UIAtlas.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Oxbel
{
using TE::Mathf;
using Tarnix::Collector;

namespace
{
// The page size an old entry is converted against when the material shows no texture.
constexpr int32_t kDefaultPageSize = 512;
} // namespace

// Outer and inner start equal, which means no border, since Upgrade takes each border from the gap
// between the two. The paddings are not set here and keep what the new object came with.
void LegacySprite::Ctor()
{
    Collector::StoreReference(&name, Tarnix::String::New(Texts::kDefaultSpriteName));
    outer = TE::Rect{0, 0, 1, 1};
    inner = TE::Rect{0, 0, 1, 1};
}

// NewObject only allocates, so Ctor has to run before the entry is used, or its name and
// rectangles stay unset. A failed allocation throws, so callers never get null.
LegacySprite* LegacySprite::New()
{
    auto* sprite = static_cast<LegacySprite*>(StaticClass()->NewObject());
    if (sprite == nullptr)
        throw std::bad_alloc();
    sprite->Ctor();
    return sprite;
}

void UIAtlas::Ctor()
{
    SpriteList* list = SpriteList::New();
    LegacySpriteList* legacy = LegacySpriteList::New();
    AtlasSprites::SpriteIndex* index = AtlasSprites::SpriteIndex::New();
    // All three allocations are checked before the first store, so a failure throws with the
    // fields untouched.
    if (list == nullptr || legacy == nullptr || index == nullptr)
        throw std::bad_alloc();
    Collector::StoreReference(&sprites, list);
    Collector::StoreReference(&legacySprites, legacy);
    Collector::StoreReference(&spriteIndices, index);
    pixelSize = 1.0f;
    pmaState = -1;
}

// Needed after sprites are added, removed or renamed, because name look-ups go through the index
// and not the list.
void UIAtlas::MarkSpriteListAsChanged()
{
    AtlasSprites::RebuildIndex(sprites, spriteIndices);
}

// When a check below fails, the old entries stay in place, so a later call can still convert them,
// for example once a material is set.
bool UIAtlas::Upgrade()
{
    // Only a replacement that is itself a UIAtlas takes over the upgrade. With another kind, such
    // as a UIAtlasAsset, this atlas goes on to convert its own entries.
    AtlasRef next = Replacement();
    if (next && next.GetObject()->GetClass()->HasParent(StaticClass()))
    {
        // (Replacements never loop in two; a longer loop ends here at this atlas again.)
        auto* other = static_cast<UIAtlas*>(next.GetObject());
        return other != this && other->Upgrade();
    }
    if (!HasNoSprites() || legacySprites == nullptr || legacySprites->Count() == 0 || !IsLive(material))
        return false;
    // HasNoSprites counts a null list as empty, so the list may still have to be created before
    // the first Add.
    if (sprites == nullptr)
        Collector::StoreReference(&sprites, SpriteList::New());
    TE::Texture* texture = material->GetMainTexture();
    // The page size matters only for entries in texture coordinates; entries already in pixels
    // ignore it.
    const bool hasTexture = IsLive(texture);
    const int32_t width = hasTexture ? texture->GetWidth() : kDefaultPageSize;
    const int32_t height = hasTexture ? texture->GetHeight() : kDefaultPageSize;
    for (int32_t i = 0; i < legacySprites->Count(); ++i)
    {
        LegacySprite* old = (*legacySprites)[i];
        if (old == nullptr)
            continue;
        // These are copies, so converting them leaves the stored entry as it was.
        TE::Rect outer = old->outer, inner = old->inner;
        if (coordinates == int32_t(Coordinates::TextureCoordinates))
        {
            outer = OxbelMath::ConvertToPixels(outer, width, height, true);
            inner = OxbelMath::ConvertToPixels(inner, width, height, true);
        }
        UISpriteData* sprite = UISpriteData::New();
        Collector::StoreReference(&sprite->name, old->name);
        // Position and size are rounded separately: x 10.4 and width 20.4 give 10 and 20, although
        // the right edge lay at 30.8.
        sprite->x = Mathf::RoundToInt(outer.x);
        sprite->y = Mathf::RoundToInt(outer.y);
        sprite->width = Mathf::RoundToInt(outer.width);
        sprite->height = Mathf::RoundToInt(outer.height);
        // Old paddings are fractions of the outer size, so outer must already be in pixels: 0.25
        // of a width of 64 gives 16.
        sprite->paddingLeft = Mathf::RoundToInt(old->paddingLeft * outer.width);
        sprite->paddingRight = Mathf::RoundToInt(old->paddingRight * outer.width);
        sprite->paddingBottom = Mathf::RoundToInt(old->paddingBottom * outer.height);
        sprite->paddingTop = Mathf::RoundToInt(old->paddingTop * outer.height);
        // Borders are the gaps between the two rectangles. With outer x 10 and width 100, inner x
        // 14 and width 90, left is 14 - 10 = 4 and right is 110 - 104 = 6. Nothing clamps them, so
        // an inner rectangle that reaches past the outer one gives a negative border.
        sprite->borderLeft = Mathf::RoundToInt(inner.x - outer.x);
        sprite->borderRight = Mathf::RoundToInt(outer.GetXMax() - inner.GetXMax());
        sprite->borderTop = Mathf::RoundToInt(inner.y - outer.y);
        sprite->borderBottom = Mathf::RoundToInt(outer.GetYMax() - inner.GetYMax());
        sprites->Add(sprite);
    }
    // Emptying the old list is what makes the conversion happen once: the next call finds no
    // entries and returns false.
    legacySprites->Clear();
    return true;
}

// The result of Upgrade is ignored, so the list may still be empty afterwards. Once there is a
// record, leftover old entries are not looked at.
void UIAtlas::LoadSprites()
{
    if (HasNoSprites())
        Upgrade();
}

void RegisterUIAtlas(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIAtlas;
    constexpr uint16_t kStored = FieldAttributes::Private;
    // Cache fields are marked as not serialized, so a loaded atlas starts them from Ctor and not
    // from stored data.
    constexpr uint16_t kCache = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // The outer class is created first because Coordinates and Sprite are nested in it; Extend
    // then reopens it to add its own members.
    Class* atlas = ClassBuilder<Self>(game, "", "UIAtlas");
    ClassBuilder<AtlasCoordinates>(atlas, "Coordinates");
    ClassBuilder<LegacySprite>(atlas, "Sprite", TypeAttributes::NestedPublic | TypeAttributes::Serializable)
        .Field("name", &LegacySprite::name)
        .Field("outer", &LegacySprite::outer)
        .Field("inner", &LegacySprite::inner)
        .Field("paddingLeft", &LegacySprite::paddingLeft)
        .Field("paddingRight", &LegacySprite::paddingRight)
        .Field("paddingTop", &LegacySprite::paddingTop)
        .Field("paddingBottom", &LegacySprite::paddingBottom)
        .Constructor<&LegacySprite::Ctor>()
        .Method("get_hasPadding", &LegacySprite::GetHasPadding, RH::kAccessor);
    ClassBuilder<Self> builder = ClassBuilder<Self>::Extend(atlas);
    builder
        .Interface<IOxbelAtlas>()
        .Field("material", &Self::material, kStored).MemberAttribute<TE::SerializeField>()
        .Field("sprites", &Self::sprites, kStored).MemberAttribute<TE::SerializeField>()
        .Field("pixelSize", &Self::pixelSize, kStored).MemberAttribute<TE::SerializeField>()
        .Field("replacement", &Self::replacement, kStored).MemberAttribute<TE::SerializeField>()
        .Field("coordinates", &Self::coordinates, kStored).MemberAttribute<TE::SerializeField>()
        .Field("legacySprites", &Self::legacySprites, kStored).MemberAttribute<TE::SerializeField>()
        .Field("pmaState", &Self::pmaState, kCache)
        .Field("spriteIndices", &Self::spriteIndices, kCache)
        .Constructor<&Self::Ctor>();
    AddAtlasMethods(builder);
    builder
        .Method("MarkSpriteListAsChanged", &Self::MarkSpriteListAsChanged)
        .InheritedMethod("SortAlphabetically", &Self::SortAlphabetically)
        .Method("Upgrade", &Self::Upgrade);
    RegisterAtlasClass(builder, AtlasOperationsOf<Self>());
}
} // namespace Oxbel
