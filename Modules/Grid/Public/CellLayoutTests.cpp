// The four cell layouts and the swizzles as a grid answers them, with exact float results:
// every value below is what single-precision arithmetic gives for the layout's formula.
#include "Modules/Grid/Public/CellLayout.h"

#include "Modules/Grid/Public/Grid.h"
#include "Modules/Grid/Public/GridSwizzle.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Geometry/AABB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

static std::ostream& operator<<(std::ostream& out, const Vector3f& v)
{
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

static std::ostream& operator<<(std::ostream& out, const Vector3Int& v)
{
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

namespace
{
struct GridValues
{
    int32_t layout;
    Vector3f size;
    Vector3f gap;
    int32_t swizzle;
};

const Vector3f kUnit(1, 1, 1);
const Vector3f kNoGap(0, 0, 0);
const Vector3f kHalfHigh(1, 0.5f, 1);

// A grid without a game object: local space is world space, nothing is notified.
class DetachedGrid
{
public:
    explicit DetachedGrid(const GridValues& values) : m_Grid(*CreateObjectFromCode<Grid>())
    {
        m_Grid.SetCellSize(values.size);
        m_Grid.SetCellGap(values.gap);
        m_Grid.SetCellLayout(values.layout);
        m_Grid.SetCellSwizzle(values.swizzle);
    }
    ~DetachedGrid() { Object::DestroyObject(&m_Grid); }
    DetachedGrid(const DetachedGrid&) = delete;
    DetachedGrid& operator=(const DetachedGrid&) = delete;

    Grid* operator->() { return &m_Grid; }

private:
    Grid& m_Grid;
};

CellLayoutParams Params(int32_t layout, const Vector3f& size, const Vector3f& gap = kNoGap)
{
    return CellLayoutParams{ size, gap, layout, 0 };
}
} // namespace

// CellToLocal of a cell, and LocalToCell of the result back to the cell.
TEST(CellLayoutTests, CellToLocalPerLayoutAndSwizzleAndBack)
{
    const struct Row
    {
        const char* what;
        GridValues grid;
        Vector3Int cell;
        Vector3f local;
    } rows[] = {
        { "default", { GridLayout::kRectangle, kUnit, kNoGap, GridLayout::kXYZ }, Vector3Int(2, 3, 0), Vector3f(2, 3, 0) },
        // 3 x 1.1f is a tie between two floats and rounds to even: one ulp above 3.3f.
        { "rectangle with gap", { GridLayout::kRectangle, kUnit, Vector3f(0.1f, 0.1f, 0), GridLayout::kXYZ }, Vector3Int(2, 3, 0), Vector3f(2.2f, 3.3000002f, 0) },
        { "rectangle, negative cell", { GridLayout::kRectangle, Vector3f(2, 0.5f, 1), kNoGap, GridLayout::kXYZ }, Vector3Int(-3, -1, 4), Vector3f(-6, -0.5f, 4) },
        { "XZY", { GridLayout::kRectangle, kUnit, kNoGap, GridLayout::kXZY }, Vector3Int(1, 2, 3), Vector3f(1, 3, 2) },
        // One cell of size (1, 2, 4) swizzled six ways tells every axis apart.
        { "XYZ of (1, 2, 4)", { GridLayout::kRectangle, Vector3f(1, 2, 4), kNoGap, GridLayout::kXYZ }, Vector3Int(1, 1, 1), Vector3f(1, 2, 4) },
        { "XZY of (1, 2, 4)", { GridLayout::kRectangle, Vector3f(1, 2, 4), kNoGap, GridLayout::kXZY }, Vector3Int(1, 1, 1), Vector3f(1, 4, 2) },
        { "YXZ of (1, 2, 4)", { GridLayout::kRectangle, Vector3f(1, 2, 4), kNoGap, GridLayout::kYXZ }, Vector3Int(1, 1, 1), Vector3f(2, 1, 4) },
        { "YZX of (1, 2, 4)", { GridLayout::kRectangle, Vector3f(1, 2, 4), kNoGap, GridLayout::kYZX }, Vector3Int(1, 1, 1), Vector3f(2, 4, 1) },
        { "ZXY of (1, 2, 4)", { GridLayout::kRectangle, Vector3f(1, 2, 4), kNoGap, GridLayout::kZXY }, Vector3Int(1, 1, 1), Vector3f(4, 1, 2) },
        { "ZYX of (1, 2, 4)", { GridLayout::kRectangle, Vector3f(1, 2, 4), kNoGap, GridLayout::kZYX }, Vector3Int(1, 1, 1), Vector3f(4, 2, 1) },
        { "swizzle 9 is refused, XYZ stays", { GridLayout::kRectangle, Vector3f(1, 2, 4), kNoGap, 9 }, Vector3Int(1, 1, 1), Vector3f(1, 2, 4) },
        { "hexagon, odd row", { GridLayout::kHexagon, kUnit, kNoGap, GridLayout::kXYZ }, Vector3Int(0, 1, 0), Vector3f(0.5f, 0.75f, 0) },
        { "hexagon, row -1 is odd", { GridLayout::kHexagon, kUnit, kNoGap, GridLayout::kXYZ }, Vector3Int(0, -1, 0), Vector3f(0.5f, -0.75f, 0) },
        { "hexagon, even row", { GridLayout::kHexagon, Vector3f(2, 2, 1), kNoGap, GridLayout::kXYZ }, Vector3Int(-1, -2, 3), Vector3f(-2, -3, 3) },
        { "isometric", { GridLayout::kIsometric, kHalfHigh, kNoGap, GridLayout::kXYZ }, Vector3Int(1, 0, 0), Vector3f(0.5f, 0.25f, 0) },
        { "isometric, y", { GridLayout::kIsometric, kHalfHigh, kNoGap, GridLayout::kXYZ }, Vector3Int(2, 3, 1), Vector3f(-0.5f, 1.25f, 1) },
        { "isometric Z as Y", { GridLayout::kIsometricZAsY, kHalfHigh, kNoGap, GridLayout::kXYZ }, Vector3Int(0, 0, 1), Vector3f(0, 0.25f, 1) },
        { "isometric Z as Y, lifted", { GridLayout::kIsometricZAsY, kHalfHigh, kNoGap, GridLayout::kXYZ }, Vector3Int(1, 2, 2), Vector3f(-0.5f, 1.25f, 2) },
    };
    for (const Row& row : rows)
    {
        DetachedGrid grid(row.grid);
        EXPECT_EQ(row.local, grid->CellToLocal(row.cell)) << row.what;
        EXPECT_EQ(row.local, grid->CellToWorld(row.cell)) << row.what;
        EXPECT_EQ(row.cell, grid->LocalToCell(row.local)) << row.what;
    }
}

// A point within 1e-5 below a boundary belongs to the next cell; further below it does not.
TEST(CellLayoutTests, LocalToCellRoundsDownWithTheBoundaryEpsilon)
{
    const struct Row
    {
        GridValues grid;
        Vector3f local;
        Vector3Int cell;
    } rows[] = {
        { { GridLayout::kRectangle, kUnit, kNoGap, GridLayout::kXYZ }, Vector3f(-0.5f, 0.2f, 0), Vector3Int(-1, 0, 0) },
        { { GridLayout::kRectangle, kUnit, kNoGap, GridLayout::kXYZ }, Vector3f(0.999995f, 0, 0), Vector3Int(1, 0, 0) },
        { { GridLayout::kRectangle, kUnit, kNoGap, GridLayout::kXYZ }, Vector3f(0.99998f, -1.000005f, 1.999995f), Vector3Int(0, -1, 2) },
        { { GridLayout::kRectangle, kUnit, kNoGap, GridLayout::kXYZ }, Vector3f(-1.00002f, 0, 0), Vector3Int(-2, 0, 0) },
        // The corner of cell (1, 0) is at (0.5, 0.25): just below it, and further below.
        { { GridLayout::kIsometric, kHalfHigh, kNoGap, GridLayout::kXYZ }, Vector3f(0.5f, 0.249999f, 0), Vector3Int(1, 0, 0) },
        { { GridLayout::kIsometric, kHalfHigh, kNoGap, GridLayout::kXYZ }, Vector3f(0.5f, 0.2499f, 0), Vector3Int(0, -1, 0) },
        // x of the point is y of the layout under XZY.
        { { GridLayout::kRectangle, kUnit, kNoGap, GridLayout::kXZY }, Vector3f(1, 3, 2), Vector3Int(1, 2, 3) },
    };
    for (const Row& row : rows)
    {
        DetachedGrid grid(row.grid);
        EXPECT_EQ(row.cell, grid->LocalToCell(row.local)) << row.local;
    }
}

// An axis whose spacing is below the layout's limit maps every point to 0 on that axis:
// 1e-5 through the reciprocal (rectangle, isometric), 1e-6 through division (hexagon).
TEST(CellLayoutTests, ZeroExtentAxesGiveZeroNotInfinity)
{
    const Vector3f point(3, 2, 1);
    const struct Row
    {
        GridValues grid;
        Vector3f interpolated;
    } rows[] = {
        { { GridLayout::kRectangle, Vector3f(0, 1, 1), kNoGap, GridLayout::kXYZ }, Vector3f(0, 2, 1) },
        { { GridLayout::kRectangle, Vector3f(9e-6f, 1, 1), kNoGap, GridLayout::kXYZ }, Vector3f(0, 2, 1) },
        { { GridLayout::kRectangle, Vector3f(1, 1, 0.5f), Vector3f(0, 0, -0.5f), GridLayout::kXYZ }, Vector3f(3, 2, 0) },
        { { GridLayout::kHexagon, Vector3f(0, 1, 1), kNoGap, GridLayout::kXYZ }, Vector3f(0, 2.0f / 0.75f, 1) },
        { { GridLayout::kHexagon, Vector3f(1, 1, 0), kNoGap, GridLayout::kXYZ }, Vector3f(3, 2.0f / 0.75f, 0) },
        { { GridLayout::kIsometric, Vector3f(0, 1, 1), kNoGap, GridLayout::kXYZ }, Vector3f(2, 2, 1) },
        { { GridLayout::kIsometricZAsY, Vector3f(1, 1, 0), kNoGap, GridLayout::kXYZ }, Vector3f(5, -1, 0) },
    };
    for (const Row& row : rows)
    {
        DetachedGrid grid(row.grid);
        const Vector3f got = grid->LocalToCellInterpolated(point);
        EXPECT_EQ(row.interpolated, got) << "size " << row.grid.size << " layout " << row.grid.layout;
        EXPECT_TRUE(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z));
    }
    // Between the two limits the hexagon still divides where the reciprocal gives 0.
    const Vector3f tiny(5e-6f, 1, 1);
    EXPECT_EQ(0.0f, CellLayouts::Get(GridLayout::kRectangle).LocalToCellInterpolated(Params(GridLayout::kRectangle, tiny), point).x);
    EXPECT_EQ(3.0f / 5e-6f, CellLayouts::Get(GridLayout::kHexagon).LocalToCellInterpolated(Params(GridLayout::kHexagon, tiny), point).x);
}

// Cube rounding: the coordinate with the strictly largest rounding error is recomputed from
// the other two. The cases pin the ties: a and b tie, then b is corrected when its error beats
// e's, else e. Only a and e reach the cell, so a wrong choice moves it.
TEST(CellLayoutTests, HexagonCubeRoundingCorrectsTheLargestErrorWithTiesGoingToBThenE)
{
    const ICellLayout& hexagon = CellLayouts::Get(GridLayout::kHexagon);
    const CellLayoutParams unit = Params(GridLayout::kHexagon, kUnit);
    const struct Row
    {
        const char* what;
        Vector3f fractional;
        Vector3Int cell;
    } rows[] = {
        // a = 0.375, b = -0.625, e = 0.25: da = db = 0.375 > de; b corrected. (Correcting a
        // gives (1, 0), correcting e gives (0, 1).)
        { "a and b tie above e", Vector3f(0.5f, 0.25f, 0), Vector3Int(0, 0, 0) },
        // a = b = 0.3125, e = -0.625: da = db = 0.3125 < de = 0.375; e corrected from -1 to 0.
        // (Correcting b gives (-1, -1).)
        { "a and b tie below e", Vector3f(0, -0.625f, 0), Vector3Int(0, 0, 0) },
        // a = 0.15, b = -0.6, e = 0.45: e has the largest error, corrected from 0 to 1.
        { "e largest", Vector3f(0.375f, 0.45f, 0), Vector3Int(0, 1, 0) },
        // a = 1.45 (error 0.45) beats b = -1.75 and e = 0.3: a corrected from 1 to 2.
        { "a largest", Vector3f(1.6f, 0.3f, 0), Vector3Int(2, 0, 0) },
        { "row -1 shifts back", Vector3f(0, -1, 0), Vector3Int(0, -1, 0) },
        { "z rounds half up", Vector3f(0, 0, 0.5f), Vector3Int(0, 0, 1) },
        { "z -0.5 rounds to 0", Vector3f(0, 0, -0.5f), Vector3Int(0, 0, 0) },
        { "z -0.51 rounds to -1", Vector3f(0, 0, -0.51f), Vector3Int(0, 0, -1) },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.cell, hexagon.InterpolatedToCell(unit, row.fractional)) << row.what;
}

// Every cell of a block maps to a point its LocalToCell gives back, in all four layouts, with
// gaps (none in hexagon) and a swizzle that moves every axis.
TEST(CellLayoutTests, EveryCellOfABlockRoundTripsInEveryLayout)
{
    const GridValues grids[] = {
        { GridLayout::kRectangle, Vector3f(0.84f, 0.84f, 1), Vector3f(0.05f, -0.1f, 0.25f), GridLayout::kYZX },
        { GridLayout::kHexagon, Vector3f(1.5f, 0.7f, 2), kNoGap, GridLayout::kZXY },
        { GridLayout::kIsometric, Vector3f(1, 0.5f, 1), Vector3f(0.1f, 0.05f, 0), GridLayout::kYZX },
        { GridLayout::kIsometricZAsY, Vector3f(1, 0.5f, 0.5f), Vector3f(0, 0, 0.1f), GridLayout::kZYX },
    };
    for (const GridValues& values : grids)
    {
        DetachedGrid grid(values);
        for (int x = -4; x <= 4; ++x)
            for (int y = -5; y <= 5; ++y)
                for (int z = -2; z <= 2; ++z)
                {
                    const Vector3Int cell(x, y, z);
                    ASSERT_EQ(cell, grid->LocalToCell(grid->CellToLocal(cell))) << "layout " << values.layout << " cell " << cell;
                }
    }
}

TEST(CellLayoutTests, BoundsOfACellAndOfAnArea)
{
    {
        DetachedGrid grid({ GridLayout::kRectangle, Vector3f(1, 2, 4), Vector3f(0.5f, 0, 0), GridLayout::kXZY });
        // Centre at the cell's layout position (its lower corner), half a cell without the gap.
        const AABB cell = grid->GetBoundsLocal(Vector3Int(2, 3, 0));
        EXPECT_EQ(Vector3f(3, 0, 6), cell.GetCenter());
        EXPECT_EQ(Vector3f(0.5f, 2, 1), cell.GetExtent());
    }
    const struct Row
    {
        GridValues grid;
        Vector3f origin, size;
        Vector3f center, extent;
    } rows[] = {
        { { GridLayout::kRectangle, kUnit, kNoGap, GridLayout::kXYZ }, Vector3f(1, 2, 0), Vector3f(3, 2, 1), Vector3f(2.5f, 3, 0.5f), Vector3f(1.5f, 1, 0.5f) },
        // Two rows from an odd row: width 3.5, height 1.75, minimum shifted a whole cell left.
        { { GridLayout::kHexagon, kUnit, kNoGap, GridLayout::kXYZ }, Vector3f(1, 1, 0), Vector3f(3, 2, 1), Vector3f(2.25f, 1.125f, 0.5f), Vector3f(1.75f, 0.875f, 0.5f) },
        // One row: the plain size, minimum half a cell left and down.
        { { GridLayout::kHexagon, kUnit, kNoGap, GridLayout::kXYZ }, Vector3f(1, 1, 0), Vector3f(3, 1, 1), Vector3f(2.5f, 0.75f, 0.5f), Vector3f(1.5f, 0.5f, 0.5f) },
        { { GridLayout::kIsometric, kHalfHigh, kNoGap, GridLayout::kXYZ }, Vector3f(0, 0, 0), Vector3f(2, 2, 1), Vector3f(0, 0.5f, 0.5f), Vector3f(1, 0.5f, 0.5f) },
        { { GridLayout::kIsometricZAsY, kHalfHigh, kNoGap, GridLayout::kXYZ }, Vector3f(0, 0, 0), Vector3f(2, 2, 2), Vector3f(0, 0.75f, 1), Vector3f(1, 0.75f, 1) },
        { { GridLayout::kRectangle, kUnit, kNoGap, GridLayout::kYXZ }, Vector3f(1, 2, 0), Vector3f(3, 2, 1), Vector3f(3, 2.5f, 0.5f), Vector3f(1, 1.5f, 0.5f) },
    };
    for (const Row& row : rows)
    {
        DetachedGrid grid(row.grid);
        const AABB area = grid->GetBoundsLocal(row.origin, row.size);
        EXPECT_EQ(row.center, area.GetCenter()) << "layout " << row.grid.layout;
        EXPECT_EQ(row.extent, area.GetExtent()) << "layout " << row.grid.layout;
    }
}

TEST(CellLayoutTests, OutlinesAndCentresOfTheLayouts)
{
    const struct Row
    {
        int32_t layout;
        int32_t count;
        Vector3f second;
        Vector3f center;
    } rows[] = {
        { GridLayout::kRectangle, 4, Vector3f(0, 1, 0), Vector3f(0.5f, 0.5f, 0.5f) },
        { GridLayout::kHexagon, 6, Vector3f(0.5f, 0.25f, 0), Vector3f(0, 0, 0) },
        { GridLayout::kIsometric, 4, Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0.5f) },
        { GridLayout::kIsometricZAsY, 4, Vector3f(-0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0.5f) },
    };
    for (const Row& row : rows)
    {
        DetachedGrid grid({ row.layout, kUnit, kNoGap, GridLayout::kXYZ });
        ASSERT_EQ(row.count, grid->GetCellShapeVertexCount());
        EXPECT_EQ(row.second, grid->GetCellShapeVertices()[1]) << row.layout;
        EXPECT_EQ(row.center, grid->GetLayoutCellCenter()) << row.layout;
    }
}

