// Setting tile assets: the batch of one set, the asset callbacks (C++ stand-ins for asset
// classes), re-entry and destruction from inside them, and the tile objects.
#include "Modules/Tilemap/Public/TilemapTestFixture.h"

#include "Modules/Tilemap/Public/TileAssetCallbacks.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <cstdio>
#include <functional>
#include <map>

namespace
{
std::string Cell(const Vector3Int& p)
{
    char text[48];
    std::snprintf(text, sizeof(text), "(%d,%d,%d)", p.x, p.y, p.z);
    return text;
}

// How one stand-in asset class behaves.
struct AssetClass
{
    bool refreshNeighbours = false; // "RefreshTile" asks for the 3x3 block, else the cell
    bool overridesGetTileData = true;
    ColorRGBAf color = kWhite;
    int32_t objectToInstantiate = 0;
    bool animates = false;
    // Runs inside "GetTileData" (may re-enter or destroy anything).
    std::function<void(const Vector3Int&, Tilemap&)> duringGetTileData;
    std::function<void(Tilemap&)> duringRefreshTile;
    std::function<void(Tilemap&)> duringStartUp;
};

// The asset callbacks of the tests: per asset ID a class; every call is logged.
class StandInAssets : public TileAssetCallbacks
{
public:
    std::map<int32_t, AssetClass> classes;
    std::vector<std::string> calls;

    bool RefreshTile(const Vector3Int& p, int32_t assetID, Tilemap& tilemap) override
    {
        calls.push_back("RefreshTile " + Cell(p));
        AssetClass& klass = classes[assetID];
        const int32_t tilemapID = tilemap.GetInstanceID();
        if (klass.refreshNeighbours)
        {
            for (int y = -1; y <= 1; ++y)
                for (int x = -1; x <= 1; ++x)
                    tilemap.RefreshTileAsset(Vector3Int(p.x + x, p.y + y, p.z));
        }
        else
            tilemap.RefreshTileAsset(p);
        if (klass.duringRefreshTile && Object::IDToPointer(tilemapID) != nullptr)
            klass.duringRefreshTile(tilemap);
        return true;
    }

    bool GetTileData(const Vector3Int& p, int32_t assetID, Tilemap& tilemap, TileData& data) override
    {
        AssetClass& klass = classes[assetID];
        if (!klass.overridesGetTileData)
            return false;
        calls.push_back("GetTileData " + Cell(p));
        data.color = klass.color;
        data.gameObject = PPtr<GameObject>(klass.objectToInstantiate);
        if (klass.duringGetTileData)
            klass.duringGetTileData(p, tilemap);
        return true;
    }

    bool GetTileAnimationData(const Vector3Int& p, int32_t assetID, Tilemap&, TileAnimationData& animation) override
    {
        calls.push_back("GetTileAnimationData " + Cell(p));
        if (!classes[assetID].animates)
            return false;
        animation.m_AnimatedSprites.push_back(PPtr<Sprite>(5));
        return true;
    }

    bool StartUp(const Vector3Int& p, int32_t assetID, Tilemap& tilemap, GameObject* tileObject) override
    {
        calls.push_back("StartUp " + Cell(p) + (tileObject != nullptr ? " object" : " null"));
        if (classes[assetID].duringStartUp)
            classes[assetID].duringStartUp(tilemap);
        return true;
    }

    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
};

class TilemapRefreshTest : public TilemapTest
{
protected:
    void SetUp() override
    {
        TilemapTest::SetUp();
        SetTileAssetCallbacks(&m_Assets);
    }
    void TearDown() override
    {
        SetTileAssetCallbacks(nullptr);
        TilemapTest::TearDown();
    }

    // A tile map past its first update: tile objects are made at once.
    Tilemap& MakeUpdatedTilemap()
    {
        Tilemap& tilemap = MakeTilemap();
        tilemap.Update();
        return tilemap;
    }

    int32_t MakeAssetOfClass(const AssetClass& klass)
    {
        const int32_t id = MakeAsset().GetInstanceID();
        m_Assets.classes[id] = klass;
        return id;
    }

