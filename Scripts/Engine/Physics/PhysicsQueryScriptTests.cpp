// What the 3-D physics script API sends: each overload's defaults, the ray it builds from a
// direction (unit for the casts, the clamped normalisation for the array cast), the casts it
// answers without the engine, and the scene handle's equality, read back through recording
// internal calls bound in place of the engine's.
#include "Scripts/Engine/Physics/Physics.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/ScriptingBackend/RegisterInternalCalls.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Scripts/Engine/EngineScriptsTestSupport.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace TrelmEngine;

namespace PhysicsQueryScriptTesting
{
const float kInfinite = std::numeric_limits<float>::infinity();
// Differs from both the -1 of a reset Query and the 0 of a zeroed scene, so finding it in a
// recording proves that the handle came from RecordedDefaultScene.
const int32_t kDefaultHandle = 6;

// One value for each engine entry that records, so a test can tell which entry an overload reached
// as well as what it sent. None means that nothing was sent since the last reset.
enum class Sent
{
    None,
    Test,
    Nearest,
    Array,
    All,
    Overlap,
};

// What the last query sent.
struct Query
{
    // The starting values are ones that the expectations don't use: no test expects scene -1, mask
    // 0 or Ignore. A query that never reached the engine therefore can't pass as a recorded one.
    Sent kind = Sent::None;
    int32_t scene = -1;
    Ray ray{};
    Vector3 center{};
    float distance = 0.0f;
    int32_t layerMask = 0;
    QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore;
    // Counts recorded queries only; looking up the default scene does not add to it.
    int calls = 0;
};
// Global because the bound calls are plain functions with no context argument to carry a recorder.
// It holds just the latest query, so a test must read it before sending the next one.
Query s_Query;

// Copies what the pointers refer to and doesn't keep the pointers, since they may address
// temporaries of the calling overload.
void Record(Sent kind, const PhysicsScene* scene, const Ray* ray, float distance, int32_t layerMask, QueryTriggerInteraction triggers)
{
    s_Query.kind = kind;
    s_Query.scene = scene->m_Handle;
    // Overlap queries have no ray and pass null, in which case the stored ray keeps its previous
    // value.
    if (ray != nullptr)
        s_Query.ray = *ray;
    s_Query.distance = distance;
    s_Query.layerMask = layerMask;
    s_Query.triggers = triggers;
    ++s_Query.calls;
}

void RecordedDefaultScene(PhysicsScene* scene) { scene->m_Handle = kDefaultHandle; }
// Answers true whatever it is sent, so a false result seen by a test must have been decided before
// the engine was reached.
bool RecordedTest(const PhysicsScene* scene, const Ray* ray, float distance, int32_t mask, QueryTriggerInteraction triggers)
{
    Record(Sent::Test, scene, ray, distance, mask, triggers);
    return true;
}
bool RecordedNearest(const PhysicsScene* scene, const Ray* ray, float distance, RaycastHit* hit, int32_t mask, QueryTriggerInteraction triggers)
{
    Record(Sent::Nearest, scene, ray, distance, mask, triggers);
    // A recognisable value: finding 2.5 in the caller's record shows that the engine's output was
    // passed back.
    hit->m_Distance = 2.5f;
    return true;
}
int32_t RecordedArray(const PhysicsScene* scene, const Ray* ray, Tarnix::Array*, float distance, int32_t mask, QueryTriggerInteraction triggers)
{
    Record(Sent::Array, scene, ray, distance, mask, triggers);
    // Deliberately unlike the lengths of the arrays the tests pass (4, 1 and 2), so a returned 3
    // can only be this count and not an array's length.
    return 3;
}
Tarnix::Array* RecordedAll(const PhysicsScene* scene, const Ray* ray, float distance, int32_t mask, QueryTriggerInteraction triggers)
{
    Record(Sent::All, scene, ray, distance, mask, triggers);
    return Tarnix::ArrayOf<RaycastHit>::New(1);
}
Tarnix::Array* RecordedOverlap(const PhysicsScene* scene, const Vector3* center, float radius, int32_t mask, QueryTriggerInteraction triggers)
{
    // The radius is stored in the distance field, which lets ExpectSent check overlaps and casts
    // alike. The centre has no place in Record and is stored separately below.
    Record(Sent::Overlap, scene, nullptr, radius, mask, triggers);
    s_Query.center = *center;
    return nullptr;
}

struct PhysicsQueryScriptTests : testing::Test
{
    // The recorder outlives each test, so it has to be cleared here or one test would see
    // another's last query.
    void SetUp() override { s_Query = Query{}; }
    // Checks the latest query and then clears it, so an overload that sends nothing fails its own
    // check and can't pass on the previous one's data. Anything else a test wants from s_Query,
    // such as the centre, must be read before this call.
    void ExpectSent(Sent kind, float distance, int32_t mask, QueryTriggerInteraction triggers, const char* what)
    {
        EXPECT_EQ(int(kind), int(s_Query.kind)) << what;
        EXPECT_EQ(kDefaultHandle, s_Query.scene) << what << ": the default scene, read from the engine";
        EXPECT_EQ(distance, s_Query.distance) << what;
        EXPECT_EQ(mask, s_Query.layerMask) << what;
        EXPECT_EQ(int(triggers), int(s_Query.triggers)) << what;
        s_Query = Query{};
    }
    const Vector3 origin{1.0f, 2.0f, -10.0f};
    // Length 4 on purpose: a direction sent without normalisation would show up as z = 4 where 1
    // is expected.
    const Vector3 forward{0.0f, 0.0f, 4.0f};
    // Members are initialised in declaration order, so the ray must stay below the origin and
    // direction it is built from.
    const Ray ray = Ray::Make(origin, forward);
};
} // namespace PhysicsQueryScriptTesting

