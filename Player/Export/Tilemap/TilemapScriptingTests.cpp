// The tile map's calls into script tile assets (test tiles over the tile-map module's classes):
// what each call converts, which classes answer, the exception texts, the one ITilemap instance
// and its pointing back after a nested call, and destruction from inside every script call.
#include "Modules/Tilemap/TilemapScripting.h"

#include "Modules/Tilemap/Public/Tilemap.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Tilemap/TilemapTestScripts.h"
#include "Runtime/GameCode/Scripting.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

using TilemapTest::AssetHooks;
using TilemapTest::Calls;
using TilemapTest::Hooks;
using TilemapTest::ITilemap;

namespace
{
typedef std::vector<std::string> Strings;

struct TilemapScriptingTests : ExportTest::Fixture
{
    void SetUp() override
    {
        Fixture::SetUp();
        Hooks() = AssetHooks();
        Calls().clear();
        TilemapTest::ITilemapHooks::s_FailCreate = false;
        TilemapTest::ITilemapHooks::s_CreateOther = false;
        TilemapTest::ITilemapHooks::s_OnCreate = nullptr;
        TilemapScripting::ClearITilemapCache();
        ASSERT_EQ(&TilemapScripting::Get(), GetTileAssetCallbacks()) << "the module's initialisation installs the script callbacks";
    }
    void TearDown() override
    {
        Hooks() = AssetHooks();
        TilemapTest::ITilemapHooks::s_FailCreate = false;
        TilemapTest::ITilemapHooks::s_CreateOther = false;
        TilemapTest::ITilemapHooks::s_OnCreate = nullptr;
        for (int32_t id : assets)
            if (Object* asset = Object::IDToPointer(id))
                Object::DestroyObject(asset);
        Fixture::TearDown();
    }

    // Past its first update: tile objects are made at once.
    Tilemap& NewTilemap(const char* name)
    {
        GameObject& owner = NewGameObject(name);
        Tilemap& tilemap = *static_cast<Tilemap*>(GameObjectUtility::AddComponent(owner, Tilemap::GetTypeStatic()));
        tilemap.Update();
        return tilemap;
    }

    // A script tile asset of class T (a script-data object); its instance ID.
    template<class T>
    int32_t NewAsset()
    {
        ScriptingObjectPtr instance = Scripting::CreateScriptableObjectInstanceFromType(T::StaticClass(), true);
        Object* native = Scripting::GetNativePtrFromScriptWrapper(instance);
        EXPECT_NE(nullptr, native);
        assets.push_back(native != nullptr ? native->GetInstanceID() : 0);
        return assets.back();
    }

    static Strings TakeCalls()
    {
        Strings taken;
        taken.swap(Calls());
        return taken;
    }

    std::vector<int32_t> assets;
};
} // namespace

