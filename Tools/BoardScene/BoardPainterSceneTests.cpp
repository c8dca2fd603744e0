// Game.BoardPainter on the board scene as the player gets it, inside the binding tests' engine:
// the scene's writer stores it into a data folder, the scene manager loads it, the painter joins
// the board and its Start lays the board out through the script API. What the player's capture
// cannot show is read back here: every cell's world point from the grid's CellToWorld (cell
// size and gap), every tile's colour in the checkerboard (no renderer draws tile maps) and the
// one tinted cell.
#include "Modules/Grid/Public/Grid.h"
#include "Modules/Tilemap/Public/Tilemap.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/SceneManager/SceneTestTeardown.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"
#include "Scripts/Game/BoardPainter.h"
#include "Scripts/Game/GameScriptsTestSupport.h"
#include "Tools/BoardScene/BoardScene.h"
#include "Tools/BoardScene/BoardSceneWriter.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace BoardScene;

struct BoardPainterSceneTests : EngineObjectsTest::Fixture
{
    void SetUp() override
    {
        Fixture::SetUp();
        RegisterGameScriptsForTests();
        CreateFileSystem();
        CreateAsyncReadManager();
        m_PreviousDirectory = GetCurrentDirectory().c_str();
        SetCurrentDirectory(m_Scratch.Path().c_str());
        SetPersistentManager(&m_Manager);
        m_AssetsBefore = SceneAssetIDs();
        dynamic_array<core::string> paths(kMemTempAlloc);
        paths.push_back(core::string("Assets/Board.trelm"));
        GetSceneManager().SetBuildScenes(paths);
    }
    void TearDown() override
    {
        EndSceneLoadingTest([this] {
            GameObjectUtility::DestroyWorldObjects();
            // The scene's assets are no world objects.
            for (int32_t id : SceneAssetIDs())
                if (std::find(m_AssetsBefore.begin(), m_AssetsBefore.end(), id) == m_AssetsBefore.end())
                    Object::DestroyObject(Object::IDToPointer(id));
        });
        SetCurrentDirectory(m_PreviousDirectory.c_str());
        DestroyAsyncReadManager();
        ReleaseFileSystem();
        Fixture::TearDown();
    }

    // The instance IDs of the objects of the kinds the scene's assets are.
    static std::vector<int32_t> SceneAssetIDs()
    {
        std::vector<int32_t> ids;
        for (const TypeRecord* type : { Sprite::GetTypeStatic(), Texture2D::GetTypeStatic(), Material::GetTypeStatic(), Shader::GetTypeStatic() })
        {
            dynamic_array<Object*> objects(kMemTempAlloc);
            Object::FindObjectsOfType(type, objects);
            for (Object* object : objects)
                ids.push_back(object->GetInstanceID());
        }
        return ids;
    }

    // The board scene into level0, all of it in the one file.
    void WriteScene()
    {
        DataFolderWriter writer(m_Scratch.Path().c_str());
        BoardSceneWriter scene;
        std::string error;
        ASSERT_TRUE(scene.AddTo(writer, "level0", nullptr, error)) << error;
        ASSERT_TRUE(writer.Write());
    }

    // The loaded "Board", with Game.BoardPainter added; Start runs in the next frame.
    GameObject* LoadBoardWithPainter()
    {
        TestLogCapture log;
        LoadSceneOperation* operation = GetSceneManager().LoadFirstScene(false);
        EXPECT_NE(nullptr, operation);
        if (operation == nullptr)
            return nullptr;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
            GetPreloadManager().UpdatePreloading();
        EXPECT_TRUE(operation->IsDone()) << "the load did not finish in 20 s";
        EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.Messages()[0] : "");
        dynamic_array<Object*> grids(kMemTempAlloc);
        Object::FindObjectsOfType(Grid::GetTypeStatic(), grids);
        EXPECT_EQ(1u, grids.size());
        if (grids.size() != 1)
            return nullptr;
        GameObject& board = static_cast<Grid*>(grids[0])->GetGameObject();
        core::string error;
        EXPECT_NE(nullptr, GameObjectUtility::AddComponent(board, MonoBehaviour::GetTypeStatic(), Game::BoardPainter::StaticClass(), &error)) << error.c_str();
        return &board;
    }

    // The painter's lines out of what the frame wrote to standard output.
    static std::vector<std::string> PainterLines(const std::string& output)
    {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("BoardPainter: ", 0) == 0)
                lines.push_back(line.substr(14));
        return lines;
    }

    ScratchFolder m_Scratch;
    PathNamePersistentManager m_Manager;
    std::string m_PreviousDirectory;
    std::vector<int32_t> m_AssetsBefore;
};

