// The grid writer: refused settings, and a board grid written into a scene file read back by the
// player's reader.
#include "Tools/DataBuilder/GridWriter.h"

#include "Modules/Grid/Public/Grid.h"
#include "Modules/Grid/Public/GridTestTypes.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

// Each row breaks one rule of CheckGridSettings and keeps the other fields acceptable, so the
// reason returned can only come from that rule. AddGrid must then refuse the same settings with
// the same reason.
TEST(GridWriterTests, SettingsTheGridWouldChangeAreRefusedAndNothingIsAdded)
{
    const float nan = std::nanf("");
    // A gap of 0.1 is fine by itself; it is the hexagon layout that makes it refused.
    GridSettings hexagonWithGap;
    hexagonWithGap.cellLayout = 1;
    hexagonWithGap.cellGap = Vector3f(0.1f, 0, 0);
    GridSettings layout;
    layout.cellLayout = 4;
    GridSettings swizzle;
    // A negative value covers the unsigned comparison, as the layout's 4 covers the first value
    // past the upper end.
    swizzle.cellSwizzle = -1;
    GridSettings size;
    size.cellSize = Vector3f(1, -0.5f, 1);
    GridSettings notFinite;
    notFinite.cellSize = Vector3f(1, nan, 1);
    GridSettings gap;
    // The gap is negative beyond the cell: -0.75 lies below -0.5. The smaller size matters, as
    // -0.75 would pass with the default size of 1.
    gap.cellSize = Vector3f(0.5f, 0.5f, 0.5f);
    gap.cellGap = Vector3f(0, -0.75f, 0);
    const struct
    {
        GridSettings settings;
        const char* reason;
    } rows[] = {
        { layout, "the cell layout 4 is not 0 to 3" },
        { swizzle, "the cell swizzle -1 is not 0 to 5" },
        { size, "the cell size must be finite and not negative" },
        { notFinite, "the cell size must be finite and not negative" },
        { gap, "the cell gap must be finite and no less than minus the cell size" },
        { hexagonWithGap, "a hexagon grid takes no cell gap" },
    };
    GameObject& board = GameObjectUtility::CreateGameObjectWithComponents("Board", "Transform", nullptr);
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.reason, std::string(CheckGridSettings(row.settings).c_str()));
        // A new capture for each row, so the count of one below belongs to this row's refusal
        // alone.
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddGrid(board, row.settings));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("The grid of 'Board' is not written: ") + row.reason, log.Messages()[0]);
    }
    // One board went through all the rows, so a grid added by any of them would still be found
    // here.
    EXPECT_EQ(nullptr, board.FindComponentByTypeIndex(Grid::GetTypeStatic()));
    EXPECT_TRUE(CheckGridSettings(GridSettings()).empty());
    GameObjectUtility::DestroyObjectFully(&board);
}

// Each setter of the new grid sends its change notice; a receiver that destroys the board (and
// the grid with it) ends the write there, and no later setter runs on the freed grid.
TEST(GridWriterTests, AReceiverThatDestroysTheGridEndsTheWriteWithAnError)
{
    GridSettings settings;
    settings.cellSize = Vector3f(2, 2, 1);
    settings.cellLayout = 2;
    settings.cellSwizzle = 1;
    // The rows stop the write at different steps: the first after the first setter, the second
    // only after size and gap went through and the layout is set.
    const struct
    {
        const char* when;
        std::function<bool(const Grid&)> destroys;
    } rows[] = {
        { "the cell size's notice", [](const Grid& grid) { return grid.GetCellSize().x == 2; } },
        { "the layout's notice", [](const Grid& grid) { return grid.GetCellLayout() == 2; } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.when);
        GameObject& board = GameObjectUtility::CreateGameObjectWithComponents("Board", "Transform", "GridDimensionsRecorder", nullptr);
        const int32_t boardID = board.GetInstanceID();
        // Limits the destruction to one call, even if a further notice arrives while the board is
        // being torn down.
        bool destroyed = false;
        // The callback is static but captures this iteration's locals by reference, so it has to
        // be cleared before they go out of scope.
        GridDimensionsRecorder::s_OnMessage = [&](GridDimensionsRecorder& recorder) {
            GameObject& gameObject = recorder.GetGameObject();
            const Grid* grid = static_cast<const Grid*>(gameObject.FindComponentByTypeIndex(Grid::GetTypeStatic()));
            if (!destroyed && grid != nullptr && row.destroys(*grid))
            {
                destroyed = true;
                GameObjectUtility::DestroyObjectFully(&gameObject);
            }
        };
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddGrid(board, settings));
        GridDimensionsRecorder::s_OnMessage = nullptr;
        GridDimensionsRecorder::s_Received.clear();
        EXPECT_TRUE(destroyed);
        // The board is looked up by its ID, since the reference dangles once the receiver has
        // destroyed it.
        EXPECT_EQ(nullptr, Object::IDToPointer(boardID));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("The grid of 'Board' is not written: a receiver of its change notice destroyed it"), log.Messages()[0]);
    }
}

// Writes a board, its transform and its grid to bytes, destroys them, and reads the grid back into
// a new object. All four settings differ from GridSettings' defaults, so a field that is lost on
// the way shows up.
TEST(GridWriterTests, ABoardGridReadsBackFromItsSceneFile)
{
    GameObject& board = GameObjectUtility::CreateGameObjectWithComponents("Board", "Transform", nullptr);
    GridSettings settings;
    settings.cellSize = Vector3f(0.84f, 0.84f, 1);
    // The negative gap is within bounds, -0.1 against a cell of 0.84, and so has to survive the
    // round trip unchanged.
    settings.cellGap = Vector3f(0.02f, -0.1f, 0);
    settings.cellLayout = 3;
    settings.cellSwizzle = 2;
    Grid* grid = AddGrid(board, settings);
    ASSERT_NE(nullptr, grid);

    WriteRemapper remapper;
    const int32_t level = remapper.AddFile("level0");
    // The components and the game object all get their place in level0 before the first AddObject,
    // so references among them can be resolved whichever is written first.
    for (int i = 0; i < board.GetComponentCount(); ++i)
        remapper.Assign(board.GetComponentPtrAtIndex(i)->GetInstanceID(), level);
    remapper.Assign(board.GetInstanceID(), level);
    SerializedFileWriter writer("/data/Data");
    {
        WriteReferenceScope scope(remapper, level, writer);
        writer.AddObject(board);
        writer.AddObject(*board.GetTransformPtr());
        // The grid is the third object added; the same number picks it out of the file in
        // ReadObject below.
        EXPECT_EQ(3, writer.AddObject(*grid));
    }
    WrittenFile file;
    ASSERT_TRUE(writer.Write(file.bytes));
    // The originals go before the file is opened, so what is read can only come from the written
    // bytes.
    GameObjectUtility::DestroyObjectFully(&board);

    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    ASSERT_EQ(3u, file->GetObjects().size());
    Grid& read = *CreateObjectFromCode<Grid>();
    const TypeTree* tree = nullptr;
    bool withTypeTree = true;
    file->ReadObject(3, 0, false, &tree, &withTypeTree, read);
    EXPECT_EQ(settings.cellSize, read.GetCellSize());
    EXPECT_EQ(settings.cellGap, read.GetCellGap());
    EXPECT_EQ(settings.cellLayout, read.GetCellLayout());
    EXPECT_EQ(settings.cellSwizzle, read.GetCellSwizzle());
    // The capture began before Open, so this covers opening the file as well as reading the grid.
    ExpectNothingLogged(log);
    Object::DestroyObject(&read);
}
