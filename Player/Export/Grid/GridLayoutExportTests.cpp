// The grid's cell-to-world call, resolved by its full signature as script code resolves it.
#include "Player/Export/Grid/GridLayoutExport.h"

#include "Modules/Grid/Public/Grid.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Platform/Tarnix/Class.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Grid/GridLayout.h"

#include <gtest/gtest.h>

using ExportTest::RaisedBy;
using ExportTest::Resolve;

namespace
{
typedef void CellToWorldInjected(Tarnix::Object*, const Vector3Int*, Vector3f*);
const char* const kCellToWorld = "TrelmEngine.GridLayout::CellToWorld_Injected(TrelmEngine.Vector3Int&,TrelmEngine.Vector3&)";

struct GridLayoutExportTests : ExportTest::Fixture
{
    // The game's board: a grid of 0.84 cells whose object the board moves to (-4.2, -9, 0).
    Grid& NewBoardGrid()
    {
        GameObject& board = NewGameObject("Board");
        board.GetTransformPtr()->SetPosition(Vector3f(-4.2f, -9.0f, 0.0f));
        Grid& grid = *static_cast<Grid*>(GameObjectUtility::AddComponent(board, Grid::GetTypeStatic()));
        grid.SetCellSize(Vector3f(0.84f, 0.84f, 1.0f));
        return grid;
    }
};
} // namespace

TEST_F(GridLayoutExportTests, CellToWorldGivesTheGridsWorldPointOfTheCell)
{
    Grid& grid = NewBoardGrid();
    auto cellToWorld = Resolve<CellToWorldInjected>(kCellToWorld);
    ASSERT_NE(nullptr, cellToWorld);
    // The top-right cell of the 10 x 20 body: (9 x 0.84 - 4.2, 19 x 0.84 - 9, 0).
    const Vector3Int cell(9, 19, 0);
    Vector3f world(0, 0, 0);
    cellToWorld(WrapperOf(&grid), &cell, &world);
    EXPECT_NEAR(3.36f, world.x, 1e-5f);
    EXPECT_NEAR(6.96f, world.y, 1e-5f);
    EXPECT_EQ(0.0f, world.z);
    EXPECT_EQ(grid.CellToWorld(cell), world);
}

TEST_F(GridLayoutExportTests, ANullOrDestroyedGridRaisesAndLeavesTheResultZero)
{
    Grid& grid = NewBoardGrid();
    Tarnix::Object* wrapper = WrapperOf(&grid);
    GameObjectUtility::DestroyObjectFully(&grid.GetGameObject());
    auto cellToWorld = Resolve<CellToWorldInjected>(kCellToWorld);
    for (Tarnix::Object* self : { wrapper, static_cast<Tarnix::Object*>(nullptr) })
    {
        // The cell's address is null: the call must refuse before it reads it.
        Vector3f world(0, 0, 0);
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { cellToWorld(self, nullptr, &world); }));
        EXPECT_EQ(Vector3f(0, 0, 0), world);
    }
}

TEST_F(GridLayoutExportTests, ScriptCodePlacesBoardCellsWithCellSizeAndGap)
{
    Grid& grid = NewBoardGrid();
    grid.SetCellSize(Vector3f(0.8f, 0.8f, 1.0f));
    grid.SetCellGap(Vector3f(0.04f, 0.04f, 0.0f));
    // The grid's wrapper is of the module's GridLayout class.
    Tarnix::Object* wrapper = WrapperOf(&grid);
    ASSERT_NE(nullptr, wrapper);
    ASSERT_TRUE(wrapper->GetClass()->HasParent(TrelmEngine::GridLayout::StaticClass()));
    auto* layout = static_cast<TrelmEngine::GridLayout*>(wrapper);
    // A cell steps by its size plus the gap: 0.84 across and up from the board's corner.
    const struct { TrelmEngine::Vector3Int cell; float x, y; } cases[] = {
        {{0, 0, 0}, -4.2f, -9.0f},
        {{9, 19, 0}, 9 * 0.84f - 4.2f, 19 * 0.84f - 9.0f},
    };
    for (const auto& c : cases)
    {
        const TrelmEngine::Vector3 world = layout->CellToWorld(c.cell);
        EXPECT_NEAR(c.x, world.x, 1e-5f) << c.cell.x << "," << c.cell.y;
        EXPECT_NEAR(c.y, world.y, 1e-5f) << c.cell.x << "," << c.cell.y;
        EXPECT_EQ(0.0f, world.z);
    }
    GameObjectUtility::DestroyObjectFully(&grid.GetGameObject());
    EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { layout->CellToWorld(TrelmEngine::Vector3Int{0, 0, 0}); }));
}
