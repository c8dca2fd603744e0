// The tile colliders' pure steps on shapes laid out by hand: the weld tolerance, shared sides
// and faces dropped in pairs (a third copy kept), edges chained into closed and open paths with
// straight joints left out, and the box wall table facing outward and welding with a
// neighbour's.
#include "Scripts/Kits/Pennaro/tilemap/TileColliderKernels.h"

#include <gtest/gtest.h>

#include <vector>

namespace PennaroTileColliderKernelsTest
{
using namespace Pennaro;
using namespace Pennaro::TileCollider;
using TE::Vector2;
using TE::Vector3;

// A box's four corners and sides (counter-clockwise) from its lower-left corner, appended.
void AddBox(Vector2 at, Vector2 size, std::vector<Vector2>& points, std::vector<int32_t>& edges, bool mirroredTable = false)
{
    // The tables count corners from 0, so a second box's sides must be moved past the points
    // already in the list.
    const int32_t base = int32_t(points.size());
    points.insert(points.end(), {at, {at.x + size.x, at.y}, {at.x + size.x, at.y + size.y}, {at.x, at.y + size.y}});
    for (int32_t side : mirroredTable ? kMirroredBoxSides : kBoxSides)
        edges.push_back(base + side);
}

// A box's 8 corners and its wall triangles, appended.
void AddSolidBox(Vector3 lo, Vector3 hi, std::vector<Vector3>& vertices, std::vector<int32_t>& triangles)
{
    const int32_t base = int32_t(vertices.size());
    // The corner bits must match those kBoxWalls is written for: corner 5 (binary 101) is lo x, hi
    // y, hi z.
    for (int32_t corner = 0; corner < 8; ++corner)
        vertices.push_back({(corner & 2) ? hi.x : lo.x, (corner & 4) ? hi.y : lo.y, (corner & 1) ? hi.z : lo.z});
    for (int32_t index : kBoxWalls)
        triangles.push_back(base + index);
}

// Runs the whole sequence of weld, drop and chain for more than two edges; one or two edges are
// chained as given. Both lists are taken by value, so the caller's stay unchanged.
std::vector<std::vector<Vector2>> Outline(std::vector<Vector2> points, std::vector<int32_t> edges)
{
    if (edges.size() > 4)
    {
        points = WeldVertices(points, edges);
        edges = DropSharedEdges(edges);
    }
    return ChainEdges(points, edges);
}

void ExpectPath(const std::vector<Vector2>& expected, const std::vector<Vector2>& path)
{
    // A fatal assertion leaves only this helper, which keeps the loop from indexing past a shorter
    // path; the calling test goes on.
    ASSERT_EQ(expected.size(), path.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_FLOAT_EQ(expected[i].x, path[i].x) << "point " << i;
        EXPECT_FLOAT_EQ(expected[i].y, path[i].y) << "point " << i;
    }
}

TEST(TileColliderKernelsTests, PointsWeldWithinAHundredthOnEachAxis)
{
    struct Case
    {
        Vector2 a, b;
        int32_t compared;
    };
    const Case cases[] = {
        {{1.0f, 1.0f}, {1.005f, 1.0f}, 0},   // 0.005 apart in x: one point
        {{1.0f, 1.0f}, {1.0f, 0.995f}, 0},   // and in y
        {{1.0f, 1.0f}, {1.02f, 1.0f}, -1},   // 0.02 apart: two, x decides
        {{1.0f, 1.02f}, {1.005f, 1.0f}, 1},  // x within the tolerance, y decides
        {{5.0f, -3.0f}, {-2.0f, 9.0f}, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.compared, CompareVertices(c.a, c.b)) << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y;
        // Swapping the arguments must flip the sign, or the order would depend on which point came
        // first.
        EXPECT_EQ(-c.compared, CompareVertices(c.b, c.a));
        std::vector<int32_t> edge{0, 1};
        const std::vector<Vector2> welded = WeldVertices({c.a, c.b}, edge);
        EXPECT_EQ(c.compared == 0 ? 1u : 2u, welded.size());
        // Both ends of the edge name one index exactly when the points were welded.
        EXPECT_EQ(c.compared == 0, edge[0] == edge[1]);
    }
    // The z difference is exactly the tolerance, which still counts as equal.
    EXPECT_EQ(0, CompareVertices(Vector3{0, 0, 0}, Vector3{0.005f, -0.005f, 0.01f}));
    EXPECT_EQ(-1, CompareVertices(Vector3{0, 0, 0}, Vector3{0, 0, 0.02f})) << "z decides last";
}

TEST(TileColliderKernelsTests, TwoBoxesSideBySideBecomeOneOutline)
{
    std::vector<Vector2> points;
    std::vector<int32_t> edges;
    AddBox({0, 0}, {1, 1}, points, edges);
    // This box's left side runs down from (1, 1) to (1, 0), while the first box's right side runs
    // up between the same corners.
    AddBox({1, 0}, {1, 1}, points, edges);
    ASSERT_EQ(8u, points.size());

    std::vector<int32_t> welded = edges;
    // Sorted by x, then y, the retained points are (0,0), (0,1), (1,0), (1,1), (2,0), (2,1),
    // numbered 0 to 5.
    const std::vector<Vector2> kept = WeldVertices(points, welded);
    EXPECT_EQ(6u, kept.size()) << "the shared side's two corners are one each";
    // The shared side is 2 to 3 in one box and 3 to 2 in the other. Of 8 edges 6 remain, which is
    // 12 indices.
    const std::vector<int32_t> remaining = DropSharedEdges(welded);
    EXPECT_EQ(12u, remaining.size()) << "the shared side goes from both boxes";

    // The lowest remaining key is (0, 1), held by the edge from point 1 to point 0, so the path
    // starts at (0, 1) and not at the origin.
    const std::vector<std::vector<Vector2>> paths = ChainEdges(kept, remaining);
    ASSERT_EQ(1u, paths.size());
    // Round the 2 x 1 rectangle, the joints in the middle of the long sides left out.
    ExpectPath({{0, 1}, {0, 0}, {2, 0}, {2, 1}, {0, 1}}, paths[0]);
}

TEST(TileColliderKernelsTests, OutlinesOfSingleShapes)
{
    {
        SCOPED_TRACE("one box: a closed path of 5 points");
        std::vector<Vector2> points;
        std::vector<int32_t> edges;
        AddBox({0, 0}, {1, 1}, points, edges);
        // Even a single box is reordered by the weld and the edge sort, which is why the path does
        // not start at the first corner added.
        const auto paths = Outline(points, edges);
        ASSERT_EQ(1u, paths.size());
        ExpectPath({{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}, paths[0]);
    }
    {
        SCOPED_TRACE("a path that starts in the middle of a straight side keeps that joint");
        const std::vector<Vector2> points{{1, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}};
        // Chained directly, because the weld and sort would reorder the edges and start the path
        // at the corner (0, 1), hiding the case. The last edge arrives at (1, 0) in the direction
        // the first one left it, yet the point stays at both ends.
        const auto paths = ChainEdges(points, {0, 1, 1, 2, 2, 3, 3, 4, 4, 0});
        ASSERT_EQ(1u, paths.size());
        ExpectPath({{1, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}, {1, 0}}, paths[0]);
    }
    {
        SCOPED_TRACE("an open chain of three collinear points is one segment");
        // The second edge has the same direction as the first, so (1, 0) is replaced by (2, 0) as
        // the path's end.
        const auto paths = ChainEdges({{0, 0}, {1, 0}, {2, 0}}, {0, 1, 1, 2});
        ASSERT_EQ(1u, paths.size());
        ExpectPath({{0, 0}, {2, 0}}, paths[0]);
    }
    {
        SCOPED_TRACE("two separate boxes: two paths, in the order of their first edges");
        std::vector<Vector2> points;
        std::vector<int32_t> edges;
        // The box at x 5 is added first on purpose, so that the order of the paths can only come
        // from the sort.
        AddBox({5, 0}, {1, 1}, points, edges);
        AddBox({0, 0}, {1, 1}, points, edges);
        const auto paths = Outline(points, edges);
        ASSERT_EQ(2u, paths.size());
        EXPECT_EQ(5u, paths[0].size());
        EXPECT_EQ(5u, paths[1].size());
        EXPECT_FLOAT_EQ(0.0f, paths[0][0].x) << "sorted edges put the box at x 0 first";
        EXPECT_FLOAT_EQ(5.0f, paths[1][0].x);
    }
    // Empty input must pass through without any point or edge being read.
    EXPECT_TRUE(ChainEdges({}, {}).empty()) << "no edges, no paths";
}

TEST(TileColliderKernelsTests, SharedEdgesAndFacesDropInPairs)
{
    // Either direction of the same two points is one side; a third copy stays, as gathered.
    EXPECT_EQ((std::vector<int32_t>{}), DropSharedEdges({3, 7, 7, 3}));
    // The sort is stable, so the first two copies cancel and the third survives with its own
    // direction, 7 to 3.
    EXPECT_EQ((std::vector<int32_t>{7, 3}), DropSharedEdges({3, 7, 7, 3, 7, 3}));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 5, 2}), DropSharedEdges({5, 2, 0, 1})) << "kept edges in key order";
    // Faces of the same three points in any order.
    EXPECT_EQ((std::vector<int32_t>{}), DropSharedFaces({0, 1, 2, 2, 1, 0}));
    // The matching triangles are first and third in the input; only the sort by key brings them
    // together.
    EXPECT_EQ((std::vector<int32_t>{4, 5, 6}), DropSharedFaces({1, 2, 0, 4, 5, 6, 0, 2, 1}));
}

