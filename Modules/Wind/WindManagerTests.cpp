// The wind manager's answers for zones made in the test: none, spherical at and inside their
// radius, directional with and without pulse (the pulse computed here from its definition), by
// mode, and the zone of an object.
#include "Modules/Wind/WindManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "TestSupport/ObjectModel/MadeObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace
{
// A zone linked into the manager's list for its lifetime.
struct TestZone final : IWindZone
{
    const GameObject* object = nullptr;
    Matrix4x4f matrix = Matrix4x4f::identity;
    int32_t mode = kWindZoneDirectional;
    float radius = 10.0f;
    // The expected forces below show where each value lands: main scales the wind direction into
    // x, y and z, while turbulence goes to w without any direction. A plain directional zone
    // facing +x therefore gives (2, 0, 0, 0.5).
    float main = 2.0f;
    float turbulence = 0.5f;
    float pulseMagnitude = 0.0f;
    float pulseFrequency = 0.0f;

    // Linking happens during construction, so the manager must already be published. The list
    // holds the node inside this object, so a zone must stay at one address while it is linked and
    // must go before the manager does.
    TestZone() { WindManager::Get()->GetZoneList().push_back(GetWindZoneNode()); }
    const GameObject* GetGameObject() const override { return object; }
    // Activity and layer are fixed answers, so no row below says anything about disabled zones or
    // about layers.
    bool IsActiveAndEnabled() const override { return true; }
    uint32_t GetLayerMask() const override { return 1; }
    Matrix4x4f GetLocalToWorldMatrix() const override { return matrix; }
    int32_t GetMode() const override { return mode; }
    float GetRadius() const override { return radius; }
    float GetWindMain() const override { return main; }
    float GetWindTurbulence() const override { return turbulence; }
    float GetWindPulseMagnitude() const override { return pulseMagnitude; }
    float GetWindPulseFrequency() const override { return pulseFrequency; }
};

// Blowing along world +x: the local +z axis turned a quarter about y.
Matrix4x4f FacingX(const Vector3f& position)
{
    // Get takes row, then column. Column 2 becomes (1, 0, 0), which sends local +z to world +x,
    // and column 0 becomes (0, 0, -1), which keeps the matrix a pure rotation. Column 3 holds the
    // position.
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = 0.0f;
    m.Get(2, 0) = -1.0f;
    m.Get(0, 2) = 1.0f;
    m.Get(2, 2) = 0.0f;
    m.Get(0, 3) = position.x;
    m.Get(1, 3) = position.y;
    m.Get(2, 3) = position.z;
    return m;
}

// The second vector is zero, so the box has no height and its sample point is exactly its centre.
// That makes the distance to a zone at the origin 3.
const AABB kPointBox(Vector3f(3.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

// The tolerance absorbs the rounding of the cosines and of the products in the pulsing row; what
// names the failing row in the output.
void ExpectForce(const Vector4f& expected, const Vector4f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
    EXPECT_NEAR(expected.w, actual.w, 1e-5f) << what;
}
} // namespace

TEST(WindManagerTests, IsPublishedAtStartUpAndAnswersZeroWithoutZones)
{
    WindManager* manager = WindManager::Get();
    // This must stop the test on failure, since the next lines call through the pointer.
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(static_cast<IWind*>(manager), GetIWind());
    EXPECT_TRUE(manager->GetWindZones().empty());
    ExpectForce(Vector4f(0, 0, 0, 0), manager->ComputeWindForce(kPointBox), "no zones");
    EXPECT_EQ(Vector3f(0, 0, 0), manager->ComputeWindVector(kPointBox, kWindZoneDirectional));
}

TEST(WindManagerTests, ZonesActByTheirKindReachAndPulse)
{
    WindManager& manager = *WindManager::Get();
    struct Row
    {
        const char* what;
        int32_t mode;
        Vector3f position;
        float radius, pulseMagnitude, pulseFrequency, time;
        Vector4f force; // at kPointBox, (3, 0, 0)
    };
    // The pulse at t = 1, frequency 0.5, magnitude 2, box centre x = 3, z = 0.
    const float angle = 0.1f * 3.0f + 1.0f * 3.1415927f * 0.5f;
    // With these numbers the angle is about 1.871, the three cosines add up to about 1.464, and
    // the pulse is about 1.975. The pulsing row thus expects about 3.95 in x and 0.99 in w,
    // because the pulse scales strength and turbulence alike.
    const float pulse = 1.0f + 2.0f * 0.333f * (std::cos(angle) + std::cos(0.375f * angle) + std::cos(0.05f * angle));
    // The first row puts a directional zone 47 units from the box with a radius of 10 and still
    // expects full strength: neither position nor radius matters in that mode. In the spherical
    // rows the reach of 0.75 turns 2 into 1.5 and 0.5 into 0.375.
    const Row rows[] = {
        {"directional, no pulse, any time", kWindZoneDirectional, {50, 0, 0}, 10, 0.0f, 0.5f, 7.0f, {2, 0, 0, 0.5f}},
        {"directional pulsing at t = 1", kWindZoneDirectional, {0, 0, 0}, 10, 2.0f, 0.5f, 1.0f, {2 * pulse, 0, 0, 0.5f * pulse}},
        // d = 3 of radius 6: reach 1 - 9/36; blowing from the zone to the box.
        {"spherical inside its radius", kWindZoneSpherical, {0, 0, 0}, 6, 0.0f, 0.0f, 0.0f, {2 * 0.75f, 0, 0, 0.5f * 0.75f}},
        {"spherical exactly at its radius", kWindZoneSpherical, {0, 0, 0}, 3, 0.0f, 0.0f, 0.0f, {0, 0, 0, 0}},
        {"spherical out of reach", kWindZoneSpherical, {-10, 0, 0}, 3, 0.0f, 0.0f, 0.0f, {0, 0, 0, 0}},
        {"spherical of radius 0", kWindZoneSpherical, {3, 0, 0}, 0, 0.0f, 0.0f, 0.0f, {0, 0, 0, 0}},
        {"any other mode is spherical", 5, {0, 0, 0}, 6, 0.0f, 0.0f, 0.0f, {2 * 0.75f, 0, 0, 0.5f * 0.75f}},
    };
    for (const Row& row : rows)
    {
        // The zone lives for one pass of the loop only. If it stayed linked, its force would be
        // added to that of the next row.
        TestZone zone;
        zone.mode = row.mode;
        zone.matrix = FacingX(row.position);
        zone.radius = row.radius;
        zone.pulseMagnitude = row.pulseMagnitude;
        zone.pulseFrequency = row.pulseFrequency;
        // The time is passed in, so the pulse doesn't depend on the engine's clock.
        const Vector4f force = manager.ComputeWindForceAt(kPointBox, row.time);
        ExpectForce(row.force, force, row.what);
        // The row of radius 0 sits right on the box, where both distance and radius are zero;
        // dividing one by the other would give a value that isn't finite.
        EXPECT_TRUE(std::isfinite(force.x) && std::isfinite(force.w)) << row.what;
    }
    EXPECT_TRUE(manager.GetWindZones().empty()) << "each zone left the list with its node";
}

TEST(WindManagerTests, TheWindVectorSumsTheZonesOfOneModeWithoutWeighting)
{
    WindManager& manager = *WindManager::Get();
    // The deque builds the three zones in place and doesn't move them, so the nodes linked by
    // their constructors stay valid. All three are in the list during every query here, and only
    // the mode passed in selects among them.
    std::deque<TestZone> zones(3);
    zones[0].matrix = FacingX({0, 0, 0});                 // directional along +x
    zones[1].matrix = Matrix4x4f::identity;               // directional along +z
    zones[1].main = 1.0f;
    zones[2].mode = kWindZoneSpherical;                   // reaches the box a quarter of the way
    zones[2].radius = 6.0f;
    zones[2].pulseMagnitude = 3.0f;
    const Vector3f directional = manager.ComputeWindVector(kPointBox, kWindZoneDirectional);
    // This is 2 times (1, 0, 0) plus 1 times (0, 0, 1). The spherical zone is linked too and must
    // add nothing.
    EXPECT_EQ(Vector3f(2, 0, 1), directional);
    const Vector3f spherical = manager.ComputeWindVector(kPointBox, kWindZoneSpherical);
    EXPECT_EQ(Vector3f(2, 0, 0), spherical) << "unit direction times strength: no reach, no pulse";
    // The sample point sits a quarter of the box's height above its centre.
    const AABB tall(Vector3f(0, 0, 0), Vector3f(0, 4, 0));
    // The box reaches 4 above and below its centre, so it is 8 high and is sampled at (0, 2, 0),
    // straight above the zone at the origin. Sampled at its centre it would give no direction at
    // all. The 2 expected in y is the zone's strength, not that height.
    const Vector3f up = manager.ComputeWindVector(tall, kWindZoneSpherical);
    EXPECT_NEAR(0.0f, up.x, 1e-6f);
    EXPECT_NEAR(2.0f, up.y, 1e-6f);
}

TEST(WindManagerTests, AnObjectsZoneIsFoundByItsGameObject)
{
    WindManager& manager = *WindManager::Get();
    MadeObjects made;
    const GameObject& first = *made.Make<GameObject>();
    const GameObject& second = *made.Make<GameObject>();
    EXPECT_EQ(nullptr, manager.GetWindZone(first)) << "no zones";
    {
        TestZone zone;
        // The object is set after the zone was linked, so the lookup has to ask the zone at query
        // time.
        zone.object = &first;
        EXPECT_EQ(&zone, manager.GetWindZone(first));
        EXPECT_EQ(nullptr, manager.GetWindZone(second));
    }
    EXPECT_EQ(nullptr, manager.GetWindZone(first)) << "the zone left with its node";
    // The zone is gone by now, so none in the list still points at an object destroyed here.
    made.DestroyAll();
}
