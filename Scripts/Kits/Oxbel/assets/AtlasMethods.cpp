/*
 * Carries out the atlas operations for two classes that share no fields, reaching the derived
 * object's own through Self(). A forwarding operation first asks Replacement() for a target and
 * hands the call on when there is one; otherwise the atlas answers from its own material, sprites,
 * pixel size and cached premultiplied state. Look-ups and name lists run LoadSprites() before
 * touching the records, then leave the work to AtlasSprites. MarkAsChanged() carries a change to
 * the atlas's users and on down the replacement chain.
 */
#include "Scripts/Kits/Oxbel/assets/AtlasMethods.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlas.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/AtlasUsers.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
using Tarnix::Collector;

template<class Atlas, class Base>
AtlasRef AtlasMethods<Atlas, Base>::Replacement()
{
    // An empty result means the atlas answers for itself. That covers no replacement, a destroyed
    // one, and a loop of three atlases, where forwarding would never end.
    return ForwardingTarget(this, Self()->StoredReplacement());
}

template<class Atlas, class Base>
TE::Material* AtlasMethods<Atlas, Base>::GetSpriteMaterial()
{
    if (AtlasRef next = Replacement())
        return next.GetSpriteMaterial();
    return Self()->material;
}

template<class Atlas, class Base>
void AtlasMethods<Atlas, Base>::SetSpriteMaterial(TE::Material* value)
{
    if (AtlasRef next = Replacement())
    {
        next.SetSpriteMaterial(value);
        return;
    }
    Atlas* self = Self();
    if (self->material == nullptr)
    {
        // The state is settled as 0 without reading the shader, so GetPremultipliedAlpha() answers
        // false for a first material whatever its shader is called.
        self->pmaState = 0;
        Collector::StoreReference(&self->material, value);
        return;
    }
    MarkAsChanged();
    // -1 makes the next GetPremultipliedAlpha() read the new material's shader. The users are told
    // once with the old material still in place and once with the new one.
    self->pmaState = -1;
    Collector::StoreReference(&self->material, value);
    MarkAsChanged();
}

template<class Atlas, class Base>
SpriteList* AtlasMethods<Atlas, Base>::GetSpriteList()
{
    if (AtlasRef next = Replacement())
        return next.GetSpriteList();
    // Older entries may still wait for conversion, so this has to run before the list is read.
    Self()->LoadSprites();
    return Self()->sprites;
}

template<class Atlas, class Base>
void AtlasMethods<Atlas, Base>::SetSpriteList(SpriteList* value)
{
    if (AtlasRef next = Replacement())
        next.SetSpriteList(value);
    else
        Collector::StoreReference(&Self()->sprites, value);
}

template<class Atlas, class Base>
TE::Texture* AtlasMethods<Atlas, Base>::GetTexture()
{
    if (AtlasRef next = Replacement())
        return next.GetTexture();
    TE::Material* material = Self()->material;
    // A material can be set and yet no longer live, so a null test would not be enough.
    return IsLive(material) ? material->GetMainTexture() : nullptr;
}

template<class Atlas, class Base>
float AtlasMethods<Atlas, Base>::GetPixelSize()
{
    if (AtlasRef next = Replacement())
        return next.GetPixelSize();
    return Self()->pixelSize;
}

template<class Atlas, class Base>
void AtlasMethods<Atlas, Base>::SetPixelSize(float value)
{
    if (AtlasRef next = Replacement())
    {
        next.SetPixelSize(value);
        return;
    }
    // The comparison uses the held value: with 4 stored, setting 10 is held to 4 again and no user
    // is refreshed.
    const float held = AtlasSprites::HeldPixelSize(value);
    if (held == Self()->pixelSize)
        return;
    Self()->pixelSize = held;
    MarkAsChanged();
}

template<class Atlas, class Base>
bool AtlasMethods<Atlas, Base>::GetPremultipliedAlpha()
{
    if (AtlasRef next = Replacement())
        return next.GetPremultipliedAlpha();
    Atlas* self = Self();
    // -1 stands for not yet known, 1 for premultiplied and 0 for not. The answer worked out below
    // is kept, so the shader's name is read once per reset.
    if (self->pmaState != -1)
        return self->pmaState == 1;
    const bool premultiplied = AtlasSprites::IsPremultiplied(GetSpriteMaterial());
    self->pmaState = premultiplied ? 1 : 0;
    return premultiplied;
}

template<class Atlas, class Base>
TE::Object* AtlasMethods<Atlas, Base>::GetReplacement()
{
    return AtlasRef::Of(Self()->StoredReplacement()).GetObject();
}