TEST_F(TilemapScriptingTests, AScriptAssetPaintsItsCellMakesItsObjectStartsUpAndAnimates)
{
    Tilemap& tilemap = NewTilemap("Board");
    GameObject& prefab = NewGameObject("Prefab");
    GameObject& frame = NewGameObject("Frame"); // stands for a sprite: only its instance ID travels
    Hooks().color = TrelmEngine::Color{1, 0, 0, 1};
    Hooks().prefab = static_cast<TrelmEngine::GameObject*>(WrapperOf(&prefab));
    Hooks().sprite = static_cast<TrelmEngine::Object*>(WrapperOf(&frame));
    Hooks().animates = true;
    const int32_t asset = NewAsset<TilemapTest::PaintedTile>();
    const Vector3Int cell(1, 2, 0);

    tilemap.SetTileAsset(cell, asset);

    EXPECT_EQ((Strings{"GetTileData Board (1,2,0)", "StartUp Board (1,2,0) object", "GetTileAnimationData Board (1,2,0)"}), TakeCalls());
    const ColorRGBAf* color = tilemap.GetTileColor(cell);
    ASSERT_NE(nullptr, color);
    EXPECT_EQ(1.0f, color->r);
    EXPECT_EQ(0.0f, color->g);
    const Tile& tile = tilemap.GetTiles().at(cell);
    EXPECT_EQ(prefab.GetInstanceID(), tile.m_ObjectToInstantiate.GetInstanceID());
    GameObject* tileObject = static_cast<GameObject*>(Object::IDToPointer(tile.instantiatedObjectID));
    ASSERT_NE(nullptr, tileObject);
    Track(tileObject);
    EXPECT_EQ(tilemap.GetGameObject().GetTransformPtr(), tileObject->GetTransformPtr()->GetParent());

    const TileAnimationData& animation = tilemap.GetAnimatedTiles().at(cell);
    ASSERT_EQ(2u, animation.m_AnimatedSprites.size());
    EXPECT_EQ(frame.GetInstanceID(), animation.m_AnimatedSprites[0].GetInstanceID());
    EXPECT_EQ(0, animation.m_AnimatedSprites[1].GetInstanceID()) << "a null reference becomes 0";
    EXPECT_EQ(2.0f, animation.m_AnimationSpeed);
    EXPECT_EQ(0.5f, animation.m_AnimationTimeOffset);

    // A wrapper whose native object is gone becomes 0 as well.
    GameObjectUtility::DestroyObjectFully(&frame);
    tilemap.RefreshTileAsset(cell);
    EXPECT_EQ(0, tilemap.GetAnimatedTiles().at(cell).m_AnimatedSprites[0].GetInstanceID());
}

// No script object to call, or a class that overrides nothing: the tile stays, its data is empty.
TEST_F(TilemapScriptingTests, AssetsThatAnswerNothingLeaveAnEmptyTileInTheBounds)
{
    const int32_t plain = NewAsset<TilemapTest::PlainTile>();
    const int32_t notAScript = NewGameObject("Cell").GetInstanceID();
    MonoBehaviour* withoutScript = CreateObjectFromCode<MonoBehaviour>();
    assets.push_back(withoutScript->GetInstanceID());
    for (int32_t asset : {plain, notAScript, withoutScript->GetInstanceID()})
    {
        Tilemap& tilemap = NewTilemap("Board");
        TestLogCapture log;
        tilemap.SetTileAsset(Vector3Int(4, 4, 0), asset);
        EXPECT_EQ(1u, tilemap.GetTiles().size());
        EXPECT_EQ(nullptr, tilemap.GetTileColor(Vector3Int(4, 4, 0)));
        EXPECT_TRUE(tilemap.GetAnimatedTiles().empty());
        EXPECT_EQ(Vector3Int(5, 5, 1), tilemap.GetSize());
        EXPECT_EQ(0u, log.Count());
        EXPECT_EQ(Strings{}, TakeCalls());
    }
}

TEST_F(TilemapScriptingTests, ANeighbourRefreshReachesEachExistingNeighbourOnceInCellOrder)
{
    Tilemap& tilemap = NewTilemap("Board");
    const int32_t painted = NewAsset<TilemapTest::PaintedTile>();
    for (const Vector3Int& cell : {Vector3Int(2, 1, 0), Vector3Int(1, 2, 0), Vector3Int(0, 0, 0), Vector3Int(5, 5, 0)})
        tilemap.SetTileAsset(cell, painted);
    TakeCalls();

    tilemap.SetTileAsset(Vector3Int(1, 1, 0), NewAsset<TilemapTest::NeighbourTile>());

    Strings getTileData;
    for (const std::string& call : TakeCalls())
        if (call.rfind("GetTileData", 0) == 0)
            getTileData.push_back(call);
    EXPECT_EQ((Strings{"GetTileData Board (0,0,0)", "GetTileData Board (1,1,0)", "GetTileData Board (2,1,0)", "GetTileData Board (1,2,0)"}), getTileData);
}

