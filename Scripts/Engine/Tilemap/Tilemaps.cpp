/*
 * Implements the tilemap script classes. Tilemap forwards to engine functions found by their
 * signature text, while tiles are script objects asked for their data: TileBase gives empty
 * answers and Tile copies out its own fields. A tile's refresh travels from TileBase through
 * ITilemap to Tilemap and then into the engine. ITilemap keeps its latest instance in a static
 * that CreateInstance replaces. The classes have to be registered before instances are made from
 * them.
 */
#include "Scripts/Engine/Tilemap/Tilemaps.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Sprite.h"

namespace TrelmEngine
{
namespace Tilemaps
{
namespace TilemapScriptCalls
{
using Tarnix::InternalCallSite;
// The text has to match the engine's registered signature exactly. Parameters marked with & are
// passed as pointers here, and the leading Tilemap* is the instance, which the text leaves out.
InternalCallSite<void(Tilemap*, const Vector3Int*, Object*)> s_SetTileAsset(
    "TrelmEngine.Tilemaps.Tilemap::SetTileAsset_Injected(TrelmEngine.Vector3Int&,TrelmEngine.Object)");
InternalCallSite<void(Tilemap*, const Vector3Int*)> s_RefreshTile("TrelmEngine.Tilemaps.Tilemap::RefreshTile_Injected(TrelmEngine.Vector3Int&)");
InternalCallSite<void(Tilemap*, const Vector3Int*, const Color*)> s_SetColor(
    "TrelmEngine.Tilemaps.Tilemap::SetColor_Injected(TrelmEngine.Vector3Int&,TrelmEngine.Color&)");
InternalCallSite<void(Tilemap*)> s_ClearAllTiles("TrelmEngine.Tilemaps.Tilemap::ClearAllTiles()");
} // namespace TilemapScriptCalls

ITilemap* ITilemap::CreateInstance()
{
    // The tilemap field is not set here, and RefreshTile raises for as long as it is null.
    ITilemap* instance = static_cast<ITilemap*>(StaticClass()->NewObject());
    // Each call replaces the shared instance: after two calls the static holds the second, and the
    // first lives only as long as something else refers to it.
    Tarnix::Collector::StoreReference(&s_Instance, instance);
    return instance;
}

void ITilemap::RefreshTile(Vector3Int position)
{
    // Checked here so that a missing tilemap raises a script exception before the pointer is used.
    if (m_Tilemap == nullptr)
        Tarnix::Raise(nullptr);
    m_Tilemap->RefreshTile(position);
}

void TileBase::RefreshTile(Vector3Int position, ITilemap* tilemap)
{
    if (tilemap == nullptr)
        Tarnix::Raise(nullptr);
    tilemap->RefreshTile(position);
}

// Writes nothing, so the caller's data stays as it was passed in. The two below likewise leave
// their arguments alone and answer false.
void TileBase::GetTileData(Vector3Int, ITilemap*, TileData&) {}
bool TileBase::GetTileAnimationData(Vector3Int, ITilemap*, TileAnimationData&) { return false; }
bool TileBase::StartUp(Vector3Int, ITilemap*, GameObject*) { return false; }

TileData TileBase::GetTileDataCopy(Vector3Int position, ITilemap* tilemap)
{
    // Zeroed first because GetTileData may write nothing, as the base one does; the caller then
    // gets no sprite and a colour of (0, 0, 0, 0), not leftover memory.
    TileData data{};
    GetTileData(position, tilemap, data);
    return data;
}

TileAnimationData TileBase::GetTileAnimationDataCopy(Vector3Int position, ITilemap* tilemap)
{
    TileAnimationData data{};
    // The bool answer is dropped, so a tile without animation comes back as zeroed data: no
    // sprites and speed 0.
    GetTileAnimationData(position, tilemap, data);
    return data;
}

void Tile::Ctor()
{
    // Left at zero, a new tile would have a fully transparent colour and a matrix that collapses
    // its sprite to a point.
    m_Color = Color{1, 1, 1, 1};
    m_Transform = Matrix4x4::GetIdentity();
    m_Flags = 1;
    m_ColliderType = 1;
}

// Sprite and game object are references inside a collected object, so both setters store them
// through the collector; a plain assignment would bypass its bookkeeping.
void Tile::SetSprite(Sprite* sprite) { Tarnix::Collector::StoreReference(&m_Sprite, sprite); }
void Tile::SetGameObject(GameObject* gameObject) { Tarnix::Collector::StoreReference(&m_GameObject, gameObject); }

void Tile::GetTileData(Vector3Int, ITilemap*, TileData& tileData)
{
    // All six fields are written, so nothing the caller had in the struct survives. Position and
    // tilemap are ignored: one tile asset gives the same data in whichever cell it is placed.
    tileData.m_Sprite = m_Sprite;
    tileData.m_Color = m_Color;
    tileData.m_Transform = m_Transform;
    tileData.m_GameObject = m_GameObject;
    tileData.m_Flags = m_Flags;
    tileData.m_ColliderType = m_ColliderType;
}

// Position and colour are by-value parameters passed on by address, so the pointers given to the
// engine are valid only until the call returns.
void Tilemap::SetTile(Vector3Int position, TileBase* tile) { TilemapScriptCalls::s_SetTileAsset(this, &position, tile); }
void Tilemap::RefreshTile(Vector3Int position) { TilemapScriptCalls::s_RefreshTile(this, &position); }
void Tilemap::SetColor(Vector3Int position, Color color) { TilemapScriptCalls::s_SetColor(this, &position, &color); }
void Tilemap::ClearAllTiles() { TilemapScriptCalls::s_ClearAllTiles(this); }
} // namespace Tilemaps

void RegisterTilemapModule(Tarnix::Image* module)
{
    using namespace RegistrationHelpers;
    using namespace Tilemaps;
    namespace F = Tarnix::FieldAttributes;
    const char* const ns = "TrelmEngine.Tilemaps";
    const uint16_t kVirtual = Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::Virtual;
    // ITilemap holds a Tilemap and Tilemap takes a TileBase: the class first, its methods last.
    Tarnix::ClassBuilder<Tilemap>(module, ns, "Tilemap", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Sealed);
    Tarnix::ClassBuilder<ITilemap>(module, ns, "ITilemap")
        .Field("m_Tilemap", &ITilemap::m_Tilemap, F::Private)
        .StaticField("s_Instance", &ITilemap::s_Instance, kPrivateStatic)
        .Method("CreateInstance", &ITilemap::CreateInstance)
        .Method("RefreshTile", &ITilemap::RefreshTile);
    Tarnix::ClassBuilder<TileData>(module, ns, "TileData", kValueType)
        .Field("m_Sprite", &TileData::m_Sprite, F::Private)
        .Field("m_Color", &TileData::m_Color, F::Private)
        .Field("m_Transform", &TileData::m_Transform, F::Private)
        .Field("m_GameObject", &TileData::m_GameObject, F::Private)
        .Field("m_Flags", &TileData::m_Flags, F::Private)
        .Field("m_ColliderType", &TileData::m_ColliderType, F::Private);
    // The sprite array's type is given explicitly as an array of Sprite, so Sprite has to be
    // registered before this runs.
    Tarnix::ClassBuilder<TileAnimationData>(module, ns, "TileAnimationData", kValueType)
        .FieldAs("m_AnimatedSprites", &TileAnimationData::m_AnimatedSprites, Tarnix::GetClassType(Tarnix::ArrayOf<Sprite*>::StaticClass()), F::Private)
        .Field("m_AnimationSpeed", &TileAnimationData::m_AnimationSpeed, F::Private)
        .Field("m_AnimationStartTime", &TileAnimationData::m_AnimationStartTime, F::Private);
    // Abstract, so scripts derive from it and override the four virtual methods. The two copy
    // methods are not virtual; they wrap the by-reference queries for callers that want a returned
    // value.
    Tarnix::ClassBuilder<TileBase>(module, ns, "TileBase", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Abstract)
        .Method("RefreshTile", &TileBase::RefreshTile, kVirtual)
        .Method("GetTileData", &TileBase::GetTileData, kVirtual)
        .Method("GetTileAnimationData", &TileBase::GetTileAnimationData, kVirtual)
        .Method("StartUp", &TileBase::StartUp, kVirtual)
        .Method("GetTileDataCopy", &TileBase::GetTileDataCopy)
        .Method("GetTileAnimationDataCopy", &TileBase::GetTileAnimationDataCopy);
    // Of the tile queries only GetTileData is registered again, as virtual, for Tile's own
    // version. The get_ and set_ names are the accessor pairs that scripts see as properties.
    Tarnix::ClassBuilder<Tile>(module, ns, "Tile")
        .Field("m_Sprite", &Tile::m_Sprite, F::Private)
        .Field("m_Color", &Tile::m_Color, F::Private)
        .Field("m_Transform", &Tile::m_Transform, F::Private)
        .Field("m_GameObject", &Tile::m_GameObject, F::Private)
        .Field("m_Flags", &Tile::m_Flags, F::Private)
        .Field("m_ColliderType", &Tile::m_ColliderType, F::Private)
        .Constructor<&Tile::Ctor>()
        .Method("get_sprite", &Tile::GetSprite, kAccessor)
        .Method("set_sprite", &Tile::SetSprite, kAccessor)
        .Method("get_color", &Tile::GetColor, kAccessor)
        .Method("set_color", &Tile::SetColor, kAccessor)
        .Method("get_transform", &Tile::GetTransform, kAccessor)
        .Method("set_transform", &Tile::SetTransform, kAccessor)
        .Method("get_gameObject", &Tile::GetGameObject, kAccessor)
        .Method("set_gameObject", &Tile::SetGameObject, kAccessor)
        .Method("get_flags", &Tile::GetFlags, kAccessor)
        .Method("set_flags", &Tile::SetFlags, kAccessor)
        .Method("get_colliderType", &Tile::GetColliderType, kAccessor)
        .Method("set_colliderType", &Tile::SetColliderType, kAccessor)
        .Method("GetTileData", &Tile::GetTileData, kVirtual);
    // Reopens the class made at the top and adds its methods, now that TileBase, which SetTile
    // takes, is registered.
    Tarnix::ClassBuilder<Tilemap>::Extend(Tilemap::StaticClass())
        .Method("SetTile", &Tilemap::SetTile)
        .Method("RefreshTile", &Tilemap::RefreshTile)
        .Method("SetColor", &Tilemap::SetColor)
        .Method("ClearAllTiles", &Tilemap::ClearAllTiles);
}
} // namespace TrelmEngine
