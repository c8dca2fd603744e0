// Mesh colliders: when a collider shares its mesh's cached kit mesh (the scale in the geometry)
// and when it cooks a private one, the triangle-mesh rules on bodies and triggers, the mesh's
// changes and deletion, the prebake at load, the cooked bytes and the stored ones read back,
// and the stream they go through.
#include "Modules/Physics/Public/MeshCollider.h"

#include "Modules/Physics/MemoryStream.h"
#include "Modules/Physics/MeshCooking.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsTestFixture.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Step() passes this as the length of the step.
constexpr float kMeshStep = 0.02f;

// A box of corners (0..1, 0..2, 0..3): lopsided so that a mirror shows, each face its own four
// corners (24 vertices, 8 positions: the weld merges them).
const Vector3f kBoxCorners[8] = {
    {0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3},
};
const int kBoxFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};

// The fixture behind the tests in this file. Meshes made here go into m_Meshes and are destroyed
// in TearDown(); a mesh created without MakeBoxMesh() has to be added to the list by hand.
class MeshColliderTests : public PhysicsTestFixture
{
protected:
    void TearDown() override
    {
        // The base teardown runs first, while the meshes still exist.
        PhysicsTestFixture::TearDown();
        // The list holds instance ids and not pointers because a test may destroy a mesh itself.
        // Its id then resolves to null and is skipped, where a kept pointer would be destroyed a
        // second time.
        for (int32_t id : m_Meshes)
            if (Object* mesh = Object::IDToPointer(id))
                Object::DestroyObject(mesh);
    }

    // Builds the box face by face: 6 x 4 = 24 vertices and 6 x 6 = 36 indices. Face 1, for
    // example, fills vertices 4 to 7 and adds the triangles (4, 5, 6) and (4, 6, 7). The reference
    // stays good until the test or TearDown() destroys the mesh.
    Mesh& MakeBoxMesh(const char* name)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        mesh->SetName(name);
        Vector3f positions[24];
        uint32_t indices[36];
        for (int face = 0; face < 6; ++face)
        {
            for (int corner = 0; corner < 4; ++corner)
                positions[face * 4 + corner] = kBoxCorners[kBoxFaces[face][corner]];
            const uint32_t base = uint32_t(face * 4);
            // Both triangles run from the face's first corner to its third, so they keep the
            // winding of the corner table.
            const uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
            std::memcpy(indices + face * 6, quad, sizeof(quad));
        }
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(mesh->SetVertices(positions, 24));
        EXPECT_TRUE(mesh->SetIndices(indices, 36, 0, kPrimitiveTriangles, 0, 0));
        m_Meshes.push_back(mesh->GetInstanceID());
        return *mesh;
    }

    // Convex is set before the mesh, so the first shape built from the mesh is already a hull. In
    // the other order a triangle mesh would be asked for first. The collider may come back without
    // a shape, as it does under a dynamic body or with an empty mesh.
    MeshCollider& AddMeshCollider(GameObject& gameObject, Mesh& mesh, bool convex = false)
    {
        MeshCollider& collider = Add<MeshCollider>(gameObject);
        if (convex)
            collider.SetConvex(true);
        collider.SetSharedMesh(mesh.GetInstanceID());
        return collider;
    }

    // One step of the default scene. Shapes are there without it; the tests need it only for the
    // error that is held back until a step.
    void Step() { m_Manager->Simulate(PhysicsManager::GetDefaultPhysicsSceneHandle(), kMeshStep); }

    std::vector<int32_t> m_Meshes;
};

// Looks for the text anywhere in any captured message, so a test can give just the start of a long
// one. It says nothing about how many messages there were or in what order.
bool Logged(const TestLogCapture& log, const std::string& text)
{
    return std::any_of(log.Messages().begin(), log.Messages().end(), [&](const std::string& m) { return m.find(text) != std::string::npos; });
}