    StandInAssets m_Assets;
};

typedef std::vector<std::string> Log;

TEST_F(TilemapRefreshTest, NewTileRunsItsCallbacksAndMessagesInOrder)
{
    Tilemap& tilemap = MakeUpdatedTilemap();
    AssetClass animated;
    animated.animates = true;
    const int32_t asset = MakeAssetOfClass(animated);
    tilemap.SetTileAsset(Vector3Int(2, 1, 0), asset);
    EXPECT_EQ((Log{ "RefreshTile (2,1,0)", "GetTileData (2,1,0)", "StartUp (2,1,0) null", "GetTileAnimationData (2,1,0)" }), m_Assets.Take());
    EXPECT_EQ((Log{ "OnTilemapChanged 1", "kOnTilemapTileChanged (2,1,0) 0x10000", "kOnTilemapTilePreChange (2,1,0) 0x40000",
                  "kOnTilemapTileChanged (2,1,0) 0x40000" }),
        TakeReceived());
    EXPECT_EQ(1u, tilemap.GetAnimatedTiles().size());

    // The same asset again, and asset 0 on an empty cell: nothing at all.
    tilemap.SetTileAsset(Vector3Int(2, 1, 0), asset);
    tilemap.SetTileAsset(Vector3Int(9, 9, 0), 0);
    EXPECT_TRUE(m_Assets.Take().empty());
    EXPECT_TRUE(TakeReceived().empty());
    EXPECT_EQ(Vector3Int(3, 2, 1), tilemap.GetSize());

    // Removal: the data goes with its messages, the old asset asks for the cell, the animation
    // goes, and the queued cell (now empty) sends its animation pre-change once more.
    tilemap.SetTileAsset(Vector3Int(2, 1, 0), 0);
    EXPECT_EQ((Log{ "RefreshTile (2,1,0)" }), m_Assets.Take());
    EXPECT_EQ((Log{ "kOnTilemapTilePreChange (2,1,0) 0x10000", "kOnTilemapTileChanged (2,1,0) 0x10000", "kOnTilemapTilePreChange (2,1,0) 0x40000",
                  "kOnTilemapTilePreChange (2,1,0) 0x40000" }),
        TakeReceived());
    EXPECT_TRUE(tilemap.GetTiles().empty());
    EXPECT_TRUE(tilemap.GetAnimatedTiles().empty());
    EXPECT_EQ(0u, tilemap.GetTileAssetArray()[0].m_RefCount);
}

// Each existing neighbour is refreshed once, in cell order; a missing one only says its
// animation is gone.
TEST_F(TilemapRefreshTest, NeighbourRefreshVisitsEachCellOnce)
{
    Tilemap& tilemap = MakeTilemap();
    AssetClass plain;
    const int32_t plainAsset = MakeAssetOfClass(plain);
    for (const Vector3Int& cell : { Vector3Int(1, 1, 0), Vector3Int(0, 1, 0), Vector3Int(1, 0, 0) })
        tilemap.SetTileAsset(cell, plainAsset);
    m_Assets.Take();
    TakeReceived();

    AssetClass neighbourly;
    neighbourly.refreshNeighbours = true;
    tilemap.SetTileAsset(Vector3Int(0, 0, 0), MakeAssetOfClass(neighbourly));
    Log data;
    for (const std::string& call : m_Assets.Take())
        if (call.rfind("GetTileData", 0) == 0)
            data.push_back(call);
    EXPECT_EQ((Log{ "GetTileData (0,0,0)", "GetTileData (1,0,0)", "GetTileData (0,1,0)", "GetTileData (1,1,0)" }), data);
    size_t missing = 0;
    for (const std::string& message : TakeReceived())
        if (message.find("(-1,") != std::string::npos || message.find(",-1,") != std::string::npos)
        {
            EXPECT_NE(std::string::npos, message.find("kOnTilemapTilePreChange")) << message;
            EXPECT_NE(std::string::npos, message.find("0x40000")) << message;
            ++missing;
        }
    EXPECT_EQ(5u, missing);
}

TEST_F(TilemapRefreshTest, AssetWithoutTileDataKeepsAnEmptyRecord)
{
    Tilemap& tilemap = MakeTilemap();
    AssetClass bare;
    bare.overridesGetTileData = false;
    tilemap.SetTileAsset(Vector3Int(4, 0, 0), MakeAssetOfClass(bare));
    ASSERT_EQ(1u, tilemap.GetTiles().size());
    const Tile& tile = tilemap.GetTiles().begin()->second;
    EXPECT_EQ(TilemapIndex::kNone, tile.m_TileSpriteIndex);
    EXPECT_EQ(TilemapIndex::kNone, tile.m_TileMatrixIndex);
    EXPECT_EQ(TilemapIndex::kNone, tile.m_TileColorIndex);
    EXPECT_EQ(Vector3Int(5, 1, 1), tilemap.GetSize());
    EXPECT_TRUE(tilemap.GetTileColorArray().empty());
}

// A set from inside a flush starts and flushes a batch of its own; the outer flush goes on
// with its own cells.
TEST_F(TilemapRefreshTest, SetDuringAFlushFlushesItsOwnBatch)
{
    Tilemap& tilemap = MakeTilemap();
    AssetClass red;
    red.color = kRed;
    const int32_t redAsset = MakeAssetOfClass(red);
    AssetClass nesting;
    nesting.refreshNeighbours = true;
    nesting.duringGetTileData = [redAsset](const Vector3Int& p, Tilemap& target) {
        if (p == Vector3Int(0, 0, 0))
            target.SetTileAsset(Vector3Int(7, 7, 0), redAsset);
    };
    const int32_t nestingAsset = MakeAssetOfClass(nesting);
    tilemap.SetTileAsset(Vector3Int(1, 0, 0), nestingAsset);
    tilemap.SetTileAsset(Vector3Int(0, 0, 0), nestingAsset);
    ASSERT_NE(nullptr, tilemap.GetTileColor(Vector3Int(7, 7, 0)));
    EXPECT_EQ(kRed.g, tilemap.GetTileColor(Vector3Int(7, 7, 0))->g);
    ASSERT_NE(nullptr, tilemap.GetTileColor(Vector3Int(1, 0, 0)));
    EXPECT_EQ(3u, tilemap.GetTiles().size());
}

// A receiver of the removal's messages sets a new asset at the cell: the new tile stays, and the
// old asset's entry, shared with another tile, is released once.
TEST_F(TilemapRefreshTest, AnAssetSetFromTheRemovalsMessagesStays)
{
    for (const char* message : { "kOnTilemapTilePreChange (0,0,0) 0x10000", "kOnTilemapTileChanged (0,0,0) 0x10000" })
    {
        SCOPED_TRACE(message);
        Tilemap& tilemap = MakeTilemap();
        const int32_t oldAsset = MakeAssetOfClass(AssetClass());
        AssetClass red;
        red.color = kRed;
        const int32_t newAsset = MakeAssetOfClass(red);
        tilemap.SetTileAsset(Vector3Int(0, 0, 0), oldAsset);
        tilemap.SetTileAsset(Vector3Int(1, 0, 0), oldAsset);
        TakeReceived();
        bool set = false;
        TilemapMessageRecorder::s_OnMessage = [&](TilemapMessageRecorder&) {
            if (!set && TilemapMessageRecorder::s_Received.back() == message)
            {
                set = true;
                tilemap.SetTileAsset(Vector3Int(0, 0, 0), newAsset);
            }
        };
        tilemap.SetTileAsset(Vector3Int(0, 0, 0), 0);
        TilemapMessageRecorder::s_OnMessage = nullptr;
        ASSERT_TRUE(set);

        ASSERT_EQ(2u, tilemap.GetTiles().size());
        const Tile& tile = tilemap.GetTiles().at(Vector3Int(0, 0, 0));
        ASSERT_LT(tile.m_TileIndex, tilemap.GetTileAssetArray().size());
        EXPECT_EQ(newAsset, tilemap.GetTileAssetArray()[tile.m_TileIndex].m_Data.GetInstanceID());
        ASSERT_NE(nullptr, tilemap.GetTileColor(Vector3Int(0, 0, 0)));
        EXPECT_EQ(kRed.g, tilemap.GetTileColor(Vector3Int(0, 0, 0))->g);
        for (const auto& entry : tilemap.GetTileAssetArray())
        {
            const int32_t id = entry.m_Data.GetInstanceID();
            EXPECT_EQ(id == oldAsset || id == newAsset ? 1u : 0u, entry.m_RefCount) << id;
        }
    }
}

// A callback of map A that sets a tile on map B: B is served, A's later requests reach A.
TEST_F(TilemapRefreshTest, CallbackReachingAnotherTilemap)
{
    Tilemap& a = MakeTilemap();
    Tilemap& b = MakeTilemap();
    const int32_t plainAsset = MakeAssetOfClass(AssetClass());
    AssetClass crossing;
    crossing.refreshNeighbours = true;
    const int32_t bID = b.GetInstanceID();
    crossing.duringRefreshTile = [bID, plainAsset](Tilemap&) {
        static_cast<Tilemap*>(Object::IDToPointer(bID))->SetTileAsset(Vector3Int(3, 3, 0), plainAsset);
    };
    a.SetTileAsset(Vector3Int(1, 1, 0), plainAsset);
    a.SetTileAsset(Vector3Int(0, 0, 0), MakeAssetOfClass(crossing));
    EXPECT_NE(nullptr, b.GetTileColor(Vector3Int(3, 3, 0)));
    EXPECT_EQ(1u, b.GetTiles().size());
    EXPECT_EQ(2u, a.GetTiles().size());
    EXPECT_NE(nullptr, a.GetTileColor(Vector3Int(0, 0, 0)));
}

// Every callback may destroy the tile map; the set stops there.
TEST_F(TilemapRefreshTest, CallbackDestroyingTheTilemapIsSurvived)
{
    for (int where = 0; where < 3; ++where)
    {
        Tilemap& tilemap = MakeUpdatedTilemap();
        const int32_t tilemapID = tilemap.GetInstanceID();
        auto destroy = [tilemapID](Tilemap&) {
            if (Object* target = Object::IDToPointer(tilemapID))
                GameObjectUtility::DestroyObjectFully(static_cast<Tilemap*>(target)->GetGameObjectPtr());
        };
        AssetClass destroying;
        destroying.refreshNeighbours = true;
        if (where == 0)
            destroying.duringRefreshTile = destroy;
        else if (where == 1)
            destroying.duringGetTileData = [destroy](const Vector3Int&, Tilemap& target) { destroy(target); };
        else
            destroying.duringStartUp = destroy;
        tilemap.SetTileAsset(Vector3Int(0, 0, 0), MakeAssetOfClass(destroying));
        EXPECT_EQ(nullptr, Object::IDToPointer(tilemapID)) << where;
    }
}

TEST_F(TilemapRefreshTest, TileObjectsArePlacedAtTheAnchor)
{
    Tilemap& tilemap = MakeUpdatedTilemap();
    GameObject& prefab = *CreateObjectFromCode<GameObject>();
    m_Made.push_back(prefab.GetInstanceID());
    GameObjectUtility::AddComponent(prefab, Transform::GetTypeStatic());
    AssetClass withObject;
    withObject.objectToInstantiate = prefab.GetInstanceID();
    const int32_t asset = MakeAssetOfClass(withObject);

    // Without a grid the layout is zero, so the object sits at the tile map's origin.
    tilemap.SetTileAsset(Vector3Int(2, 3, 0), asset);
    const Tile& tile = tilemap.GetTiles().begin()->second;
    GameObject* clone = static_cast<GameObject*>(Object::IDToPointer(tile.instantiatedObjectID));
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(tilemap.GetGameObjectPtr()->GetTransformPtr(), clone->GetTransformPtr()->GetParent());
    EXPECT_EQ((Log{ "RefreshTile (2,3,0)", "GetTileData (2,3,0)", "StartUp (2,3,0) object", "GetTileAnimationData (2,3,0)" }), m_Assets.Take());

    // Replacing the asset replaces the object; clearing all destroys it.
    const int32_t firstClone = tile.instantiatedObjectID;
    tilemap.SetTileAsset(Vector3Int(2, 3, 0), MakeAssetOfClass(withObject));
    EXPECT_EQ(nullptr, Object::IDToPointer(firstClone));
    const int32_t secondClone = tilemap.GetTiles().begin()->second.instantiatedObjectID;
    EXPECT_NE(nullptr, Object::IDToPointer(secondClone));
    tilemap.ClearAllTiles();
    EXPECT_EQ(nullptr, Object::IDToPointer(secondClone));

    // Hide flags holding all of 61: no object, the start-up still runs.
    tilemap.GetGameObjectPtr()->SetHideFlags(61);
    m_Assets.Take();
    tilemap.SetTileAsset(Vector3Int(0, 0, 0), asset);
    EXPECT_EQ(0, tilemap.GetTiles().begin()->second.instantiatedObjectID);
    EXPECT_EQ((Log{ "RefreshTile (0,0,0)", "GetTileData (0,0,0)", "StartUp (0,0,0) null", "GetTileAnimationData (0,0,0)" }), m_Assets.Take());

    // Instantiation pending: data stored, no object, no start-up.
    tilemap.GetGameObjectPtr()->SetHideFlags(0);
    tilemap.SetInstantiationPending(true);
    tilemap.SetTileAsset(Vector3Int(1, 0, 0), asset);
    EXPECT_EQ((Log{ "RefreshTile (1,0,0)", "GetTileData (1,0,0)", "GetTileAnimationData (1,0,0)" }), m_Assets.Take());
    EXPECT_EQ(0, tilemap.GetTiles().at(Vector3Int(1, 0, 0)).instantiatedObjectID);
    EXPECT_NE(nullptr, tilemap.GetTileColor(Vector3Int(1, 0, 0)));
}
}