namespace EngineScriptsTest
{
// Must have run before the tests here, as they read what these functions record. The casts to
// const void* drop the signatures, so the compiler can't notice a recorder whose parameters no
// longer match its engine call; change both sides together.
void BindPhysicsRecordingCalls()
{
    using namespace PhysicsQueryScriptTesting;
    BindInternalCall("TrelmEngine.Physics::get_defaultPhysicsScene_Injected", reinterpret_cast<const void*>(&RecordedDefaultScene));
    BindInternalCall("TrelmEngine.PhysicsScene::Internal_RaycastTest_Injected", reinterpret_cast<const void*>(&RecordedTest));
    BindInternalCall("TrelmEngine.PhysicsScene::Internal_Raycast_Injected", reinterpret_cast<const void*>(&RecordedNearest));
    BindInternalCall("TrelmEngine.PhysicsScene::Internal_RaycastNonAlloc_Injected", reinterpret_cast<const void*>(&RecordedArray));
    BindInternalCall("TrelmEngine.Physics::Internal_RaycastAll_Injected", reinterpret_cast<const void*>(&RecordedAll));
    BindInternalCall("TrelmEngine.Physics::OverlapSphere_Internal_Injected", reinterpret_cast<const void*>(&RecordedOverlap));
}
} // namespace EngineScriptsTest

