// The 3-D physics components from scripts over the kit, stepped by the physics manager: a body's
// settings read back after a step, a kinematic move, sleep, a character controller landing on a
// floor, a mesh collider's mesh and flag, and a script's collision message naming the body before
// the collider of a child.
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CharacterController.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitController.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Engine/Physics/PhysicsTestScripts.h"

#include <gtest/gtest.h>

namespace PhysicsScriptTesting
{
namespace TE = TrelmEngine;

// Gives each test its own physics manager, installed in the global manager slot, and helpers that
// build objects and return script wrappers. Tests act through the wrappers and advance time only
// by calling Step.
struct PhysicsComponentScriptTests : ExportTest::Fixture
{
    void SetUp() override
    {
        // The base fixture goes first, before any object is created or script class registered.
        ExportTest::Fixture::SetUp();
        RegisterPhysicsTestScripts();
        // The list is static and outlives a test, so it is emptied here and again in TearDown;
        // otherwise messages from one test could satisfy another.
        CollisionProbe::s_Received.clear();
        manager = CreateObjectFromCode<PhysicsManager>();
        SetManagerBySlot(ManagerContext::kPhysicsManager, manager);
    }
    // Takes things down in the order of their use: the base fixture first, while the manager is
    // still in its slot, then the meshes, and the manager last.
    void TearDown() override
    {
        ExportTest::Fixture::TearDown();
        // Meshes are kept by instance ID and turned into pointers only here, so no raw mesh
        // pointer is held across the base teardown.
        for (int32_t id : meshes)
            Object::DestroyObject(Object::IDToPointer(id));
        // The slot is cleared before the manager is destroyed, so it does not point at a dead
        // object in between.
        SetManagerBySlot(ManagerContext::kPhysicsManager, nullptr);
        Object::DestroyObject(manager);
        CollisionProbe::s_Received.clear();
    }
    // Advances the default scene by fixed steps of 0.02 s; fifty steps make one second. No frame
    // loop runs, so expected values can be worked out exactly.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            manager->Simulate(PhysicsManager::GetDefaultPhysicsSceneHandle(), 0.02f);
    }
    GameObject& Place(const char* name, const Vector3f& position, GameObject* parent = nullptr)
    {
        GameObject& object = NewGameObject(name);
        Transform& transform = *object.GetTransformPtr();
        if (parent != nullptr)
            transform.SetParent(parent->GetTransformPtr(), Transform::kLocalPositionStays);
        // Set after the parent, so the position given by the test is the one that stands, whatever
        // parenting did to it.
        transform.SetPosition(position);
        return object;
    }
    // Native chooses the engine component to add and Script the wrapper type to return. The cast
    // is unchecked, so the two must name the same component, as in ::BoxCollider with
    // TE::BoxCollider.
    template<class Native, class Script>
    Script* AddWrapped(GameObject& object)
    {
        return static_cast<Script*>(WrapperOf(GameObjectUtility::AddComponent(object, Native::GetTypeStatic())));
    }
    GameObject& Floor()
    {
        // With the centre at y = -0.5 and a height of 1, the top face lies at -0.5 + 0.5 = 0, so
        // heights in the tests are heights above the floor. It reaches 10 units each way in x and
        // z.
        GameObject& floor = Place("Floor", Vector3f(0.0f, -0.5f, 0.0f));
        AddWrapped<::BoxCollider, TE::BoxCollider>(floor)->SetSize(TE::Vector3{20.0f, 1.0f, 20.0f});
        return floor;
    }
    PhysicsManager* manager = nullptr;
    // A test that creates a mesh must add its instance ID here, or TearDown will not destroy it.
    std::vector<int32_t> meshes;
};