ColorRGBAf ToNative(const GameNames::BoardColour& c)
{
    return ColorRGBAf(c.r, c.g, c.b, c.a);
}
} // namespace

TEST_F(BoardPainterSceneTests, StartPlacesEveryCellColoursTheTilesAsACheckerboardAndTintsOneCell)
{
    WriteScene();
    ASSERT_FALSE(HasFatalFailure());
    GameObject* board = LoadBoardWithPainter();
    ASSERT_NE(nullptr, board);
    Transform& boardTransform = *board->GetTransformPtr();
    ASSERT_EQ(size_t(1 + kColumns * kRows), boardTransform.GetChildrenCount()) << "the tile map and 200 cells";
    const Tilemap* tilemap = static_cast<Tilemap*>(boardTransform.GetChild(0).GetGameObject().FindComponentByTypeIndex(Tilemap::GetTypeStatic()));
    ASSERT_NE(nullptr, tilemap);
    for (int i = 0; i < kColumns * kRows; ++i)
        ASSERT_EQ(Vector3f(kBoardX, kBoardY, 0), boardTransform.GetChild(i + 1).GetPosition()) << "before Start every cell waits at the origin";

    testing::internal::CaptureStdout();
    Frame();
    EXPECT_EQ(std::vector<std::string>({"cell (0, 0, 0) at (-4.2, -8.4, 0)", "cell (9, 19, 0) at (3.36, 7.56, 0)"}),
              PainterLines(testing::internal::GetCapturedStdout()));

    const float pitch = kCellSize + kCellGap;
    for (int i = 0; i < kColumns * kRows; ++i)
    {
        const int x = i % kColumns, y = i / kColumns;
        Transform& cell = boardTransform.GetChild(i + 1);
        EXPECT_NEAR(kBoardX + x * pitch, cell.GetPosition().x, 1e-5f) << x << "," << y;
        EXPECT_NEAR(kBoardY + y * pitch, cell.GetPosition().y, 1e-5f) << x << "," << y;
        EXPECT_EQ(0.0f, cell.GetPosition().z) << x << "," << y;
        const ColorRGBAf* colour = tilemap->GetTileColor(Vector3Int(x, y, 0));
        ASSERT_NE(nullptr, colour) << x << "," << y;
        EXPECT_EQ(ToNative((x + y) % 2 == 0 ? GameNames::kBoardDarkTile : GameNames::kBoardLightTile), *colour) << x << "," << y;
        const SpriteRenderer* renderer = static_cast<SpriteRenderer*>(cell.GetGameObject().FindComponentByTypeIndex(SpriteRenderer::GetTypeStatic()));
        ASSERT_NE(nullptr, renderer);
        const bool tinted = x == GameNames::kBoardTintedColumn && y == GameNames::kBoardTintedRow;
        EXPECT_EQ(tinted ? ToNative(GameNames::kBoardTint) : ColorRGBAf(1, 1, 1, 1), renderer->GetColor()) << x << "," << y;
    }
}

// A board whose tile map is gone before Start is left as it is, and the painter says why.
TEST_F(BoardPainterSceneTests, WithoutATileMapNothingIsPlacedAndThePainterSaysSo)
{
    WriteScene();
    ASSERT_FALSE(HasFatalFailure());
    GameObject* board = LoadBoardWithPainter();
    ASSERT_NE(nullptr, board);
    GameObjectUtility::DestroyObjectFully(&board->GetTransformPtr()->GetChild(0).GetGameObject());
    testing::internal::CaptureStdout();
    Frame();
    EXPECT_EQ(std::vector<std::string>({"no grid or no tile map on the board"}), PainterLines(testing::internal::GetCapturedStdout()));
    Transform& boardTransform = *board->GetTransformPtr();
    ASSERT_EQ(size_t(kColumns * kRows), boardTransform.GetChildrenCount());
    EXPECT_EQ(Vector3f(kBoardX, kBoardY, 0), boardTransform.GetChild(kColumns * kRows - 1).GetPosition());
}