// The box around the hull's own vertices, without the geometry's scale, which is what lets a test
// see a mirror baked into the vertices.
PhysicsKit::Bounds3 HullBounds(const PhysicsKit::ConvexMesh& hull)
{
    // Starts inside out, so the first vertex sets both ends. A hull without vertices would return
    // this inverted box.
    PhysicsKit::Bounds3 bounds{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (uint32_t i = 0; i < hull.GetVertexCount(); ++i)
    {
        const PhysicsKit::Vec3& v = hull.GetVertices()[i];
        bounds.minimum = {std::min(bounds.minimum.x, v.x), std::min(bounds.minimum.y, v.y), std::min(bounds.minimum.z, v.z)};
        bounds.maximum = {std::max(bounds.maximum.x, v.x), std::max(bounds.maximum.y, v.y), std::max(bounds.maximum.z, v.z)};
    }
    return bounds;
}
}

// Two colliders at scale 2 must point at the one kit mesh in the mesh's record and differ from it
// only by the scale in their geometry. A later change of scale must keep that kit mesh.
TEST_F(MeshColliderTests, UniformlyScaledCollidersShareTheMeshesKitMeshWithTheScaleInTheGeometry)
{
    Mesh& mesh = MakeBoxMesh("Crate");
    GameObject& a = MakeObject("A", Vector3f(0, 0, 0));
    GameObject& b = MakeObject("B", Vector3f(10, 0, 0));
    a.GetTransformPtr()->SetLocalScale(Vector3f(2, 2, 2));
    b.GetTransformPtr()->SetLocalScale(Vector3f(2, 2, 2));
    MeshCollider& first = AddMeshCollider(a, mesh);
    MeshCollider& second = AddMeshCollider(b, mesh);
    ASSERT_NE(nullptr, first.GetShape());
    ASSERT_NE(nullptr, second.GetShape());
    const PhysicsKit::Geometry& g1 = first.GetShape()->GetGeometry();
    const PhysicsKit::Geometry& g2 = second.GetShape()->GetGeometry();
    EXPECT_EQ(PhysicsKit::GeometryType::kTriangleMesh, g1.type);
    EXPECT_EQ(mesh.GetCollisionMeshData().triangleMesh, g1.triangleMesh);
    EXPECT_EQ(g1.triangleMesh, g2.triangleMesh);
    EXPECT_TRUE(first.UsesSharedMesh());
    EXPECT_FLOAT_EQ(2.0f, g1.scale.x);
    EXPECT_FLOAT_EQ(2.0f, g1.scale.y);
    EXPECT_FLOAT_EQ(2.0f, g1.scale.z);
    // The record and the two shapes.
    EXPECT_EQ(3u, g1.triangleMesh->GetReferenceCount());
    // Options 14 keep co-located vertices (bit 8): no weld.
    EXPECT_EQ(24u, g1.triangleMesh->GetVertexCount());
    // Six faces of two triangles each.
    EXPECT_EQ(12u, g1.triangleMesh->GetTriangleCount());

    // Scaled again: the same kit mesh, the new scale.
    a.GetTransformPtr()->SetLocalScale(Vector3f(3, 1, 1));
    // No step runs in this test, so the new scale is passed on here. The geometry is then fetched
    // through GetShape() again and not through g1, which may belong to a shape that has been
    // replaced.
    PhysicsManager::SyncTransforms();
    ASSERT_NE(nullptr, first.GetShape());
    EXPECT_EQ(mesh.GetCollisionMeshData().triangleMesh, first.GetShape()->GetGeometry().triangleMesh);
    // The scale is no longer uniform, yet the mesh is still shared: with no rotation in between,
    // one factor per axis describes it completely.
    EXPECT_FLOAT_EQ(3.0f, first.GetShape()->GetGeometry().scale.x);
    EXPECT_FLOAT_EQ(1.0f, first.GetShape()->GetGeometry().scale.y);
}