TEST_F(PhysicsComponentScriptTests, ABodyKeepsWhatWasSetThroughAStep)
{
    GameObject& object = Place("Body", Vector3f(0.0f, 5.0f, 0.0f));
    AddWrapped<::BoxCollider, TE::BoxCollider>(object);
    TE::Rigidbody* body = AddWrapped<::Rigidbody, TE::Rigidbody>(object);
    ASSERT_NE(nullptr, body);
    // With gravity on, the step would change the y velocity and position, and the checks on both
    // would fail.
    body->SetUseGravity(false);
    body->SetPosition(TE::Vector3{1.0f, 2.0f, 3.0f});
    // A quarter turn about y: the half angle is 45 degrees, whose sine and cosine are both
    // 0.70710677.
    const TE::Quaternion turned{0.0f, 0.70710677f, 0.0f, 0.70710677f};
    body->SetRotation(turned);
    body->SetVelocity(TE::Vector3{2.0f, 0.0f, 0.0f});
    Step();

    const TE::Vector3 velocity = body->GetVelocity();
    EXPECT_NEAR(2.0f, velocity.x, 1e-4f);
    EXPECT_NEAR(0.0f, velocity.y, 1e-4f) << "no gravity";
    const TE::Vector3 position = body->GetPosition();
    // 1 + 2 * 0.02 = 1.04; a result of 1 would mean that the velocity had not been applied, and
    // 0.04 that the set position had been lost.
    EXPECT_NEAR(1.04f, position.x, 1e-4f) << "one step of 0.02 s at 2 m/s from the set position";
    EXPECT_NEAR(2.0f, position.y, 1e-4f);
    EXPECT_NEAR(3.0f, position.z, 1e-4f);
    const TE::Quaternion rotation = body->GetRotation();
    EXPECT_NEAR(turned.y, rotation.y, 1e-4f);
    EXPECT_NEAR(turned.w, rotation.w, 1e-4f);

    body->SetAngularVelocity(TE::Vector3{0.0f, 1.0f, 0.0f});
    // Read back without a step in between, so this checks the setter and getter alone.
    EXPECT_NEAR(1.0f, body->GetAngularVelocity().y, 1e-5f);
    EXPECT_FALSE(body->IsSleeping()) << "moving";
    // Sleep is forced on the actor beneath the wrapper, so the next check shows that the script
    // getter reads the actor's state and not a value of its own.
    static_cast<::Rigidbody*>(body->GetNativePointer())->GetActor()->PutToSleep();
    EXPECT_TRUE(body->IsSleeping());
}

TEST_F(PhysicsComponentScriptTests, AKinematicBodyReachesItsMoveTargetInTheStep)
{
    GameObject& object = Place("Lift", Vector3f(0.0f, 0.0f, 0.0f));
    AddWrapped<::BoxCollider, TE::BoxCollider>(object);
    TE::Rigidbody* body = AddWrapped<::Rigidbody, TE::Rigidbody>(object);
    body->SetIsKinematic(true);
    body->MovePosition(TE::Vector3{0.0f, 3.0f, 0.0f});
    // MovePosition only records a target; the pose stays at 0 until the simulation runs.
    EXPECT_EQ(0.0f, body->GetPosition().y) << "the move happens in the step";
    Step();
    EXPECT_NEAR(3.0f, body->GetPosition().y, 1e-5f);
    // The step must also write the new pose back to the transform, not just to the body.
    EXPECT_NEAR(3.0f, object.GetTransformPtr()->GetPosition().y, 1e-5f);
}

TEST_F(PhysicsComponentScriptTests, AControllerMovedOntoAFloorReportsBelow)
{
    Floor();
    GameObject& walker = Place("Walker", Vector3f(0.0f, 1.2f, 0.0f));
    TE::CharacterController* controller = AddWrapped<::CharacterController, TE::CharacterController>(walker);
    ASSERT_NE(nullptr, controller);
    // Checks the inheritance in the script type system, which comes from registration, not from
    // the C++ classes.
    EXPECT_TRUE(TE::CharacterController::StaticClass()->IsSubclassOf(TE::Collider::StaticClass(), false));
    // No Step is needed: Move sweeps the controller at once and returns the sides that touched.
    // The floor's top at y = 0 cuts the downward move short.
    EXPECT_EQ(int32_t(PhysicsKit::kCollisionDown), controller->Move(TE::Vector3{0.0f, -1.0f, 0.0f}));
    // Zero shows that the flags belong to this move alone; the earlier contact with the floor does
    // not linger.
    EXPECT_EQ(0, controller->Move(TE::Vector3{0.0f, 0.5f, 0.0f})) << "in the air";
    EXPECT_EQ(int32_t(PhysicsKit::kCollisionDown), controller->Move(TE::Vector3{0.0f, -2.0f, 0.0f})) << "down again";
    // All three moves were vertical, so no sideways speed may appear.
    EXPECT_EQ(0.0f, controller->GetVelocity().x);
}

