// The tile-map module's script API: Tile's defaults and its record, the copy forms from zero,
// ITilemap without a map, and Tilemap's calls reaching a real tile map (tiles, colours, clears).
#include "Modules/Tilemap/Public/Tilemap.h"
#include "Platform/Tarnix/Class.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Tilemap/TilemapTestScripts.h"
#include "Runtime/GameCode/Scripting.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Tilemap/Tilemaps.h"

#include <gtest/gtest.h>

#include <cstring>

using ExportTest::RaisedBy;
namespace TM = TrelmEngine::Tilemaps;

namespace
{
struct TilemapScriptApiTests : ExportTest::Fixture
{
    void TearDown() override
    {
        // IDs are kept instead of pointers, so an asset that is already gone looks up as null and
        // is skipped.
        for (int32_t id : assets)
            if (Object* asset = Object::IDToPointer(id))
                Object::DestroyObject(asset);
        Fixture::TearDown();
    }

    // Makes a script object of class T with its native half and records it for TearDown. The
    // downcast holds because the instance was created from T's own class.
    template<class T>
    T* NewAsset()
    {
        ScriptingObjectPtr instance = Scripting::CreateScriptableObjectInstanceFromType(T::StaticClass(), true);
        Object* native = Scripting::GetNativePtrFromScriptWrapper(instance);
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; the
        // null check below therefore stays necessary.
        EXPECT_NE(nullptr, native);
        if (native != nullptr)
            assets.push_back(native->GetInstanceID());
        return static_cast<T*>(instance);
    }

    ::Tilemap& NewTilemap()
    {
        GameObject& owner = NewGameObject("Board");
        ::Tilemap& tilemap = *static_cast<::Tilemap*>(GameObjectUtility::AddComponent(owner, ::Tilemap::GetTypeStatic()));
        // Past its first update, a map makes tile objects at once.
        tilemap.Update();
        return tilemap;
    }

    std::vector<int32_t> assets;
};

// Compares raw bytes, any padding included, with a zero block the size of TileData. A larger size
// answers false instead of reading past the block, so a record checked here must not be bigger
// than TileData.
bool IsAllZero(const void* bytes, size_t size)
{
    static const unsigned char zero[sizeof(TM::TileData)] = {};
    return size <= sizeof(zero) && std::memcmp(bytes, zero, size) == 0;
}
} // namespace

TEST_F(TilemapScriptApiTests, AFreshTileIsWhiteIdentityWithFlagsAndColliderTypeOneAndCopiesItsSixFields)
{
    TM::Tile* tile = NewAsset<TM::Tile>();
    ASSERT_NE(nullptr, tile);
    EXPECT_EQ(1, tile->GetFlags());
    EXPECT_EQ(1, tile->GetColliderType());
    EXPECT_TRUE(tile->GetColor().Equals(TrelmEngine::Color{1, 1, 1, 1}));
    EXPECT_TRUE(tile->GetTransform().Equals(TrelmEngine::Matrix4x4::GetIdentity()));
    EXPECT_EQ(nullptr, tile->GetSprite());

    // The new values differ from the defaults and from one another, so a copy that returned
    // defaults or swapped flags and collider type would fail.
    tile->SetColor(TrelmEngine::Color{0.5f, 0.25f, 0, 1});
    tile->SetFlags(3);
    tile->SetColliderType(2);
    // A null tile map is enough, as the copied values are the tile's own.
    const TM::TileData data = tile->GetTileDataCopy(TrelmEngine::Vector3Int{0, 0, 0}, nullptr);
    EXPECT_EQ(nullptr, data.m_Sprite);
    EXPECT_TRUE(data.m_Color.Equals(TrelmEngine::Color{0.5f, 0.25f, 0, 1}));
    EXPECT_TRUE(data.m_Transform.Equals(TrelmEngine::Matrix4x4::GetIdentity()));
    EXPECT_EQ(nullptr, data.m_GameObject);
    EXPECT_EQ(3, data.m_Flags);
    EXPECT_EQ(2, data.m_ColliderType);
}

TEST_F(TilemapScriptApiTests, TheCopyFormsOfATileThatOverridesNothingStayZero)
{
    TM::TileBase* plain = NewAsset<TilemapTest::PlainTile>();
    ASSERT_NE(nullptr, plain);
    const TM::TileData data = plain->GetTileDataCopy(TrelmEngine::Vector3Int{4, 5, 0}, nullptr);
    // The position passed in is (4, 5, 0), so a copy form that let it into the record would be
    // caught.
    EXPECT_TRUE(IsAllZero(&data, sizeof(data)));
    const TM::TileAnimationData animation = plain->GetTileAnimationDataCopy(TrelmEngine::Vector3Int{4, 5, 0}, nullptr);
    EXPECT_TRUE(IsAllZero(&animation, sizeof(animation)));
    TrelmEngine::GameObject* none = nullptr;
    EXPECT_FALSE(plain->StartUp(TrelmEngine::Vector3Int{}, nullptr, none));
}

