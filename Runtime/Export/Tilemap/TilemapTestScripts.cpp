/*
 * Supplies the script side of the tile-map binding tests: it defines the methods of the tile
 * classes and registers them with the script runtime. Most asset methods start in Enter, which
 * logs the call in Calls(), runs the test's hook and may raise; only then do they fill in their
 * answer from Hooks(). RefreshTile calls travel from a tile through ITilemap to the tile map's own
 * refresh by an internal call. Hooks() and Calls() are shared by every asset, so what one test
 * leaves there is seen by the next.
 */
#include "Runtime/Export/Tilemap/TilemapTestScripts.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/Object.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <algorithm>
#include <cstdio>

namespace TilemapTest
{
namespace
{
Tarnix::InternalCallSite<void(TrelmEngine::Object*, const TrelmEngine::Vector3Int*)> s_RefreshTile(
    "TrelmEngine.Tilemaps.Tilemap::RefreshTile_Injected(TrelmEngine.Vector3Int&)");

// Builds one log entry, such as "GetTileData Map (1,2,0)" for a tile map named Map. The name
// becomes "no-ITilemap" when no ITilemap was passed, and "gone" when there is one but its tile map
// or that object's native pointer is null. snprintf cuts the text at 159 characters.
std::string Describe(const char* method, const TrelmEngine::Vector3Int& p, ITilemap* tilemap)
{
    const ::Object* native = tilemap != nullptr && tilemap->m_Tilemap != nullptr ? static_cast<const ::Object*>(tilemap->m_Tilemap->GetNativePointer()) : nullptr;
    char text[160];
    std::snprintf(text, sizeof(text), "%s %s (%d,%d,%d)", method, tilemap == nullptr ? "no-ITilemap" : native != nullptr ? native->GetName() : "gone", p.x, p.y, p.z);
    return text;
}

// Records the call, runs the hook, then raises when the method is listed.
void Enter(const char* method, const TrelmEngine::Vector3Int& position, ITilemap* tilemap)
{
    // Recorded first, so the entry exists even if the hook or the raise below ends the call, and
    // it shows the tile map's name as it was before the hook could destroy anything.
    Calls().push_back(Describe(method, position, tilemap));
    if (Hooks().during)
    {
        // A copy: the hook may replace the hooks.
        auto during = Hooks().during;
        during(method, position, tilemap);
    }
    // Looked up after the hook has run, so a method name the hook adds or removes already counts
    // for this call.
    const std::vector<std::string>& raising = Hooks().raising;
    if (std::find(raising.begin(), raising.end(), method) != raising.end())
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "broken tile");
}
} // namespace

AssetHooks& Hooks()
{
    static AssetHooks s_Hooks;
    return s_Hooks;
}

std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// The switches are tried in order: the hook, then failure, then the wrong class. The last two
// leave before s_Created and s_Instance change, so s_Created counts only real ITilemap instances.
ITilemap* ITilemap::CreateInstance()
{
    if (s_OnCreate)
    {
        // Moved out and cleared before it runs, so the hook can install a new s_OnCreate for the
        // next call without it being wiped afterwards.
        std::function<void()> hook = std::move(s_OnCreate);
        s_OnCreate = nullptr;
        hook();
    }
    if (s_FailCreate)
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "no instance");
    if (s_CreateOther)
        return reinterpret_cast<ITilemap*>(Tarnix::String::New("not an ITilemap"));
    ++s_Created;
    ITilemap* instance = static_cast<ITilemap*>(StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&s_Instance, instance);
    return instance;
}

void ITilemap::RefreshTile(TrelmEngine::Vector3Int position)
{
    if (m_Tilemap == nullptr)
        Tarnix::Raise(nullptr);
    // The internal call takes the cell by pointer; position is this method's own copy and lives
    // until the call returns.
    s_RefreshTile(m_Tilemap, &position);
}

void TileBase::RefreshTile(TrelmEngine::Vector3Int position, ITilemap* tilemap)
{
    if (tilemap == nullptr)
        Tarnix::Raise(nullptr);
    tilemap->RefreshTile(position);
}

void PaintedTile::GetTileData(TrelmEngine::Vector3Int position, ITilemap* tilemap, TileData& data)
{
    // The hooks are read only after Enter, so values changed by the hook reach this answer.
    // m_Transform and m_ColliderType are not written and keep what the caller put there.
    Enter("GetTileData", position, tilemap);
    data.m_Color = Hooks().color;
    data.m_Sprite = Hooks().sprite;
    data.m_GameObject = Hooks().prefab;
    data.m_Flags = Hooks().flags;
}

bool PaintedTile::GetTileAnimationData(TrelmEngine::Vector3Int position, ITilemap* tilemap, TileAnimationData& data)
{
    Enter("GetTileAnimationData", position, tilemap);
    // A false answer leaves data untouched, though the call has been recorded and the hook has
    // run.
    if (!Hooks().animates)
        return false;
    // Two frames: the sprite, then a null entry.
    Tarnix::ArrayOf<TrelmEngine::Object*>* frames = Tarnix::ArrayOf<TrelmEngine::Object*>::New(2);
    Tarnix::Collector::StoreReference(&frames->Data()[0], Hooks().sprite);
    data.m_AnimatedSprites = frames;
    data.m_AnimationSpeed = 2.0f;
    data.m_AnimationStartTime = 0.5f;
    return true;
}