TEST_F(PhysicsComponentScriptTests, AMeshColliderTakesItsMeshAndConvexFlag)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    // Recorded right after creation, so the mesh is destroyed even if an assertion below ends the
    // test early.
    meshes.push_back(mesh->GetInstanceID());
    const Vector3f points[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    // Four faces of three indices each, 12 in all, close the four points into a tetrahedron, a
    // solid with volume.
    const uint32_t triangles[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    ASSERT_TRUE(mesh->SetVertices(points, 4));
    ASSERT_TRUE(mesh->SetIndices(triangles, 12, 0, kPrimitiveTriangles, 0, 0));
    GameObject& object = Place("Rock", Vector3f(0.0f, 0.0f, 0.0f));
    TE::MeshCollider* collider = AddWrapped<::MeshCollider, TE::MeshCollider>(object);
    ASSERT_NE(nullptr, collider);
    EXPECT_EQ(nullptr, collider->GetSharedMesh());
    auto* wrapped = static_cast<TE::Mesh*>(WrapperOf(mesh));
    collider->SetSharedMesh(wrapped);
    // Compares pointers: the getter must give back the same wrapper, not a second one for the same
    // mesh.
    EXPECT_EQ(wrapped, collider->GetSharedMesh());
    collider->SetConvex(true);
    // Read from the engine component, so a flag kept only on the script side would not pass.
    EXPECT_TRUE(static_cast<::MeshCollider*>(collider->GetNativePointer())->GetConvex());
    // Null is a valid value that takes the mesh away again.
    collider->SetSharedMesh(nullptr);
    EXPECT_EQ(nullptr, collider->GetSharedMesh());
}

// The body sits on the parent, the collider on its child: the ground's message names the body's
// object as the collision's transform and game object, the other side's has no body.
TEST_F(PhysicsComponentScriptTests, ACollisionNamesTheBodyBeforeTheChildCollider)
{
    GameObject& floor = Floor();
    // Both objects carry a probe, so each side of the same contact is recorded and can be told
    // apart by its receiver.
    ASSERT_NE(nullptr, AddComponentWithScriptType(floor, Scripting::GetClassTypeObject(CollisionProbe::StaticClass())));
    GameObject& body = Place("Body", Vector3f(0.0f, 1.0f, 0.0f));
    GameObject& child = Place("Child", Vector3f(0.0f, 1.0f, 0.0f), &body);
    // The collider goes on the child and the body on the parent; with both on one object the names
    // would be equal, and the test could not tell which was chosen.
    AddWrapped<::BoxCollider, TE::BoxCollider>(child);
    AddWrapped<::Rigidbody, TE::Rigidbody>(body);
    ASSERT_NE(nullptr, AddComponentWithScriptType(body, Scripting::GetClassTypeObject(CollisionProbe::StaticClass())));
    // Stops after the first step that delivers a message, or after 100 steps, which is 100 * 0.02
    // = 2 s of falling, so a missing message fails the test instead of hanging it.
    for (int i = 0; i < 100 && CollisionProbe::s_Received.empty(); ++i)
        Step();
    ASSERT_FALSE(CollisionProbe::s_Received.empty()) << "the body fell onto the floor";
    // The checks in the loop run only for receivers that turn up; without these flags a side that
    // got no message would go unnoticed.
    bool floorSide = false, bodySide = false;
    for (const CollisionProbe::Received& got : CollisionProbe::s_Received)
    {
        if (got.receiver == "Floor")
        {
            floorSide = true;
            EXPECT_EQ("Body", got.body);
            EXPECT_EQ("Child", got.collider);
            EXPECT_EQ("Body", got.transform) << "the body is preferred";
            EXPECT_EQ("Body", got.gameObject);
        }
        else if (got.receiver == "Body")
        {
            bodySide = true;
            // The probe records a dash where the collision has no body.
            EXPECT_EQ("-", got.body) << "the floor has none";
            EXPECT_EQ("Floor", got.collider);
            EXPECT_EQ("Floor", got.transform) << "without a body, the collider's";
            EXPECT_EQ("Floor", got.gameObject);
        }
    }
    EXPECT_TRUE(floorSide);
    EXPECT_TRUE(bodySide);
}
} // namespace PhysicsScriptTesting
