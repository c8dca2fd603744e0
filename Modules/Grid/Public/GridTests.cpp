// The grid as a component: its setters and their notifications down the hierarchy (receivers
// that destroy things included), the world mapping through the transform, and the stored form
// with its repairs.
#include "Modules/Grid/Public/Grid.h"

#include "Modules/Grid/Public/GridTestTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
typedef std::vector<std::string> Received;

class GridTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GridDimensionsRecorder::s_Received.clear();
        GridDimensionsRecorder::s_OnMessage = nullptr;
    }

    void TearDown() override
    {
        GridDimensionsRecorder::s_OnMessage = nullptr;
        for (int32_t id : m_Roots)
            if (Object* root = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(root);
    }

    // An inactive game object with a transform under parent (a tracked root when null), a
    // recorder when asked and a grid when asked.
    GameObject& Make(const char* name, GameObject* parent, bool withGrid, bool withRecorder = true)
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        gameObject->SetName(name);
        Transform& transform = *static_cast<Transform*>(GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic()));
        if (parent != nullptr)
            transform.SetParent(parent->GetTransformPtr(), Transform::kLocalPositionStays);
        else
            m_Roots.push_back(gameObject->GetInstanceID());
        if (withGrid)
            GameObjectUtility::AddComponent(*gameObject, Grid::GetTypeStatic());
        if (withRecorder)
            GameObjectUtility::AddComponent(*gameObject, GridDimensionsRecorder::GetTypeStatic());
        return *gameObject;
    }

    static Grid& GridOf(GameObject& gameObject) { return *static_cast<Grid*>(gameObject.FindComponentByTypeIndex(Grid::GetTypeStatic())); }

    // Root (grid) { A { A1 }, B (enabled grid) { B1 }, C (disabled grid) { C1 } }, all with
    // recorders, active; nothing received yet.
    Grid& MakeNestedGrids()
    {
        GameObject& root = Make("Root", nullptr, true);
        GameObject& a = Make("A", &root, false);
        Make("A1", &a, false);
        GameObject& b = Make("B", &root, true);
        Make("B1", &b, false);
        GameObject& c = Make("C", &root, true);
        Make("C1", &c, false);
        root.Activate();
        GridOf(c).SetEnabled(false);
        GridDimensionsRecorder::s_Received.clear();
        return GridOf(root);
    }

    static Received TakeReceived()
    {
        Received received;
        received.swap(GridDimensionsRecorder::s_Received);
        return received;
    }

    std::vector<int32_t> m_Roots;
};

bool SameBits(const Vector3f& a, const Vector3f& b)
{
    return std::memcmp(&a, &b, sizeof(Vector3f)) == 0;
}
} // namespace

TEST_F(GridTests, ResetGivesTheDefaults)
{
    Grid& grid = GridOf(Make("Root", nullptr, true));
    EXPECT_EQ(Vector3f(1, 1, 1), grid.GetCellSize());
    EXPECT_EQ(Vector3f(0, 0, 0), grid.GetCellGap());
    EXPECT_EQ(GridLayout::kRectangle, grid.GetCellLayout());
    EXPECT_EQ(GridLayout::kXYZ, grid.GetCellSwizzle());
    EXPECT_TRUE(grid.GetEnabled());
}

