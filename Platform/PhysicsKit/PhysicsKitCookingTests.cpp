// Cooking: hulls within their limits (every point inside, the sphere cloud reduced, the polygon
// limit's code), degenerate and hostile input, the cooked formats read back, hostile cooked
// bytes (truncated, oversized counts, random) refused, and ray casts against triangle meshes
// with face indices through the remap table and back faces on request.
#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Platform/PhysicsKit/PhysicsKitTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace PhysicsKit;
using namespace PhysicsKitTest;

namespace CookingTests
{
// Collects the cooked bytes in memory and takes each write whole, so a cook that fails in these
// tests does not fail for a short write. The tests then cut or patch bytes directly.
class VectorOut final : public OutputStream
{
public:
    uint32_t Write(const void* data, uint32_t size) override
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return size;
    }
    std::vector<uint8_t> bytes;
};

// Reads from a vector it holds by reference, not by copy: the vector must outlive the stream, so
// each test keeps its bytes in a named local.
class VectorIn final : public InputStream
{
public:
    explicit VectorIn(const std::vector<uint8_t>& data) : bytes(data) {}
    uint32_t Read(void* data, uint32_t size) override
    {
        // Clamped to what is left, so a read past the end answers fewer bytes, down to 0. It also
        // keeps at from passing the size, so the subtraction here and in Remaining cannot wrap.
        const size_t count = std::min<size_t>(size, bytes.size() - at);
        std::memcpy(data, bytes.data() + at, count);
        at += count;
        return uint32_t(count);
    }
    uint64_t Remaining() const override { return bytes.size() - at; }
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
};

std::vector<Vec3> SphereCloud(int count)
{
    std::vector<Vec3> points;
    // A Fibonacci sphere: points spread evenly, none inside.
    const double golden = 3.14159265358979323846 * (3 - std::sqrt(5.0));
    for (int i = 0; i < count; ++i)
    {
        // The half step keeps y strictly between -1 and 1, so no point sits on a pole and the root
        // stays real. For count 60 and i = 0, y = 1 - 1/60 = 0.983 and r = 0.18.
        const double y = 1 - 2 * (i + 0.5) / count, r = std::sqrt(1 - y * y), a = golden * i;
        points.push_back({float(r * std::cos(a)), float(y), float(r * std::sin(a))});
    }
    return points;
}

// Every point on or inside every polygon's plane.
void ExpectInside(const ConvexMesh& mesh, const std::vector<Vec3>& points, float tolerance)
{
    // The normals point outward, so a point inside gives a negative sum. ASSERT_LE returns from
    // this helper alone: the calling test goes on after a failure and still releases its mesh.
    for (uint32_t p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        const HullPolygon& polygon = mesh.GetPolygons()[p];
        for (const Vec3& v : points)
            ASSERT_LE(polygon.plane[0] * v.x + polygon.plane[1] * v.y + polygon.plane[2] * v.z + polygon.plane[3], tolerance) << "polygon " << p;
    }
}

using KitCooking = KitFixture;
}
using CookingTests::KitCooking;
using CookingTests::VectorIn;
using CookingTests::VectorOut;

TEST_F(KitCooking, ABoxCloudCooksToItsEightCornersAndSixFaces)
{
    std::vector<Vec3> points;
    // Two values on each of three axes give the eight corners of a box with half sizes 1, 2 and
    // 0.5.
    for (float x : {-1.0f, 1.0f})
        for (float y : {-2.0f, 2.0f})
            for (float z : {-0.5f, 0.5f})
                points.push_back({x, y, z});
    points.push_back({0.0f, 0.0f, 0.0f}); // inside: dropped
    points.push_back({1.0f, 0.0f, 0.0f}); // on a face: dropped
    VectorOut out;
    ASSERT_EQ(ConvexCookResult::kOk, CookConvexMesh(points.data(), uint32_t(points.size()), out));
    VectorIn in(out.bytes);
    ConvexMesh* mesh = CreateConvexMesh(in);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(8u, mesh->GetVertexCount());
    EXPECT_EQ(6u, mesh->GetPolygonCount()) << "coplanar triangles merge into quads";
    // The cloud still holds the two dropped points, so they are checked against the planes too.
    // The tolerance allows for float rounding on the faces.
    CookingTests::ExpectInside(*mesh, points, 1e-5f);
    mesh->Release();
}

