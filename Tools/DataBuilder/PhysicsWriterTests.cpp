// The 3-D physics data: the manager's settings at slot 9 of "globalgamemanagers", box colliders
// with a physic material, mesh colliders with their meshes' usage flags and character
// controllers in a scene file, read back by the player's reader.
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CharacterController.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/Public/PhysicMaterial.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/GlobalGameManagersWriter.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <gtest/gtest.h>

// One object's settings go through GlobalGameManagersWriter into bytes and come back through the
// reader into a second object. The getters and fields are then checked on that second object, so a
// setting lost on either side shows up as a mismatch.
TEST(PhysicsWriterTests, TheManagerAtSlot9KeepsEverySetting)
{
    PhysicsManager* physics = CreateObjectFromCode<PhysicsManager>();
    physics->m_Gravity = Vector3f(0.0f, -20.0f, 1.0f);
    physics->m_AutoSyncTransforms = true;
    physics->m_QueriesHitTriggers = false;
    physics->m_BroadphaseType = 1;
    physics->m_WorldSubdivisions = 4;
    physics->m_DefaultMaxAngularSpeed = 9.0f;
    // Only bit 8 of row 8 is cleared: 0xFFFFFEFF keeps bits 0 to 7 and 9 to 31. A set bit means
    // the two layers collide, so further down the pair (8, 8) must read as ignored and the pair
    // (8, 9) as not ignored.
    physics->m_LayerCollisionMatrix[8] = 0xFFFFFEFFu;
    GlobalGameManagersWriter managers("/data/Data");
    EXPECT_TRUE(managers.SetManager(ManagerContext::kPhysicsManager, *physics));
    WrittenFile file;
    ASSERT_TRUE(managers.Write(file.bytes));
    // The source goes away before the file is opened, so what is compared below can come only from
    // the written bytes.
    Object::DestroyObject(physics);

    // Capturing starts after the setup and the writing, so the check at the end judges the opening
    // and the reading alone.
    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    // Slots count from 0 and object IDs in the file from 1, so slot 9 is object 10.
    EXPECT_EQ(PhysicsManager::GetTypeStatic(), file->GetTypeOfObject(10));
    PhysicsManager* read = CreateObjectFromCode<PhysicsManager>();
    bool withTypeTree = true;
    file->ReadObject(10, 0, false, nullptr, &withTypeTree, *read);
    // The test reads the object directly, so it also makes the awake call itself, after the fields
    // are filled and before the getters are asked.
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(Vector3f(0.0f, -20.0f, 1.0f), read->GetGravity());
    EXPECT_TRUE(read->GetAutoSyncTransforms());
    EXPECT_FALSE(read->GetQueriesHitTriggers());
    EXPECT_EQ(1, read->m_BroadphaseType);
    EXPECT_EQ(4, read->m_WorldSubdivisions);
    EXPECT_EQ(9.0f, read->GetDefaultMaxAngularSpeed());
    EXPECT_TRUE(read->GetIgnoreLayerCollision(8, 8));
    EXPECT_FALSE(read->GetIgnoreLayerCollision(8, 9));
    ExpectNothingLogged(log);
    Object::DestroyObject(read);
}

// The collider and its material are written as two objects of one file and read back separately,
// each by its own ID. The IDs returned while writing (3 and 4) are the ones the reads below use,
// so the order of the AddObject calls must stay in step with them.
TEST(PhysicsWriterTests, ABoxColliderWithItsMaterialReadsBackFromItsSceneFile)
{
    GameObject& widget = GameObjectUtility::CreateGameObjectWithComponents("Widget", "Transform", "BoxCollider", nullptr);
    BoxCollider& box = *static_cast<BoxCollider*>(widget.FindComponentByTypeIndex(BoxCollider::GetTypeStatic()));
    // The zero depth is deliberate input: a flat box must come back with exactly 0 and not some
    // smallest size.
    box.SetSize(Vector3f(2.0f, 1.0f, 0.0f));
    box.SetCenter(Vector3f(0.5f, 0.0f, 0.0f));
    box.SetIsTrigger(true);
    PhysicMaterial* material = CreateObjectFromCode<PhysicMaterial>();
    material->bounciness = 0.5f;
    // The link is made by instance ID, not by pointer. The material is no component of the widget,
    // so the loop over the components below misses it and it needs an Assign of its own.
    box.SetMaterial(material->GetInstanceID());

    WriteRemapper remapper;
    const int32_t level = remapper.AddFile("level0");
    // Everything the written objects refer to gets its file before the first AddObject: here the
    // components, then the game object and the material.
    for (int i = 0; i < widget.GetComponentCount(); ++i)
        remapper.Assign(widget.GetComponentPtrAtIndex(i)->GetInstanceID(), level);
    remapper.Assign(widget.GetInstanceID(), level);
    remapper.Assign(material->GetInstanceID(), level);
    SerializedFileWriter writer("/data/Data");
    {
        // The scope covers the AddObject calls, which is where references between objects have to
        // be expressed for level0, and ends before the file's bytes are made.
        WriteReferenceScope scope(remapper, level, writer);
        writer.AddObject(widget);
        writer.AddObject(*widget.GetTransformPtr());
        // The IDs follow the order of adding: widget 1, Transform 2, box 3, material 4. The order
        // of the Assign calls, where the box came second, does not matter here.
        EXPECT_EQ(3, writer.AddObject(box));
        EXPECT_EQ(4, writer.AddObject(*material));
    }
    WrittenFile file;
    ASSERT_TRUE(writer.Write(file.bytes));
    GameObjectUtility::DestroyObjectFully(&widget);
    Object::DestroyObject(material);

    TestLogCapture log;
    // An ASSERT and not an EXPECT: the reads below need an open file, so a failure must end the
    // test here.
    ASSERT_TRUE(file.Open());
    BoxCollider& read = *CreateObjectFromCode<BoxCollider>();
    const TypeTree* tree = nullptr;
    bool withTypeTree = true;
    file->ReadObject(3, 0, false, &tree, &withTypeTree, read);
    EXPECT_EQ(Vector3f(2.0f, 1.0f, 0.0f), read.GetSize());
    EXPECT_EQ(Vector3f(0.5f, 0.0f, 0.0f), read.GetCenter());
    EXPECT_TRUE(read.GetIsTrigger());
    // Nothing above sets the enabled state, so this checks that a new collider's default survives
    // the trip.
    EXPECT_TRUE(read.GetEnabled());
    PhysicMaterial& readMaterial = *CreateObjectFromCode<PhysicMaterial>();
    file->ReadObject(4, 0, false, &tree, &withTypeTree, readMaterial);
    EXPECT_EQ(0.5f, readMaterial.bounciness);
    ExpectNothingLogged(log);
    Object::DestroyObject(&read);
    Object::DestroyObject(&readMaterial);
}

