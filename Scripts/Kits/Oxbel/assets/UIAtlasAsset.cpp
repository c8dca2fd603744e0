#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/AtlasUsers.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Oxbel
{
using Tarnix::Collector;

void UIAtlasAsset::Ctor()
{
    SpriteList* list = SpriteList::New();
    AtlasSprites::SpriteIndex* index = AtlasSprites::SpriteIndex::New();
    if (list == nullptr || index == nullptr)
        throw std::bad_alloc();
    Collector::StoreReference(&sprites, list);
    Collector::StoreReference(&spriteIndex, index);
    pixelSize = 1.0f;
    pmaState = -1;
}

AtlasRef UIAtlasAsset::Replacement()
{
    return ForwardingTarget(this, replacementObject);
}

TE::Material* UIAtlasAsset::GetSpriteMaterial()
{
    if (AtlasRef next = Replacement())
        return next.GetSpriteMaterial();
    return material;
}

void UIAtlasAsset::SetSpriteMaterial(TE::Material* value)
{
    if (AtlasRef next = Replacement())
    {
        next.SetSpriteMaterial(value);
        return;
    }
    if (material == nullptr)
    {
        pmaState = 0;
        Collector::StoreReference(&material, value);
        return;
    }
    MarkAsChanged();
    pmaState = -1;
    Collector::StoreReference(&material, value);
    MarkAsChanged();
}

SpriteList* UIAtlasAsset::GetSpriteList()
{
    if (AtlasRef next = Replacement())
        return next.GetSpriteList();
    return sprites;
}

void UIAtlasAsset::SetSpriteList(SpriteList* value)
{
    if (AtlasRef next = Replacement())
        next.SetSpriteList(value);
    else
        Collector::StoreReference(&sprites, value);
}

TE::Texture* UIAtlasAsset::GetTexture()
{
    if (AtlasRef next = Replacement())
        return next.GetTexture();
    return IsLive(material) ? material->GetMainTexture() : nullptr;
}

float UIAtlasAsset::GetPixelSize()
{
    if (AtlasRef next = Replacement())
        return next.GetPixelSize();
    return pixelSize;
}

void UIAtlasAsset::SetPixelSize(float value)
{
    if (AtlasRef next = Replacement())
    {
        next.SetPixelSize(value);
        return;
    }
    const float held = AtlasSprites::HeldPixelSize(value);
    if (held == pixelSize)
        return;
    pixelSize = held;
    MarkAsChanged();
}

bool UIAtlasAsset::GetPremultipliedAlpha()
{
    if (AtlasRef next = Replacement())
        return next.GetPremultipliedAlpha();
    if (pmaState != -1)
        return pmaState == 1;
    const bool premultiplied = AtlasSprites::IsPremultiplied(GetSpriteMaterial());
    pmaState = premultiplied ? 1 : 0;
    return premultiplied;
}

TE::Object* UIAtlasAsset::GetReplacement()
{
    return AtlasRef::Of(replacementObject).GetObject();
}

void UIAtlasAsset::SetReplacement(TE::Object* value)
{
    AtlasRef next = AtlasRef::Of(value);
    if (next.Is(this))
        next = AtlasRef{};
    if (next.GetObject() == GetReplacement())
        return;
    if (next && next.GetReplacement().Is(this))
        next.SetReplacement(nullptr);
    if (replacementObject != nullptr)
        MarkAsChanged();
    Collector::StoreReference(&replacementObject, next.GetObject());
    if (next)
        Collector::StoreReference(&material, static_cast<TE::Material*>(nullptr));
    MarkAsChanged();
}

UISpriteData* UIAtlasAsset::GetSprite(Tarnix::String* name)
{
    if (AtlasRef next = Replacement())
        return next.GetSprite(name);
    return AtlasSprites::Find(sprites, spriteIndex, name);
}

NameList* UIAtlasAsset::GetListOfSprites()
{
    if (AtlasRef next = Replacement())
        return next.GetListOfSprites();
    return AtlasSprites::Names(sprites);
}

NameList* UIAtlasAsset::GetListOfSprites(Tarnix::String* match)
{
    if (AtlasRef next = Replacement())
        return next.GetListOfSprites(match);
    return AtlasSprites::Matching(sprites, match);
}

bool UIAtlasAsset::References(TE::Object* atlas)
{
    if (atlas == nullptr)
        return false;
    if (atlas == this)
        return true;
    AtlasRef next = Replacement();
    return next && next.References(atlas);
}

void UIAtlasAsset::MarkAsChanged()
{
    if (AtlasRef next = Replacement())
        next.MarkAsChanged();
    RefreshAtlasUsers(this);
}

void UIAtlasAsset::RebuildSpriteIndex()
{
    AtlasSprites::RebuildIndex(sprites, spriteIndex);
}

void UIAtlasAsset::SortAlphabetically()
{
    AtlasSprites::SortByName(sprites);
}

void RegisterUIAtlasAsset(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UIAtlasAsset;
    constexpr uint16_t kStored = FieldAttributes::Private;
    constexpr uint16_t kCache = FieldAttributes::Private | FieldAttributes::NotSerialized;
    Class* klass = ClassBuilder<Self>(game, "", "UIAtlasAsset")
        .Interface<IOxbelAtlas>()
        .Field("material", &Self::material, kStored).MemberAttribute<TE::SerializeField>()
        .Field("sprites", &Self::sprites, kStored).MemberAttribute<TE::SerializeField>()
        .Field("pixelSize", &Self::pixelSize, kStored).MemberAttribute<TE::SerializeField>()
        .Field("replacementObject", &Self::replacementObject, kStored).MemberAttribute<TE::SerializeField>()
        .Field("pmaState", &Self::pmaState, kCache)
        .Field("spriteIndex", &Self::spriteIndex, kCache)
        .Constructor<&Self::Ctor>()
        .Method("get_spriteMaterial", &Self::GetSpriteMaterial, RH::kAccessor)
        .Method("set_spriteMaterial", &Self::SetSpriteMaterial, RH::kAccessor)
        .Method("get_spriteList", &Self::GetSpriteList, RH::kAccessor)
        .Method("set_spriteList", &Self::SetSpriteList, RH::kAccessor)
        .Method("get_texture", &Self::GetTexture, RH::kAccessor)
        .Method("get_pixelSize", &Self::GetPixelSize, RH::kAccessor)
        .Method("set_pixelSize", &Self::SetPixelSize, RH::kAccessor)
        .Method("get_premultipliedAlpha", &Self::GetPremultipliedAlpha, RH::kAccessor)
        .Method("get_replacement", &Self::GetReplacement, RH::kAccessor)
        .Method("set_replacement", &Self::SetReplacement, RH::kAccessor)
        .Method("GetSprite", &Self::GetSprite)
        .Method("GetListOfSprites", RH::Member<Self, NameList*()>(&Self::GetListOfSprites))
        .Method("GetListOfSprites", RH::Member<Self, NameList*(Tarnix::String*)>(&Self::GetListOfSprites))
        .Method("References", &Self::References)
        .Method("MarkAsChanged", &Self::MarkAsChanged)
        .Method("RebuildSpriteIndex", &Self::RebuildSpriteIndex)
        .Method("SortAlphabetically", &Self::SortAlphabetically);
    RegisterAtlasClass(klass, AtlasOperationsOf<Self>());
}
} // namespace Oxbel