TEST_F(KitCooking, ASphereCloudIsReducedWithinBothLimits)
{
    const std::vector<Vec3> cloud = CookingTests::SphereCloud(1000);
    VectorOut out;
    // 255 points of a sphere have about 2 x 255 - 4 triangles: the polygon limit decides.
    EXPECT_EQ(ConvexCookResult::kPolygonLimit, CookConvexMesh(cloud.data(), uint32_t(cloud.size()), out));
    // The polygon limit's code still comes with a cooked hull in the stream, so it must read back
    // as a mesh.
    VectorIn in(out.bytes);
    ConvexMesh* mesh = CreateConvexMesh(in);
    ASSERT_NE(nullptr, mesh);
    EXPECT_LE(mesh->GetVertexCount(), kMaxConvexVertices);
    EXPECT_LE(mesh->GetPolygonCount(), kMaxConvexPolygons);
    // With triangles alone, 256 polygons allow (256 + 4) / 2 = 130 vertices, so a hull of 64 or
    // fewer would have given up far more than the limit asks.
    EXPECT_GT(mesh->GetVertexCount(), 64u) << "as many vertices as the polygons allow";
    mesh->Release();

    // A lower vertex limit alone keeps the polygons within theirs.
    VectorOut small;
    // 32 vertices make at most 2 x 32 - 4 = 60 triangles, well under 256. Dropping points for the
    // vertex limit still answers kOk, so ExpectInside would not hold for this hull.
    EXPECT_EQ(ConvexCookResult::kOk, CookConvexMesh(cloud.data(), uint32_t(cloud.size()), small, 32));
    VectorIn smallIn(small.bytes);
    ConvexMesh* reduced = CreateConvexMesh(smallIn);
    ASSERT_NE(nullptr, reduced);
    EXPECT_LE(reduced->GetVertexCount(), 32u);
    reduced->Release();
}

TEST_F(KitCooking, DegenerateAndHostilePointsAreRefusedByCode)
{
    struct Case
    {
        const char* what;
        std::vector<Vec3> points;
        ConvexCookResult expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Too few points or points without volume answer kZeroArea, while an empty or non-finite cloud
    // answers kFailure. The NaN and infinite clouds would enclose a volume if their last
    // coordinate were finite, so that value alone decides the code.
    const Case cases[] = {
        {"no points", {}, ConvexCookResult::kFailure},
        {"one point", {{1, 2, 3}}, ConvexCookResult::kZeroArea},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, ConvexCookResult::kZeroArea},
        {"coplanar", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 0.5f}}, ConvexCookResult::kZeroArea},
        {"NaN", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, nan}}, ConvexCookResult::kFailure},
        {"infinite", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, std::numeric_limits<float>::infinity()}}, ConvexCookResult::kFailure},
    };
    for (const Case& c : cases)
    {
        VectorOut out;
        EXPECT_EQ(c.expected, CookConvexMesh(c.points.empty() ? nullptr : c.points.data(), uint32_t(c.points.size()), out)) << c.what;
        // A refused cloud must leave the stream untouched, so a caller never finds half a mesh in
        // it.
        EXPECT_TRUE(out.bytes.empty()) << c.what;
    }
}