// When the scale cannot ride in the geometry, the collider cooks a private mesh with it baked in.
TEST_F(MeshColliderTests, UnusualTransformsAndOptionsCookAPrivateMesh)
{
    Mesh& mesh = MakeBoxMesh("Crate");
    {
        // A mirrored hull: its vertices mirrored, the geometry unscaled.
        GameObject& mirrored = MakeObject("Mirrored", Vector3f(0, 0, 0));
        // Negating x turns the box's range 0..1 into -1..0, which the hull's bounds must show
        // below. Its y range stays 0..2.
        mirrored.GetTransformPtr()->SetLocalScale(Vector3f(-1, 1, 1));
        MeshCollider& collider = AddMeshCollider(mirrored, mesh, true);
        ASSERT_NE(nullptr, collider.GetShape());
        const PhysicsKit::Geometry& geometry = collider.GetShape()->GetGeometry();
        ASSERT_EQ(PhysicsKit::GeometryType::kConvexMesh, geometry.type);
        EXPECT_FALSE(collider.UsesSharedMesh());
        EXPECT_NE(mesh.GetCollisionMeshData().convexMesh, geometry.convexMesh);
        // The mirror is already in the vertices; a scale of -1 here as well would undo it.
        EXPECT_FLOAT_EQ(1.0f, geometry.scale.x);
        const PhysicsKit::Bounds3 bounds = HullBounds(*geometry.convexMesh);
        EXPECT_FLOAT_EQ(-1.0f, bounds.minimum.x);
        EXPECT_FLOAT_EQ(0.0f, bounds.maximum.x);
        EXPECT_FLOAT_EQ(2.0f, bounds.maximum.y);
        // Only the shape holds it: it goes with the shape.
        EXPECT_EQ(1u, geometry.convexMesh->GetReferenceCount());
    }
    {
        // Scale (1, 2, 1) under a parent turned 45° about z: a sheared scale matrix.
        GameObject& parent = MakeObject("Turned", Vector3f(0, 0, 0));
        // The stretch sits on the parent and the turn on the child (sin and cos of 22.5° in the
        // quaternion). Seen in the child's axes the scale is 1.5 on the x and y diagonal with 0.5
        // beside it, and those side terms are what one factor per axis cannot hold.
        parent.GetTransformPtr()->SetLocalScale(Vector3f(1, 2, 1));
        GameObject& child = MakeObject("Child", Vector3f(0, 0, 0), &parent);
        child.GetTransformPtr()->SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f));
        MeshCollider& collider = AddMeshCollider(child, mesh);
        ASSERT_NE(nullptr, collider.GetShape());
        EXPECT_FALSE(collider.UsesSharedMesh());
        EXPECT_NE(mesh.GetCollisionMeshData().triangleMesh, collider.GetShape()->GetGeometry().triangleMesh);
    }
    {
        // Options other than 14 at identity scale.
        GameObject& plain = MakeObject("Plain", Vector3f(0, 0, 0));
        MeshCollider& collider = Add<MeshCollider>(plain);
        // 6 is 14 without the 8. The transform is plain, so the options alone force the private
        // mesh. They are set before the mesh so that the first cooking uses them, and the weld
        // then merges the three vertices at each corner: 24 / 3 = 8.
        collider.SetCookingOptions(6);
        collider.SetSharedMesh(mesh.GetInstanceID());
        ASSERT_NE(nullptr, collider.GetShape());
        EXPECT_FALSE(collider.UsesSharedMesh());
        // Option 8 clear: the weld ran.
        EXPECT_EQ(8u, collider.GetShape()->GetGeometry().triangleMesh->GetVertexCount());
    }
}

// A triangle mesh under a dynamic body gets no shape. The shape must come when the body turns
// kinematic and go when it turns back.
TEST_F(MeshColliderTests, ATriangleMeshWaitsForItsBodyToTurnKinematic)
{
    Mesh& mesh = MakeBoxMesh("Terrain");
    GameObject& gameObject = MakeObject("Ground", Vector3f(0, 0, 0));
    Rigidbody& body = Add<Rigidbody>(gameObject);
    MeshCollider& collider = AddMeshCollider(gameObject, mesh);
    EXPECT_EQ(nullptr, collider.GetShape());
    {
        TestLogCapture log;
        // Adding the collider only leaves the error pending; the step logs it. That is why the
        // capture need not be open when the collider is added.
        Step();
        EXPECT_TRUE(Logged(log, "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported since Trelm 5.\nIf you want"));
    }
    body.SetIsKinematic(true);
    // The shape is there at once, without another step, and is attached to the body.
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(&body, collider.GetRigidbody());
    // Back to dynamic: the shape goes and the error is armed again.
    body.SetIsKinematic(false);
    EXPECT_EQ(nullptr, collider.GetShape());
    // The step above used up the first pending error, so this one comes from the switch back to
    // dynamic.
    EXPECT_EQ(1u, m_Manager->GetPendingWarningCount());
}