TEST_F(GridTests, SettersClampRefuseAndNotify)
{
    GameObject& root = Make("Root", nullptr, true);
    root.Activate();
    Grid& grid = GridOf(root);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    TakeReceived();

    grid.SetCellSize(Vector3f(-1, 2, 3));
    EXPECT_EQ(Vector3f(0, 2, 3), grid.GetCellSize());
    EXPECT_EQ(Received{ "Root" }, TakeReceived());

    grid.SetCellSize(Vector3f(1, 1, 1));
    grid.SetCellGap(Vector3f(-2, 0.5f, -0.25f));
    EXPECT_EQ(Vector3f(-1, 0.5f, -0.25f), grid.GetCellGap()); // no closer than -size
    grid.SetCellSize(Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(Vector3f(-1, 0.5f, -0.25f), grid.GetCellGap()); // the size setter leaves the gap
    EXPECT_EQ(3u, TakeReceived().size());

    // A non-finite component: nothing stored, nothing sent.
    grid.SetCellSize(Vector3f(1, nan, 1));
    grid.SetCellGap(Vector3f(inf, 0, 0));
    grid.SetCellGap(Vector3f(0, 0, -inf));
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0.5f), grid.GetCellSize());
    EXPECT_EQ(Vector3f(-1, 0.5f, -0.25f), grid.GetCellGap());
    EXPECT_TRUE(TakeReceived().empty());

    // Switching to hexagon clears the gap; a gap set there is refused with a warning, cleared
    // and still notified.
    grid.SetCellLayout(GridLayout::kHexagon);
    EXPECT_EQ(Vector3f(0, 0, 0), grid.GetCellGap());
    EXPECT_EQ(Received{ "Root" }, TakeReceived());
    {
        TestLogCapture log;
        grid.SetCellGap(Vector3f(0.5f, 0.5f, 0));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("SetCellGap is not supported in Hexagon layout", log.Messages()[0]);
        EXPECT_EQ("Modules/Grid/Public/Grid", log.Files()[0]);
        EXPECT_EQ(grid.GetInstanceID(), log.InstanceIDs()[0]);
    }
    EXPECT_EQ(Vector3f(0, 0, 0), grid.GetCellGap());
    EXPECT_EQ(Received{ "Root" }, TakeReceived());

    // The same layout again: nothing. A number outside 0-3: a warning, the layout kept,
    // nothing sent.
    grid.SetCellLayout(GridLayout::kHexagon);
    EXPECT_TRUE(TakeReceived().empty());
    for (int32_t refused : { 9, 4, -1 })
    {
        TestLogCapture log;
        grid.SetCellLayout(refused);
        ASSERT_EQ(1u, log.Count()) << refused;
        EXPECT_EQ("SetCellLayout: " + std::to_string(refused) + " is not a cell layout (0 to 3); the layout stays 1", log.Messages()[0]);
        EXPECT_EQ(GridLayout::kHexagon, grid.GetCellLayout());
    }
    EXPECT_TRUE(TakeReceived().empty());

    // A swizzle is stored and sent (the same one too); one outside 0-5 is refused like a layout.
    grid.SetCellSwizzle(GridLayout::kZYX);
    grid.SetCellSwizzle(GridLayout::kZYX);
    EXPECT_EQ(GridLayout::kZYX, grid.GetCellSwizzle());
    EXPECT_EQ((Received{ "Root", "Root" }), TakeReceived());
    for (int32_t refused : { 6, 9, -1 })
    {
        TestLogCapture log;
        grid.SetCellSwizzle(refused);
        ASSERT_EQ(1u, log.Count()) << refused;
        EXPECT_EQ("SetCellSwizzle: " + std::to_string(refused) + " is not a cell swizzle (0 to 5); the swizzle stays 5", log.Messages()[0]);
        EXPECT_EQ(GridLayout::kZYX, grid.GetCellSwizzle());
    }
    EXPECT_TRUE(TakeReceived().empty());
}

// A disabled nested grid and its subtree hear the change; an enabled one speaks for its own
// subtree and is skipped with it.
TEST_F(GridTests, NotificationSkipsEnabledNestedGridsOnly)
{
    Grid& grid = MakeNestedGrids();
    grid.SetCellSwizzle(GridLayout::kXZY);
    EXPECT_EQ((Received{ "Root", "A", "A1", "C", "C1" }), TakeReceived());

    // Enabling and disabling notify even when nothing changed; disabling also leaves the
    // manager, which notifies too. Deactivating the object leaves the manager.
    grid.SetEnabled(true);
    EXPECT_EQ(5u, TakeReceived().size());
    grid.SetEnabled(false);
    EXPECT_EQ(10u, TakeReceived().size());
    grid.SetEnabled(true);
    TakeReceived();
    grid.GetGameObject().SetActive(false);
    EXPECT_EQ(5u, TakeReceived().size());
}