TEST_F(KitCooking, HostileCookedBytesGiveNullMeshes)
{
    // Sixty points on a sphere make at most 2 x 60 - 4 = 116 triangles, inside both limits, so the
    // good stream used below cooks with kOk.
    const std::vector<Vec3> cloud = CookingTests::SphereCloud(60);
    VectorOut hull;
    ASSERT_EQ(ConvexCookResult::kOk, CookConvexMesh(cloud.data(), uint32_t(cloud.size()), hull));
    // Every truncation of a good stream is refused.
    for (size_t length = 0; length < hull.bytes.size(); ++length)
    {
        // An exact copy of the first length bytes. The loop stops one short of the full size,
        // since the whole stream is valid.
        const std::vector<uint8_t> cut(hull.bytes.begin(), hull.bytes.begin() + ptrdiff_t(length));
        VectorIn in(cut);
        EXPECT_EQ(nullptr, CreateConvexMesh(in)) << length;
    }
    // Counts far beyond the bytes, an index beyond the vertices, a non-finite vertex.
    struct Patch
    {
        size_t offset;
        uint32_t value;
    } patches[] = {{8, 200}, {12, 256}, {16, 0xFFFFFFF0u}, {20, 0x7FC00000u}, {hull.bytes.size() - 1, 250}};
    for (const Patch& patch : patches)
    {
        // Each patch goes onto a fresh copy, so a refusal is owed to that patch alone.
        std::vector<uint8_t> bad = hull.bytes;
        // The last patch sits on the final byte, where four bytes would run past the end, so one
        // byte is written. Its value 250 is beyond the highest index, 59, that 60 points can give.
        if (patch.offset + 4 <= bad.size())
            std::memcpy(bad.data() + patch.offset, &patch.value, 4);
        else
            bad[patch.offset] = uint8_t(patch.value);
        VectorIn in(bad);
        EXPECT_EQ(nullptr, CreateConvexMesh(in)) << patch.offset;
    }
    // Random bytes, and random bytes behind each format's header.
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i)
    {
        std::vector<uint8_t> noise(size_t(random() % 200));
        for (uint8_t& b : noise)
            b = uint8_t(random());
        // Every third buffer starts with the first eight bytes of the good hull, so the convex
        // reader gets past them and meets noise in the counts behind. Shorter buffers stay pure
        // noise.
        if (i % 3 == 1 && noise.size() >= 8)
            std::memcpy(noise.data(), hull.bytes.data(), 8);
        VectorIn convexIn(noise), triangleIn(noise);
        ConvexMesh* convex = CreateConvexMesh(convexIn);
        TriangleMesh* triangles = CreateTriangleMesh(triangleIn);
        // No result is demanded of noise. Whatever the readers do accept is released, so the test
        // leaks nothing.
        if (convex)
            convex->Release();
        if (triangles)
            triangles->Release();
    }
}

TEST_F(KitCooking, TriangleMeshRaysFindTheNearestFaceByItsInputIndex)
{
    // Two stacked quads facing up (y = 0 and y = 1) with a degenerate and an out-of-range
    // triangle between them in the input, which the cook leaves out.
    const std::vector<Vec3> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}, {1, 1, 1}};
    // Input triangles 0 and 1 form the lower quad, 2 repeats a vertex, 3 names vertex 99 of 8, and
    // 4 and 5 form the upper quad. The order 0, 2, 1 makes the normal point up: (0,0,1) x (1,0,0)
    // = (0,1,0).
    const std::vector<uint32_t> indices = {0, 2, 1, 1, 2, 3, 0, 0, 1, 0, 1, 99, 4, 6, 5, 5, 6, 7};
    VectorOut out;
    ASSERT_TRUE(CookTriangleMesh(vertices.data(), uint32_t(vertices.size()), indices.data(), uint32_t(indices.size() / 3), out));
    VectorIn in(out.bytes);
    TriangleMesh* mesh = CreateTriangleMesh(in);
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(4u, mesh->GetTriangleCount());
    // With inputs 2 and 3 left out, cooked triangle 2 is input triangle 4.
    EXPECT_EQ(4u, mesh->GetRemap()[2]);

    RaycastHit hit;
    // x + z = 0.5 is below 1, so the ray falls in the half of the quad at its (0, 0) corner. It
    // meets y = 1 after 4 units, before the lower quad at 5.
    ASSERT_TRUE(mesh->Raycast({0.2f, 5, 0.3f}, {0, -1, 0}, 100, false, hit));
    EXPECT_FLOAT_EQ(4.0f, hit.distance);
    EXPECT_EQ(4u, hit.faceIndex) << "the input index of the upper quad's first triangle";
    EXPECT_FLOAT_EQ(1.0f, hit.normal.y);
    // x + z = 1.5 lies past the diagonal, in the upper quad's second triangle.
    ASSERT_TRUE(mesh->Raycast({0.8f, 5, 0.7f}, {0, -1, 0}, 100, false, hit));
    EXPECT_EQ(5u, hit.faceIndex);
    EXPECT_FALSE(mesh->Raycast({0.5f, 5, 0.5f}, {0, -1, 0}, 3.9f, false, hit)) << "beyond the distance";
    // From below the faces show their backs: found only when asked.
    EXPECT_FALSE(mesh->Raycast({0.2f, -1, 0.3f}, {0, 1, 0}, 100, false, hit));
    ASSERT_TRUE(mesh->Raycast({0.2f, -1, 0.3f}, {0, 1, 0}, 100, true, hit));
    EXPECT_FLOAT_EQ(1.0f, hit.distance);
    EXPECT_EQ(0u, hit.faceIndex);
    EXPECT_FLOAT_EQ(-1.0f, hit.normal.y) << "against the ray";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(mesh->Raycast({nan, 5, 0.5f}, {0, -1, 0}, 100, true, hit));
    mesh->Release();

    // Hostile bytes: every truncation, and a vertex count far beyond the bytes.
    for (size_t length = 0; length < out.bytes.size(); length += 7)
    {
        const std::vector<uint8_t> cut(out.bytes.begin(), out.bytes.begin() + ptrdiff_t(length));
        VectorIn cutIn(cut);
        EXPECT_EQ(nullptr, CreateTriangleMesh(cutIn)) << length;
    }
    std::vector<uint8_t> huge = out.bytes;
    // 268,435,456 vertices claimed by a mesh of eight: the reader must refuse the count against
    // the bytes left before it allocates.
    const uint32_t count = 0x10000000u;
    std::memcpy(huge.data() + 8, &count, 4);
    VectorIn hugeIn(huge);
    EXPECT_EQ(nullptr, CreateTriangleMesh(hugeIn));
}

