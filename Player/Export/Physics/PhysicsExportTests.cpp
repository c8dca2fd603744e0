// The 3-D physics internal calls, resolved by their full signatures as script code resolves
// them: the scene queries over a stack of widget boxes, the default scene, the refusal of an
// array of another element size, and the null "this" of every instance call.
#include "Player/Export/Physics/PhysicsExport.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsScriptingClasses.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// A named namespace: the batched build puts this file beside the 2-D calls' tests.
namespace PhysicsExportTesting
{
using ExportTest::RaisedBy;
using ExportTest::Resolve;

// These texts are lookup keys and have to equal the rows of the binding table character for
// character, including the commas without spaces.
const char* const kRaycastTest = "TrelmEngine.PhysicsScene::Internal_RaycastTest_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,System.Single,System.Int32,TrelmEngine.QueryTriggerInteraction)";
const char* const kRaycast = "TrelmEngine.PhysicsScene::Internal_Raycast_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,System.Single,TrelmEngine.RaycastHit&,System.Int32,TrelmEngine.QueryTriggerInteraction)";
const char* const kRaycastNonAlloc = "TrelmEngine.PhysicsScene::Internal_RaycastNonAlloc_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,TrelmEngine.RaycastHit[],System.Single,System.Int32,TrelmEngine.QueryTriggerInteraction)";
const char* const kDefaultScene = "TrelmEngine.Physics::get_defaultPhysicsScene_Injected(TrelmEngine.PhysicsScene&)";
const char* const kRaycastAll = "TrelmEngine.Physics::Internal_RaycastAll_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,System.Single,System.Int32,TrelmEngine.QueryTriggerInteraction)";

// Function types for calling what Resolve returns. They must repeat the parameter order of the
// bindings, because a lookup by text gives the compiler nothing to check them against. Note that
// the hit pointer comes after the distance in RaycastCall, while the array comes before it in
// RaycastNonAllocCall.
typedef unsigned char RaycastTestCall(const int32_t*, const Ray*, float, int32_t, int32_t);
typedef unsigned char RaycastCall(const int32_t*, const Ray*, float, RaycastHit*, int32_t, int32_t);
typedef int32_t RaycastNonAllocCall(const int32_t*, const Ray*, ScriptingArrayPtr, float, int32_t, int32_t);
typedef void DefaultSceneCall(int32_t*);
typedef ScriptingArrayPtr RaycastAllCall(const int32_t*, const Ray*, float, int32_t, int32_t);
// Booleans are declared as unsigned char, not bool, so that a test can send a byte such as 2.
typedef void BoolSetCall(ScriptingObjectPtr, unsigned char);
typedef unsigned char BoolGetCall(ScriptingObjectPtr);
typedef void FloatSetCall(ScriptingObjectPtr, float);
// Serves getters and setters alike, since both take self and one pointer; only the direction of
// the copy differs.
typedef void VectorCall(ScriptingObjectPtr, Vector3f*);
typedef void QuaternionCall(ScriptingObjectPtr, Quaternionf*);
// The bounds are received as a bare array of six floats, centre first.
typedef void BoundsCall(ScriptingObjectPtr, float*);
typedef void ObjectSetCall(ScriptingObjectPtr, ScriptingObjectPtr);
typedef void ColliderRaycastCall(ScriptingObjectPtr, const Ray*, float, unsigned char*, RaycastHit*);

// Gives the tests the default scene's handle and one shared ray.
struct PhysicsExportTests : ExportTest::Fixture
{
    // Asks for the handle through the script call and not through the manager, so the queries run
    // on the value a script would hold. The -1 is there to be overwritten.
    int32_t Scene()
    {
        int32_t handle = -1;
        Resolve<DefaultSceneCall>(kDefaultScene)(&handle);
        return handle;
    }
    // Starts at z = -10 and points along +z, so it passes through a box placed at the origin.
    const Ray m_Touch = Ray(Vector3f(0.0f, 0.0f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f));
};

// Runs the queries against one box at the origin: first the yes-or-no form, then the single hit,
// then all hits, and last the refusal of a wrong array.
TEST_F(PhysicsExportTests, TheQueriesFindTheWidgetUnderATouch)
{
    const int32_t scene = Scene();
    // The script call and the manager must agree on the handle before the queries below can mean
    // anything.
    EXPECT_EQ(PhysicsManager::GetDefaultPhysicsSceneHandle(), scene);
    GameObject& widget = NewGameObject("Widget");
    // Layer 5 is what the two masks below select and leave out.
    widget.SetLayer(5);
    BoxCollider& box = *static_cast<BoxCollider*>(GameObjectUtility::AddComponent(widget, BoxCollider::GetTypeStatic()));
    // The mask 1 << 5 is 32, the single bit of the widget's layer, so the box is found.
    EXPECT_TRUE(Resolve<RaycastTestCall>(kRaycastTest)(&scene, &m_Touch, 100.0f, 1 << 5, 2));
    // The same ray with every layer except 5 has to miss, which shows that the mask is passed
    // through to the query.
    EXPECT_FALSE(Resolve<RaycastTestCall>(kRaycastTest)(&scene, &m_Touch, 100.0f, ~(1 << 5), 2));
    RaycastHit hit = {};
    // The mask -1 has all bits set, so no layer is left out. ASSERT stops the test here on a miss,
    // since the next checks read the hit.
    ASSERT_TRUE(Resolve<RaycastCall>(kRaycast)(&scene, &m_Touch, 100.0f, &hit, -1, 2));
    EXPECT_EQ(box.GetInstanceID(), hit.collider);
    // The ray starts at z = -10 and the near face of the box is at z = -0.5, so the distance is 10
    // - 0.5 = 9.5, which a float holds exactly.
    EXPECT_EQ(9.5f, hit.distance);
    // A handle that belongs to no scene must give a miss and not an exception, although the same
    // ray hits in the default scene.
    const int32_t nowhere = 4711;
    EXPECT_FALSE(Resolve<RaycastCall>(kRaycast)(&nowhere, &m_Touch, 100.0f, &hit, -1, 2));

    // The hits come in an array of the module's hit class; an array of other elements is refused
    // before anything is written into it.
    ScriptingArrayPtr all = Resolve<RaycastAllCall>(kRaycastAll)(&scene, &m_Touch, 100.0f, -1, 2);
    // ASSERT is used here and for the length, because the element read below needs a non-null
    // array with one entry.
    ASSERT_NE(nullptr, all);
    ASSERT_EQ(1, int(Scripting::GetArrayLength(all)));
    EXPECT_EQ(box.GetInstanceID(), static_cast<RaycastHit*>(Scripting::GetArrayElementAddress(all, 0, int(sizeof(RaycastHit))))->collider);
    // Fifty ints take 200 bytes, room enough for a 44-byte hit, so it is the element size and not
    // the total size that causes the refusal.
    ScriptingArrayPtr ints = Scripting::NewArray(GetMonoManager()->GetCommonClasses().int32, 4, 50);
    const std::string raised = RaisedBy([&] { Resolve<RaycastNonAllocCall>(kRaycastNonAlloc)(&scene, &m_Touch, ints, 100.0f, -1, 2); });
    // A find result of 0 means that the text begins with the exception type; the rest of the
    // message is left open.
    EXPECT_EQ(0u, raised.find("System.ArgumentException")) << raised;
    // The first int is still the zero of a new array, so the query wrote no hit into it.
    EXPECT_EQ(0, *static_cast<int32_t*>(Scripting::GetArrayElementAddress(ints, 0, 4)));
}

// Makes the same null call through a table of instance bindings. Each must raise the same
// exception and leave the caller's variables alone.
TEST_F(PhysicsExportTests, InstanceCallsOnANullTargetRaise)
{
    // Known values that the getters would overwrite if they wrote before checking self. The
    // setters read the same variable.
    Vector3f vector(1.0f, 2.0f, 3.0f);
    float bounds[6] = {};
    // 7 is neither 0 nor 1, so a write of either result by the ray cast would show.
    unsigned char found = 7;
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    RaycastHit hit = {};
    // Each entry pairs a label for failure messages with a lambda that supplies valid arguments
    // for one call, leaving self open. The lambdas capture by reference and share the locals
    // above, so the loop can check those after each call. A new instance binding is covered only
    // once it has an entry here.
    const std::vector<std::pair<const char*, std::function<void(ScriptingObjectPtr)>>> calls = {
        {"get_enabled", [&](ScriptingObjectPtr self) { Resolve<BoolGetCall>("TrelmEngine.Collider::get_enabled()")(self); }},
        {"set_enabled", [&](ScriptingObjectPtr self) { Resolve<BoolSetCall>("TrelmEngine.Collider::set_enabled(System.Boolean)")(self, 1); }},
        {"get_isTrigger", [&](ScriptingObjectPtr self) { Resolve<BoolGetCall>("TrelmEngine.Collider::get_isTrigger()")(self); }},
        {"set_isTrigger", [&](ScriptingObjectPtr self) { Resolve<BoolSetCall>("TrelmEngine.Collider::set_isTrigger(System.Boolean)")(self, 1); }},
        {"get_bounds", [&](ScriptingObjectPtr self) { Resolve<BoundsCall>("TrelmEngine.Collider::get_bounds_Injected(TrelmEngine.Bounds&)")(self, bounds); }},
        {"set_sharedMaterial", [&](ScriptingObjectPtr self) { Resolve<ObjectSetCall>("TrelmEngine.Collider::set_sharedMaterial(TrelmEngine.PhysicMaterial)")(self, nullptr); }},
        {"Raycast", [&](ScriptingObjectPtr self) {
             // The distance and both out pointers are valid, so the null self is the only thing
             // left to fail on.
             Resolve<ColliderRaycastCall>("TrelmEngine.Collider::Raycast_Injected(TrelmEngine.Ray&,System.Single,System.Boolean&,TrelmEngine.RaycastHit&)")(self, &m_Touch, 1.0f, &found, &hit);
         }},
        {"CapsuleCollider::set_radius", [&](ScriptingObjectPtr self) { Resolve<FloatSetCall>("TrelmEngine.CapsuleCollider::set_radius(System.Single)")(self, 1.0f); }},
        {"CapsuleCollider::set_height", [&](ScriptingObjectPtr self) { Resolve<FloatSetCall>("TrelmEngine.CapsuleCollider::set_height(System.Single)")(self, 1.0f); }},
        {"BoxCollider::get_center", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.BoxCollider::get_center_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"BoxCollider::set_center", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.BoxCollider::set_center_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"BoxCollider::get_size", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.BoxCollider::get_size_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"BoxCollider::set_size", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.BoxCollider::set_size_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"SphereCollider::set_radius", [&](ScriptingObjectPtr self) { Resolve<FloatSetCall>("TrelmEngine.SphereCollider::set_radius(System.Single)")(self, 1.0f); }},
        {"Rigidbody::get_velocity", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.Rigidbody::get_velocity_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"Rigidbody::set_velocity", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.Rigidbody::set_velocity_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"Rigidbody::get_angularVelocity", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.Rigidbody::get_angularVelocity_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"Rigidbody::set_angularVelocity", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.Rigidbody::set_angularVelocity_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"Rigidbody::set_useGravity", [&](ScriptingObjectPtr self) { Resolve<BoolSetCall>("TrelmEngine.Rigidbody::set_useGravity(System.Boolean)")(self, 1); }},
        {"Rigidbody::set_isKinematic", [&](ScriptingObjectPtr self) { Resolve<BoolSetCall>("TrelmEngine.Rigidbody::set_isKinematic(System.Boolean)")(self, 1); }},
        {"Rigidbody::set_centerOfMass", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.Rigidbody::set_centerOfMass_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"Rigidbody::get_position", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.Rigidbody::get_position_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"Rigidbody::set_position", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.Rigidbody::set_position_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"Rigidbody::get_rotation", [&](ScriptingObjectPtr self) { Resolve<QuaternionCall>("TrelmEngine.Rigidbody::get_rotation_Injected(TrelmEngine.Quaternion&)")(self, &rotation); }},
        {"Rigidbody::set_rotation", [&](ScriptingObjectPtr self) { Resolve<QuaternionCall>("TrelmEngine.Rigidbody::set_rotation_Injected(TrelmEngine.Quaternion&)")(self, &rotation); }},
        {"Rigidbody::MovePosition", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.Rigidbody::MovePosition_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"Rigidbody::MoveRotation", [&](ScriptingObjectPtr self) { Resolve<QuaternionCall>("TrelmEngine.Rigidbody::MoveRotation_Injected(TrelmEngine.Quaternion&)")(self, &rotation); }},
        {"Rigidbody::IsSleeping", [&](ScriptingObjectPtr self) { Resolve<BoolGetCall>("TrelmEngine.Rigidbody::IsSleeping()")(self); }},
    };
    for (const auto& [name, call] : calls)
    {
        // The whole text is compared, so the exception must carry an empty message. The extra
        // capture &call = call is needed because a lambda in C++17 cannot capture a structured
        // binding directly.
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&, &call = call] { call(nullptr); })) << name;
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), vector) << name << ": nothing written";
        // Checked after each entry, so the label names the call that made the first change.
        EXPECT_EQ(7, found) << name;
    }
}