TEST(CellLayoutTests, SwizzleAndInverseSwizzleUndoEachOther)
{
    const Vector3f v(1, 2, 3);
    for (int32_t swizzle = -1; swizzle <= GridSwizzle::kCount; ++swizzle)
    {
        EXPECT_EQ(v, GridSwizzle::InverseSwizzle(swizzle, GridSwizzle::Swizzle(swizzle, v))) << swizzle;
        EXPECT_EQ(v, GridSwizzle::Swizzle(swizzle, GridSwizzle::InverseSwizzle(swizzle, v))) << swizzle;
    }
    EXPECT_EQ(Vector3f(2, 3, 1), GridSwizzle::Swizzle(GridLayout::kYZX, v));
    EXPECT_EQ(Vector3f(3, 1, 2), GridSwizzle::InverseSwizzle(GridLayout::kYZX, v));
}

// Points far outside the int32 range, or NaN, give the vector unit's INT32_MIN and no
// undefined conversion.
TEST(CellLayoutTests, OutOfRangeAndNaNPointsGiveInt32Min)
{
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(kMin, CellLayouts::TruncateToInt(nan));
    EXPECT_EQ(kMin, CellLayouts::TruncateToInt(3e9f));
    EXPECT_EQ(kMin, CellLayouts::TruncateToInt(-3e9f));
    EXPECT_EQ(-2147483647 - 1, CellLayouts::TruncateToInt(-2147483648.0f));
    EXPECT_EQ(2147483520, CellLayouts::TruncateToInt(2147483520.0f));
    EXPECT_EQ(-1, CellLayouts::TruncateToInt(-1.9f));
    for (int32_t layout = 0; layout < CellLayouts::kCount; ++layout)
    {
        const Vector3Int cell = CellLayouts::Get(layout).InterpolatedToCell(Params(layout, kUnit), Vector3f(nan, -3e9f, 3e9f));
        EXPECT_EQ(kMin, cell.y) << layout;
    }
    // A layout number outside 0-3 never indexes past the table.
    EXPECT_EQ(&CellLayouts::Get(GridLayout::kRectangle), &CellLayouts::Get(7));
    EXPECT_EQ(&CellLayouts::Get(GridLayout::kRectangle), &CellLayouts::Get(-1));
}
