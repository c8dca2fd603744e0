// The game's board as the player gets it: a scene the data builder writes with a grid, its tile
// map and the board's sprite cells, loaded through the scene manager, then coloured as a
// checkerboard and cleared by the tile map's internal calls as script code calls them, and laid
// out, coloured and tinted by a behaviour through the script API.
#include "Modules/Grid/Public/Grid.h"
#include "Modules/Tilemap/Public/Tilemap.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/SceneManager/SceneTestTeardown.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/GridWriter.h"
#include "Tools/DataBuilder/TilemapWriter.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Grid/GridLayout.h"
#include "Scripts/Engine/Tilemap/Tilemaps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using ExportTest::Resolve;

namespace
{
// Must agree with the parameters of the bound functions, as nothing checks the type given to
// Resolve.
typedef void SetColorInjected(Tarnix::Object*, const Vector3Int*, const ColorRGBAf*);
typedef void ClearAllTilesCall(Tarnix::Object*);

struct TilemapSceneExportTests : ExportTest::Fixture
{
    // The file system and the read manager are made before a scene can load, and TearDown releases
    // them in the opposite order.
    void SetUp() override
    {
        ExportTest::Fixture::SetUp();
        CreateFileSystem();
        CreateAsyncReadManager();
        // Copied before the directory changes, so TearDown can go back to it.
        m_PreviousDirectory = GetCurrentDirectory().c_str();
        // The tests write their data to the scratch folder, and making it the current directory
        // lets the load find that data by relative name.
        SetCurrentDirectory(m_Scratch.Path().c_str());
        SetPersistentManager(&m_Manager);
        dynamic_array<core::string> paths(kMemTempAlloc);
        // The one build scene, and so the one LoadFirstScene takes; its objects are the ones
        // written to "level0".
        paths.push_back(core::string("Assets/Board.trelm"));
        GetSceneManager().SetBuildScenes(paths);
    }
    void TearDown() override
    {
        // Loading ends and the world's objects go while the read manager and file system still
        // exist.
        EndSceneLoadingTest([] { GameObjectUtility::DestroyWorldObjects(); });
        // Leave the scratch folder before its member is destroyed, since some platforms refuse to
        // remove a current directory.
        SetCurrentDirectory(m_PreviousDirectory.c_str());
        DestroyAsyncReadManager();
        ReleaseFileSystem();
        ExportTest::Fixture::TearDown();
    }

    // level0: "Board" with its grid, the tile map child of columns x rows tiles, the tiles'
    // asset, and with cells one sprite-renderer child per tile, all at the board's origin.
    void WriteBoardScene(int columns, int rows, bool withCells, const GridSettings& grid = GridSettings())
    {
        // The scene is first built from live objects, then written, then destroyed, so what a test
        // finds later has come from the files.
        GameObject& board = GameObjectUtility::CreateGameObjectWithComponents("Board", "Transform", nullptr);
        ASSERT_NE(nullptr, AddGrid(board, grid));
        GameObject& asset = GameObjectUtility::CreateGameObjectWithComponents("Cell", "Transform", nullptr);
        TilemapSettings settings;
        // Tiles are listed row by row with x running fastest; 3 columns and 4 rows give 12 white
        // tiles that share one asset.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                settings.tiles.push_back(TileSettings{ Vector3Int(x, y, 0), asset.GetInstanceID(), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f) });
        Tilemap* tilemap = AddTilemap(board, settings);
        ASSERT_NE(nullptr, tilemap);
        std::vector<GameObject*> written = { &board, tilemap->GetGameObjectPtr(), &asset };
        // Without cells the condition fails at once and no sprite child is made.
        for (int i = 0; withCells && i < columns * rows; ++i)
        {
            GameObject& cell = GameObjectUtility::CreateGameObjectWithComponents("Piece", "Transform", "SpriteRenderer", nullptr);
            // Parented after the tile map was added, so the tile map stays child 0 and the cells
            // follow from child 1. The layout test relies on this order.
            cell.GetTransformPtr()->SetParent(board.GetTransformPtr());
            written.push_back(&cell);
        }
        DataFolderWriter writer(m_Scratch.Path().c_str());
        for (GameObject* gameObject : written)
        {
            // A game object and its components are separate objects to the writer, so both are
            // added, and to the same file.
            writer.Add(*gameObject, "level0");
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                writer.Add(*gameObject->GetComponentPtrAtIndex(i), "level0");
        }
        ASSERT_TRUE(writer.Write());
        // Destroying the board takes its children along, the tile map and cells included. The
        // asset is no child of it and needs its own call. Without both, the searches after the
        // load would find the originals too.
        GameObjectUtility::DestroyObjectFully(&board);
        GameObjectUtility::DestroyObjectFully(&asset);
    }