// A body through its calls: velocities, a kinematic move reached at the step's end, the script
// form of the rotation setter with its refusal, sleep.
TEST_F(PhysicsExportTests, ABodyMovesThroughItsCalls)
{
    // The object gets its collider before its body, and the calls then go through the script
    // wrapper of the body.
    GameObject& object = NewGameObject("Body");
    GameObjectUtility::AddComponent(object, BoxCollider::GetTypeStatic());
    Rigidbody& body = *static_cast<Rigidbody*>(GameObjectUtility::AddComponent(object, Rigidbody::GetTypeStatic()));
    ScriptingObjectPtr self = Scripting::ScriptingWrapperFor(&body);
    ASSERT_NE(nullptr, self);
    Vector3f velocity(1.0f, 2.0f, 3.0f);
    Resolve<VectorCall>("TrelmEngine.Rigidbody::set_velocity_Injected(TrelmEngine.Vector3&)")(self, &velocity);
    // Filled by the getter, so the comparison covers a full round trip through both calls.
    Vector3f read;
    Resolve<VectorCall>("TrelmEngine.Rigidbody::get_velocity_Injected(TrelmEngine.Vector3&)")(self, &read);
    EXPECT_EQ(velocity, read);
    // A body that has just been given a velocity must report itself awake.
    EXPECT_FALSE(Resolve<BoolGetCall>("TrelmEngine.Rigidbody::IsSleeping()")(self));

    // Follows the velocity checks and has to come before MovePosition, whose value is then read as
    // a kinematic target.
    Resolve<BoolSetCall>("TrelmEngine.Rigidbody::set_isKinematic(System.Boolean)")(self, 2);
    EXPECT_TRUE(body.GetIsKinematic()) << "any non-zero byte is true";
    Vector3f target(4.0f, 5.0f, 6.0f);
    Resolve<VectorCall>("TrelmEngine.Rigidbody::MovePosition_Injected(TrelmEngine.Vector3&)")(self, &target);
    // The test runs no simulation step, so it reads the pending target from the actor and does not
    // compare the body's position.
    PhysicsKit::Transform kinematicTarget;
    // ASSERT, because without a target the transform would hold nothing worth comparing.
    ASSERT_TRUE(body.GetActor()->GetKinematicTarget(kinematicTarget));
    EXPECT_EQ(target, Vector3f(kinematicTarget.p.x, kinematicTarget.p.y, kinematicTarget.p.z));

    // Its length is the square root of 2 * 2, which is 2, so it is not a unit quaternion.
    Quaternionf wrong(0.0f, 0.0f, 0.0f, 2.0f);
    // Created right before the call, so the count of 1 below belongs to the rotation setter and
    // not to the earlier steps.
    TestLogCapture log;
    Resolve<QuaternionCall>("TrelmEngine.Rigidbody::set_rotation_Injected(TrelmEngine.Quaternion&)")(self, &wrong);
    // The refusal shows up as a logged message, not as an exception. ASSERT guards the read of the
    // first message.
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Rotation quaternions must be unit length.", log.Messages()[0]);
    Quaternionf rotation;
    Resolve<QuaternionCall>("TrelmEngine.Rigidbody::get_rotation_Injected(TrelmEngine.Quaternion&)")(self, &rotation);
    // The w of 1 is what the body had before the call; storing the argument as given would have
    // made it 2.
    EXPECT_EQ(1.0f, rotation.w) << "a rotation of length 2 is refused";
}