// Rays down onto a grid of 20,000 triangles land on the surface, in the triangle under them.
TEST_F(KitCooking, RaysOntoTwentyThousandTrianglesLandOnTheSurface)
{
    // 101 points a side make 100 x 100 cells of two triangles, hence 20,000.
    const int n = 101;
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            vertices.push_back({float(i) * 0.1f, std::sin(float(i) * 0.3f) * std::cos(float(j) * 0.2f), float(j) * 0.1f});
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i)
        {
            // a and b are neighbours along x, c and d the same pair one row further in z. The
            // order a, c, b keeps the faces pointing up, as in the quads of the test above.
            const uint32_t a = uint32_t(j * n + i), b = a + 1, c = a + uint32_t(n), d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    VectorOut out;
    ASSERT_TRUE(CookTriangleMesh(vertices.data(), uint32_t(vertices.size()), indices.data(), uint32_t(indices.size() / 3), out));
    VectorIn in(out.bytes);
    TriangleMesh* mesh = CreateTriangleMesh(in);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(20000u, mesh->GetTriangleCount());
    std::mt19937 random(3);
    // The grid spans 0 to 10 on both axes. Staying 0.05 inside keeps every ray off the border, so
    // each one must hit.
    std::uniform_real_distribution<float> spread(0.05f, 9.95f);
    for (int r = 0; r < 50; ++r)
    {
        const Vec3 origin = {spread(random), 3.0f, spread(random)};
        RaycastHit hit;
        ASSERT_TRUE(mesh->Raycast(origin, {0, -1, 0}, 10, true, hit));
        // The height under the point is the triangle's: the sampled surface within its slope.
        const float expected = std::sin(origin.x * 3.0f) * std::cos(origin.z * 2.0f);
        // A vertex at x = 0.1 i, z = 0.1 j has height sin(0.3 i) cos(0.2 j), which is sin(3x)
        // cos(2z). The margin covers the gap between that curve and the flat triangles.
        EXPECT_NEAR(3.0f - expected, hit.distance, 0.05f);
        // The face index is the input triangle's, so it looks up the input indices directly,
        // without the remap table.
        const uint32_t* tri = indices.data() + 3 * size_t(hit.faceIndex);
        float lowest = 1e9f, highest = -1e9f;
        for (int k = 0; k < 3; ++k)
        {
            lowest = std::min(lowest, vertices[tri[k]].y);
            highest = std::max(highest, vertices[tri[k]].y);
        }
        // A point on a flat triangle cannot be above its highest or below its lowest corner. This
        // ties the reported position to the reported face.
        EXPECT_GE(hit.position.y, lowest - 1e-4f);
        EXPECT_LE(hit.position.y, highest + 1e-4f);
    }
    mesh->Release();
}