// Trigger and non-convex exclude each other, whichever is set last: the setter that would bring
// them together logs the error and leaves its value as it was.
TEST_F(MeshColliderTests, TriggersMustBeConvex)
{
    Mesh& mesh = MakeBoxMesh("Zone");
    GameObject& gameObject = MakeObject("Zone", Vector3f(0, 0, 0));
    MeshCollider& collider = AddMeshCollider(gameObject, mesh);
    {
        TestLogCapture log;
        collider.SetIsTrigger(true);
        EXPECT_TRUE(Logged(log, "Triggers on concave MeshColliders are not supported"));
        EXPECT_FALSE(collider.GetIsTrigger());
    }
    // Convex has to come first; the same SetIsTrigger(true) that was refused above now succeeds.
    collider.SetConvex(true);
    collider.SetIsTrigger(true);
    EXPECT_TRUE(collider.GetIsTrigger());
    {
        TestLogCapture log;
        // The refusal in the other direction: the collider stays a convex trigger and keeps a hull
        // as its shape.
        collider.SetConvex(false);
        EXPECT_TRUE(Logged(log, "Triggers on concave MeshColliders are not supported"));
        EXPECT_TRUE(collider.GetConvex());
        ASSERT_NE(nullptr, collider.GetShape());
        EXPECT_EQ(PhysicsKit::GeometryType::kConvexMesh, collider.GetShape()->GetGeometry().type);
    }
}

// Once its vertices change, the mesh's record is stale and colliders stop sharing it. Each rebuild
// then cooks from the mesh's own vertices, which is possible only while the mesh is readable.
TEST_F(MeshColliderTests, AChangedMeshCooksPrivatelyAndNeedsToBeReadable)
{
    Mesh& mesh = MakeBoxMesh("Rock");
    GameObject& gameObject = MakeObject("Rock", Vector3f(0, 0, 0));
    MeshCollider& collider = AddMeshCollider(gameObject, mesh);
    ASSERT_TRUE(collider.UsesSharedMesh());
    // Kept for comparison only; the test takes no reference of its own. The record still holds
    // this kit mesh after the change, as checked further down.
    PhysicsKit::TriangleMesh* cached = mesh.GetCollisionMeshData().triangleMesh;

    Vector3f moved[24];
    // Writes every vertex of the mesh, so the array must have room for all 24.
    mesh.ExtractVertices(moved);
    for (Vector3f& v : moved)
        v.y += 1.0f;
    // Changing the vertices marks the record stale and the collider dirty, but rebuilds nothing by
    // itself.
    ASSERT_TRUE(mesh.SetVertices(moved, 24));
    EXPECT_TRUE(mesh.GetCollisionMeshData().stale);
    EXPECT_TRUE(collider.IsDirty());
    // The old shape keeps the old kit mesh until it is built again.
    EXPECT_EQ(cached, collider.GetShape()->GetGeometry().triangleMesh);

    // The id is the one already set, yet the shape is built again because the collider is dirty.
    // The private mesh goes to the collider alone, and the record keeps the old one.
    collider.SetSharedMesh(mesh.GetInstanceID());
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_FALSE(collider.UsesSharedMesh());
    EXPECT_EQ(cached, mesh.GetCollisionMeshData().triangleMesh);
    // Setting the same mesh again does nothing now.
    PhysicsKit::Shape* shape = collider.GetShape();
    collider.SetSharedMesh(mesh.GetInstanceID());
    EXPECT_EQ(shape, collider.GetShape());

    // This alone does not touch the shape. The change to convex below asks for a new one, the
    // stale record cannot supply it, and the vertices may no longer be read, so the collider ends
    // up with no shape.
    mesh.SetIsReadable(false);
    TestLogCapture log;
    collider.SetConvex(true);
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_TRUE(Logged(log, "This MeshCollider (GameObject: 'Rock' Mesh: 'Rock') requires the mesh to be marked as readable in order to be usable with the given transform."));
}