bool PaintedTile::StartUp(TrelmEngine::Vector3Int position, ITilemap* tilemap, TrelmEngine::GameObject* tileObject)
{
    Enter("StartUp", position, tilemap);
    // Extends the entry Enter has just added, giving for example "StartUp Map (1,2,0) null" when
    // no object was passed.
    Calls().back() += tileObject != nullptr ? " object" : " null";
    return true;
}

void NeighbourTile::RefreshTile(TrelmEngine::Vector3Int position, ITilemap* tilemap)
{
    // Row by row from the lowest corner: for (5,5,0) the requests run (4,4,0), (5,4,0), (6,4,0),
    // (4,5,0) and so on to (6,6,0), with the cell itself fifth. Enter is not used, so these
    // refreshes are neither recorded nor hooked.
    for (int32_t y = -1; y <= 1; ++y)
        for (int32_t x = -1; x <= 1; ++x)
            tilemap->RefreshTile(TrelmEngine::Vector3Int{position.x + x, position.y + y, position.z});
}

void RaisingTile::RefreshTile(TrelmEngine::Vector3Int position, ITilemap* tilemap)
{
    // When Enter raises, the base refresh below is not reached and the cell is not requested.
    Enter("RefreshTile", position, tilemap);
    TileBase::RefreshTile(position, tilemap);
}

void MisshapenTile::GetTileData(TrelmEngine::Vector3Int position, ITilemap* tilemap, TileData&, int32_t extra)
{
    Enter("GetTileData", position, tilemap);
    // With extra 7 the entry reads "GetTileData Map (1,2,0) 7". The tile data is left as it came.
    Calls().back() += " " + std::to_string(extra);
}

void RegisterTilemapTestScripts()
{
    using namespace TrelmEngine::RegistrationHelpers;
    using TrelmEngine::Vector3Int;
    // The module's classes are registered ahead of the game classes that derive from TileBase. The
    // field and method names given here are the ones the script runtime knows them by, so they
    // have to change together with whatever looks them up.
    Tarnix::Image* module = Tarnix::Image::Create("TrelmEngine.TilemapModule.dll");
    const char* const ns = "TrelmEngine.Tilemaps";
    Tarnix::ClassBuilder<ITilemap>(module, ns, "ITilemap", Tarnix::TypeAttributes::Public)
        .Field("m_Tilemap", &ITilemap::m_Tilemap, Tarnix::FieldAttributes::Private)
        .StaticField("s_Instance", &ITilemap::s_Instance, kPrivateStatic)
        .Method("CreateInstance", &ITilemap::CreateInstance)
        .Method("RefreshTile", &ITilemap::RefreshTile);
    Tarnix::ClassBuilder<TileData>(module, ns, "TileData", kValueType)
        .Field("m_Sprite", &TileData::m_Sprite, Tarnix::FieldAttributes::Private)
        .Field("m_Color", &TileData::m_Color, Tarnix::FieldAttributes::Private)
        .Field("m_Transform", &TileData::m_Transform, Tarnix::FieldAttributes::Private)
        .Field("m_GameObject", &TileData::m_GameObject, Tarnix::FieldAttributes::Private)
        .Field("m_Flags", &TileData::m_Flags, Tarnix::FieldAttributes::Private)
        .Field("m_ColliderType", &TileData::m_ColliderType, Tarnix::FieldAttributes::Private);
    Tarnix::ClassBuilder<TileAnimationData>(module, ns, "TileAnimationData", kValueType)
        .FieldAs("m_AnimatedSprites", &TileAnimationData::m_AnimatedSprites,
                 Tarnix::GetClassType(Tarnix::ArrayOf<TrelmEngine::Object*>::StaticClass()), Tarnix::FieldAttributes::Private)
        .Field("m_AnimationSpeed", &TileAnimationData::m_AnimationSpeed, Tarnix::FieldAttributes::Private)
        .Field("m_AnimationStartTime", &TileAnimationData::m_AnimationStartTime, Tarnix::FieldAttributes::Private);
    Tarnix::ClassBuilder<TileBase>(module, ns, "TileBase", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Abstract)
        .Method("RefreshTile", &TileBase::RefreshTile)
        .Method("GetTileData", &TileBase::GetTileData)
        .Method("GetTileAnimationData", &TileBase::GetTileAnimationData)
        .Method("StartUp", &TileBase::StartUp);

    // Looked up rather than created, so the game image has to exist before this function runs.
    Tarnix::Image* game = Tarnix::Image::Find(Tarnix::kGameImageFileName);
    Tarnix::ClassBuilder<PaintedTile>(game, "Game", "PaintedTile")
        .Method("GetTileData", &PaintedTile::GetTileData)
        .Method("GetTileAnimationData", &PaintedTile::GetTileAnimationData)
        .Method("StartUp", &PaintedTile::StartUp);
    // Each game class lists only the methods it declares itself; the painting methods of
    // NeighbourTile and RaisingTile are registered with their base, PaintedTile.
    Tarnix::ClassBuilder<NeighbourTile>(game, "Game", "NeighbourTile").Method("RefreshTile", &NeighbourTile::RefreshTile);
    Tarnix::ClassBuilder<PlainTile>(game, "Game", "PlainTile");
    Tarnix::ClassBuilder<MisshapenTile>(game, "Game", "MisshapenTile").Method("GetTileData", &MisshapenTile::GetTileData);
    Tarnix::ClassBuilder<RaisingTile>(game, "Game", "RaisingTile").Method("RefreshTile", &RaisingTile::RefreshTile);
}
} // namespace TilemapTest