// Here the collider depends on a mesh in the same file, and a second collider type shares the game
// object. The IDs follow the adding order again: rock 1, Transform 2, collider 3, controller 4,
// mesh 5.
TEST(PhysicsWriterTests, MeshCollidersTheirMeshesAndCharacterControllersReadBack)
{
    GameObject& rock = GameObjectUtility::CreateGameObjectWithComponents("Rock", "Transform", "MeshCollider", "CharacterController", nullptr);
    auto& collider = *static_cast<MeshCollider*>(rock.FindComponentByTypeIndex(MeshCollider::GetTypeStatic()));
    auto& controller = *static_cast<CharacterController*>(rock.FindComponentByTypeIndex(CharacterController::GetTypeStatic()));
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName("RockMesh");
    const Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Four triangles over four shared corners form a closed tetrahedron. Each is wound so that
    // cross(b - a, c - a) points outward: for 0, 2, 1 it is y x x = -z, away from corner 3.
    const uint32_t faces[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    ASSERT_TRUE(mesh->SetVertices(corners, 4));
    ASSERT_TRUE(mesh->SetIndices(faces, 12, 0, kPrimitiveTriangles, 0, 0));
    // The flags belong to the mesh, so they travel with object 5 and are checked there, not on the
    // collider.
    mesh->SetMeshUsageFlags(Mesh::kBakeConvexCollision | Mesh::kBakeTriangleCollision);
    collider.SetCookingOptions(6);
    collider.SetConvex(true);
    collider.SetSharedMesh(mesh->GetInstanceID());
    controller.SetSlopeLimit(30.0f);
    controller.SetStepOffset(0.2f);
    controller.SetRadius(0.4f);
    controller.SetHeight(1.5f);
    controller.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));

    WriteRemapper remapper;
    const int32_t level = remapper.AddFile("level0");
    for (int i = 0; i < rock.GetComponentCount(); ++i)
        remapper.Assign(rock.GetComponentPtrAtIndex(i)->GetInstanceID(), level);
    remapper.Assign(rock.GetInstanceID(), level);
    remapper.Assign(mesh->GetInstanceID(), level);
    SerializedFileWriter writer("/data/Data");
    {
        WriteReferenceScope scope(remapper, level, writer);
        writer.AddObject(rock);
        writer.AddObject(*rock.GetTransformPtr());
        EXPECT_EQ(3, writer.AddObject(collider));
        EXPECT_EQ(4, writer.AddObject(controller));
        EXPECT_EQ(5, writer.AddObject(*mesh));
    }
    WrittenFile file;
    ASSERT_TRUE(writer.Write(file.bytes));
    GameObjectUtility::DestroyObjectFully(&rock);
    Object::DestroyObject(mesh);

    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    const TypeTree* tree = nullptr;
    bool withTypeTree = true;
    MeshCollider& readCollider = *CreateObjectFromCode<MeshCollider>();
    file->ReadObject(3, 0, false, &tree, &withTypeTree, readCollider);
    EXPECT_TRUE(readCollider.GetConvex());
    EXPECT_EQ(6, readCollider.GetCookingOptions());
    CharacterController& readController = *CreateObjectFromCode<CharacterController>();
    file->ReadObject(4, 0, false, &tree, &withTypeTree, readController);
    EXPECT_EQ(30.0f, readController.GetSlopeLimit());
    // 0.4 has no exact binary form, so the comparison allows a few rounding steps, while 30 above
    // is exact and compared as such.
    EXPECT_FLOAT_EQ(0.4f, readController.GetRadius());
    EXPECT_FLOAT_EQ(1.5f, readController.GetHeight());
    Mesh& readMesh = *CreateObjectFromCode<Mesh>();
    file->ReadObject(5, 0, false, &tree, &withTypeTree, readMesh);
    EXPECT_EQ(Mesh::kBakeConvexCollision | Mesh::kBakeTriangleCollision, readMesh.GetMeshUsageFlags());
    // The four corners are shared by all twelve indices, so the count stays 4 and does not grow to
    // one vertex per index.
    EXPECT_EQ(4u, readMesh.GetVertexCount());
    // The check comes before the objects are destroyed, so messages from the teardown do not
    // count.
    ExpectNothingLogged(log);
    Object::DestroyObject(&readCollider);
    Object::DestroyObject(&readController);
    Object::DestroyObject(&readMesh);
}
