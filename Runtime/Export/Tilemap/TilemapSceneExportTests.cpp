// The game's board as the player gets it: a scene the data builder writes with a grid and its
// tile map, loaded through the scene manager, then coloured as a checkerboard and cleared by
// the tile map's internal calls as script code calls them.
#include "Modules/Grid/Public/Grid.h"
#include "Modules/Tilemap/Public/Tilemap.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/ExportTestSupport.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/TestSupport/Core/ScratchFolder.h"
#include "Runtime/TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/GridWriter.h"
#include "Tools/DataBuilder/TilemapWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using ExportTest::Resolve;

namespace
{
// These types must match the bound functions by hand: the calls are resolved from a string, so the
// compiler cannot check them. Parameters marked with & in the signature are pointers here.
typedef void SetColorInjected(Tarnix::Object*, const Vector3Int*, const ColorRGBAf*);
typedef void ClearAllTilesCall(Tarnix::Object*);

// Gives each test its own file system, read manager, persistent manager and scratch folder, with
// one scene in the build list.
struct TilemapSceneExportTests : ExportTest::Fixture
{
    void SetUp() override
    {
        // The base fixture comes first, then the file system, then the read manager. TearDown
        // releases these three in the opposite order.
        ExportTest::Fixture::SetUp();
        CreateFileSystem();
        CreateAsyncReadManager();
        // The old directory is copied into a std::string, so it can be restored after the change
        // below.
        m_PreviousDirectory = GetCurrentDirectory().c_str();
        // Relative file names now resolve in the scratch folder, where the writer puts level0.
        SetCurrentDirectory(m_Scratch.Path().c_str());
        SetPersistentManager(&m_Manager);
        dynamic_array<core::string> paths(kMemTempAlloc);
        paths.push_back(core::string("Assets/Board.trelm"));
        GetSceneManager().SetBuildScenes(paths);
    }
    void TearDown() override
    {
        // Pending operations must finish first, since they may still use the managers taken down
        // below.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        // Unloading detaches the scenes' roots; a single load would then destroy them. The
        // loaded objects go before their persistent manager, whose IDs a later one reuses.
        GetSceneManager().UnloadScenesForSingleLoad();
        GameObjectUtility::DestroyWorldObjects();
        GetSceneManager().SetBuildScenes(dynamic_array<core::string>(kMemTempAlloc));
        // The manager is a member of the fixture and dies with it, so the global pointer is
        // cleared while it still exists.
        SetPersistentManager(nullptr);
        SetCurrentDirectory(m_PreviousDirectory.c_str());
        DestroyAsyncReadManager();
        ReleaseFileSystem();
        ExportTest::Fixture::TearDown();
    }

    // level0: "Board" with its grid, the tile map child of 3 x 4 tiles, and the tiles' asset.
    void WriteBoardScene()
    {
        GameObject& board = GameObjectUtility::CreateGameObjectWithComponents("Board", "Transform", nullptr);
        ASSERT_NE(nullptr, AddGrid(board, GridSettings()));
        // The tiles refer to their asset by instance ID only, so a plain game object is enough.
        GameObject& asset = GameObjectUtility::CreateGameObjectWithComponents("Cell", "Transform", nullptr);
        TilemapSettings settings;
        // Every tile starts white, a colour that neither checkerboard shade equals, so a cell that
        // was never recoloured would show up later.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                settings.tiles.push_back(TileSettings{ Vector3Int(x, y, 0), asset.GetInstanceID(), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f) });
        Tilemap* tilemap = AddTilemap(board, settings);
        ASSERT_NE(nullptr, tilemap);
        DataFolderWriter writer(m_Scratch.Path().c_str());
        // The board, the tile map's object and the asset all go into the same file, each followed
        // by its components, because adding an object does not stand in for adding them.
        for (GameObject* gameObject : { &board, tilemap->GetGameObjectPtr(), &asset })
        {
            writer.Add(*gameObject, "level0");
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                writer.Add(*gameObject->GetComponentPtrAtIndex(i), "level0");
        }
        ASSERT_TRUE(writer.Write());
        // The originals go once they are written, so the one tile map the test finds later is the
        // loaded one.
        GameObjectUtility::DestroyObjectFully(&board);
        GameObjectUtility::DestroyObjectFully(&asset);
    }

    // Members are destroyed in reverse order, so the folder outlives the persistent manager
    // declared after it.
    ScratchFolder m_Scratch;
    PathNamePersistentManager m_Manager;
    std::string m_PreviousDirectory;
};
} // namespace

TEST_F(TilemapSceneExportTests, TheBuildersBoardSceneIsColouredAsACheckerboardAndCleared)
{
    WriteBoardScene();
    // The capture starts after the scene is written, so the count checked below covers the load
    // alone.
    TestLogCapture log;
    LoadSceneOperation* operation = GetSceneManager().LoadFirstScene(false);
    ASSERT_NE(nullptr, operation);
    // The loop drives the load itself by pumping the preload manager. The deadline turns a load
    // that never finishes into a failed assertion instead of a hang, and the steady clock ignores
    // changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
        GetPreloadManager().UpdatePreloading();
    ASSERT_TRUE(operation->IsDone()) << "the load did not finish in 20 s";
    EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.Messages()[0] : "");

    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(Tilemap::GetTypeStatic(), found);
    // This has to be an assertion that stops the test, because element 0 is read next.
    ASSERT_EQ(1u, found.size());
    Tilemap& tilemap = *static_cast<Tilemap*>(found[0]);
    // Three columns by four rows give the 12 tiles written earlier.
    ASSERT_EQ(12u, tilemap.GetTiles().size()) << "the builder's tiles, loaded";
    // The parent link shows that the hierarchy came through the file along with the tiles.
    ASSERT_NE(nullptr, tilemap.GetGameObject().GetTransformPtr()->GetParent());
    EXPECT_STREQ("Board", tilemap.GetGameObject().GetTransformPtr()->GetParent()->GetGameObject().GetName());

    auto setColor = Resolve<SetColorInjected>("TrelmEngine.Tilemaps.Tilemap::SetColor_Injected(TrelmEngine.Vector3Int&,TrelmEngine.Color&)");
    auto clearAllTiles = Resolve<ClearAllTilesCall>("TrelmEngine.Tilemaps.Tilemap::ClearAllTiles()");
    ASSERT_NE(nullptr, setColor);
    ASSERT_NE(nullptr, clearAllTiles);
    // Script calls take the script object, so the native tile map is passed by its wrapper.
    Tarnix::Object* self = WrapperOf(&tilemap);
    const ColorRGBAf light(0.9f, 0.9f, 0.9f, 1.0f), dark(0.2f, 0.2f, 0.3f, 1.0f);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const Vector3Int cell(x, y, 0);
            // An even sum of coordinates gets the light colour: (0,0) sums to 0 and is light,
            // (1,0) to 1 and is dark, (2,1) to 3 and is dark.
            setColor(self, &cell, (x + y) % 2 == 0 ? &light : &dark);
        }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
        {
            // The colours are read from the native side only after all cells are set, so a call
            // that spilled into another cell would be noticed.
            const ColorRGBAf* color = tilemap.GetTileColor(Vector3Int(x, y, 0));
            ASSERT_NE(nullptr, color);
            // Green alone tells the cases apart: 0.9 for light, 0.2 for dark and 1.0 for an
            // untouched tile.
            EXPECT_EQ((x + y) % 2 == 0 ? light.g : dark.g, color->g) << x << "," << y;
        }
    clearAllTiles(self);
    // Clearing must remove the tiles themselves, not just reset their colours.
    EXPECT_TRUE(tilemap.GetTiles().empty());
}