    // Returns nothing because gtest's ASSERT macros can only be used in a void function.
    void LoadBoardScene()
    {
        // Capturing starts before the load, so a message logged at any point of it fails the test
        // below.
        TestLogCapture log;
        LoadSceneOperation* operation = GetSceneManager().LoadFirstScene(false);
        ASSERT_NE(nullptr, operation);
        // A steady clock keeps the limit right even if the system time is changed during the load.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // No player loop runs in a test, so this loop drives the preload manager until the
        // operation is done or the time is up.
        while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
            GetPreloadManager().UpdatePreloading();
        ASSERT_TRUE(operation->IsDone()) << "the load did not finish in 20 s";
        EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.Messages()[0] : "");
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
    WriteBoardScene(3, 4, false);
    LoadBoardScene();

    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(Tilemap::GetTypeStatic(), found);
    // Exactly one map: the one that was written has been destroyed, so this is the loaded one.
    ASSERT_EQ(1u, found.size());
    Tilemap& tilemap = *static_cast<Tilemap*>(found[0]);
    ASSERT_EQ(12u, tilemap.GetTiles().size()) << "the builder's tiles, loaded";
    ASSERT_NE(nullptr, tilemap.GetGameObject().GetTransformPtr()->GetParent());
    EXPECT_STREQ("Board", tilemap.GetGameObject().GetTransformPtr()->GetParent()->GetGameObject().GetName());

    auto setColor = Resolve<SetColorInjected>("TrelmEngine.Tilemaps.Tilemap::SetColor_Injected(TrelmEngine.Vector3Int&,TrelmEngine.Color&)");
    auto clearAllTiles = Resolve<ClearAllTilesCall>("TrelmEngine.Tilemaps.Tilemap::ClearAllTiles()");
    ASSERT_NE(nullptr, setColor);
    ASSERT_NE(nullptr, clearAllTiles);
    Tarnix::Object* self = WrapperOf(&tilemap);
    const ColorRGBAf light(0.9f, 0.9f, 0.9f, 1.0f), dark(0.2f, 0.2f, 0.3f, 1.0f);
    // No tile is set here; the colours replace the white that came with the loaded tiles.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const Vector3Int cell(x, y, 0);
            setColor(self, &cell, (x + y) % 2 == 0 ? &light : &dark);
        }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const ColorRGBAf* color = tilemap.GetTileColor(Vector3Int(x, y, 0));
            ASSERT_NE(nullptr, color);
            // Green is 0.9 or 0.2 here and 1.0 in the loaded white, so a call that changed nothing
            // would fail for either colour.
            EXPECT_EQ((x + y) % 2 == 0 ? light.g : dark.g, color->g) << x << "," << y;
        }
    clearAllTiles(self);
    EXPECT_TRUE(tilemap.GetTiles().empty());
}

