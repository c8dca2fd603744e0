/*
 * Tests the mesh renderer against a real scene, with hand-computed boxes, matrices and link
 * counts. The helpers build a game object, attach a renderer and make a four-part mesh whose
 * sub-mesh boxes are easy to tell apart by their x range. The tests then drive placement through
 * bounds getters or a full UpdateAll, and mesh tracking through the filter, the setters and the
 * delete message. Scene and update manager are shared between tests, so each test destroys what it
 * creates.
 */
#include "Runtime/Graphics/Renderer/MeshRenderer.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRendererBounds.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>

namespace MeshRendererTestsDetail
{
    GameObject& MakeObject(const Vector3f& position = Vector3f::zero)
    {
        GameObject& gameObject = *CreateObjectFromCode<GameObject>();
        // The transform has to exist before the position can be set through GetTransformPtr.
        GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
        gameObject.GetTransformPtr()->SetPosition(position);
        gameObject.SetActive(true);
        return gameObject;
    }

    MeshRenderer& AddRenderer(GameObject& gameObject)
    {
        return *static_cast<MeshRenderer*>(GameObjectUtility::AddComponent(gameObject, MeshRenderer::GetTypeStatic()));
    }

    // Four sub-meshes, one triangle each, the k-th around x = 10 k.
    Mesh& MakeFourPartMesh()
    {
        Mesh& mesh = *CreateObjectFromCode<Mesh>();
        Vector3f vertices[12];
        for (int k = 0; k < 4; ++k)
        {
            const float x = 10.0f * float(k);
            // Part k spans x 10k - 1 to 10k + 1, y 0 to 2 and z 0 to 4, so its box has centre
            // (10k, 1, 2) and extent (1, 1, 2).
            vertices[3 * k + 0] = Vector3f(x - 1, 0, 0);
            vertices[3 * k + 1] = Vector3f(x + 1, 2, 0);
            vertices[3 * k + 2] = Vector3f(x, 0, 4);
        }
        EXPECT_TRUE(mesh.SetVertices(vertices, 12));
        mesh.SetSubMeshCount(4, false);
        for (uint32_t k = 0; k < 4; ++k)
        {
            // Each part uses its own three vertices, for example 6, 7 and 8 for k = 2, so no two
            // parts share a corner.
            const uint16_t indices[3] = { uint16_t(3 * k), uint16_t(3 * k + 1), uint16_t(3 * k + 2) };
            EXPECT_TRUE(mesh.SetIndices(indices, 3, k, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
        }
        return mesh;
    }

    void ExpectBox(const AABB& box, const Vector3f& center, const Vector3f& extent)
    {
        // Compared exactly, without a tolerance; the coordinates used here are small whole numbers
        // that floats hold exactly.
        EXPECT_EQ(center, box.GetCenter());
        EXPECT_EQ(extent, box.GetExtent());
    }
}

using namespace MeshRendererTestsDetail;

TEST(MeshRendererTests, WithoutAMeshTheBoxIsZero)
{
    GameObject& gameObject = MakeObject(Vector3f(3, 0, 0));
    MeshRenderer& renderer = AddRenderer(gameObject);
    EXPECT_EQ(kRendererMesh, renderer.GetRendererType());
    EXPECT_EQ(nullptr, renderer.GetCachedMesh());
    ExpectBox(renderer.GetLocalBoundsCopy(), Vector3f::zero, Vector3f::zero);
    // A zero local box is still placed by the transform, so it becomes a point at the object's
    // position.
    ExpectBox(renderer.GetWorldBoundsCopy(), Vector3f(3, 0, 0), Vector3f::zero);
    EXPECT_EQ(0, renderer.GetStaticBatchMeshID());
    GameObjectUtility::DestroyObjectFully(&gameObject);
}

TEST(MeshRendererTests, TheFilterHandsItsMeshAndTheBoxFollowsTheBatchRange)
{
    Mesh& mesh = MakeFourPartMesh();
    GameObject& gameObject = MakeObject(Vector3f(0, 0, 5));
    MeshRenderer& renderer = AddRenderer(gameObject);
    MeshFilter& filter = *static_cast<MeshFilter*>(GameObjectUtility::AddComponent(gameObject, MeshFilter::GetTypeStatic()));
    filter.SetSharedMesh(mesh.GetInstanceID());
    ASSERT_EQ(&mesh, renderer.GetCachedMesh());
    // Without a batch range the box is the whole mesh's: x from -1 to 31, so centre 15 and extent
    // 16.
    ExpectBox(renderer.GetLocalBoundsCopy(), mesh.GetBounds().GetCenter(), mesh.GetBounds().GetExtent());
    ExpectBox(renderer.GetWorldBoundsCopy(), mesh.GetBounds().GetCenter() + Vector3f(0, 0, 5), mesh.GetBounds().GetExtent());
    // The scene's box is the world box.
    ExpectBox(GetRendererScene().GetBoundingBoxes()[renderer.GetSceneHandle()], renderer.GetWorldBoundsCopy().GetCenter(), renderer.GetWorldBoundsCopy().GetExtent());

    // Sub-meshes 1-3: x from 9 to 31, y 0..2, z 0..4.
    renderer.SetStaticBatchInfo(1, 3);
    // The range has just been changed, so the local box is derived again before it is checked.
    renderer.UpdateLocalAABB();
    ExpectBox(renderer.GetLocalBoundsCopy(), Vector3f(20, 1, 2), Vector3f(11, 1, 2));
    EXPECT_EQ(mesh.GetInstanceID(), renderer.GetStaticBatchMeshID());
    renderer.SetStaticBatchInfo(2, 1);
    renderer.UpdateLocalAABB();
    // Sub-mesh 2 alone spans x 19 to 21. The centre equals that of the previous range, so the
    // extent is what tells the two apart.
    ExpectBox(renderer.GetLocalBoundsCopy(), Vector3f(20, 1, 2), Vector3f(1, 1, 2));
    GameObjectUtility::DestroyObjectFully(&gameObject);
    Object::DestroyObject(&mesh);
}

TEST(MeshRendererTests, StaticBatchesPlaceTheirBoxByTheirRootOrInWorldSpace)
{
    Mesh& mesh = MakeFourPartMesh();
    GameObject& gameObject = MakeObject(Vector3f(0, 0, 5));
    MeshRenderer& renderer = AddRenderer(gameObject);
    MeshFilter& filter = *static_cast<MeshFilter*>(GameObjectUtility::AddComponent(gameObject, MeshFilter::GetTypeStatic()));
    filter.SetSharedMesh(mesh.GetInstanceID());
    // Sub-mesh 1 only: x 9..11, y 0..2, z 0..4, baked in world space.
    renderer.SetStaticBatchInfo(1, 1);
    renderer.UpdateLocalAABB();
    renderer.SetBoundsDirty();
    // The object stands at z = 5, yet the centre stays at z = 2: without a root, a batched
    // renderer ignores its own transform.
    ExpectBox(renderer.GetWorldBoundsCopy(), Vector3f(10, 1, 2), Vector3f(1, 1, 2));
    EXPECT_EQ(0, std::memcmp(&Matrix4x4f::identity, &renderer.GetTransformInfo().worldMatrix, sizeof(Matrix4x4f)));
    EXPECT_EQ(nullptr, renderer.GetStaticBatchOrRootTransform());

    // A root in another hierarchy places the batch; its update is finished on the main thread.
    GameObject& root = MakeObject(Vector3f(0, 3, 0));
    // The root is a separate object with its own hierarchy, so the job defers this renderer and
    // FinishBoundsUpdate places it.
    renderer.SetStaticBatchRoot(PPtr<Transform>(root.GetTransformPtr()));
    renderer.SetBoundsDirty();
    // The root's y of 3 is added to the local centre's 1, giving 4; the object's own z of 5 still
    // plays no part.
    ExpectBox(renderer.GetWorldBoundsCopy(), Vector3f(10, 4, 2), Vector3f(1, 1, 2));
    // The deferred path has to write the scene's array as well as the renderer's own box.
    ExpectBox(GetRendererScene().GetBoundingBoxes()[renderer.GetSceneHandle()], Vector3f(10, 4, 2), Vector3f(1, 1, 2));
    EXPECT_EQ(root.GetTransformPtr(), renderer.GetStaticBatchOrRootTransform());

    // The root gone: world space again, also through the batch update of every renderer.
    GameObjectUtility::DestroyObjectFully(&root);
    // Moving the object gives the full update a changed transform to process, while the expected
    // box does not depend on the new position.
    gameObject.GetTransformPtr()->SetPosition(Vector3f(0, 0, 6));
    RendererUpdateManager::Get().UpdateAll(nullptr);
    ExpectBox(renderer.GetWorldBoundsCopy(), Vector3f(10, 1, 2), Vector3f(1, 1, 2));
    ExpectBox(GetRendererScene().GetBoundingBoxes()[renderer.GetSceneHandle()], Vector3f(10, 1, 2), Vector3f(1, 1, 2));
    GameObjectUtility::DestroyObjectFully(&gameObject);
    Object::DestroyObject(&mesh);
}

TEST(MeshRendererTests, PreviousMatrixStartsAtTheWorldMatrixAndMovesOncePerCounter)
{
    GameObject& gameObject = MakeObject(Vector3f(1, 0, 0));
    MeshRenderer& renderer = AddRenderer(gameObject);
    RendererUpdateManager& manager = RendererUpdateManager::Get();
    manager.UpdateAll(nullptr);
    // Held by reference, so the checks below read what each later update wrote.
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_EQ(Vector3f(1, 0, 0), info.worldMatrix.GetPosition());
    // On the first update there is no earlier matrix, so previous equals current.
    EXPECT_EQ(Vector3f(1, 0, 0), info.prevWorldMatrix.GetPosition());

    // Twice in one counter: the previous matrix stays.
    gameObject.GetTransformPtr()->SetPosition(Vector3f(2, 0, 0));
    manager.UpdateAll(nullptr);
    EXPECT_EQ(Vector3f(2, 0, 0), info.worldMatrix.GetPosition());
    EXPECT_EQ(Vector3f(1, 0, 0), info.prevWorldMatrix.GetPosition());

    // A new counter value lets the next update move the matrix of x = 2 into previous before it
    // stores x = 3.
    manager.IncrementUpdateCounter();
    gameObject.GetTransformPtr()->SetPosition(Vector3f(3, 0, 0));
    manager.UpdateAll(nullptr);
    EXPECT_EQ(Vector3f(3, 0, 0), info.worldMatrix.GetPosition());
    EXPECT_EQ(Vector3f(2, 0, 0), info.prevWorldMatrix.GetPosition());

    // Rejoining the scene starts afresh.
    renderer.SetEnabled(false);
    renderer.SetEnabled(true);
    manager.IncrementUpdateCounter();
    manager.UpdateAll(nullptr);
    // The object has not moved since x = 3, so previous and current now agree, where previous was
    // 2 before.
    EXPECT_EQ(Vector3f(3, 0, 0), info.prevWorldMatrix.GetPosition());
    GameObjectUtility::DestroyObjectFully(&gameObject);
}

TEST(MeshRendererTests, MirroringBitFollowsTheParityOfNegativeScalesToTheRoot)
{
    // The count includes the renderer's own transform: the chain has three levels, and a value of
    // 3 makes all of them negative.
    struct Case { int negativeAncestors; bool mirrored; };
    for (Case c : { Case{ 0, false }, Case{ 1, true }, Case{ 2, false }, Case{ 3, true } })
    {
        GameObject& root = MakeObject();
        Transform* parent = root.GetTransformPtr();
        // The root flips x and the children flip y, so the parity is shown not to depend on which
        // axis is negative. The factor 2 keeps the unmirrored root scaled.
        root.GetTransformPtr()->SetLocalScale(Vector3f(c.negativeAncestors >= 1 ? -1.0f : 2.0f, 1, 1));
        std::vector<GameObject*> chain{ &root };
        for (int level = 1; level < 3; ++level)
        {
            GameObject& child = MakeObject();
            child.GetTransformPtr()->SetParent(parent, false);
            // Level 1 is negative for counts of 2 and 3, level 2 for 3 alone. A count of 2
            // therefore has two flips that cancel.
            child.GetTransformPtr()->SetLocalScale(Vector3f(1, c.negativeAncestors > level ? -2.0f : 1.0f, 1));
            parent = child.GetTransformPtr();
            chain.push_back(&child);
        }
        MeshRenderer& renderer = AddRenderer(*chain.back());
        RendererUpdateManager::Get().UpdateAll(nullptr);
        EXPECT_EQ(c.mirrored, (renderer.GetTransformInfo().transformType & 4) != 0) << c.negativeAncestors;
        // After the loop, parent is the last transform in the chain, the one the renderer sits on,
        // so both sides walk the same slots.
        EXPECT_EQ(CombinedTransformType(parent->GetTransformAccess()), renderer.GetTransformInfo().transformType);
        GameObjectUtility::DestroyObjectFully(&root);
    }
}

TEST(MeshRendererTests, MeshDeletedMessageThenNewMeshLeavesNoLinkToTheOldMesh)
{
    GameObject& gameObject = MakeObject();
    MeshRenderer& renderer = AddRenderer(gameObject);
    Mesh& first = MakeFourPartMesh();
    renderer.SetSharedMesh(PPtr<Mesh>(&first));
    renderer.SetAdditionalVertexStreams(PPtr<Mesh>(&first));
    // One mesh serves both references, and each reference has its own link, so it is listed twice.
    EXPECT_EQ(2u, first.GetObjectUsers().GetCount());

    // The message alone only clears the cached pointers; the links stay until the mesh goes.
    renderer.HandleMessageIfSupported(EngineMessages::kOnDidModifyMeshDeleteMessage, &first);
    EXPECT_EQ(nullptr, renderer.GetCachedMesh());
    ExpectBox(renderer.GetLocalBoundsCopy(), Vector3f::zero, Vector3f::zero);
    // Re-resolving moves the links instead of linking twice.
    renderer.UpdateCachedMesh();
    // The references still name a living mesh, so resolving brings the pointer back.
    EXPECT_EQ(&first, renderer.GetCachedMesh());
    // Each link is detached before it is attached again; without that step the list would be
    // linked twice or broken.
    EXPECT_EQ(2u, first.GetObjectUsers().GetCount());
    EXPECT_TRUE(first.GetObjectUsers().CheckInvariant());

    // The mesh destroyed: the renderer forgets it, and the next resolve writes into no freed
    // memory (ASan).
    Object::DestroyObject(&first);
    // Checked before any resolve, so the cleared pointer comes from the destruction itself.
    EXPECT_EQ(nullptr, renderer.GetCachedMesh());
    renderer.UpdateCachedMesh();
    EXPECT_EQ(nullptr, renderer.GetCachedMesh());
    Mesh& second = MakeFourPartMesh();
    renderer.SetSharedMesh(PPtr<Mesh>(&second));
    EXPECT_EQ(&second, renderer.GetCachedMesh());
    // Just the main reference names the second mesh. The additional one still names the destroyed
    // mesh and attaches nothing, so the count is 1.
    EXPECT_EQ(1u, second.GetObjectUsers().GetCount());
    GameObjectUtility::DestroyObjectFully(&gameObject);
    // Destroying the component detaches its link, so the surviving mesh lists no user.
    EXPECT_EQ(0u, second.GetObjectUsers().GetCount());
    Object::DestroyObject(&second);
}

TEST(MeshRendererTests, RegisteredCountFollowsTheScene)
{
    // Counted relative to a starting value, since renderers from elsewhere may already be
    // registered.
    const int32_t before = MeshRenderer::GetRegisteredCount();
    GameObject& gameObject = MakeObject();
    MeshRenderer& renderer = AddRenderer(gameObject);
    EXPECT_EQ(before + 1, MeshRenderer::GetRegisteredCount());
    renderer.SetEnabled(false);
    // Disabling takes the renderer out of the count although the component still exists.
    EXPECT_EQ(before, MeshRenderer::GetRegisteredCount());
    renderer.SetEnabled(true);
    GameObjectUtility::DestroyObjectFully(&gameObject);
    // Destroyed while enabled, so the destruction itself has to unregister the renderer.
    EXPECT_EQ(before, MeshRenderer::GetRegisteredCount());
}