template<class Atlas, class Base>
void AtlasMethods<Atlas, Base>::SetReplacement(TE::Object* value)
{
    AtlasRef next = AtlasRef::Of(value);
    if (next.Is(this))
        next = AtlasRef{};
    if (next.GetObject() == GetReplacement())
        return;
    // With A forwarding to B, B.SetReplacement(A) clears A's replacement first. Only the direct
    // pair is checked; a longer loop is left to ForwardingTarget.
    if (next && next.GetReplacement().Is(this))
        next.SetReplacement(nullptr);
    Atlas* self = Self();
    // MarkAsChanged() follows the stored link, so users behind the old replacement can be reached
    // only before the store. The call at the end reaches those behind the new one.
    if (self->StoredReplacement() != nullptr)
        MarkAsChanged();
    Collector::StoreReference(&self->StoredReplacement(), next.GetObject());
    // A forwarding atlas keeps no material of its own, and clearing the replacement later does not
    // bring the old one back.
    if (next)
        Collector::StoreReference(&self->material, static_cast<TE::Material*>(nullptr));
    MarkAsChanged();
}

template<class Atlas, class Base>
UISpriteData* AtlasMethods<Atlas, Base>::GetSprite(Tarnix::String* name)
{
    if (AtlasRef next = Replacement())
        return next.GetSprite(name);
    if (name == nullptr || name->GetLength() == 0)
        return nullptr;
    Self()->LoadSprites();
    return AtlasSprites::Find(Self()->sprites, Self()->NameIndex(), name);
}

template<class Atlas, class Base>
NameList* AtlasMethods<Atlas, Base>::GetListOfSprites()
{
    if (AtlasRef next = Replacement())
        return next.GetListOfSprites();
    Self()->LoadSprites();
    return AtlasSprites::Names(Self()->sprites);
}

template<class Atlas, class Base>
NameList* AtlasMethods<Atlas, Base>::GetListOfSprites(Tarnix::String* match)
{
    if (AtlasRef next = Replacement())
        return next.GetListOfSprites(match);
    Self()->LoadSprites();
    return AtlasSprites::Matching(Self()->sprites, match);
}

template<class Atlas, class Base>
bool AtlasMethods<Atlas, Base>::References(TE::Object* atlas)
{
    if (atlas == nullptr)
        return false;
    if (atlas == this)
        return true;
    // The search goes on through the chain, so with A forwarding to B and B to C, A references C
    // as well.
    AtlasRef next = Replacement();
    return next && next.References(atlas);
}

template<class Atlas, class Base>
void AtlasMethods<Atlas, Base>::MarkAsChanged()
{
    // Unlike the other operations this one does not return after forwarding: users of the
    // replacement and users of this atlas both have to refresh.
    if (AtlasRef next = Replacement())
        next.MarkAsChanged();
    RefreshAtlasUsers(this);
}

template<class Atlas, class Base>
void AtlasMethods<Atlas, Base>::SortAlphabetically()
{
    AtlasSprites::SortByName(Self()->sprites);
}

template<class Atlas>
void AddAtlasMethods(Tarnix::ClassBuilder<Atlas>& builder)
{
    namespace RH = TE::RegistrationHelpers;
    using Self = Atlas;
    // The two GetListOfSprites overloads spell out their signatures because the bare address of an
    // overloaded method is ambiguous.
    builder
        .InheritedMethod("get_spriteMaterial", &Self::GetSpriteMaterial, RH::kAccessor)
        .InheritedMethod("set_spriteMaterial", &Self::SetSpriteMaterial, RH::kAccessor)
        .InheritedMethod("get_spriteList", &Self::GetSpriteList, RH::kAccessor)
        .InheritedMethod("set_spriteList", &Self::SetSpriteList, RH::kAccessor)
        .InheritedMethod("get_texture", &Self::GetTexture, RH::kAccessor)
        .InheritedMethod("get_pixelSize", &Self::GetPixelSize, RH::kAccessor)
        .InheritedMethod("set_pixelSize", &Self::SetPixelSize, RH::kAccessor)
        .InheritedMethod("get_premultipliedAlpha", &Self::GetPremultipliedAlpha, RH::kAccessor)
        .InheritedMethod("get_replacement", &Self::GetReplacement, RH::kAccessor)
        .InheritedMethod("set_replacement", &Self::SetReplacement, RH::kAccessor)
        .InheritedMethod("GetSprite", &Self::GetSprite)
        .Method("GetListOfSprites", RH::Member<Self, NameList*()>(&Self::GetListOfSprites))
        .Method("GetListOfSprites", RH::Member<Self, NameList*(Tarnix::String*)>(&Self::GetListOfSprites))
        .InheritedMethod("References", &Self::References)
        .InheritedMethod("MarkAsChanged", &Self::MarkAsChanged);
}

// The bodies live in this source file, so a further atlas class needs its own pair of
// instantiations here or its users fail to link.
template class AtlasMethods<UIAtlas, TE::MonoBehaviour>;
template class AtlasMethods<UIAtlasAsset, TE::ScriptableObject>;
template void AddAtlasMethods<UIAtlas>(Tarnix::ClassBuilder<UIAtlas>&);
template void AddAtlasMethods<UIAtlasAsset>(Tarnix::ClassBuilder<UIAtlasAsset>&);
} // namespace Oxbel
