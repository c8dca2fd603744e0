/*
 * Turns one texture into a one-entry sprite collection and points the object's sprite at it. Awake
 * and RebuildFromSettings feed the stored texture, size and pin to BuildFrom, which discards the
 * previous collection, builds on a new host object and hands entry 0 to the sprite that
 * GetTargetSprite finds or adds. builtCollection records what is owned: DiscardBuilt destroys the
 * material and the host reached through it. Engine calls can run scripts that destroy this
 * component, so liveness is tested again after them.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteFromTexture.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroPin.h"
#include "Scripts/Kits/Pennaro/core/pnroUtil.h"
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteForms.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroRuntimeCollectionBuilder.h"

#include <cmath>

namespace Pennaro
{
using Tarnix::ArrayOf;
using Tarnix::Collector;
using Tarnix::String;

namespace TextureSpriteParts
{
// Hide flags of the built collection's material: not saved, not in the inspector.
constexpr TE::HideFlags kHiddenMaterial = TE::HideFlags(int32_t(TE::HideFlags::DontSave) | int32_t(TE::HideFlags::HideInInspector));

// The builder takes names, regions and anchors as arrays; with one sprite, each is a single
// element.
template<class T>
ArrayOf<T>* One(T value)
{
    ArrayOf<T>* array = ArrayOf<T>::New(1);
    (*array)[0] = value;
    return array;
}

// The material of entry 0, or null.
Material* FirstEntryMaterial(pnroSpriteCollectionData* collection)
{
    if (LengthOf(collection->entries) == 0 || (*collection->entries)[0] == nullptr)
        return nullptr;
    Material* material = (*collection->entries)[0]->atlasMaterial;
    // A destroyed material is still a non-null pointer, so it becomes a plain null that callers
    // can test directly.
    return IsLive(material) ? material : nullptr;
}
} // namespace TextureSpriteParts

namespace TS = TextureSpriteParts;

void pnroSpriteFromTexture::Ctor()
{
    Collector::StoreReference(&collectionSize, pnroCollectionSize::New());
    anchorPoint = int32_t(pnroPin::Centre);
}

// A destroyed cached sprite fails the live test and the object is searched again. The search asks
// for the base class, so a sprite of another kind is driven as it is.
pnroBaseSprite* pnroSpriteFromTexture::GetTargetSprite()
{
    if (IsLive(spriteRef))
        return spriteRef;
    pnroBaseSprite* found = GetComponent<pnroBaseSprite>();
    if (!IsLive(found))
    {
        TE::Debug::Log(Text("pnroSpriteFromTexture on '" + Utf8(GetGameObject()->GetName()) + "': no sprite on the object, a pnroSprite is added"));
        // These go on first, so that they are there when AddComponent wakes the sprite.
        SpriteForms::AddDrawComponents(GetGameObject());
        found = GetGameObject()->AddComponent<pnroSprite>();
        // The sprite's Awake is a call out.
        if (!IsLive(this))
            return nullptr;
    }
    Collector::StoreReference(&spriteRef, IsLive(found) ? found : nullptr);
    return spriteRef;
}

TE::Vector2 pnroSpriteFromTexture::AnchorOffset(int32_t pin, float width, float height)
{
    const int32_t column = PinColumn(pin);
    // A value outside the pins, such as 9 or -1, has a negative column and must not index the
    // tables below.
    if (column < 0)
        return {0.0f, 0.0f};
    // Rows count from the bottom while y runs down, so row 0 takes the full height. For a 101 by
    // 51 picture Centre gives (50, 25): 50.5 and 25.5 are cut off, not rounded.
    const float xs[] = {0.0f, std::trunc(width * 0.5f), std::trunc(width)};
    const float ys[] = {std::trunc(height), std::trunc(height * 0.5f), 0.0f};
    return {xs[column], ys[PinRow(pin)]};
}

void pnroSpriteFromTexture::BuildFrom(pnroCollectionSize* size, TE::Texture* texture, int32_t anchor)
{
    // Discarding comes before the texture test, so a null texture still takes the old collection
    // away while the stored settings stay as they were.
    DiscardBuilt();
    if (!IsLive(texture))
        return;
    if (size == nullptr)
        RaiseNullReference();
    if (collectionSize == nullptr)
        Collector::StoreReference(&collectionSize, pnroCollectionSize::New());
    // Values are copied into the component's own record, so later changes to the caller's object
    // do not reach it. From RebuildFromSettings both are the same record.
    collectionSize->CopySizeFrom(size);
    // Texture and anchor are stored before the build, so they stay for a later RebuildFromSettings
    // even when the builder refuses.
    Collector::StoreReference(&pictureTexture, texture);
    anchorPoint = anchor;

    const std::string textureName = Utf8(texture->GetName());
    TE::GameObject* host = TE::GameObject::New(Text(kTextureSpriteObjectPrefix + textureName));
    TE::Transform* transform = host->GetTransform();
    transform->SetLocalPosition({0.0f, 0.0f, 0.0f});
    transform->SetLocalRotation(TE::Quaternion::GetIdentity());
    transform->SetLocalScale({1.0f, 1.0f, 1.0f});
    host->SetHideFlags(TE::HideFlags::DontSave);

    const int32_t width = texture->GetWidth(), height = texture->GetHeight();
    const TE::Vector2 offset = AnchorOffset(anchor, float(width), float(height));
    pnroSpriteCollectionData* built = pnroRuntimeCollectionBuilder::CreateFromTextureOn(
        host, texture, collectionSize, TS::One(Text(kTextureSpriteName)), TS::One(TE::Rect{0.0f, 0.0f, float(width), float(height)}), nullptr,
        TS::One(offset), TS::One(false), width, height);
    if (!IsLive(this))
        return;
    if (!IsLive(built))
    {
        // The builder logged why; the host would be left over.
        pnroUtil::DestroyImmediate(host);
        return;
    }
    // Stored before the sprite is touched: if adding the sprite destroys this component, OnDestroy
    // finds the collection here and discards it.
    Collector::StoreReference(&builtCollection, built);
    Collector::StoreReference(&built->collectionName, Text(kTextureSpriteCollectionPrefix + textureName));
    if (Material* material = TS::FirstEntryMaterial(built))
    {
        material->SetName(built->collectionName);
        material->SetHideFlags(TS::kHiddenMaterial);
    }
    pnroBaseSprite* sprite = GetTargetSprite();
    // The collection is tested as well, because it goes when the component is destroyed during the
    // add.
    if (IsLive(sprite) && IsLive(built))
        sprite->SetSpriteFrom(built, 0);
}

void pnroSpriteFromTexture::RebuildFromSettings()
{
    BuildFrom(collectionSize, pictureTexture, anchorPoint);
}

bool pnroSpriteFromTexture::HasBuiltCollection()
{
    return IsLive(builtCollection);
}

void pnroSpriteFromTexture::DiscardBuilt()
{
    pnroSpriteCollectionData* built = builtCollection;
    if (!IsLive(built))
        return;
    // The field is emptied before anything is destroyed, so a nested call during the destruction
    // finds nothing and returns.
    Collector::StoreReference(&builtCollection, static_cast<pnroSpriteCollectionData*>(nullptr));
    // The material is an object of its own, reached through the collection's entry, so it goes
    // before the host.
    if (Material* material = TS::FirstEntryMaterial(built))
        TE::Object::DestroyImmediate(material);
    pnroUtil::DestroyImmediate(built->GetGameObject());
}

void pnroSpriteFromTexture::ClearSprite()
{
    DiscardBuilt();
    if (!IsLive(this))
        return;
    TE::Renderer* renderer = GetComponent<TE::Renderer>();
    // Otherwise the renderer would keep a reference to the material just destroyed.
    if (IsLive(renderer))
        renderer->SetMaterial(nullptr);
}

// The discard inside BuildFrom then finds the field empty and does nothing. Without a stored
// picture, waking ends with no collection and no added sprite.
void pnroSpriteFromTexture::Awake()
{
    DiscardBuilt();
    if (IsLive(this))
        RebuildFromSettings();
}

void pnroSpriteFromTexture::OnDestroy()
{
    DiscardBuilt();
}

void RegisterSpriteFromTexture(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroSpriteFromTexture;
    ClassBuilder<Self>(game, "", "pnroSpriteFromTexture")
        .Field("pictureTexture", &Self::pictureTexture)
        .Field("collectionSize", &Self::collectionSize)
        .Field("anchorPoint", &Self::anchorPoint)
        .Field("builtCollection", &Self::builtCollection)
        .Field("spriteRef", &Self::spriteRef)
        .Constructor<&Self::Ctor>()
        .Method("GetTargetSprite", &Self::GetTargetSprite)
        .Method("BuildFrom", &Self::BuildFrom)
        .Method("RebuildFromSettings", &Self::RebuildFromSettings)
        .Method("HasBuiltCollection", &Self::HasBuiltCollection)
        .Method("DiscardBuilt", &Self::DiscardBuilt)
        .Method("ClearSprite", &Self::ClearSprite)
        .Method("AnchorOffset", &Self::AnchorOffset)
        .Method("Awake", &Self::Awake)
        .Method("OnDestroy", &Self::OnDestroy);
}
} // namespace Pennaro