namespace PhysicsQueryScriptTesting
{
using Q = QueryTriggerInteraction;

// Each group lengthens the argument list step by step, so a default put in the wrong position
// shows up at a known overload. The default mask for casts is -5, which is every bit but bit 2
// (~4), so casts skip layer 2 unless told otherwise.
TEST_F(PhysicsQueryScriptTests, EachOverloadFillsInItsDefaultsInOrder)
{
    RaycastHit hit{};
    auto* hits = Tarnix::ArrayOf<RaycastHit>::New(4);
    // Bits 4 and 5, unlike either default mask (-5 for casts, -1 for overlaps), so a mask that was
    // dropped on the way is noticed.
    const int32_t mask = 0x30;
    const Q collide = Q::Collide;
    const Q global = Q::UseGlobal;

    Physics::Raycast(origin, forward);
    ExpectSent(Sent::Test, kInfinite, -5, global, "Raycast(o, d)");
    Physics::Raycast(origin, forward, 7.0f);
    ExpectSent(Sent::Test, 7.0f, -5, global, "Raycast(o, d, max)");
    Physics::Raycast(origin, forward, 7.0f, mask);
    ExpectSent(Sent::Test, 7.0f, mask, global, "Raycast(o, d, max, mask)");
    Physics::Raycast(origin, forward, 7.0f, mask, collide);
    ExpectSent(Sent::Test, 7.0f, mask, collide, "Raycast(o, d, max, mask, qti)");
    Physics::Raycast(ray);
    ExpectSent(Sent::Test, kInfinite, -5, global, "Raycast(ray)");
    Physics::Raycast(ray, 7.0f, mask, collide);
    ExpectSent(Sent::Test, 7.0f, mask, collide, "Raycast(ray, max, mask, qti)");

    EXPECT_TRUE(Physics::Raycast(origin, forward, hit));
    EXPECT_EQ(2.5f, hit.m_Distance) << "the engine's record reaches the caller";
    ExpectSent(Sent::Nearest, kInfinite, -5, global, "Raycast(o, d, out hit)");
    Physics::Raycast(origin, forward, hit, 7.0f);
    ExpectSent(Sent::Nearest, 7.0f, -5, global, "Raycast(o, d, out hit, max)");
    Physics::Raycast(ray, hit, 7.0f, mask);
    ExpectSent(Sent::Nearest, 7.0f, mask, global, "Raycast(ray, out hit, max, mask)");
    Physics::Raycast(ray, hit, 7.0f, mask, collide);
    ExpectSent(Sent::Nearest, 7.0f, mask, collide, "Raycast(ray, out hit, max, mask, qti)");

    Physics::RaycastAll(ray);
    ExpectSent(Sent::All, kInfinite, -5, global, "RaycastAll(ray)");
    Physics::RaycastAll(origin, forward, 7.0f, mask);
    ExpectSent(Sent::All, 7.0f, mask, global, "RaycastAll(o, d, max, mask)");

    // The array has four slots and the engine reports three hits; the result must be the reported
    // count.
    EXPECT_EQ(3, Physics::RaycastNonAlloc(ray, hits));
    ExpectSent(Sent::Array, kInfinite, -5, global, "RaycastNonAlloc(ray, hits)");
    Physics::RaycastNonAlloc(origin, forward, hits, 7.0f, mask, collide);
    ExpectSent(Sent::Array, 7.0f, mask, collide, "RaycastNonAlloc(o, d, hits, max, mask, qti)");

    Physics::OverlapSphere(origin, 1.5f);
    // Overlaps default to -1, all bits set, and so include the layer that the casts leave out.
    ExpectSent(Sent::Overlap, 1.5f, -1, global, "OverlapSphere(p, r): every layer, layer 2 too");
    Physics::OverlapSphere(origin, 1.5f, mask, collide);
    EXPECT_EQ(origin, s_Query.center);
    ExpectSent(Sent::Overlap, 1.5f, mask, collide, "OverlapSphere(p, r, mask, qti)");

    // ExpectSent can't be used here, as it insists on the default scene. Handle 9 against the
    // default 6 shows that the query keeps the scene it was called on.
    const PhysicsScene other{9};
    other.Raycast(origin, forward, 1.0f, mask, collide);
    EXPECT_EQ(9, s_Query.scene) << "the scene's own handle";
}

TEST_F(PhysicsQueryScriptTests, TheCastsSendAUnitRayAndTheArrayCastTheClampedOne)
{
    const Vector3 unit{0.0f, 0.0f, 1.0f};
    Physics::Raycast(origin, forward, 7.0f);
    EXPECT_EQ(origin, s_Query.ray.m_Origin);
    EXPECT_EQ(unit, s_Query.ray.m_Direction);

    // Between the smallest float and 1e-5 the two forms part.
    const Vector3 tiny{0.0f, 0.000001f, 0.0f};
    RaycastHit hit{};
    // At length 1e-6 the casts still divide by the length and send (0, 1, 0). The clamped form
    // treats anything this short as zero, which is why the array cast further down expects a zero
    // direction from the same input.
    Physics::Raycast(origin, tiny, 7.0f);
    EXPECT_EQ(Sent::Test, s_Query.kind);
    EXPECT_EQ((Vector3{0.0f, 1.0f, 0.0f}), s_Query.ray.m_Direction);
    Physics::Raycast(origin, tiny, hit, 7.0f);
    EXPECT_EQ((Vector3{0.0f, 1.0f, 0.0f}), s_Query.ray.m_Direction);
    Physics::RaycastAll(origin, tiny, 7.0f);
    EXPECT_EQ((Vector3{0.0f, 1.0f, 0.0f}), s_Query.ray.m_Direction);
    // Checking the kind matters here: the zero direction must actually have been sent to the
    // engine, not answered early as for a degenerate input.
    Physics::RaycastNonAlloc(origin, tiny, Tarnix::ArrayOf<RaycastHit>::New(1), 7.0f);
    EXPECT_EQ(Sent::Array, s_Query.kind);
    EXPECT_EQ((Vector3{0.0f, 0.0f, 0.0f}), s_Query.ray.m_Direction) << "the array cast goes with a zero direction";

    // A 3-4-5 triangle: the length is sqrt(9 + 16) = 5 and the unit direction (0, 3/5, 4/5). The
    // components are compared with a tolerance because 0.6 and 0.8 have no exact float form.
    Physics::Linecast(Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 3.0f, 4.0f}, 0x4);
    EXPECT_EQ(Sent::Test, s_Query.kind);
    EXPECT_EQ(5.0f, s_Query.distance) << "the segment's length";
    EXPECT_EQ(0x4, s_Query.layerMask);
    EXPECT_NEAR(0.6f, s_Query.ray.m_Direction.y, 1e-6f);
    EXPECT_NEAR(0.8f, s_Query.ray.m_Direction.z, 1e-6f);
}

