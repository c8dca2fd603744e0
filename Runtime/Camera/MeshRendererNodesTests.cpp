// Mesh renderers through a camera's cull into render nodes: a renderer without a mesh gives no
// node, one with a mesh a node with the mesh's rendering data and batching ID that the queue's
// clear releases; the snapshot is built once per cull.
#include "Runtime/Camera/MeshRendererNodes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingTestSupport.h"
#include "Runtime/Camera/RenderSceneSnapshot.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

namespace
{
    class MeshRendererNodesTests : public CameraTestFixture
    {
    protected:
        MeshRendererNodesTests() : m_Jobs(2) {}
        // Runs before the members are destroyed, so the job queue still exists while the objects
        // go. Objects are kept as instance IDs and looked up only here.
        ~MeshRendererNodesTests() override
        {
            for (int id : m_ObjectIDs)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
        }

        MeshRenderer& MakeMeshRenderer(const Vector3f& position)
        {
            // The component names are a variable argument list, which the nullptr ends.
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Mesh", true, "Transform", "MeshRenderer", nullptr);
            gameObject.GetTransformPtr()->SetPosition(position);
            m_ObjectIDs.push_back(gameObject.GetInstanceID());
            return *static_cast<MeshRenderer*>(gameObject.FindComponentByExactType(MeshRenderer::GetTypeStatic()));
        }

        // The corners span x from -1 to 1 and y from 0 to 1, so the bounds are centred on (0, 0.5,
        // 0); the node's bounds check relies on that.
        Mesh& MakeTriangle()
        {
            Mesh& mesh = *CreateObjectFromCode<Mesh>();
            m_ObjectIDs.push_back(mesh.GetInstanceID());
            const Vector3f vertices[3] = { Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) };
            EXPECT_TRUE(mesh.SetVertices(vertices, 3));
            const uint16_t indices[3] = { 0, 1, 2 };
            EXPECT_TRUE(mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
            return mesh;
        }

        CullingTestJobQueue m_Jobs;
        std::vector<int> m_ObjectIDs;
    };
}

// Culls two renderers, one with a mesh and one without, then follows the mesh's reference count
// from the node's creation to the queue's clear.
TEST_F(MeshRendererNodesTests, OnlyRenderersWithAMeshBecomeNodes)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    MeshRenderer& empty = MakeMeshRenderer(Vector3f(0, 0, 0));
    MeshRenderer& drawn = MakeMeshRenderer(Vector3f(1, 0, 0));
    Mesh& mesh = MakeTriangle();
    drawn.SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    ASSERT_EQ(&mesh, drawn.GetCachedMesh());
    // Taken after the mesh is assigned, so the renderer's own references are already counted and
    // any later rise comes from the node.
    const int32_t sharedReferences = mesh.GetSharedMeshData().GetRefCount();

    CullResults results;
    camera.Cull(results);
    // The cull's jobs have to finish before their output is read.
    results.SyncJobs();
    // Both renderers pass the cull, so it is the building of nodes, not visibility, that drops the
    // one without a mesh.
    ASSERT_EQ(2, results.sceneCullingOutput.visible[kDynamicRenderers].count) << "a renderer without a mesh is visible at its position";
    EXPECT_EQ(Vector3f::zero, empty.GetLocalBoundsCopy().GetExtent());

    RenderSceneSnapshot* snapshot = results.GetOrCreateRenderSceneSnapshot();
    EXPECT_EQ(snapshot, results.GetOrCreateRenderSceneSnapshot()) << "built once";
    RenderNodeQueue& queue = snapshot->queues[0];
    ASSERT_EQ(1u, queue.GetNodeCount());
    const RenderNode& node = queue.GetNode(0);
    // The node stores a base pointer, so the renderer is cast to the same type before the
    // comparison.
    EXPECT_EQ(static_cast<BaseRenderer*>(&drawn), node.renderer);
    EXPECT_EQ(drawn.GetInstanceID(), node.instanceID);
    EXPECT_EQ(mesh.GetMeshID(), node.assetID);
    EXPECT_EQ(3u, node.drawFlags) << "a mesh node outside a static batch";
    EXPECT_EQ(0x80008000u, node.sortKey);
    EXPECT_EQ(uint32_t(drawn.GetMaterialCount()), uint32_t(node.materialCount));
    // The triangle's centre (0, 0.5, 0) moved by the renderer's position (1, 0, 0).
    EXPECT_EQ(Vector3f(1, 0.5f, 0), node.worldAABB.GetCenter());
    const MeshRenderingData& data = *static_cast<const MeshRenderingData*>(node.customData);
    EXPECT_EQ(&mesh.GetSharedMeshData(), data.shared);
    // The node holds exactly one reference of its own, which keeps the shared mesh data alive for
    // as long as the node is queued.
    EXPECT_EQ(sharedReferences + 1, mesh.GetSharedMeshData().GetRefCount());

    // The node and data references above point into what this clears, so they must not be used
    // after it.
    queue.Clear(false);
    EXPECT_EQ(sharedReferences, mesh.GetSharedMeshData().GetRefCount()) << "the clear released the node's mesh data";
}