TEST_F(GridTests, AwakeFromLoadNotifiesForPropertyChangesAndCreationOnly)
{
    Grid& grid = GridOf(Make("Root", nullptr, true));
    const struct
    {
        int mode;
        size_t sent;
    } rows[] = { { 0, 1 }, { 4, 1 }, { 16, 1 }, { 20, 1 }, { 3, 0 }, { 8, 0 }, { 1, 0 } };
    for (const auto& row : rows)
    {
        TakeReceived();
        grid.AwakeFromLoad(row.mode);
        EXPECT_EQ(row.sent, TakeReceived().size()) << "mode " << row.mode;
    }
}

// Receivers destroy what the walk has not reached, what it stands on, and the grid itself.
TEST_F(GridTests, ReceiversThatDestroyObjectsStopOnlyWhatTheyDestroyed)
{
    Grid& grid = MakeNestedGrids();
    GridDimensionsRecorder::s_OnMessage = [](GridDimensionsRecorder& recorder) {
        if (std::string(recorder.GetName()) != "A")
            return;
        GameObject& a = recorder.GetGameObject();
        Transform& root = *a.GetTransformPtr()->GetParent();
        Transform& c1 = root.GetChild(2).GetChild(0);
        GameObjectUtility::DestroyObjectFully(&c1.GetGameObject());
        GameObjectUtility::DestroyObjectFully(&a); // with A1, before its turn
    };
    grid.SetCellSize(Vector3f(2, 2, 2));
    EXPECT_EQ((Received{ "Root", "A", "C" }), TakeReceived());

    // The grid's own game object, destroyed by its first receiver. The destruction takes the
    // grid out of its manager, which notifies what is still there (Root, then C); the walk of
    // the setter's notification ends with its game object.
    bool destroyed = false;
    GridDimensionsRecorder::s_OnMessage = [&destroyed](GridDimensionsRecorder& recorder) {
        if (std::string(recorder.GetName()) == "Root" && !destroyed)
        {
            destroyed = true;
            GameObjectUtility::DestroyObjectFully(&recorder.GetGameObject());
        }
    };
    const int32_t gridID = grid.GetInstanceID();
    grid.SetCellGap(Vector3f(0.5f, 0, 0));
    EXPECT_EQ((Received{ "Root", "Root", "C" }), TakeReceived());
    EXPECT_EQ(nullptr, Object::IDToPointer(gridID));
}

// Disabling sends twice (leaving the manager, then the setter); the first receiver destroys
// the grid, and the setter must not touch it afterwards.
TEST_F(GridTests, DisablingAGridThatAReceiverDestroys)
{
    Grid& grid = MakeNestedGrids();
    GridDimensionsRecorder::s_OnMessage = [](GridDimensionsRecorder& recorder) {
        if (std::string(recorder.GetName()) == "Root")
            GameObjectUtility::DestroyObjectFully(&recorder.GetGameObject());
    };
    const int32_t gridID = grid.GetInstanceID();
    grid.SetEnabled(false);
    EXPECT_EQ(Received{ "Root" }, TakeReceived());
    EXPECT_EQ(nullptr, Object::IDToPointer(gridID));
}

TEST_F(GridTests, IdentityTransformMapsCellsAndPointsAsTheLayoutDoes)
{
    GameObject& root = Make("Root", nullptr, true, false);
    root.Activate();
    Grid& grid = GridOf(root);
    EXPECT_EQ(Vector3f(2, 3, 0), grid.CellToWorld(Vector3Int(2, 3, 0)));
    EXPECT_EQ(Vector3Int(-1, 0, 0), grid.WorldToCell(Vector3f(-0.5f, 0.2f, 0)));
}