TEST(TileColliderKernelsTests, BoxWallsFaceOutwardAndNeighboursShareTheirTouchingWall)
{
    std::vector<Vector3> vertices;
    std::vector<int32_t> triangles;
    AddSolidBox({0, 0, -0.5f}, {1, 1, 0.5f}, vertices, triangles);
    const Vector3 centre{0.5f, 0.5f, 0.0f};
    for (size_t t = 0; t < triangles.size(); t += 3)
    {
        const Vector3 a = vertices[size_t(triangles[t])], b = vertices[size_t(triangles[t + 1])], c = vertices[size_t(triangles[t + 2])];
        // The cross product of two sides follows the winding, so reversing a triangle's indices
        // would flip its sign.
        const Vector3 normal = Vector3::Cross(b - a, c - a);
        const Vector3 middle = (a + b + c) * (1.0f / 3.0f);
        // The vector from the box's centre to the triangle's middle points out of the box, so a
        // positive dot product means the normal does too.
        EXPECT_GT(Vector3::Dot(normal, middle - centre), 0.0f) << "triangle " << t / 3 << " faces outward";
        EXPECT_EQ(0.0f, normal.z) << "walls only: the front and back stay open";
    }

    {
        SCOPED_TRACE("one box keeps all 8 triangles");
        std::vector<int32_t> welded = triangles;
        EXPECT_EQ(8u, WeldVertices(vertices, welded).size());
        // 8 triangles of 3 indices each: no two walls of a single box may cancel.
        EXPECT_EQ(24u, DropSharedFaces(welded).size());
    }
    for (const Vector3 offset : {Vector3{1, 0, 0}, Vector3{0, 1, 0}})
    {
        SCOPED_TRACE("a neighbour beside and above");
        // Fresh copies for each offset, so the second neighbour is not added to the first pair.
        std::vector<Vector3> pair = vertices;
        std::vector<int32_t> faces = triangles;
        AddSolidBox(Vector3{0, 0, -0.5f} + offset, Vector3{1, 1, 0.5f} + offset, pair, faces);
        // 16 corners, of which the 4 on the touching wall coincide.
        EXPECT_EQ(12u, WeldVertices(pair, faces).size());
        // 16 triangles less 2 from each box leaves 12. This holds only while opposite walls in
        // kBoxWalls are cut along the same diagonal; otherwise the triples would differ and all 16
        // would stay.
        EXPECT_EQ(12u * 3u, DropSharedFaces(faces).size()) << "the touching wall's two triangles go from both boxes";
    }
}
} // namespace PennaroTileColliderKernelsTest