// Two ways to have no shape: a mesh with no vertices, which is accepted without a word, and a mesh
// destroyed while a collider uses it.
TEST_F(MeshColliderTests, MeshesWithoutGeometryOrGoneLeaveNoShape)
{
    GameObject& gameObject = MakeObject("Empty", Vector3f(0, 0, 0));
    Mesh* empty = CreateObjectFromCode<Mesh>();
    // Not made by MakeBoxMesh(), so it has to be listed here to be destroyed.
    m_Meshes.push_back(empty->GetInstanceID());
    {
        TestLogCapture log;
        MeshCollider& collider = AddMeshCollider(gameObject, *empty);
        EXPECT_EQ(nullptr, collider.GetShape());
        EXPECT_EQ(0u, log.Count());
    }
    Mesh& mesh = MakeBoxMesh("Doomed");
    GameObject& other = MakeObject("Other", Vector3f(0, 0, 0));
    MeshCollider& collider = AddMeshCollider(other, mesh);
    ASSERT_NE(nullptr, collider.GetShape());
    // The collider must let go of its shape during this call, with no step or sync after it. The
    // mesh reference dangles from here on, and the id left in m_Meshes resolves to null in
    // TearDown().
    Object::DestroyObject(&mesh);
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_EQ(nullptr, collider.GetSharedMesh());
}

TEST_F(MeshColliderTests, TheMeshFiltersMeshIsTakenOnReset)
{
    Mesh& mesh = MakeBoxMesh("Filtered");
    GameObject& gameObject = MakeObject("Filtered", Vector3f(0, 0, 0));
    Add<MeshFilter>(gameObject).SetSharedMesh(mesh.GetInstanceID());
    MeshCollider& collider = Add<MeshCollider>(gameObject);
    // The filter must already hold its mesh here, as Reset() takes it from there.
    collider.Reset();
    EXPECT_EQ(mesh.GetInstanceID(), collider.GetSharedMeshID());
    EXPECT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(14, collider.GetCookingOptions());
}

// Each usage flag fills its own half of the record. A mesh that asks only for the hull must be
// left without a triangle mesh.
TEST_F(MeshColliderTests, ThePrebakeCooksWhatTheUsageFlagsAsk)
{
    Mesh& both = MakeBoxMesh("Both");
    both.SetMeshUsageFlags(Mesh::kBakeConvexCollision | Mesh::kBakeTriangleCollision);
    // Setting the flags cooks nothing; the awake acts on them, so it is called by hand. No
    // collider takes part in this test, so what the record holds afterwards can only come from the
    // prebake.
    both.AwakeFromLoad(0);
    EXPECT_NE(nullptr, both.GetCollisionMeshData().convexMesh);
    EXPECT_NE(nullptr, both.GetCollisionMeshData().triangleMesh);
    Mesh& hull = MakeBoxMesh("Hull");
    hull.SetMeshUsageFlags(Mesh::kBakeConvexCollision);
    hull.AwakeFromLoad(0);
    EXPECT_NE(nullptr, hull.GetCollisionMeshData().convexMesh);
    EXPECT_EQ(nullptr, hull.GetCollisionMeshData().triangleMesh);
}