// Parent scaled (2, 2, 1), turned 90 degrees about z and moved (5, 0, 0); the grid's own object
// sits at (1, 0, 0) in it. CellToWorld is the transform's TransformPoint of CellToLocal, for
// every layout, and WorldToCell brings the cell back.
TEST_F(GridTests, WorldMappingGoesThroughTheTransformHierarchy)
{
    GameObject& parent = Make("Parent", nullptr, false, false);
    GameObject& child = Make("Board", &parent, true, false);
    parent.Activate();
    Transform& parentTransform = *parent.GetTransformPtr();
    parentTransform.SetLocalScale(Vector3f(2, 2, 1));
    parentTransform.SetLocalRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    parentTransform.SetLocalPosition(Vector3f(5, 0, 0));
    Transform& gridTransform = *child.GetTransformPtr();
    gridTransform.SetLocalPosition(Vector3f(1, 0, 0));
    Grid& grid = GridOf(child);

    // Cell (1, 0, 0) is local (2, 0, 0) of the parent: scaled to (4, 0, 0), turned to (0, 4, 0).
    const Vector3f world = grid.CellToWorld(Vector3Int(1, 0, 0));
    EXPECT_NEAR(5.0f, world.x, 1e-5f);
    EXPECT_NEAR(4.0f, world.y, 1e-5f);
    EXPECT_NEAR(0.0f, world.z, 1e-5f);

    const struct
    {
        int32_t layout;
        Vector3f size;
        int32_t swizzle;
    } grids[] = {
        { GridLayout::kRectangle, Vector3f(0.84f, 0.84f, 1), GridLayout::kXYZ },
        { GridLayout::kHexagon, Vector3f(1, 1, 1), GridLayout::kXYZ },
        { GridLayout::kIsometric, Vector3f(1, 0.5f, 1), GridLayout::kXYZ },
        { GridLayout::kIsometricZAsY, Vector3f(1, 0.5f, 1), GridLayout::kYXZ },
    };
    const Vector3Int cells[] = { Vector3Int(0, 0, 0), Vector3Int(9, 19, 0), Vector3Int(-3, 4, 0), Vector3Int(2, -5, 1) };
    for (const auto& values : grids)
    {
        grid.SetCellLayout(values.layout);
        grid.SetCellSize(values.size);
        grid.SetCellSwizzle(values.swizzle);
        for (const Vector3Int& cell : cells)
        {
            const Vector3f mapped = grid.CellToWorld(cell);
            EXPECT_TRUE(SameBits(gridTransform.TransformPoint(grid.CellToLocal(cell)), mapped)) << "layout " << values.layout;
            EXPECT_TRUE(SameBits(gridTransform.InverseTransformPoint(mapped), grid.WorldToLocal(mapped)));
            EXPECT_EQ(cell, grid.WorldToCell(mapped)) << "layout " << values.layout;
        }
    }
}

TEST_F(GridTests, StoredFieldsFollowTheBehaviourPartWithTheirTypeTree)
{
    Grid& grid = *CreateObjectFromCode<Grid>();
    grid.SetCellSize(Vector3f(0.84f, 0.84f, 1));
    grid.SetCellGap(Vector3f(0.1f, -0.2f, 0));
    grid.SetCellLayout(GridLayout::kIsometric);
    grid.SetCellSwizzle(GridLayout::kYZX);

    const std::string tree = DescribeObjectTypeTree(grid);
    for (const char* line : { "  Vector3f m_CellSize 12 #", "  Vector3f m_CellGap 12 #", "  int m_CellLayout 4 #", "  int m_CellSwizzle 4 #" })
        EXPECT_NE(std::string::npos, tree.find(line)) << line << " in\n" << tree;
    EXPECT_NE(std::string::npos, tree.find("m_CellSize 12 #5 v1 meta=a00000\n    float x 4 #6 v1 meta=a00000")) << tree;
    EXPECT_NE(std::string::npos, tree.find("int m_CellSwizzle 4 #14 v1 meta=800000\n")) << tree;
    EXPECT_LT(tree.find("m_Enabled"), tree.find("m_CellSize"));

    // After the behaviour part (reference 12 bytes, enabled flag padded to 4): 3 + 3 floats,
    // two int32, no padding.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(grid, bytes, 0);
    ASSERT_EQ(16u + 32u, bytes.size());
    float floats[6];
    int32_t ints[2];
    std::memcpy(floats, bytes.data() + 16, sizeof(floats));
    std::memcpy(ints, bytes.data() + 40, sizeof(ints));
    EXPECT_EQ(0.84f, floats[0]);
    EXPECT_EQ(-0.2f, floats[4]);
    EXPECT_EQ(GridLayout::kIsometric, ints[0]);
    EXPECT_EQ(GridLayout::kYZX, ints[1]);

    // Read back by the stream reader and by the type-tree-checked reader.
    Grid& streamed = *CreateObjectFromCode<Grid>();
    DeserializeObjectFromBytes(streamed, bytes, 0);
    Grid& checked = *CreateObjectFromCode<Grid>();
    Stored stored = Store(grid, "Grid");
    CheckedReadInto(checked, stored);
    for (Grid* read : { &streamed, &checked })
    {
        EXPECT_EQ(grid.GetCellSize(), read->GetCellSize());
        EXPECT_EQ(grid.GetCellGap(), read->GetCellGap());
        EXPECT_EQ(grid.GetCellLayout(), read->GetCellLayout());
        EXPECT_EQ(grid.GetCellSwizzle(), read->GetCellSwizzle());
    }

    // A record cut inside the grid part is refused by the reader.
    bytes.resize_uninitialized(44);
    Grid& truncated = *CreateObjectFromCode<Grid>();
    {
        TestLogCapture log;
        DeserializeObjectFromBytes(truncated, bytes, 0);
        ASSERT_LE(1u, log.Count());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("[Position out of bounds!]")) << log.Messages()[0];
        EXPECT_EQ("Error while reading serialized data.", log.Messages().back());
    }
    for (Grid* made : { &grid, &streamed, &checked, &truncated })
        Object::DestroyObject(made);
}