TEST_F(TilemapScriptApiTests, RefreshWithoutATilemapRaisesNullReference)
{
    // The new view has no map behind it, and CreateInstance also leaves it in the static
    // s_Instance.
    TM::ITilemap* view = TM::ITilemap::CreateInstance();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(view, TM::ITilemap::s_Instance);
    // Both refreshes carry this full text, unlike the call on a destroyed map at the end of the
    // last test, whose message is empty.
    const char* const raised = "System.NullReferenceException: Object reference not set to an instance of an object.";
    EXPECT_EQ(raised, RaisedBy([&] { view->RefreshTile(TrelmEngine::Vector3Int{}); }));
    TM::TileBase* plain = NewAsset<TilemapTest::PlainTile>();
    // Here the view itself is missing, and the base class's refresh raises just the same.
    EXPECT_EQ(raised, RaisedBy([&] { plain->RefreshTile(TrelmEngine::Vector3Int{}, nullptr); }));
}

TEST_F(TilemapScriptApiTests, ScriptCodeSetsTilesColoursACheckerboardAndClearsTheMap)
{
    ::Tilemap& native = NewTilemap();
    Tarnix::Object* wrapper = WrapperOf(&native);
    // Checked first because the static_cast below does not test the class itself.
    ASSERT_TRUE(wrapper->GetClass()->HasParent(TM::Tilemap::StaticClass()));
    TM::Tilemap* tilemap = static_cast<TM::Tilemap*>(wrapper);
    TM::Tile* tile = NewAsset<TM::Tile>();
    // A fresh tile locks its colour (flags 1): a colour set on its cell is ignored.
    tilemap->SetTile(TrelmEngine::Vector3Int{0, 0, 0}, NewAsset<TM::Tile>());
    tilemap->SetColor(TrelmEngine::Vector3Int{0, 0, 0}, TrelmEngine::Color{1, 0, 0, 1});
    ASSERT_NE(nullptr, native.GetTileColor(Vector3Int(0, 0, 0)));
    // The red was dropped, and what remains is the tile's default white.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), *native.GetTileColor(Vector3Int(0, 0, 0)));
    // Unlocked before the tile is placed, so the cells never take over the locking flag and the
    // colours below get through.
    tile->SetFlags(0);
    // The board's 10 x 20 cells, coloured in a checkerboard.
    const TrelmEngine::Color dark{0.2f, 0.2f, 0.3f, 1};
    const TrelmEngine::Color light{0.8f, 0.8f, 0.9f, 1};
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 10; ++x)
        {
            // The first pass replaces the locked tile at (0,0,0), so that cell can turn dark and
            // the total is 200, not 201.
            tilemap->SetTile(TrelmEngine::Vector3Int{x, y, 0}, tile);
            tilemap->SetColor(TrelmEngine::Vector3Int{x, y, 0}, (x + y) % 2 == 0 ? dark : light);
        }
    EXPECT_EQ(200u, native.GetTiles().size());
    // The sums are 0, 1, 28 and 27, so both colours are checked at the first and at the last
    // column, up to the final cell.
    for (const Vector3Int cell : {Vector3Int(0, 0, 0), Vector3Int(1, 0, 0), Vector3Int(9, 19, 0), Vector3Int(9, 18, 0)})
    {
        const ColorRGBAf* color = native.GetTileColor(cell);
        ASSERT_NE(nullptr, color);
        const TrelmEngine::Color& expected = (cell.x + cell.y) % 2 == 0 ? dark : light;
        // The script colour and the native colour are different types, so the expected one is
        // rebuilt component by component.
        EXPECT_EQ(ColorRGBAf(expected.r, expected.g, expected.b, expected.a), *color) << cell.x << "," << cell.y;
    }
    tilemap->ClearAllTiles();
    EXPECT_EQ(0u, native.GetTiles().size());
    EXPECT_EQ(nullptr, native.GetTileColor(Vector3Int(0, 0, 0)));

    GameObjectUtility::DestroyObjectFully(&native.GetGameObject());
    // The script object outlives its native map, and a call through it raises instead of reaching
    // freed memory.
    EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { tilemap->ClearAllTiles(); }));
}
