// Ray casts and overlaps of single geometries against closed-form answers.
#include "Platform/PhysicsKit/PhysicsKitTestSupport.h"

#include <cmath>
#include <optional>

using namespace PhysicsKit;
using namespace PhysicsKitTest;

namespace
{
// Checks ray casts, overlaps and world bounds against answers worked out from the shapes'
// formulas, along with limits and bad input. The ray table gives a shape, a ray and the expected
// hit in the shape's own frame; Placement carries all three into a rotated, shifted frame, and
// CheckRay compares the outcome. Each chosen row runs through GeometryRaycast and through a scene,
// so both paths must give the same answer. The overlap, bounds and bad-input tests set up their
// own cases directly.
const double kTiny = std::ldexp(1.0, -23);

struct D3
{
    double x, y, z;
};

// The test's own rotation: 30 degrees about X, then 30 degrees about Y, as a float quaternion
// (what the kit is given) and applied in double to the test's rays and answers.
Quat TiltedRotation()
{
    // A quaternion holds half the rotation angle, so 30 degrees (pi / 6) becomes pi / 12.
    double h = M_PI / 12; // half of 30 degrees
    double cx = std::cos(h), sx = std::sin(h), cy = std::cos(h), sy = std::sin(h);
    // qy * qx
    return {float(cy * sx), float(sy * cx), float(-sy * sx), float(cy * cx)};
}

D3 Rotate(const Quat& qf, D3 v)
{
    // Rounding to float leaves the quaternion slightly off unit length. The kit normalises it in
    // double too, so both sides turn by the same rotation.
    double n = std::sqrt(double(qf.x) * qf.x + double(qf.y) * qf.y + double(qf.z) * qf.z + double(qf.w) * qf.w);
    double x = qf.x / n, y = qf.y / n, z = qf.z / n, w = qf.w / n;
    // v + 2w (q x v) + 2 q x (q x v)
    D3 t{2 * (y * v.z - z * v.y), 2 * (z * v.x - x * v.z), 2 * (x * v.y - y * v.x)};
    return {v.x + w * t.x + (y * t.z - z * t.y), v.y + w * t.y + (z * t.x - x * t.z), v.z + w * t.z + (x * t.y - y * t.x)};
}

// All three values are exact in binary, so converting them to float for the pose adds no error to
// the expected points.
const D3 kShift{1.25, -2.5, 3.75};

// Moves a row's points and directions along with the shape. Unmoved, both pass through unchanged
// and the pose keeps its default.
struct Placement
{
    Transform pose;
    Quat q;
    bool moved;
    D3 Point(D3 p) const
    {
        if (!moved)
            return p;
        D3 r = Rotate(q, p);
        return {r.x + kShift.x, r.y + kShift.y, r.z + kShift.z};
    }
    // Directions and normals are rotated only; the shift applies to points.
    D3 Direction(D3 d) const { return moved ? Rotate(q, d) : d; }
};

Placement Place(bool moved)
{
    Placement placement{{}, TiltedRotation(), moved};
    if (moved)
    {
        placement.pose.q = placement.q;
        placement.pose.p = {float(kShift.x), float(kShift.y), float(kShift.z)};
    }
    return placement;
}

Vec3 F(D3 v)
{
    return {float(v.x), float(v.y), float(v.z)};
}

struct RayRow
{
    const char* name;
    Geometry geometry;
    D3 origin, direction;
    bool placedToo; // also run with the shape (and the ray) rotated and moved
    bool onlyPlaced;
    // An empty point means that the ray has to miss; the normal and distance of such a row aren't
    // read.
    std::optional<D3> point, normal;
    double distance;
    // 0 asks for exact equality after rounding the expected value to float.
    double tolerance; // unplaced; placed rows allow 5e-6
};

std::vector<RayRow> RayRows()
{
    // 2^-23, about 1.2e-7, is exact as a float, so the box stays valid though almost flat, and its
    // face lies at exactly -kTiny.
    Geometry thin = Geometry::Box({0.5f, 0.5f, float(kTiny)});
    Geometry unit = Geometry::Box({0.5f, 0.5f, 0.5f});
    Geometry sphere = Geometry::Sphere(1);
    Geometry capsule = Geometry::Capsule(0.5f, 1);
    double sphereLow = 0.999; // a float pose rounds a tangent ray either way: placed, it passes just inside
    // The end sphere's centre is at x = 1 with radius 0.5, so at x = 1.3 the surface is at
    // sqrt(0.25 - 0.09) = 0.4 and the ray from y = 5 travels 4.6. double(1.3f) is used because
    // that is the value the kit receives.
    double capX = double(1.3f), capDrop = std::sqrt(0.25 - (capX - 1) * (capX - 1));
    // The tangent row comes out exact: from (-5,1,0) along +x, b = -5 and c = 25 + 1 - 1, so the
    // discriminant is 0 and t = 5. The miss rows start just outside the shape, 0.5000001 against a
    // half extent of 0.5 and 1.5000001 against the capsule's reach of 1.5.
    return {
        {"thin box face", thin, {0.2, 0.1, -5}, {0, 0, 1}, true, false, D3{0.2, 0.1, -kTiny}, D3{0, 0, -1}, 5 - kTiny, 0},
        {"thin box edge miss", thin, {double(0.5000001f), 0, -5}, {0, 0, 1}, false, false, {}, {}, 0, 0},
        // Placed, the origin's float rounding (about 2e-7 at this range) exceeds the 1e-7 gap.
        {"thin box edge miss, placed", thin, {0.500002, 0, -5}, {0, 0, 1}, false, true, {}, {}, 0, 0},
        {"origin inside", unit, {0.1, 0.2, 0.3}, {1, 0, 0}, true, false, D3{0.1, 0.2, 0.3}, D3{-1, 0, 0}, 0, 0},
        {"sphere tangent", sphere, {-5, 1, 0}, {1, 0, 0}, false, false, D3{0, 1, 0}, D3{0, 1, 0}, 5, 0},
        {"sphere near tangent, placed", sphere, {-5, sphereLow, 0}, {1, 0, 0}, false, true,
            D3{-std::sqrt(1 - sphereLow * sphereLow), sphereLow, 0}, D3{-std::sqrt(1 - sphereLow * sphereLow), sphereLow, 0},
            5 - std::sqrt(1 - sphereLow * sphereLow), 0},
        {"capsule cap", capsule, {capX, 5, 0}, {0, -1, 0}, true, false, D3{capX, capDrop, 0}, D3{(capX - 1) / 0.5, capDrop / 0.5, 0},
            5 - capDrop, 1e-6},
        {"capsule side", capsule, {0.25, 5, 0}, {0, -1, 0}, true, false, D3{0.25, 0.5, 0}, D3{0, 1, 0}, 4.5, 0},
        {"capsule miss past the cap", capsule, {1.5000001, 5, 0}, {0, -1, 0}, false, false, {}, {}, 0, 0},
    };
}

void ExpectNear(Vec3 actual, D3 expected, double tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

void CheckRay(const RayRow& row, bool moved, const RaycastHit* hit, const std::string& what)
{
    Placement placement = Place(moved);
    // A null hit stands for a miss. A mismatch leaves this function at once, which keeps the code
    // below from reading an empty point, while the calling test goes on with its other rows.
    ASSERT_EQ(hit != nullptr, row.point.has_value()) << what;
    if (!hit)
        return;
    double tolerance = moved ? 5e-6 : row.tolerance;
    D3 point = placement.Point(*row.point), normal = placement.Direction(*row.normal);
    // The expected values are computed in double and rounded once, as the kit does with its own. A
    // -0 in a normal still equals 0 here.
    if (tolerance == 0)
    {
        EXPECT_EQ(hit->distance, float(row.distance)) << what;
        EXPECT_EQ(hit->position.x, float(point.x)) << what;
        EXPECT_EQ(hit->position.y, float(point.y)) << what;
        EXPECT_EQ(hit->position.z, float(point.z)) << what;
        EXPECT_EQ(hit->normal.x, float(normal.x)) << what;
        EXPECT_EQ(hit->normal.y, float(normal.y)) << what;
        EXPECT_EQ(hit->normal.z, float(normal.z)) << what;
        return;
    }
    EXPECT_NEAR(hit->distance, row.distance, tolerance) << what;
    ExpectNear(hit->position, point, tolerance, what + " point");
    ExpectNear(hit->normal, normal, tolerance, what + " normal");
}
}

// Each row through the geometry query and through a scene, as given and (where the row says)
// with the shape and the ray rotated 30 degrees about X and Y and moved.
TEST_F(KitFixture, RayCastsMatchClosedForms)
{
    for (const RayRow& row : RayRows())
        for (bool moved : {false, true})
        {
            // The two flags choose the runs: neither set runs the row only as given, placedToo
            // runs it both ways, onlyPlaced runs it only rotated and moved.
            if ((moved && !row.placedToo && !row.onlyPlaced) || (!moved && row.onlyPlaced))
                continue;
            std::string what = std::string(row.name) + (moved ? " (placed)" : "");
            Placement placement = Place(moved);
            Vec3 origin = F(placement.Point(row.origin)), direction = F(placement.Direction(row.direction));

            RaycastHit single;
            uint32_t count = GeometryRaycast(origin, direction, row.geometry, placement.pose, 100, kHitDefault, &single);
            CheckRay(row, moved, count ? &single : nullptr, what + " geometry");

            Actor* actor = physics->CreateRigidStatic(placement.pose);
            actor->CreateExclusiveShape(row.geometry, *material);
            scene->AddActor(*actor);
            HitBuffer<RaycastHit> closest;
            bool any = scene->Raycast(origin, direction, 100, closest);
            // The return value and hasBlock have to tell the same story, since the next check
            // relies on hasBlock alone.
            EXPECT_EQ(any, closest.hasBlock) << what;
            CheckRay(row, moved, closest.hasBlock ? &closest.block : nullptr, what + " scene");
            // Released within the loop, because a shape left in the scene could be hit by the next
            // row's ray.
            actor->Release();
        }
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(KitFixture, RaysStopAtTheirLengthAndNeverHitBehind)
{
    Geometry box = Geometry::Box({0.5f, 0.5f, 0.5f});
    RaycastHit hit;
    // The face at z = -0.5 is exactly 4.5 from the origin at z = -5, so a hit at the full length
    // still counts, and 4.49 falls short of it.
    EXPECT_EQ(GeometryRaycast({0, 0, -5}, {0, 0, 1}, box, {}, 4.5f, kHitDefault, &hit), 1u);
    EXPECT_EQ(GeometryRaycast({0, 0, -5}, {0, 0, 1}, box, {}, 4.49f, kHitDefault, &hit), 0u);
    // From here on each ray starts beyond the shape and points away from it, so its line meets the
    // shape only at negative distances.
    EXPECT_EQ(GeometryRaycast({0, 0, 5}, {0, 0, 1}, box, {}, 100, kHitDefault, &hit), 0u);
    EXPECT_EQ(GeometryRaycast({0, 0, 5}, {0, 0, 1}, Geometry::Sphere(1), {}, 100, kHitDefault, &hit), 0u);
    EXPECT_EQ(GeometryRaycast({0, 5, 0}, {0, 1, 0}, Geometry::Capsule(0.5f, 1), {}, 100, kHitDefault, &hit), 0u);
}

// Values a scene can carry: none may hit, hang or reach an assertion.
TEST_F(KitFixture, NonFiniteInputsHitNothing)
{
    const float nan = std::nanf(""), inf = INFINITY;
    Geometry box = Geometry::Box({0.5f, 0.5f, 0.5f});
    RaycastHit hit;
    // In turn: NaN in the origin, direction and length, then an infinite origin, a zero direction
    // and a negative length.
    struct Case
    {
        Vec3 origin, direction;
        float distance;
    } cases[] = {
        {{nan, 0, 0}, {1, 0, 0}, 10},
        {{0, 0, -5}, {0, 0, nan}, 10},
        {{0, 0, -5}, {0, 0, 1}, nan},
        {{-inf, 0, 0}, {1, 0, 0}, inf},
        {{0, 0, -5}, {0, 0, 0}, 10},
        {{0, 0, -5}, {0, 0, 1}, -1},
    };
    // With nothing in the scene the refusals below would prove little; the infinite-length cast
    // after the loop shows that this box can be hit.
    AddShape(box);
    for (const Case& c : cases)
    {
        EXPECT_EQ(GeometryRaycast(c.origin, c.direction, box, {}, c.distance, kHitDefault, &hit), 0u);
        HitBuffer<RaycastHit> closest;
        EXPECT_FALSE(scene->Raycast(c.origin, c.direction, c.distance, closest));
    }
    HitBuffer<RaycastHit> far;
    EXPECT_TRUE(scene->Raycast({0, 0, -5}, {0, 0, 1}, inf, far)) << "an infinite length is a length";

    Transform nanPose = Pose(nan, 0, 0);
    EXPECT_EQ(GeometryRaycast({0, 0, -5}, {0, 0, 1}, box, nanPose, 10, kHitDefault, &hit), 0u);
    EXPECT_FALSE(GeometryOverlap(Geometry::Sphere(1), nanPose, box, {}));
    EXPECT_FALSE(GeometryOverlap(Geometry::Sphere(nan), {}, box, {}));
    HitBuffer<OverlapHit> overlap;
    EXPECT_FALSE(scene->Overlap(Geometry::Sphere(nan), {}, overlap));
    EXPECT_FALSE(scene->Overlap(Geometry::Sphere(1), nanPose, overlap));
    EXPECT_TRUE(errors.reports.empty()) << "queries report nothing";

    Actor* actor = physics->CreateRigidStatic({});
    actors.push_back(actor);
    for (Geometry bad : {Geometry::Box({nan, 1, 1}), Geometry::Box({inf, 1, 1}), Geometry::Box({0, 1, 1}), Geometry::Sphere(-1),
             Geometry::Capsule(0.5f, -1), Geometry::Capsule(0.5f, nan), Geometry()})
        EXPECT_EQ(actor->CreateExclusiveShape(bad, *material), nullptr);
    // One report for each of the seven refused shapes; none existed before, as checked above.
    EXPECT_EQ(errors.reports.size(), 7u);
    actor->SetGlobalPose(nanPose);
    Transform unnormalised;
    // The squared length is 4, far outside the allowed 0.002 around 1, so this pose is refused
    // like the NaN one.
    unnormalised.q = {0, 0, 0, 2};
    actor->SetGlobalPose(unnormalised);
    // Both refused poses must leave the actor where it was created.
    EXPECT_EQ(actor->GetGlobalPose().p.x, 0.0f);
    EXPECT_EQ(physics->CreateRigidStatic(nanPose), nullptr);
    for (const auto& report : errors.reports)
        EXPECT_EQ(report.code, kInvalidParameter) << report.message;
}

// Runs without the fixture, as the overlap test works on plain geometries and poses and needs no
// physics object.
TEST(PhysicsKitGeometry, OverlapsAtTheirBoundaries)
{
    const Geometry sphere = Geometry::Sphere(1), box = Geometry::Box({0.5f, 0.5f, 0.5f});
    const Geometry capsule = Geometry::Capsule(0.5f, 1);
    Transform tilted;
    tilted.q = {0, 0, float(std::sin(M_PI / 8)), float(std::cos(M_PI / 8))}; // 45 degrees about Z
    // Cases sit just on either side of contact, and touching counts as overlap: a unit sphere
    // meets a box of half extent 0.5 at 1.5, and a capsule end reaching 1.5 at 2.5. A box turned
    // 45 degrees has its edge sqrt(0.5) from the centre, so it touches at about 1.2071, and the
    // cases shift that by 1e-6 each way.
    struct Case
    {
        const char* name;
        Geometry a;
        Transform poseA;
        Geometry b;
        Transform poseB;
        bool overlap;
    } cases[] = {
        {"sphere touches a box face", sphere, {}, box, Pose(1.5f, 0, 0), true},
        {"sphere clear of a box face", sphere, {}, box, Pose(1.5000002f, 0, 0), false},
        {"sphere over a box edge", sphere, {}, box, Pose(1.2f, 1.2f, 0), true}, // edge at sqrt(0.98)
        {"sphere clear of a box edge", sphere, {}, box, Pose(1.25f, 1.25f, 0), false}, // edge at sqrt(1.125)
        {"spheres touch", sphere, {}, sphere, Pose(2, 0, 0), true},
        {"spheres apart", sphere, {}, sphere, Pose(2.0000002f, 0, 0), false},
        {"sphere beside a capsule end", sphere, {}, capsule, Pose(2.5f, 0, 0), true},
        {"sphere past a capsule end", sphere, {}, capsule, Pose(2.5000002f, 0, 0), false},
        {"capsules crossed", capsule, {}, capsule, tilted, true},
        {"capsules parallel apart", capsule, {}, capsule, Pose(0, 1.0000001f, 0), false},
        {"capsule end on a box", capsule, {}, box, Pose(2, 0, 0), true},
        {"capsule clear of a box", capsule, {}, box, Pose(2.0000002f, 0, 0), false},
        {"capsule side over a box edge", capsule, Pose(0, 1, 0), box, {}, true},
        {"boxes face to face", box, {}, box, Pose(1, 0, 0), true},
        {"tilted box corner clear", box, {}, box, {tilted.q, {float(0.5 + std::sqrt(0.5) + 1e-6), 0, 0}}, false},
        {"tilted box corner in", box, {}, box, {tilted.q, {float(0.5 + std::sqrt(0.5) - 1e-6), 0, 0}}, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GeometryOverlap(c.a, c.poseA, c.b, c.poseB), c.overlap) << c.name;
        // Both argument orders are tried because OverlapGeometries swaps mixed pairs, and the
        // answer may not depend on it.
        EXPECT_EQ(GeometryOverlap(c.b, c.poseB, c.a, c.poseA), c.overlap) << c.name << " (swapped)";
    }
}

TEST(PhysicsKitGeometry, WorldBoundsHoldTheShape)
{
    Transform tilted;
    tilted.q = TiltedRotation();
    tilted.p = {1, 2, 3};
    Bounds3 bounds = GeometryWorldBounds(Geometry::Capsule(0.5f, 1), tilted, 1);
    // The bounds must hold the whole sphere at each end of the capsule. The 1 and 3 below are the
    // pose's x and z shift, and 0.5 is the radius.
    for (double end : {-1.0, 1.0})
    {
        D3 centre = Rotate(tilted.q, {end, 0, 0});
        EXPECT_LE(bounds.minimum.x, centre.x + 1 - 0.5);
        EXPECT_GE(bounds.maximum.x, centre.x + 1 + 0.5);
        EXPECT_LE(bounds.minimum.z, centre.z + 3 - 0.5);
        EXPECT_GE(bounds.maximum.z, centre.z + 3 + 0.5);
    }
    // The factor 1.01 takes a unit sphere to 1.01 on each side; the tolerance leaves room for the
    // bounds' outward rounding to float.
    Bounds3 grown = GeometryWorldBounds(Geometry::Sphere(1), Pose(0, 0, 0), 1.01f);
    EXPECT_NEAR(grown.maximum.x, 1.01, 1e-6);
    EXPECT_NEAR(grown.minimum.y, -1.01, 1e-6);
}