TEST_F(PhysicsQueryScriptTests, ADegenerateDirectionIsAnsweredWithoutTheEngine)
{
    const Vector3 zero{0.0f, 0.0f, 0.0f};
    // The smallest positive float: not zero, yet its square underflows to zero in float
    // arithmetic. It covers a direction that passes a plain comparison with zero but has no usable
    // length.
    const Vector3 denormal{std::numeric_limits<float>::denorm_min(), 0.0f, 0.0f};
    for (const Vector3& direction : {zero, denormal})
    {
        RaycastHit hit;
        // Filled with a nonzero pattern first, so that zeros found afterwards must have been
        // written by the cast.
        std::memset(&hit, 0x5A, sizeof(hit));
        EXPECT_FALSE(Physics::Raycast(origin, direction));
        EXPECT_FALSE(Physics::Raycast(origin, direction, hit, 7.0f));
        const RaycastHit zeroed{};
        EXPECT_EQ(0, std::memcmp(&zeroed, &hit, sizeof(hit))) << "the caller's record is cleared";
        // Callers may read the length without a null check, so the early answer has to be a real
        // array with no elements.
        Tarnix::ArrayOf<RaycastHit>* all = Physics::RaycastAll(origin, direction);
        ASSERT_NE(nullptr, all) << "an empty array, not null";
        EXPECT_EQ(0, all->GetLength());
        // The recorder would have returned 3, so 0 can only come from the early answer.
        EXPECT_EQ(0, Physics::RaycastNonAlloc(origin, direction, Tarnix::ArrayOf<RaycastHit>::New(2)));
        // Adding the denormal to an origin x of 1 rounds back to 1, so in both rounds the end
        // points are equal by the time Linecast compares them.
        EXPECT_FALSE(Physics::Linecast(origin, origin + direction, -1)) << "equal or near-equal end points";
        // Not reset between the two directions, so the second check covers the first round's
        // queries too.
        EXPECT_EQ(0, s_Query.calls);
    }
}

TEST_F(PhysicsQueryScriptTests, ScenesAreEqualByHandleOnly)
{
    const PhysicsScene a{3}, same{3}, other{4};
    EXPECT_TRUE(a.Equals(same));
    EXPECT_FALSE(a.Equals(other));
    EXPECT_TRUE(a.Equals(Tarnix::Box(same)));
    EXPECT_FALSE(a.Equals(Tarnix::Box(other)));
    // The payload is the same 3 as the scene's handle, so only a check of the boxed type can tell
    // them apart.
    EXPECT_FALSE(a.Equals(Tarnix::Box(int32_t(3)))) << "a boxed value of another type";
    // The cast picks the object overload explicitly; the result must be false with no exception
    // raised.
    EXPECT_FALSE(a.Equals(static_cast<Tarnix::Object*>(nullptr)));
    EXPECT_EQ(3, a.GetHashCode());
    EXPECT_EQ("(3)", ScriptingTest::Utf8(a.ToString()));
    EXPECT_EQ(kDefaultHandle, Physics::GetDefaultPhysicsScene().m_Handle);
}

TEST_F(PhysicsQueryScriptTests, TheModuleImageHoldsTheClasses)
{
    Tarnix::Image* module = Tarnix::Image::Find("TrelmEngine.PhysicsModule.dll");
    ASSERT_NE(nullptr, module);
    for (const char* name : {"Physics", "PhysicsScene", "RaycastHit", "QueryTriggerInteraction", "Collider", "BoxCollider", "SphereCollider",
                             "CapsuleCollider", "MeshCollider", "CharacterController", "Rigidbody", "Collision", "PhysicMaterial"})
        EXPECT_NE(nullptr, module->FindClass("TrelmEngine", name)) << name;
    EXPECT_TRUE(Collider::StaticClass()->IsSubclassOf(TrelmEngine::Component::StaticClass(), false));
    // Collider sits directly on the Component side, which is why it needs enabled accessors of its
    // own and doesn't inherit Behaviour's.
    EXPECT_FALSE(Collider::StaticClass()->IsSubclassOf(Behaviour::StaticClass(), false));
    // The character controller belongs in this list: code that receives a Collider from a hit or
    // an overlap may be handed one.
    for (Tarnix::Class* kind : {BoxCollider::StaticClass(), SphereCollider::StaticClass(), CapsuleCollider::StaticClass(), MeshCollider::StaticClass(),
                               CharacterController::StaticClass()})
        EXPECT_TRUE(kind->IsSubclassOf(Collider::StaticClass(), false)) << kind->GetName();
}
} // namespace PhysicsQueryScriptTesting
