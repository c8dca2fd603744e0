#pragma once
// The kit's generic ways to put a sprite on screen, for any sprite kind T (pnroSprite by
// default): AttachSprite<T> adds a T to an object and shows one entry of a collection, built
// once on return; CreateFromTexture<T> makes a new object showing one region of a texture
// through a collection built from it. The script API has no RequireComponent yet, so the
// MeshFilter and MeshRenderer a sprite draws through are added here when the object lacks them.
// Main thread.
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroRuntimeCollectionBuilder.h"

namespace Pennaro
{
class pnroSprite;

namespace SpriteForms
{
// The MeshFilter and MeshRenderer the object lacks; a null object raises NullReferenceException.
void AddDrawComponents(TE::GameObject* gameObject);
// The error of a name the collection lacks, naming both.
void ReportMissingSprite(Tarnix::String* name, pnroSpriteCollectionData* collection);
} // namespace SpriteForms

// Null when an engine callback of the add destroyed the new sprite.
template<class T = pnroSprite>
T* AttachSprite(TE::GameObject* gameObject, pnroSpriteCollectionData* collection, int32_t index)
{
    SpriteForms::AddDrawComponents(gameObject);
    T* sprite = gameObject->AddComponent<T>();
    if (!IsLive(sprite))
        return nullptr;
    sprite->spriteIndex = -1;
    sprite->SetSpriteFrom(collection, index);
    if (!IsLive(sprite))
        return nullptr;
    sprite->BuildMesh();
    return IsLive(sprite) ? sprite : nullptr;
}

// Null, with one error naming the sprite and the collection, and no component added when the
// collection lacks the name.
template<class T = pnroSprite>
T* AttachSprite(TE::GameObject* gameObject, pnroSpriteCollectionData* collection, Tarnix::String* name)
{
    if (collection == nullptr)
        RaiseNullReference();
    const int32_t index = collection->FindEntryIndex(name, -1);
    if (index < 0)
    {
        SpriteForms::ReportMissingSprite(name, collection);
        return nullptr;
    }
    return AttachSprite<T>(gameObject, collection, index);
}

// A new object without a name showing the region as entry 0; null, and no object, when the
// builder gives no live collection.
template<class T = pnroSprite>
TE::GameObject* CreateFromTexture(TE::Texture* texture, pnroCollectionSize* size, TE::Rect region, TE::Vector2 anchor)
{
    pnroSpriteCollectionData* collection = pnroRuntimeCollectionBuilder::CreateFromTexture(texture, size, region, anchor);
    if (!IsLive(collection))
        return nullptr;
    TE::GameObject* gameObject = TE::GameObject::New();
    AttachSprite<T>(gameObject, collection, 0);
    return gameObject;
}
} // namespace Pennaro