// A collision message's script argument, from either side of one record: the other side's body
// and collider, the relative velocity of the other minus the receiver, the normals turned for
// side B, the contact IDs this side first; one object and one array of max(64, n) while reused,
// new exact-size ones otherwise.
TEST_F(PhysicsExportTests, ACollisionIsSeenFromEachSide)
{
    // The ground has a collider but no rigid body, while the box has both. That difference lets
    // the test see a null body from one side.
    GameObject& groundObject = NewGameObject("Ground");
    BoxCollider& ground = *static_cast<BoxCollider*>(GameObjectUtility::AddComponent(groundObject, BoxCollider::GetTypeStatic()));
    GameObject& boxObject = NewGameObject("Box");
    BoxCollider& box = *static_cast<BoxCollider*>(GameObjectUtility::AddComponent(boxObject, BoxCollider::GetTypeStatic()));
    Rigidbody& body = *static_cast<Rigidbody*>(GameObjectUtility::AddComponent(boxObject, Rigidbody::GetTypeStatic()));
    // The values are placed by position. The ground is side A, with nullptr for its body, and the
    // box is side B. The first vector is the impulse and the second the relative velocity, stored
    // as A minus B.
    ContactRecord record {4, 0, nullptr, &body, &ground, &box, Vector3f(0.0f, 2.0f, 0.0f), Vector3f(0.0f, 3.0f, 0.0f), {}, 0, 0,
                          body.GetInstanceID(), ground.GetInstanceID(), box.GetInstanceID()};
    // Makes the points (0, 0.5, 0), (1, 0.5, 0) and (2, 0.5, 0) with separations 0, -0.01 and
    // -0.02. All differ, so a mixed-up index would be noticed.
    for (int i = 0; i < 3; ++i)
        record.points.push_back({&ground, &box, Vector3f(float(i), 0.5f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f), -0.01f * float(i)});
    // The count is a field of its own and does not follow the list, so it is set once the points
    // are in.
    record.contactCount = record.points.size();
    IPhysics& physics = *GetIPhysics();
    // The reuse setting is the manager's.
    PhysicsManager& manager = *CreateObjectFromCode<PhysicsManager>();
    // ConvertCollision is called through the interface and takes no settings, so this manager has
    // to sit in the slot before the first conversion. It is taken out again at the end.
    SetManagerBySlot(ManagerContext::kPhysicsManager, &manager);

    // First mode: a new object and an exact-size array for each message.
    manager.m_ReuseCollisionCallbacks = false;
    ScriptingObjectPtr fromA = reinterpret_cast<ScriptingObjectPtr>(physics.ConvertCollision(&record));
    ASSERT_NE(nullptr, fromA);
    // The fields are read in place, starting 16 bytes into the script object, so the struct must
    // match the object's layout. The reference is a live view and not a copy.
    const ScriptingCollisionFields& a = *reinterpret_cast<const ScriptingCollisionFields*>(reinterpret_cast<const char*>(fromA) + 16);
    // Side A receives the other minus itself, B minus A, so the stored (0, 3, 0) arrives negated.
    EXPECT_EQ(Vector3f(0.0f, -3.0f, 0.0f), a.relativeVelocity);
    EXPECT_EQ(Vector3f(0.0f, 2.0f, 0.0f), a.impulse);
    // The receiver is the ground, so body and collider are those of the box.
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&body), a.rigidbody);
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&box), a.collider);
    EXPECT_EQ(3, a.contactCount);
    // Only one of the two array fields is set in either mode: legacyContacts here, reusedContacts
    // once reuse is on.
    EXPECT_EQ(nullptr, a.reusedContacts);
    ASSERT_NE(nullptr, a.legacyContacts);
    ScriptingArrayPtr exact = reinterpret_cast<ScriptingArrayPtr>(a.legacyContacts);
    EXPECT_EQ(3, int(Scripting::GetArrayLength(exact)));
    // Index 2 is the last point, which shows that the copy runs to the end and steps by the right
    // element size.
    const auto* pointA = static_cast<const ScriptingContactPoint*>(Scripting::GetArrayElementAddress(exact, 2, int(sizeof(ScriptingContactPoint))));
    EXPECT_EQ(Vector3f(2.0f, 0.5f, 0.0f), pointA->point);
    EXPECT_EQ(Vector3f(0.0f, -1.0f, 0.0f), pointA->normal);
    EXPECT_EQ(ground.GetInstanceID(), pointA->thisCollider);
    EXPECT_EQ(box.GetInstanceID(), pointA->otherCollider);
    // The point was built as -0.01f * 2. Doubling a float loses no precision, so the result equals
    // -0.02f exactly.
    EXPECT_EQ(-0.02f, pointA->separation);

    // The same record is converted again, now as seen by the box; nothing else in it changes.
    record.sideFlag = 1;
    ScriptingObjectPtr fromB = reinterpret_cast<ScriptingObjectPtr>(physics.ConvertCollision(&record));
    ASSERT_NE(nullptr, fromB);
    EXPECT_NE(fromA, fromB) << "a new object for each message";
    const ScriptingCollisionFields& b = *reinterpret_cast<const ScriptingCollisionFields*>(reinterpret_cast<const char*>(fromB) + 16);
    // For B the other minus the receiver is A minus B, which is the stored value without a change
    // of sign.
    EXPECT_EQ(Vector3f(0.0f, 3.0f, 0.0f), b.relativeVelocity);
    EXPECT_EQ(nullptr, b.rigidbody) << "the ground has no body";
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&ground), b.collider);
    const auto* pointB = static_cast<const ScriptingContactPoint*>(
        Scripting::GetArrayElementAddress(reinterpret_cast<ScriptingArrayPtr>(b.legacyContacts), 0, int(sizeof(ScriptingContactPoint))));
    // The record holds (0, -1, 0), and side B gets it turned round.
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), pointB->normal);
    EXPECT_EQ(box.GetInstanceID(), pointB->thisCollider);

    // Second mode: both conversions below have to return the same object.
    manager.m_ReuseCollisionCallbacks = true;
    ScriptingObjectPtr reused = reinterpret_cast<ScriptingObjectPtr>(physics.ConvertCollision(&record));
    // Switching sides between the two calls makes sure that the shared object is really refilled,
    // since A and B see different velocities.
    record.sideFlag = 0;
    EXPECT_EQ(reused, reinterpret_cast<ScriptingObjectPtr>(physics.ConvertCollision(&record))) << "one object, refilled";
    // Taken after the second conversion, so it shows the state for side A.
    const ScriptingCollisionFields& r = *reinterpret_cast<const ScriptingCollisionFields*>(reinterpret_cast<const char*>(reused) + 16);
    EXPECT_EQ(Vector3f(0.0f, -3.0f, 0.0f), r.relativeVelocity) << "refilled for side A";
    EXPECT_EQ(nullptr, r.legacyContacts);
    ASSERT_NE(nullptr, r.reusedContacts);
    // max(64, 3) is 64, so the array is longer than the contacts in it and a reader needs
    // contactCount to know where they end.
    EXPECT_EQ(64, int(Scripting::GetArrayLength(reinterpret_cast<ScriptingArrayPtr>(r.reusedContacts))));
    // The slot is cleared before the manager is destroyed, so it does not keep a pointer to a dead
    // object for later tests.
    SetManagerBySlot(ManagerContext::kPhysicsManager, nullptr);
    Object::DestroyObject(&manager);
}
}