// A raising method is logged once, with the asset as context, and answers as "no": the refresh
// goes on without what it would have given.
TEST_F(TilemapScriptingTests, AScriptExceptionIsLoggedWithItsTextAndCountsAsNoAnswer)
{
    const struct
    {
        const char* method;
        const char* text;
        bool coloured;
        bool animated;
        Strings calls;
    } rows[] = {
        {"RefreshTile", "Error running RefreshTile for previous Tile", false, false, {"RefreshTile Board (0,0,0)"}},
        {"GetTileData", "Error running GetTileData for new Tile", false, false, {"RefreshTile Board (0,0,0)", "GetTileData Board (0,0,0)"}},
        {"GetTileAnimationData", "Error running GetTileAnimationData for new Tile", true, false,
         {"RefreshTile Board (0,0,0)", "GetTileData Board (0,0,0)", "StartUp Board (0,0,0) object", "GetTileAnimationData Board (0,0,0)"}},
        {"StartUp", "Error running StartUp for Tile.", true, true,
         {"RefreshTile Board (0,0,0)", "GetTileData Board (0,0,0)", "StartUp Board (0,0,0)", "GetTileAnimationData Board (0,0,0)"}},
    };
    GameObject& prefab = NewGameObject("Prefab");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.method);
        Tilemap& tilemap = NewTilemap("Board");
        Hooks().prefab = static_cast<TrelmEngine::GameObject*>(WrapperOf(&prefab));
        Hooks().animates = true;
        Hooks().raising = {row.method};
        const int32_t asset = NewAsset<TilemapTest::RaisingTile>();
        TestLogCapture log;

        tilemap.SetTileAsset(Vector3Int(0, 0, 0), asset);

        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string(row.text) + "\n", log.Messages()[0].substr(0, std::strlen(row.text) + 1));
        EXPECT_EQ(asset, log.InstanceIDs()[0]);
        EXPECT_EQ(row.calls, TakeCalls());
        EXPECT_EQ(1u, tilemap.GetTiles().size());
        EXPECT_EQ(row.coloured, tilemap.GetTileColor(Vector3Int(0, 0, 0)) != nullptr);
        EXPECT_EQ(row.animated, !tilemap.GetAnimatedTiles().empty());
        // A start-up that raised leaves the object it was made for.
        const Tile& tile = tilemap.GetTiles().at(Vector3Int(0, 0, 0));
        EXPECT_EQ(row.coloured, Object::IDToPointer(tile.instantiatedObjectID) != nullptr);
        Track(Object::IDToPointer(tile.instantiatedObjectID));
    }
}

// A method of the callback's name whose parameters are not the callback's is never entered
// with the wrong arguments: the mismatch is logged under the callback's text, as no answer.
TEST_F(TilemapScriptingTests, AMethodWithOtherParametersIsNotCalledWithTheCallbacksArguments)
{
    Tilemap& tilemap = NewTilemap("Board");
    const int32_t asset = NewAsset<TilemapTest::MisshapenTile>();
    TestLogCapture log;

    tilemap.SetTileAsset(Vector3Int(0, 0, 0), asset);

    ASSERT_EQ(1u, log.Count());
    const std::string text = "Error running GetTileData for new Tile\n";
    EXPECT_EQ(text, log.Messages()[0].substr(0, text.size()));
    EXPECT_EQ(asset, log.InstanceIDs()[0]);
    EXPECT_EQ(Strings{}, TakeCalls());
    EXPECT_EQ(1u, tilemap.GetTiles().size());
    EXPECT_EQ(nullptr, tilemap.GetTileColor(Vector3Int(0, 0, 0)));
}

TEST_F(TilemapScriptingTests, OneITilemapIsMadeAndEachCallFindsItPointedAtItsOwnMap)
{
    Tilemap& first = NewTilemap("First");
    Tilemap& second = NewTilemap("Second");
    const int32_t asset = NewAsset<TilemapTest::PaintedTile>();
    const int created = TilemapTest::ITilemapHooks::s_Created;
    first.SetTileAsset(Vector3Int(0, 0, 0), asset);
    second.SetTileAsset(Vector3Int(0, 0, 0), asset);
    first.RefreshTileAsset(Vector3Int(0, 0, 0));
    EXPECT_EQ(created + 1, TilemapTest::ITilemapHooks::s_Created);
    Strings data;
    for (const std::string& call : TakeCalls())
        if (call.rfind("GetTileData", 0) == 0)
            data.push_back(call);
    EXPECT_EQ((Strings{"GetTileData First (0,0,0)", "GetTileData Second (0,0,0)", "GetTileData First (0,0,0)"}), data);
    EXPECT_EQ(WrapperOf(&first), ITilemap::s_Instance->m_Tilemap) << "an outermost call leaves it pointed at its map";
}

