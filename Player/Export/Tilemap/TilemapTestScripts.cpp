#include "Player/Export/Tilemap/TilemapTestScripts.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/ClassFactory.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/MethodInvoker.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/Object.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Sprite.h"

#include <algorithm>
#include <cstdio>

namespace TilemapTest
{
namespace
{
ITilemap* HookedCreateInstance()
{
    if (ITilemapHooks::s_OnCreate)
    {
        std::function<void()> hook = std::move(ITilemapHooks::s_OnCreate);
        ITilemapHooks::s_OnCreate = nullptr;
        hook();
    }
    if (ITilemapHooks::s_FailCreate)
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "no instance");
    if (ITilemapHooks::s_CreateOther)
        return reinterpret_cast<ITilemap*>(Tarnix::String::New("not an ITilemap"));
    ++ITilemapHooks::s_Created;
    return ITilemap::CreateInstance();
}

// The module's CreateInstance, as the native side finds it, now runs the hooks first.
void RouteCreateInstanceThroughHooks()
{
    for (Tarnix::Method* method : ITilemap::StaticClass()->GetMethods())
        if (std::string(method->GetName()) == "CreateInstance")
        {
            ITilemap* (*function)() = &HookedCreateInstance;
            Tarnix::ClassFactory::SetInvoker(method, &Tarnix::InvokeDetail::InvokeStatic<ITilemap*>, &function, sizeof(function));
        }
}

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
    Calls().push_back(Describe(method, position, tilemap));
    if (Hooks().during)
    {
        // A copy: the hook may replace the hooks.
        auto during = Hooks().during;
        during(method, position, tilemap);
    }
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

void PaintedTile::GetTileData(TrelmEngine::Vector3Int position, ITilemap* tilemap, TileData& data)
{
    Enter("GetTileData", position, tilemap);
    data.m_Color = Hooks().color;
    // The tests' "sprite" may be any engine object: only its instance ID travels.
    data.m_Sprite = reinterpret_cast<TrelmEngine::Sprite*>(Hooks().sprite);
    data.m_GameObject = Hooks().prefab;
    data.m_Flags = Hooks().flags;
}

bool PaintedTile::GetTileAnimationData(TrelmEngine::Vector3Int position, ITilemap* tilemap, TileAnimationData& data)
{
    Enter("GetTileAnimationData", position, tilemap);
    if (!Hooks().animates)
        return false;
    // Two frames: the sprite, then a null entry.
    Tarnix::ArrayOf<TrelmEngine::Sprite*>* frames = Tarnix::ArrayOf<TrelmEngine::Sprite*>::New(2);
    Tarnix::Collector::StoreReference(&frames->Data()[0], Hooks().sprite);
    data.m_AnimatedSprites = frames;
    data.m_AnimationSpeed = 2.0f;
    data.m_AnimationStartTime = 0.5f;
    return true;
}

bool PaintedTile::StartUp(TrelmEngine::Vector3Int position, ITilemap* tilemap, TrelmEngine::GameObject* tileObject)
{
    Enter("StartUp", position, tilemap);
    Calls().back() += tileObject != nullptr ? " object" : " null";
    return true;
}

void NeighbourTile::RefreshTile(TrelmEngine::Vector3Int position, ITilemap* tilemap)
{
    for (int32_t y = -1; y <= 1; ++y)
        for (int32_t x = -1; x <= 1; ++x)
            tilemap->RefreshTile(TrelmEngine::Vector3Int{position.x + x, position.y + y, position.z});
}

void RaisingTile::RefreshTile(TrelmEngine::Vector3Int position, ITilemap* tilemap)
{
    Enter("RefreshTile", position, tilemap);
    TileBase::RefreshTile(position, tilemap);
}

void MisshapenTile::GetTileDataWithExtra(TrelmEngine::Vector3Int position, ITilemap* tilemap, TileData&, int32_t extra)
{
    Enter("GetTileData", position, tilemap);
    Calls().back() += " " + std::to_string(extra);
}

void RegisterTilemapTestScripts()
{
    using namespace TrelmEngine::RegistrationHelpers;
    using TrelmEngine::Vector3Int;
    RouteCreateInstanceThroughHooks();

    Tarnix::Image* game = Tarnix::Image::Find(Tarnix::kGameImageFileName);
    Tarnix::ClassBuilder<PaintedTile>(game, "Game", "PaintedTile")
        .Method("GetTileData", &PaintedTile::GetTileData)
        .Method("GetTileAnimationData", &PaintedTile::GetTileAnimationData)
        .Method("StartUp", &PaintedTile::StartUp);
    Tarnix::ClassBuilder<NeighbourTile>(game, "Game", "NeighbourTile").Method("RefreshTile", &NeighbourTile::RefreshTile);
    Tarnix::ClassBuilder<PlainTile>(game, "Game", "PlainTile");
    Tarnix::ClassBuilder<MisshapenTile>(game, "Game", "MisshapenTile").Method("GetTileData", &MisshapenTile::GetTileDataWithExtra);
    Tarnix::ClassBuilder<RaisingTile>(game, "Game", "RaisingTile").Method("RefreshTile", &RaisingTile::RefreshTile);
}
} // namespace TilemapTest
