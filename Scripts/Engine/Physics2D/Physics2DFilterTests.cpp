// What the 2-D physics script API sends: the legacy filter and its consistency pass, each
// overload's defaults, and the scene handle's equality, read back through recording internal
// calls bound in place of the engine's.
#include "Scripts/Engine/Physics2D/Physics2D.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/ScriptingBackend/RegisterInternalCalls.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Scripts/Engine/EngineScriptsTestSupport.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace TrelmEngine;

namespace
{
// Doubles as an input that the consistency pass must replace and as the distance expected when a
// caller gives none.
const float kInfiniteDepth = std::numeric_limits<float>::infinity();
// NaN is unequal even to itself, so no test may compare a sent field with this through EXPECT_EQ.
const float kNaNValue = std::numeric_limits<float>::quiet_NaN();
// The negated maximum is the lowest finite float; numeric_limits min would be the smallest
// positive normal value instead.
const float kLowestDepth = -std::numeric_limits<float>::max();
const float kHighestDepth = std::numeric_limits<float>::max();

// What the last query sent.
struct SentQuery
{
    // Starts at a handle no test here uses, so a query that never arrived cannot pass for one sent
    // to the default scene, 0.
    int32_t scene = -1;
    // Also holds the radius of an overlap circle, and is 0 after a linecast or a point query,
    // which have no distance.
    float distance = 0.0f;
    // Written by the ray intersection recorders alone; in the other queries the mask is inside the
    // filter.
    int32_t layerMask = 0;
    ContactFilter2D filter{};
    int calls = 0;
};
// The recorders are bound as plain function pointers and get no context argument, so what they see
// has to go into file-level state.
SentQuery s_Sent;
// The answer RecordedHitTriggers gives, standing for the engine's setting that queries hit
// triggers.
bool s_HitTriggers = false;

// Copies everything during the call, because the scene and filter pointers lead to values that may
// be gone once the query returns.
void Record(const PhysicsScene2D* scene, const ContactFilter2D* filter, float distance)
{
    s_Sent.scene = scene->m_Handle;
    s_Sent.distance = distance;
    // A query without a filter passes null and leaves the previous one in place, so s_Sent.filter
    // means nothing after a ray intersection. Copying raw bytes keeps a NaN exactly as sent.
    if (filter != nullptr)
        std::memcpy(&s_Sent.filter, filter, sizeof(ContactFilter2D));
    ++s_Sent.calls;
}

bool RecordedHitTriggers() { return s_HitTriggers; }
void RecordedLinecast(const PhysicsScene2D* scene, const Vector2*, const Vector2*, const ContactFilter2D* filter, RaycastHit2D* hit)
{
    // The zeroed hit written next is a defined result for the caller; the tests look at what was
    // sent, not at this.
    Record(scene, filter, 0.0f);
    *hit = RaycastHit2D{};
}
void RecordedRaycast(const PhysicsScene2D* scene, const Vector2*, const Vector2*, float distance, const ContactFilter2D* filter, RaycastHit2D* hit)
{
    Record(scene, filter, distance);
    *hit = RaycastHit2D{};
}
int32_t RecordedRaycastArray(const PhysicsScene2D* scene, const Vector2*, const Vector2*, float distance, const ContactFilter2D* filter, Tarnix::Array*)
{
    Record(scene, filter, distance);
    // The results array is left untouched, and 0 is passed back as the engine's answer.
    return 0;
}
Tarnix::Object* RecordedOverlapPoint(const PhysicsScene2D* scene, const Vector2*, const ContactFilter2D* filter)
{
    Record(scene, filter, 0.0f);
    return nullptr;
}
Tarnix::Array* RecordedOverlapCircleAll(const PhysicsScene2D* scene, const Vector2*, float radius, const ContactFilter2D* filter)
{
    // The radius takes the distance slot, so the test reads s_Sent.distance for it.
    Record(scene, filter, radius);
    return nullptr;
}
Tarnix::Array* RecordedRayIntersectionAll(const PhysicsScene2D* scene, const Vector3*, const Vector3*, float distance, int32_t layerMask)
{
    // These calls carry a bare layer mask, so null stands in for the filter and the mask is stored
    // separately after Record.
    Record(scene, nullptr, distance);
    s_Sent.layerMask = layerMask;
    return nullptr;
}
int32_t RecordedRayIntersectionArray(const PhysicsScene2D* scene, const Vector3*, const Vector3*, float distance, int32_t layerMask, Tarnix::Array*)
{
    Record(scene, nullptr, distance);
    s_Sent.layerMask = layerMask;
    return 0;
}

// Clears the recorded query and the trigger setting before each test, as both are shared by the
// whole file. The recorders themselves are installed by BindPhysics2DRecordingCalls, not by this
// fixture.
struct Physics2DFilterTests : testing::Test
{
    void SetUp() override
    {
        s_Sent = SentQuery{};
        s_HitTriggers = false;
    }
    const Vector2 origin{1.0f, 2.0f};
    const Vector2 right{1.0f, 0.0f};
};

// Checks all eleven fields of a filter built from a mask and depths: mask and depth tests on, the
// outside and angle tests off. Exact float comparison is right here, because the expected values
// are copied or replaced and never computed.
void ExpectLegacy(const ContactFilter2D& sent, int32_t mask, float minDepth, float maxDepth, bool triggers)
{
    EXPECT_EQ(triggers, sent.m_UseTriggers);
    EXPECT_TRUE(sent.m_UseLayerMask);
    EXPECT_TRUE(sent.m_UseDepth);
    EXPECT_FALSE(sent.m_UseOutsideDepth);
    EXPECT_FALSE(sent.m_UseNormalAngle);
    EXPECT_FALSE(sent.m_UseOutsideNormalAngle);
    EXPECT_EQ(mask, sent.m_LayerMask.m_Mask);
    EXPECT_EQ(minDepth, sent.m_MinDepth);
    EXPECT_EQ(maxDepth, sent.m_MaxDepth);
    // Both angles stay 0: the filter starts zeroed, and the pass keeps 0 because it is already in
    // range and in order.
    EXPECT_EQ(0.0f, sent.m_MinNormalAngle);
    EXPECT_EQ(0.0f, sent.m_MaxNormalAngle);
}
} // namespace

