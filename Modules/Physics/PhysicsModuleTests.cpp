// The module's engine interface, reached through GetIPhysics as other modules reach it: colliders
// described as primitives, colliders gathered from a hierarchy, and every slot called once.
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsTestFixture.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <algorithm>
#include <functional>
#include <new>
#include <set>
#include <string>

namespace
{
// Sine and cosine of 45 degrees, half of a quarter turn: (0, s, 0, s) as a quaternion turns 90
// degrees about Y.
constexpr float kHalfRoot2 = 0.70710678f;

// Compares each component within 1e-5, because the values come out of rotations and scales and
// carry rounding.
void ExpectVector(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

// The same rotation, whatever the quaternion's sign.
void ExpectRotation(const Quaternionf& expected, const Quaternionf& actual)
{
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // and q and -q give opposite signs, hence the magnitude. The tolerance of 1e-5 lets through a
    // difference of about half a degree.
    const float dot = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w;
    EXPECT_NEAR(1.0f, std::fabs(dot), 1e-5f);
}

// Adds the module interface and a mesh maker to the physics fixture, and destroys the meshes a
// test made.
class PhysicsModuleTests : public PhysicsTestFixture
{
protected:
    void TearDown() override
    {
        // The base goes first, so the meshes still exist while it takes down what the test built,
        // which may include colliders that refer to them.
        PhysicsTestFixture::TearDown();
        // Looked up by ID, so a mesh that is already gone resolves to null and is skipped instead
        // of being destroyed twice.
        for (int32_t id : m_Meshes)
            if (Object* mesh = Object::IDToPointer(id))
                Object::DestroyObject(mesh);
    }

    IPhysics& Physics()
    {
        IPhysics* physics = GetIPhysics();
        // EXPECT and not ASSERT, because the ASSERT macros return void and cannot be used in a
        // function that returns a reference.
        EXPECT_NE(nullptr, physics);
        return *physics;
    }

    // A tetrahedron: the smallest closed mesh both cooks take.
    Mesh& MakeMesh()
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        mesh->SetName("Tetra");
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        // Four triangles in which each edge appears twice, once in each direction (0 to 2 in the
        // first, 2 to 0 in the third), so the surface is closed and evenly wound. The vertex and
        // triangle counts expected further down come from here.
        const uint32_t indices[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
        EXPECT_TRUE(mesh->SetVertices(positions, 4));
        EXPECT_TRUE(mesh->SetIndices(indices, 12, 0, kPrimitiveTriangles, 0, 0));
        m_Meshes.push_back(mesh->GetInstanceID());
        return *mesh;
    }

    // Instance IDs of the meshes made by MakeMesh, destroyed in TearDown.
    std::vector<int32_t> m_Meshes;
};

// One primitive is reused for all the shapes, so each successful call has to overwrite what the
// one before it left.
TEST_F(PhysicsModuleTests, CollidersAreDescribedAsPrimitives)
{
    IPhysics& physics = Physics();
    ColliderPrimitive primitive;

    // A sphere's size takes its radius's magnitude and the largest scale.
    GameObject& ball = MakeObject("Ball", Vector3f(1.0f, 2.0f, 3.0f));
    ball.GetTransformPtr()->SetLocalScale(Vector3f(1.0f, 3.0f, 2.0f));
    SphereCollider& sphere = Add<SphereCollider>(ball);
    sphere.SetRadius(-0.5f);
    ASSERT_TRUE(physics.GetColliderPrimitive(&sphere, primitive));
    EXPECT_EQ(ColliderPrimitive::kSphere, primitive.kind);
    EXPECT_EQ(&sphere, primitive.collider);
    // The radius -0.5 counts as 0.5, so the diameter is 1; times the largest scale, 3, that gives
    // 3 on each axis.
    ExpectVector(Vector3f(3.0f, 3.0f, 3.0f), primitive.size);
    ExpectVector(Vector3f(1.0f, 2.0f, 3.0f), primitive.center);

    // A box's centre offset goes through the transform; its size is the full extent.
    GameObject& crate = MakeObject("Crate", Vector3f(0.0f, 0.0f, 5.0f));
    const Quaternionf quarterTurnY(0.0f, kHalfRoot2, 0.0f, kHalfRoot2);
    crate.GetTransformPtr()->SetRotation(quarterTurnY);
    BoxCollider& box = Add<BoxCollider>(crate);
    box.SetSize(Vector3f(1.0f, 2.0f, 3.0f));
    box.SetCenter(Vector3f(1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(physics.GetColliderPrimitive(&box, primitive));
    EXPECT_EQ(ColliderPrimitive::kBox, primitive.kind);
    // The offset (1, 0, 0) turned a quarter about Y becomes (0, 0, -1); added to the position (0,
    // 0, 5) it gives (0, 0, 4).
    ExpectVector(Vector3f(0.0f, 0.0f, 4.0f), primitive.center);
    ExpectRotation(quarterTurnY, primitive.rotation);
    ExpectVector(Vector3f(1.0f, 2.0f, 3.0f), primitive.size);

    // A capsule along X: the world rotation composed with the turn of Y onto X.
    GameObject& pill = MakeObject("Pill", Vector3f(0.0f, 0.0f, 0.0f));
    pill.GetTransformPtr()->SetRotation(quarterTurnY);
    CapsuleCollider& capsule = Add<CapsuleCollider>(pill);
    capsule.SetDirection(0);
    capsule.SetRadius(0.5f);
    capsule.SetHeight(3.0f);
    ASSERT_TRUE(physics.GetColliderPrimitive(&capsule, primitive));
    EXPECT_EQ(ColliderPrimitive::kCapsule, primitive.kind);
    // The length is reported on Y whatever the capsule's direction: height 3 there, and the
    // diameter 2 * 0.5 = 1 on the other two axes.
    ExpectVector(Vector3f(1.0f, 3.0f, 1.0f), primitive.size);
    // The right-hand factor acts first: minus 90 degrees about Z, which takes Y to X. This check
    // also fixes the roll about the long axis, which the axis comparison below cannot see.
    ExpectRotation(quarterTurnY * Quaternionf(0.0f, 0.0f, -kHalfRoot2, kHalfRoot2), primitive.rotation);
    // The primitive's long axis (its Y) lies along the capsule's: world X turned a quarter about Y.
    ExpectVector(RotateVectorByQuat(quarterTurnY, Vector3f(1.0f, 0.0f, 0.0f)), RotateVectorByQuat(primitive.rotation, Vector3f(0.0f, 1.0f, 0.0f)));

    // A mesh collider only with a mesh; the size is the world scale's diagonal.
    GameObject& rock = MakeObject("Rock", Vector3f(0.0f, 1.0f, 0.0f));
    // A different scale on each axis, so that swapped axes would show in the size.
    rock.GetTransformPtr()->SetLocalScale(Vector3f(2.0f, 3.0f, 4.0f));
    MeshCollider& meshCollider = Add<MeshCollider>(rock);
    // Has to run before SetSharedMesh, while the collider still has no mesh.
    EXPECT_FALSE(physics.GetColliderPrimitive(&meshCollider, primitive));
    Mesh& mesh = MakeMesh();
    meshCollider.SetSharedMesh(mesh.GetInstanceID());
    ASSERT_TRUE(physics.GetColliderPrimitive(&meshCollider, primitive));
    EXPECT_EQ(ColliderPrimitive::kMesh, primitive.kind);
    EXPECT_EQ(&mesh, primitive.mesh);
    ExpectVector(Vector3f(2.0f, 3.0f, 4.0f), primitive.size);
    ExpectVector(Vector3f(0.0f, 1.0f, 0.0f), primitive.center);

    // Not a collider at all.
    EXPECT_FALSE(physics.GetColliderPrimitive(nullptr, primitive));
    // The parameter accepts a game object and a rigidbody as well, so these must be refused at run
    // time by returning false.
    EXPECT_FALSE(physics.GetColliderPrimitive(&rock, primitive));
    EXPECT_FALSE(physics.GetColliderPrimitive(&Add<Rigidbody>(rock), primitive));
}

// Root (A, and D disabled) > Middle, inactive (B) > Leaf (C): the walk passes through Middle.
TEST_F(PhysicsModuleTests, CollidersInChildrenByTheInactiveAndDisabledFlags)
{
    GameObject& root = MakeObject("Root", Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& middle = MakeObject("Middle", Vector3f(0.0f, 0.0f, 0.0f), &root);
    GameObject& leaf = MakeObject("Leaf", Vector3f(0.0f, 0.0f, 0.0f), &middle);
    Collider* a = &Add<BoxCollider>(root);
    Collider* d = &Add<SphereCollider>(root);
    // Disabled as a component while its object stays active, so that D answers to the disabled
    // flag alone.
    d->SetEnabled(false);
    Collider* b = &Add<BoxCollider>(middle);
    Collider* c = &Add<BoxCollider>(leaf);
    // Leaf itself is left switched on and becomes inactive through its parent; the assertion below
    // confirms this before the cases rely on it.
    middle.SetActive(false);
    ASSERT_FALSE(leaf.IsActive());

    const struct
    {
        // The two flags in the order in which they are passed to GetCollidersInChildren. With only
        // the first set, B and C join A while D stays out.
        bool inactive, disabled;
        std::set<Collider*> expected;
    } cases[] = {
        {false, false, {a}},
        {true, false, {a, b, c}},
        {false, true, {a, d}},
        {true, true, {a, d, b, c}},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(std::to_string(k.inactive) + " " + std::to_string(k.disabled));
        dynamic_array<Collider*> found(kMemTempAlloc);
        found.push_back(nullptr); // appended after what the list held
        Physics().GetCollidersInChildren(root, k.inactive, k.disabled, found);
        // Stops here on a wrong count, so the reads below stay in range. Together with the set
        // comparison it also catches duplicates: A reported twice would give three entries where
        // two are expected.
        ASSERT_EQ(k.expected.size() + 1, found.size());
        EXPECT_EQ(nullptr, found[0]);
        EXPECT_EQ(k.expected, std::set<Collider*>(found.begin() + 1, found.end()));
    }
    // With every collider kept, the walk's order: the object's own, then each child's.
    dynamic_array<Collider*> all(kMemTempAlloc);
    // A and D are in the order they were added to Root, followed by Middle's collider and then
    // Leaf's.
    Physics().GetCollidersInChildren(root, true, true, all);
    EXPECT_EQ((std::vector<Collider*>{a, d, b, c}), std::vector<Collider*>(all.begin(), all.end()));
}

// Each slot once, by its number, with what it must give back.
TEST_F(PhysicsModuleTests, EverySlotAnswersThroughTheInterface)
{
    // The slots run in table order on shared objects, and later ones rely on earlier ones: 4 and 5
    // read back the state that 3 wrote, and 7 makes the body kinematic only after that. Take care
    // when reordering or removing entries.
    IPhysics& physics = Physics();
    GameObject& object = MakeObject("Body", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& box = Add<BoxCollider>(object);
    Rigidbody& body = Add<Rigidbody>(object);
    // The capsule and the mesh stand ten units to either side, out of reach of the overlap box at
    // the origin, which must find the box collider alone.
    CapsuleCollider& capsule = Add<CapsuleCollider>(MakeObject("Pill", Vector3f(10.0f, 0.0f, 0.0f)));
    MeshCollider& meshCollider = Add<MeshCollider>(MakeObject("Rock", Vector3f(-10.0f, 0.0f, 0.0f)));
    Mesh& mesh = MakeMesh();
    meshCollider.SetSharedMesh(mesh.GetInstanceID());
    const int32_t scene = physics.GetDefaultPhysicsSceneHandle();
    // Starts after the set-up, so the check at the end covers errors logged by the slots.
    TestLogCapture log;

    const struct
    {
        const char* slot;
        std::function<void()> check;
    } slots[] = {
        {"0 OverlapBoxWithCallback", [&] {
             std::vector<Collider*> found;
             // The lambda captures nothing; the list it fills travels through the data pointer.
             physics.OverlapBoxWithCallback(scene, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), Quaternionf::identity, -1, 2,
                 [](Collider& collider, void* data) { static_cast<std::vector<Collider*>*>(data)->push_back(&collider); }, &found);
             // Comparing whole vectors also requires that the collider is reported exactly once.
             EXPECT_EQ(std::vector<Collider*>{&box}, found);
         }},
        {"1 GetColliderPrimitive", [&] {
             ColliderPrimitive primitive;
             EXPECT_TRUE(physics.GetColliderPrimitive(&box, primitive));
         }},
        {"2 GetCollidersInChildren", [&] {
             dynamic_array<Collider*> found(kMemTempAlloc);
             physics.GetCollidersInChildren(object, false, false, found);
             // The object also carries a rigidbody, which must not be counted.
             EXPECT_EQ(1u, found.size());
         }},
        {"3 SetRigidbodyState", [&] {
             RigidbodyState state;
             state.position = Vector3f(1.0f, 2.0f, 3.0f);
             state.velocity = Vector3f(0.0f, 4.0f, 0.0f);
             state.angularVelocity = Vector3f(0.5f, 0.0f, 0.0f);
             physics.SetRigidbodyState(body, state);
             // Read back from the body itself, so that the setter is checked without relying on
             // the getter of slot 4. The angular velocity is left for that slot.
             ExpectVector(state.position, body.GetPosition());
             ExpectVector(state.velocity, body.GetVelocity());
         }},
        {"4 GetRigidbodyState", [&] {
             RigidbodyState state;
             physics.GetRigidbodyState(body, state);
             ExpectVector(Vector3f(1.0f, 2.0f, 3.0f), state.position);
             ExpectVector(Vector3f(0.5f, 0.0f, 0.0f), state.angularVelocity);
         }},
        {"5 GetRigidbodyVelocity", [&] { ExpectVector(Vector3f(0.0f, 4.0f, 0.0f), physics.GetRigidbodyVelocity(body)); }},
        {"6 GetGravity", [&] { ExpectVector(m_Manager->GetGravity(), physics.GetGravity()); }},
        {"7 GetRigidbodyIsKinematic", [&] {
             body.SetIsKinematic(true);
             EXPECT_TRUE(physics.GetRigidbodyIsKinematic(body));
         }},
        {"8 SetCapsuleHeight", [&] {
             physics.SetCapsuleHeight(capsule, 5.0f);
             EXPECT_EQ(5.0f, capsule.GetHeight());
         }},
        {"9 ConvertCollision", [&] { EXPECT_EQ(nullptr, physics.ConvertCollision(nullptr)); }},
        {"10 GetColliderMaterialID", [&] { EXPECT_EQ(box.GetMaterialID(), physics.GetColliderMaterialID(box)); }},
        {"11 GetMeshColliderMeshID", [&] { EXPECT_EQ(mesh.GetInstanceID(), physics.GetMeshColliderMeshID(meshCollider)); }},
        {"12 CookMeshCollisionData", [&] {
             PhysicsKitMesh cooked = physics.CookMeshCollisionData(mesh, true, 14, Matrix4x4f::identity, 0);
             // A failed ASSERT leaves just this lambda; the loop goes on with the next slot.
             ASSERT_NE(nullptr, cooked.convex);
             // Each corner of the tetrahedron lies on its convex hull, so all 4 vertices remain.
             EXPECT_EQ(4u, cooked.convex->GetVertexCount());
             physics.ReleaseKitObject(cooked.convex); // slot 17
         }},
        {"13 CookMeshToStream", [&] {
             dynamic_array<uint8_t> bytes(kMemTempAlloc);
             // Cooked as a triangle mesh (false), so it must be read back with the same flag and
             // appears in the triangles member.
             physics.CookMeshToStream(mesh, false, 0, 0, bytes);
             ASSERT_FALSE(bytes.empty());
             // 19: read back.
             PhysicsKitMesh read = physics.CreateKitMeshFromBytes(false, bytes.data(), bytes.size());
             ASSERT_NE(nullptr, read.triangles);
             EXPECT_EQ(4u, read.triangles->GetTriangleCount());
             physics.ReleaseKitObject(read); // slot 15
             // Three bytes are too few for a cooked mesh: the answer is null and there is nothing
             // to release.
             EXPECT_EQ(nullptr, physics.CreateKitMeshFromBytes(true, bytes.data(), 3).convex);
         }},
        {"14 Nop", [&] { physics.Nop(); }},
        {"16 CreateKitTriangleMesh", [&] {
             const PhysicsKit::Vec3 points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
             const uint32_t triangle[3] = {0, 1, 2};
             PhysicsKit::TriangleMeshDesc desc;
             // The description points at the local arrays and does not own them, so they have to
             // stay alive during the call.
             desc.points = points;
             desc.pointCount = 3;
             desc.triangles = triangle;
             desc.triangleCount = 1;
             PhysicsKit::TriangleMesh* made = physics.CreateKitTriangleMesh(desc);
             ASSERT_NE(nullptr, made);
             EXPECT_EQ(1u, made->GetTriangleCount());
             physics.ReleaseKitObject(made); // slot 18
         }},
        {"20 FreeBytes", [&] {
             // The block comes from the global operator new; a null pointer must be accepted too.
             physics.FreeBytes(::operator new(64));
             physics.FreeBytes(nullptr);
         }},
        {"21-23 auto sync", [&] {
             physics.SetAutoSyncTransforms(true);
             EXPECT_TRUE(physics.GetAutoSyncTransforms());
             // A moved collider is where it was put once the sync ran.
             object.GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, 50.0f));
             // Has to run while the flag is still on, since this call syncs on that condition; the
             // flag is cleared only afterwards.
             physics.SyncTransformsIfAuto();
             physics.SetAutoSyncTransforms(false);
             EXPECT_FALSE(physics.GetAutoSyncTransforms());
             std::vector<Collider*> found;
             physics.OverlapBoxWithCallback(scene, Vector3f(0.0f, 0.0f, 50.0f), Vector3f(1.0f, 1.0f, 1.0f), Quaternionf::identity, -1, 2,
                 [](Collider& collider, void* data) { static_cast<std::vector<Collider*>*>(data)->push_back(&collider); }, &found);
             EXPECT_EQ(std::vector<Collider*>{&box}, found);
         }},
        {"24-27 scenes", [&] {
             const int32_t own = physics.CreatePhysicsScene();
             EXPECT_NE(scene, own);
             EXPECT_FALSE(physics.IsDefaultPhysicsScene(own));
             EXPECT_TRUE(physics.IsDefaultPhysicsScene(scene));
             // Releasing the extra scene must leave the default handle as it was.
             physics.ReleasePhysicsScene(own);
             EXPECT_EQ(PhysicsManager::GetDefaultPhysicsSceneHandle(), physics.GetDefaultPhysicsSceneHandle());
         }},
        {"28 GetPhysicsSceneHandleForObject", [&] {
             // The test objects belong to no scene: the default scene's handle.
             EXPECT_EQ(scene, physics.GetPhysicsSceneHandleForObject(box));
             EXPECT_EQ(scene, physics.GetPhysicsSceneHandleForObject(object));
         }},
    };
    for (const auto& s : slots)
    {
        // Names the slot in each failure message, as the checks themselves sit in lambdas.
        SCOPED_TRACE(s.slot);
        s.check();
    }
    // Compared with an empty list instead of testing for emptiness, so that a failure prints the
    // messages.
    EXPECT_EQ(std::vector<std::string>{}, log.Errors());
}
} // namespace