// Map A's callback sets a tile on map B (whose callbacks get the same ITilemap pointed at B),
// then asks its own ITilemap for one of A's cells: the request reaches A.
TEST_F(TilemapScriptingTests, ACallbackOfOneMapThatReachedAnotherGoesOnWithItsOwn)
{
    Tilemap& a = NewTilemap("A");
    Tilemap& b = NewTilemap("B");
    const int32_t asset = NewAsset<TilemapTest::PaintedTile>();
    a.SetTileAsset(Vector3Int(0, 0, 0), asset);
    a.SetTileAsset(Vector3Int(3, 0, 0), asset);
    TakeCalls();
    bool once = true;
    Hooks().during = [&](const char* method, const TrelmEngine::Vector3Int& position, ITilemap* tilemap) {
        if (!once || std::string(method) != "GetTileData" || position.x != 0)
            return;
        once = false;
        b.SetTileAsset(Vector3Int(7, 7, 0), asset);
        tilemap->RefreshTile(TrelmEngine::Vector3Int{3, 0, 0});
    };

    a.RefreshTileAsset(Vector3Int(0, 0, 0));

    Strings data;
    for (const std::string& call : TakeCalls())
        if (call.rfind("GetTileData", 0) == 0)
            data.push_back(call);
    EXPECT_EQ((Strings{"GetTileData A (0,0,0)", "GetTileData B (7,7,0)", "GetTileData A (3,0,0)"}), data);
    EXPECT_EQ(1u, b.GetTiles().size());
}

// Each script call destroys the map or the asset; the tile map stops or goes on without them
// (ASan shows any use after the destruction).
TEST_F(TilemapScriptingTests, DestructionFromInsideEachScriptCallIsSurvived)
{
    const struct
    {
        const char* method;
        bool destroysMap; // else the asset
        bool coloured;    // when the map survives
        bool logged;      // the default refresh then asks a destroyed map: a null reference
    } rows[] = {
        {"RefreshTile", true, false, true},
        {"GetTileData", true, false, false},
        {"StartUp", true, false, false},
        {"GetTileAnimationData", true, false, false},
        {"RefreshTile", false, false, false},
        {"GetTileData", false, true, false},
        {"StartUp", false, true, false},
    };
    GameObject& prefab = NewGameObject("Prefab");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.method) + (row.destroysMap ? " destroys the map" : " destroys the asset"));
        Tilemap& tilemap = NewTilemap("Board");
        const int32_t mapID = tilemap.GetInstanceID();
        GameObject* owner = tilemap.GetGameObjectPtr();
        const int32_t asset = NewAsset<TilemapTest::RaisingTile>();
        Hooks().prefab = static_cast<TrelmEngine::GameObject*>(WrapperOf(&prefab));
        Hooks().animates = true;
        Hooks().during = [&](const char* method, const TrelmEngine::Vector3Int&, ITilemap*) {
            if (std::string(method) != row.method)
                return;
            Hooks().during = nullptr;
            if (row.destroysMap)
                GameObjectUtility::DestroyObjectFully(owner);
            else
                Object::DestroyObject(Object::IDToPointer(asset));
        };
        TestLogCapture log;

        tilemap.SetTileAsset(Vector3Int(2, 2, 0), asset);

        ASSERT_EQ(row.logged ? 1u : 0u, log.Count());
        if (row.logged)
        {
            EXPECT_EQ(0u, log.Messages()[0].find("Error running RefreshTile for previous Tile\n"));
        }
        ASSERT_EQ(!row.destroysMap, Object::IDToPointer(mapID) != nullptr);
        if (!row.destroysMap)
        {
            EXPECT_EQ(row.coloured, tilemap.GetTileColor(Vector3Int(2, 2, 0)) != nullptr);
            Track(Object::IDToPointer(tilemap.GetTiles().at(Vector3Int(2, 2, 0)).instantiatedObjectID));
        }
        TakeCalls();
    }
}