// The game's 10 x 20 board: a behaviour on the board lays the sprite cells out on the grid's
// cells (size 0.8, gap 0.04), colours the tiles as a checkerboard and tints one cell, all through
// the script API.
TEST_F(TilemapSceneExportTests, ABehaviourLaysOutColoursAndTintsTheBuildersBoard)
{
    // The distance from one cell to the next is size plus gap, 0.8 + 0.04 = 0.84.
    GridSettings grid;
    grid.cellSize = Vector3f(0.8f, 0.8f, 1.0f);
    grid.cellGap = Vector3f(0.04f, 0.04f, 0.0f);
    WriteBoardScene(10, 20, true, grid);
    LoadBoardScene();
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(Grid::GetTypeStatic(), found);
    ASSERT_EQ(1u, found.size());
    GameObject& board = static_cast<Grid*>(found[0])->GetGameObject();
    ASSERT_EQ(201, board.GetTransformPtr()->GetChildrenCount()) << "the tile map and 200 cells";

    namespace TM = TrelmEngine::Tilemaps;
    // Dark goes on even sums in this test, the reverse of the one above.
    const TrelmEngine::Color dark{0.2f, 0.2f, 0.3f, 1}, light{0.8f, 0.8f, 0.9f, 1}, tint{1, 0.5f, 0, 1};
    // Installed before the behaviour is added, because it runs during AddComponent. It captures
    // the test's locals by reference, so it must not stay installed after they are gone.
    ExportTest::Receiver::s_OnAwake = [&](ExportTest::Receiver& behaviour) {
        // The grid sits on the behaviour's own object and is asked for by its script base class,
        // while the tile map sits on a child.
        auto* layout = behaviour.GetComponent<TrelmEngine::GridLayout>();
        auto* tilemap = behaviour.GetComponentInChildren<TM::Tilemap>();
        ASSERT_NE(nullptr, layout);
        ASSERT_NE(nullptr, tilemap);
        TrelmEngine::Transform* root = behaviour.GetTransform();
        // Counts sprite cells, not children, so the tile map child does not shift the numbering.
        int32_t cell = 0;
        for (int32_t i = 0; i < root->GetChildCount(); ++i)
        {
            TrelmEngine::Transform* child = root->GetChild(i);
            auto* renderer = child->GetComponent<TrelmEngine::SpriteRenderer>();
            if (renderer == nullptr)
                continue;
            // Ten columns to a row: cell 37 becomes (7, 3), and cell 199 becomes (9, 19).
            const TrelmEngine::Vector3Int position{cell % 10, cell / 10, 0};
            // The board stands at the origin, so cell (7, 3) lands at 7 x 0.84 = 5.88 and 3 x 0.84
            // = 2.52.
            child->SetPosition(layout->CellToWorld(position));
            tilemap->SetColor(position, (position.x + position.y) % 2 == 0 ? dark : light);
            // The last cell, number 199, is the single one to be tinted.
            if (position.x == 9 && position.y == 19)
                renderer->SetColor(tint);
            ++cell;
        }
    };
    core::string error;
    ASSERT_NE(nullptr, GameObjectUtility::AddComponent(board, MonoBehaviour::GetTypeStatic(), ExportTest::Receiver::StaticClass(), &error)) << error.c_str();
    // The hook is static, so it is cleared before a later Receiver could run it with dead
    // references.
    ExportTest::Receiver::s_OnAwake = nullptr;

    // The cells in child order after the tile map: cell i at (i % 10, i / 10), 0.84 apart.
    const Tilemap& tilemap = *static_cast<Tilemap*>(board.GetTransformPtr()->GetChild(0).GetGameObject().FindComponentByTypeIndex(Tilemap::GetTypeStatic()));
    for (int i = 0; i < 200; ++i)
    {
        // Child 0 is the tile map, so cell i is child i + 1.
        Transform& child = board.GetTransformPtr()->GetChild(i + 1);
        const Vector3f position = child.GetPosition();
        const int x = i % 10, y = i / 10;
        // Compared with a tolerance, as 0.84 has no exact float value and the two sides may round
        // differently.
        EXPECT_NEAR(x * 0.84f, position.x, 1e-5f) << x << "," << y;
        EXPECT_NEAR(y * 0.84f, position.y, 1e-5f) << x << "," << y;
        const ColorRGBAf* colour = tilemap.GetTileColor(Vector3Int(x, y, 0));
        ASSERT_NE(nullptr, colour);
        // Blue is 0.3 for dark and 0.9 for light, and neither equals the 1.0 that was loaded.
        EXPECT_EQ((x + y) % 2 == 0 ? dark.b : light.b, colour->b) << x << "," << y;
        const SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(child.GetGameObject().FindComponentByTypeIndex(SpriteRenderer::GetTypeStatic()));
        // The other 199 sprites keep their white, which shows that colouring a tile leaves the
        // sprite on the same cell alone.
        EXPECT_EQ(i == 199 ? ColorRGBAf(1, 0.5f, 0, 1) : ColorRGBAf(1, 1, 1, 1), renderer.GetColor()) << i;
    }
}