// Loaded values pass the repair: the values stored, what the repair leaves.
TEST_F(GridTests, LoadedValuesAreRepaired)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct Row
    {
        const char* what;
        Vector3f size, gap;
        int32_t layout, swizzle;
        Vector3f repairedSize, repairedGap;
        int32_t repairedLayout, repairedSwizzle;
    } rows[] = {
        { "gap below -size", Vector3f(1, 1, 1), Vector3f(-2, 0, 0), 0, 0, Vector3f(1, 1, 1), Vector3f(-1, 0, 0), 0, 0 },
        { "layout 7, swizzle 9", Vector3f(1, 1, 1), Vector3f(0, 0, 0), 7, 9, Vector3f(1, 1, 1), Vector3f(0, 0, 0), 0, 0 },
        { "negative layout and swizzle", Vector3f(1, 1, 1), Vector3f(0, 0, 0), -1, -3, Vector3f(1, 1, 1), Vector3f(0, 0, 0), 0, 0 },
        { "hexagon drops its gap", Vector3f(1, 1, 1), Vector3f(0.5f, 0.5f, 0), 1, 5, Vector3f(1, 1, 1), Vector3f(0, 0, 0), 1, 5 },
        { "non-finite size", Vector3f(2, nan, 2), Vector3f(-0.5f, 0, 0), 2, 0, Vector3f(1, 1, 1), Vector3f(-0.5f, 0, 0), 2, 0 },
        // The size is fixed first, so the gap is held to the repaired size.
        { "negative size", Vector3f(-1, 2, 3), Vector3f(-0.5f, -3, 0), 0, 0, Vector3f(0, 2, 3), Vector3f(0, -2, 0), 0, 0 },
        { "non-finite gap", Vector3f(1, 1, 1), Vector3f(0, inf, 0.5f), 3, 2, Vector3f(1, 1, 1), Vector3f(0, 0, 0), 3, 2 },
    };
    Grid& source = *CreateObjectFromCode<Grid>();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(source, bytes, 0);
    ASSERT_EQ(48u, bytes.size());
    for (const Row& row : rows)
    {
        std::memcpy(bytes.data() + 16, &row.size, 12);
        std::memcpy(bytes.data() + 28, &row.gap, 12);
        std::memcpy(bytes.data() + 40, &row.layout, 4);
        std::memcpy(bytes.data() + 44, &row.swizzle, 4);
        Grid& loaded = *CreateObjectFromCode<Grid>();
        DeserializeObjectFromBytes(loaded, bytes, 0);
        loaded.CheckConsistency();
        EXPECT_EQ(row.repairedSize, loaded.GetCellSize()) << row.what;
        EXPECT_EQ(row.repairedGap, loaded.GetCellGap()) << row.what;
        EXPECT_EQ(row.repairedLayout, loaded.GetCellLayout()) << row.what;
        EXPECT_EQ(row.repairedSwizzle, loaded.GetCellSwizzle()) << row.what;
        Object::DestroyObject(&loaded);
    }
    Object::DestroyObject(&source);
}