// CreateInstance raised, or answered something else than an ITilemap: no ITilemap, so TileBase's
// RefreshTile raises the null reference; both are logged and the tile is left without data.
TEST_F(TilemapScriptingTests, WithoutAnITilemapTheDefaultRefreshRaisesAndIsLogged)
{
    for (bool raises : {true, false})
    {
        SCOPED_TRACE(raises ? "CreateInstance raises" : "CreateInstance answers a string");
        Tilemap& tilemap = NewTilemap("Board");
        const int32_t asset = NewAsset<TilemapTest::PaintedTile>();
        TilemapTest::ITilemapHooks::s_FailCreate = raises;
        TilemapTest::ITilemapHooks::s_CreateOther = !raises;
        TestLogCapture log;

        tilemap.SetTileAsset(Vector3Int(0, 0, 0), asset);

        ASSERT_EQ(raises ? 2u : 1u, log.Count());
        if (raises)
        {
            EXPECT_NE(std::string::npos, log.Messages()[0].find("no instance"));
        }
        EXPECT_EQ(0u, log.Messages().back().find("Error running RefreshTile for previous Tile\n"));
        EXPECT_EQ(Strings{}, TakeCalls());
        EXPECT_EQ(nullptr, tilemap.GetTileColor(Vector3Int(0, 0, 0)));
    }
}

// ITilemap.CreateInstance is script code too: a tile map it destroys is served as none, so the
// default refresh raises the null reference (logged) and nothing touches the map.
TEST_F(TilemapScriptingTests, ACreateInstanceThatDestroysTheMapIsSurvived)
{
    Tilemap& tilemap = NewTilemap("Board");
    const int32_t mapID = tilemap.GetInstanceID();
    GameObject* owner = tilemap.GetGameObjectPtr();
    const int32_t asset = NewAsset<TilemapTest::PaintedTile>();
    TilemapTest::ITilemapHooks::s_OnCreate = [owner] { GameObjectUtility::DestroyObjectFully(owner); };
    TestLogCapture log;

    tilemap.SetTileAsset(Vector3Int(0, 0, 0), asset);

    EXPECT_EQ(nullptr, Object::IDToPointer(mapID));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(0u, log.Messages()[0].find("Error running RefreshTile for previous Tile\n"));
    EXPECT_EQ(nullptr, ITilemap::s_Instance->m_Tilemap);
}

// The instance made again right before "StartUp" (the cache emptied meanwhile) destroys the
// tile's new object: StartUp still gets its wrapper, bound to nothing.
TEST_F(TilemapScriptingTests, ACreateInstanceThatDestroysTheTileObjectBeforeStartUpIsSurvived)
{
    Tilemap& tilemap = NewTilemap("Board");
    GameObject& prefab = NewGameObject("Prefab");
    Hooks().prefab = static_cast<TrelmEngine::GameObject*>(WrapperOf(&prefab));
    Transform* board = tilemap.GetGameObject().GetTransformPtr();
    Hooks().during = [board](const char* method, const TrelmEngine::Vector3Int&, ITilemap*) {
        if (std::string(method) != "GetTileData")
            return;
        TilemapScripting::ClearITilemapCache();
        TilemapTest::ITilemapHooks::s_OnCreate = [board] {
            ASSERT_EQ(1, board->GetChildrenCount());
            GameObjectUtility::DestroyObjectFully(board->GetChild(0).GetGameObjectPtr());
        };
    };
    TestLogCapture log;

    tilemap.SetTileAsset(Vector3Int(0, 0, 0), NewAsset<TilemapTest::PaintedTile>());

    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(0, board->GetChildrenCount());
    EXPECT_EQ((Strings{"GetTileData Board (0,0,0)", "StartUp Board (0,0,0) object", "GetTileAnimationData Board (0,0,0)"}), TakeCalls());
}