// Cooks the box both ways and reads the bytes back into kit meshes, then cooks a mesh that cannot
// become a hull. One buffer serves all three, as each cooking replaces what it held.
TEST_F(MeshColliderTests, CookedBytesReadBackAndFailuresEmptyThem)
{
    Mesh& mesh = MakeBoxMesh("Crate");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    CookMeshToStream(mesh, true, bytes);
    ASSERT_FALSE(bytes.empty());
    MemoryStream stream(bytes.data(), bytes.size(), kMemTempAlloc);
    PhysicsKit::ConvexMesh* hull = PhysicsKit::CreateConvexMesh(stream);
    ASSERT_NE(nullptr, hull);
    // The hull has one vertex for each distinct position: 8, not the mesh's 24.
    EXPECT_EQ(8u, hull->GetVertexCount());
    // The created mesh comes with a reference that belongs to the caller, so the test gives it up.
    hull->Release();

    CookMeshToStream(mesh, false, bytes);
    MemoryStream triangles(bytes.data(), bytes.size(), kMemTempAlloc);
    PhysicsKit::TriangleMesh* cooked = PhysicsKit::CreateTriangleMesh(triangles);
    ASSERT_NE(nullptr, cooked);
    EXPECT_EQ(12u, cooked->GetTriangleCount());
    cooked->Release();

    // A flat mesh encloses nothing.
    Mesh* flat = CreateObjectFromCode<Mesh>();
    m_Meshes.push_back(flat->GetInstanceID());
    flat->SetName("Sheet");
    // Four points in the plane z = 0: good enough for two triangles, but without the volume a hull
    // needs.
    const Vector3f sheet[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(flat->SetVertices(sheet, 4));
    ASSERT_TRUE(flat->SetIndices(quad, 6, 0, kPrimitiveTriangles, 0, 0));
    TestLogCapture log;
    CookMeshToStream(*flat, true, bytes);
    // The buffer still held the box's triangle mesh before this call. A failure has to empty it,
    // or the caller would take the old bytes for the new result.
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(Logged(log, "Failed to create Convex Mesh from source mesh \"Sheet\". Couldn't pick 4 vertices that don't form a single zero-area triangle."));
}

// The stored form of a mesh with cooked bytes in its two collision fields, which the mesh
// itself never writes: they follow the usage flags, so a distinctive value marks where.
dynamic_array<uint8_t> WithStoredCollisionMeshes(const dynamic_array<uint8_t>& stored, const dynamic_array<uint8_t>& hull,
                                                 const dynamic_array<uint8_t>& triangles)
{
    // The flags 0x12340000 as they lie in little-endian memory (00 00 34 12), then eight zero
    // bytes: the 4-byte counts of the two empty collision fields.
    const uint8_t marker[12] = {0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0};
    size_t at = 0;
    // Stops at the first match. The size test keeps the comparison from running past the end and
    // ends the search when the marker is absent.
    while (at + sizeof(marker) <= stored.size() && std::memcmp(stored.data() + at, marker, sizeof(marker)) != 0)
        ++at;
    EXPECT_LT(at + sizeof(marker), stored.size());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Keeps everything up to and including the four flag bytes; the two empty counts after them
    // are what gets replaced.
    bytes.insert(bytes.end(), stored.begin(), stored.begin() + at + 4);
    // The hull goes first, then the triangle mesh, in the order in which the mesh reads them.
    for (const dynamic_array<uint8_t>* field : {&hull, &triangles})
    {
        // Each field is a 4-byte count, the bytes and zeros up to a multiple of 4. From an aligned
        // start, 5 bytes take 4 + 5 = 9 and get 3 zeros. The count leaves the padding out.
        const uint32_t count = uint32_t(field->size());
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&count), reinterpret_cast<const uint8_t*>(&count) + 4);
        bytes.insert(bytes.end(), field->begin(), field->end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    // Goes on after the old empty fields, so the rest of the object follows unchanged.
    bytes.insert(bytes.end(), stored.begin() + at + sizeof(marker), stored.end());
    return bytes;
}

// Splices cooked bytes into a stored mesh and reads it through both readers. The record must be
// filled from those bytes, be used by a collider and not be written out again. A damaged hull must
// cost only the hull.
TEST_F(MeshColliderTests, StoredCookedMeshesBecomeTheRecordsKitMeshes)
{
    Mesh& source = MakeBoxMesh("Crate");
    dynamic_array<uint8_t> hull(kMemTempAlloc), triangles(kMemTempAlloc);
    CookMeshToStream(source, true, hull);
    CookMeshToStream(source, false, triangles);
    ASSERT_FALSE(hull.empty());
    // The value WithStoredCollisionMeshes() searches for. It must be set before the mesh is
    // stored.
    source.SetMeshUsageFlags(0x12340000);
    const Stored plain = StoreObject(source);
    Stored stored;
    // The tree describes the fields and not the lengths of their arrays, so it still fits the
    // longer bytes.
    stored.tree = plain.tree;
    stored.bytes = WithStoredCollisionMeshes(plain.bytes, hull, triangles);

    for (bool checkedRead : {false, true})
    {
        SCOPED_TRACE(checkedRead ? "checked read" : "stream read");
        Mesh* read = CreateObjectFromCode<Mesh>();
        m_Meshes.push_back(read->GetInstanceID());
        TestLogCapture log;
        if (checkedRead)
            CheckedReadInto(*read, stored);
        else
            DeserializeObjectFromBytes(*read, stored.bytes, 0);
        EXPECT_EQ(0u, log.Count());
        const CollisionMeshData& data = read->GetCollisionMeshData();
        ASSERT_NE(nullptr, data.convexMesh);
        EXPECT_EQ(8u, data.convexMesh->GetVertexCount());
        ASSERT_NE(nullptr, data.triangleMesh);
        EXPECT_EQ(12u, data.triangleMesh->GetTriangleCount());
        // A convex collider on the mesh takes the stored hull rather than cooking one.
        GameObject& crate = MakeObject("Crate", Vector3f(0, 0, 0));
        // The count of 2 below is the record and this collider's shape. Had the collider cooked
        // its own hull, the record would hold the only reference.
        AddMeshCollider(crate, *read, true);
        EXPECT_EQ(2u, data.convexMesh->GetReferenceCount());
        // Nothing of it is written back.
        EXPECT_EQ(plain.bytes.size(), StoreObject(*read).bytes.size());
    }

    // Bytes that are not a kit mesh leave that record empty with a word; the other still reads.
    hull[0] ^= 0xFF;
    // Only the first byte of the hull is flipped. Its count is still right, so the reader finds
    // the triangle mesh behind it.
    stored.bytes = WithStoredCollisionMeshes(plain.bytes, hull, triangles);
    Mesh* damaged = CreateObjectFromCode<Mesh>();
    m_Meshes.push_back(damaged->GetInstanceID());
    TestLogCapture log;
    DeserializeObjectFromBytes(*damaged, stored.bytes, 0);
    ASSERT_EQ(1u, log.Count());
    // The new mesh was not given a name here: 'Crate' comes from the stored data, so the name has
    // been read by the time the message is made.
    EXPECT_EQ("Mesh 'Crate': its stored convex collision mesh cannot be read; it is cooked from the mesh when needed", log.Messages()[0]);
    EXPECT_EQ(nullptr, damaged->GetCollisionMeshData().convexMesh);
    EXPECT_NE(nullptr, damaged->GetCollisionMeshData().triangleMesh);
}

TEST_F(MeshColliderTests, MemoryStreamsGrowAndReadOnlyWhatIsThere)
{
    // Without caller bytes the stream has a buffer of its own, which starts at 16 bytes and can
    // grow.
    MemoryStream stream(nullptr, 16, kMemTempAlloc);
    uint8_t block[5000];
    // The pattern repeats only after 256 bytes and neighbours differ, so data copied to a wrong
    // offset shows.
    for (size_t i = 0; i < sizeof(block); ++i)
        block[i] = uint8_t(i * 7);
    EXPECT_EQ(10u, stream.Write(block, 10));
    // 10 + 10 reaches the capacity: 4,096 more.
    EXPECT_EQ(10u, stream.Write(block + 10, 10));
    EXPECT_EQ(16u + 4096u, stream.GetCapacity());
    // Larger than 4,096: twice the count more.
    EXPECT_EQ(5000u, stream.Write(block, 5000));
    // 5,000 is more than 4,096, so the buffer grows by 2 x 5,000: 16 + 4,096 + 10,000 = 14,112
    // bytes.
    EXPECT_EQ(16u + 4096u + 10000u, stream.GetCapacity());
    EXPECT_EQ(5020u, stream.GetWrittenLength());

    // Reads stop at the written bytes, not at the capacity.
    uint8_t read[6000];
    // Asks for 6,000 and gets the 10 + 10 + 5,000 written, although the capacity is 14,112.
    EXPECT_EQ(5020u, stream.Read(read, sizeof(read)));
    // The two writes of ten were neighbouring pieces of the block, so together they equal its
    // first 20 bytes. The whole block follows them.
    EXPECT_EQ(0, std::memcmp(read, block, 20));
    EXPECT_EQ(0, std::memcmp(read + 20, block, 5000));
    EXPECT_EQ(0u, stream.Remaining());

    // Over caller bytes: read only.
    MemoryStream wrapped(block, 3, kMemTempAlloc);
    // Refused by returning 0, not by growing; the three bytes can still be read afterwards.
    EXPECT_EQ(0u, wrapped.Write(block, 1));
    EXPECT_EQ(3u, wrapped.Read(read, 10));
}