namespace EngineScriptsTest
{
// Outside the unnamed namespace so that other test sources can call it. The names leave out the
// parameter lists that the call sites' strings have.
void BindPhysics2DRecordingCalls()
{
    // The cast drops the function's type, so the compiler no longer checks it. Each recorder's
    // parameters must be kept in step by hand with the matching call site, allowing for arrays and
    // objects taken as their base types.
    BindInternalCall("TrelmEngine.Physics2D::get_queriesHitTriggers", reinterpret_cast<const void*>(&RecordedHitTriggers));
    BindInternalCall("TrelmEngine.PhysicsScene2D::Linecast_Internal_Injected", reinterpret_cast<const void*>(&RecordedLinecast));
    BindInternalCall("TrelmEngine.PhysicsScene2D::Raycast_Internal_Injected", reinterpret_cast<const void*>(&RecordedRaycast));
    BindInternalCall("TrelmEngine.PhysicsScene2D::RaycastArray_Internal_Injected", reinterpret_cast<const void*>(&RecordedRaycastArray));
    BindInternalCall("TrelmEngine.PhysicsScene2D::OverlapPoint_Internal_Injected", reinterpret_cast<const void*>(&RecordedOverlapPoint));
    BindInternalCall("TrelmEngine.PhysicsScene2D::GetRayIntersectionArray_Internal_Injected",
                     reinterpret_cast<const void*>(&RecordedRayIntersectionArray));
    BindInternalCall("TrelmEngine.Physics2D::OverlapCircleAll_Internal_Injected", reinterpret_cast<const void*>(&RecordedOverlapCircleAll));
    BindInternalCall("TrelmEngine.Physics2D::GetRayIntersectionAll_Internal_Injected", reinterpret_cast<const void*>(&RecordedRayIntersectionAll));
}
} // namespace EngineScriptsTest

TEST_F(Physics2DFilterTests, TheLegacyFilterOrdersAndBoundsItsDepthsAndReadsTheTriggerSettingEachTime)
{
    s_HitTriggers = true;
    // The depths are given backwards, 5 then 1, and must arrive as 1 to 5. The trigger setting is
    // true here and false for the next query, which proves it is not cached from the first.
    Physics2D::Raycast(origin, right, 3.0f, 0x9, 5.0f, 1.0f);
    ExpectLegacy(s_Sent.filter, 0x9, 1.0f, 5.0f, true);
    EXPECT_EQ(0, s_Sent.scene) << "the default scene";
    EXPECT_EQ(3.0f, s_Sent.distance);

    s_HitTriggers = false;
    // Two NaN depths become the widest finite range, with a different replacement for each end.
    Physics2D::Raycast(origin, right, 3.0f, 0x9, kNaNValue, kNaNValue);
    ExpectLegacy(s_Sent.filter, 0x9, kLowestDepth, kHighestDepth, false);

    // With the last argument left out the range is open above, which shows up as the highest
    // finite float and not as infinity.
    Physics2D::Raycast(origin, right, 3.0f, 0x9, 2.0f);
    ExpectLegacy(s_Sent.filter, 0x9, 2.0f, kHighestDepth, false);
}

TEST_F(Physics2DFilterTests, SanitizeBoundsAndOrdersDepthsAndAngles)
{
    const float top = ContactFilter2D::kMaximumNormalAngle;
    // The largest allowed angle lies below a full turn, so 360 itself is clamped as well.
    EXPECT_LT(top, 360.0f);
    // Each row gives four inputs, then the four values expected. Angles of 400 and 400 both clamp
    // to the top, a NaN minimum becomes 0, and a NaN maximum becomes the top. Angles 300 and 20
    // are swapped to 20 and 300. Depths of plus and minus infinity, even in reverse order, give
    // lowest and highest, because each end is replaced before the order is looked at.
    const struct
    {
        float minDepth, maxDepth, minAngle, maxAngle;
        float expectMinDepth, expectMaxDepth, expectMinAngle, expectMaxAngle;
    } cases[] = {
        {0.0f, 1.0f, 400.0f, 400.0f, 0.0f, 1.0f, top, top},
        {0.0f, 1.0f, -10.0f, 10.0f, 0.0f, 1.0f, 0.0f, 10.0f},
        {0.0f, 1.0f, kNaNValue, 10.0f, 0.0f, 1.0f, 0.0f, 10.0f},
        {0.0f, 1.0f, 10.0f, kNaNValue, 0.0f, 1.0f, 10.0f, top},
        {0.0f, 1.0f, 300.0f, 20.0f, 0.0f, 1.0f, 20.0f, 300.0f},
        {-kInfiniteDepth, kInfiniteDepth, 0.0f, 0.0f, kLowestDepth, kHighestDepth, 0.0f, 0.0f},
        {kInfiniteDepth, -kInfiniteDepth, 0.0f, 0.0f, kLowestDepth, kHighestDepth, 0.0f, 0.0f},
        {7.0f, -2.0f, 0.0f, 0.0f, -2.0f, 7.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        // The use flags stay false: Sanitize corrects the numbers whether or not they are switched
        // on.
        ContactFilter2D filter{};
        filter.m_MinDepth = c.minDepth;
        filter.m_MaxDepth = c.maxDepth;
        filter.m_MinNormalAngle = c.minAngle;
        filter.m_MaxNormalAngle = c.maxAngle;
        filter.Sanitize();
        EXPECT_EQ(c.expectMinDepth, filter.m_MinDepth) << c.minDepth << " " << c.maxDepth;
        EXPECT_EQ(c.expectMaxDepth, filter.m_MaxDepth) << c.minDepth << " " << c.maxDepth;
        EXPECT_EQ(c.expectMinAngle, filter.m_MinNormalAngle) << c.minAngle << " " << c.maxAngle;
        EXPECT_EQ(c.expectMaxAngle, filter.m_MaxNormalAngle) << c.minAngle << " " << c.maxAngle;
    }

    ContactFilter2D depth{};
    // No explicit Sanitize is needed, since SetDepth runs it: 5 and 1 are stored as 1 and 5.
    depth.SetDepth(5.0f, 1.0f);
    EXPECT_TRUE(depth.m_UseDepth);
    EXPECT_EQ(1.0f, depth.m_MinDepth);
    EXPECT_EQ(5.0f, depth.m_MaxDepth);
    depth.SetLayerMask(LayerMask::FromInt(0x30));
    EXPECT_TRUE(depth.m_UseLayerMask);
    EXPECT_EQ(0x30, depth.m_LayerMask.m_Mask);
}

// A caller's own filter is sent without the consistency pass.
TEST_F(Physics2DFilterTests, ACallersFilterIsSentUnchanged)
{
    // Values the pass would change: the NaN depth would become the lowest float and the 400 degree
    // angle would be clamped. If any path sanitized a caller's filter, the comparisons below would
    // fail.
    ContactFilter2D raw{};
    raw.m_UseDepth = true;
    raw.m_MinDepth = kNaNValue;
    raw.m_MaxDepth = -3.0f;
    raw.m_MinNormalAngle = 400.0f;
    Physics2D::Raycast(origin, right, raw, Tarnix::ArrayOf<RaycastHit2D>::New(2));
    // Bytes are compared because the NaN depth would make a field by field check fail even on an
    // exact copy.
    EXPECT_EQ(0, std::memcmp(&raw, &s_Sent.filter, sizeof(raw)));
    EXPECT_EQ(kInfiniteDepth, s_Sent.distance);

    Physics2D::GetDefaultPhysicsScene().Linecast(origin, right, raw);
    EXPECT_EQ(0, std::memcmp(&raw, &s_Sent.filter, sizeof(raw)));
    Physics2D::GetDefaultPhysicsScene().Raycast(origin, right, 2.0f, raw);
    EXPECT_EQ(0, std::memcmp(&raw, &s_Sent.filter, sizeof(raw)));
    EXPECT_EQ(2.0f, s_Sent.distance);
}

TEST_F(Physics2DFilterTests, EachOverloadFillsInItsDefaults)
{
    Physics2D::Raycast(origin, right);
    ExpectLegacy(s_Sent.filter, Physics2D::kDefaultRaycastLayers, kLowestDepth, kHighestDepth, false);
    // In two's complement -5 is all bits set except bit 2, so the default mask covers all layers
    // but number 2. The 0x4 used below is exactly that left-out bit, which shows that an explicit
    // mask replaces the default instead of being combined with it.
    EXPECT_EQ(-5, Physics2D::kDefaultRaycastLayers);
    EXPECT_EQ(kInfiniteDepth, s_Sent.distance);
    Physics2D::Raycast(origin, right, 4.0f);
    ExpectLegacy(s_Sent.filter, -5, kLowestDepth, kHighestDepth, false);
    EXPECT_EQ(4.0f, s_Sent.distance);
    Physics2D::Raycast(origin, right, 4.0f, -1);
    ExpectLegacy(s_Sent.filter, -1, kLowestDepth, kHighestDepth, false);

    Physics2D::Linecast(origin, right, 0x4);
    ExpectLegacy(s_Sent.filter, 0x4, kLowestDepth, kHighestDepth, false);
    Physics2D::OverlapCircleAll(origin, 1.5f);
    ExpectLegacy(s_Sent.filter, -5, kLowestDepth, kHighestDepth, false);
    EXPECT_EQ(1.5f, s_Sent.distance) << "the radius";
    Physics2D::OverlapPoint(origin, 0x4);
    ExpectLegacy(s_Sent.filter, 0x4, kLowestDepth, kHighestDepth, false);

    const Ray ray = Ray::Make(Vector3{0.0f, 0.0f, -10.0f}, Vector3{0.0f, 0.0f, 1.0f});
    // From here on the mask is read from s_Sent.layerMask; s_Sent.filter still holds what
    // OverlapPoint sent.
    Physics2D::GetRayIntersectionAll(ray);
    EXPECT_EQ(-5, s_Sent.layerMask);
    EXPECT_EQ(kInfiniteDepth, s_Sent.distance);
    Physics2D::GetRayIntersectionAll(ray, 3.0f, 0x8);
    EXPECT_EQ(0x8, s_Sent.layerMask);
    EXPECT_EQ(3.0f, s_Sent.distance);
    auto* results = Tarnix::ArrayOf<RaycastHit2D>::New(1);
    Physics2D::GetRayIntersectionIntoArray(ray, results);
    EXPECT_EQ(-5, s_Sent.layerMask);
    EXPECT_EQ(kInfiniteDepth, s_Sent.distance);
    // A distance alone must leave the mask at its default, so both are checked again after each
    // form.
    Physics2D::GetRayIntersectionIntoArray(ray, results, 2.0f);
    EXPECT_EQ(-5, s_Sent.layerMask);
    EXPECT_EQ(2.0f, s_Sent.distance);

    // Any handle but 0 will do: it tells a query sent to this scene from one that fell back to the
    // default scene.
    const PhysicsScene2D other{7};
    other.Raycast(origin, right, 1.0f, 0x2);
    EXPECT_EQ(7, s_Sent.scene) << "the scene's own handle";
    ExpectLegacy(s_Sent.filter, 0x2, kLowestDepth, kHighestDepth, false);
}

TEST_F(Physics2DFilterTests, ScenesAreEqualByHandleOnly)
{
    const PhysicsScene2D a{3}, same{3}, other{4};
    EXPECT_TRUE(a.Equals(same));
    EXPECT_FALSE(a.Equals(other));
    // Boxing makes a separate object, so this holds by type and handle and not by identity.
    EXPECT_TRUE(a.Equals(Tarnix::Box(same)));
    EXPECT_FALSE(a.Equals(Tarnix::Box(other)));
    // The boxed int holds the same number, 3, as the scene's handle and must still be refused on
    // its type.
    EXPECT_FALSE(a.Equals(Tarnix::Box(int32_t(3)))) << "a boxed value of another type";
    // The cast picks the object overload; null must give false and not raise.
    EXPECT_FALSE(a.Equals(static_cast<Tarnix::Object*>(nullptr)));
    // The hash is the handle itself, so scenes that are equal also hash alike.
    EXPECT_EQ(3, a.GetHashCode());
    EXPECT_EQ("(3)", ScriptingTest::Utf8(a.ToString()));
    EXPECT_EQ(0, Physics2D::GetDefaultPhysicsScene().m_Handle);
}

TEST_F(Physics2DFilterTests, TheModuleImageHoldsTheClasses)
{
    Tarnix::Image* module = Tarnix::Image::Find("TrelmEngine.Physics2DModule.dll");
    ASSERT_NE(nullptr, module);
    // Looks classes up by the quoted names given at registration, so a misspelt or dropped entry
    // shows here by name.
    for (const char* name : {"Physics2D", "PhysicsScene2D", "ContactFilter2D", "RaycastHit2D", "Collider2D", "BoxCollider2D", "EdgeCollider2D",
                             "PolygonCollider2D", "Rigidbody2D", "RigidbodyType2D", "PhysicsMaterial2D", "Collision2D", "ContactPoint2D"})
        EXPECT_NE(nullptr, module->FindClass("TrelmEngine", name)) << name;
    // RaycastHit2D::GetCollider depends on these base links: it hands out an object only if its
    // class passes the test against Collider2D.
    EXPECT_TRUE(Collider2D::StaticClass()->IsSubclassOf(Behaviour::StaticClass(), false));
    EXPECT_TRUE(BoxCollider2D::StaticClass()->IsSubclassOf(Collider2D::StaticClass(), false));
}
