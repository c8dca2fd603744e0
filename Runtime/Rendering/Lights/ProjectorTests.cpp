// Projectors over hand-made render nodes: which nodes a projector covers (its frustum, the
// ignored layers, the current camera's masks), the reference its node holds until the queue's
// clear, the draws of its passes over the covered nodes (slots whose shader ignores projectors
// skipped) with the view and world matrices restored, and its node added after the renderer
// nodes by a camera's cull (none for a cull with a replacement shader).
#include "Runtime/Rendering/Lights/Projector.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/RenderNodes/IntermediateRenderer.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
    // A node's draw is called here as a plain function with no fixture to record into, so the
    // draws land in this file-wide list, as pairs of node index and sub-mesh index in call order.
    // The fixture's constructor empties it, which keeps one test's draws out of the next.
    std::vector<std::pair<uint32_t, int32_t>> s_SubsetDraws;

    void RecordSubsetDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t subsetIndex)
    {
        s_SubsetDraws.emplace_back(nodeIndex, subsetIndex);
    }

    class ProjectorTests : public RenderTestFixture
    {
    protected:
        ProjectorTests() : m_Pages(m_Queue) { s_SubsetDraws.clear(); }
        // The render manager's list would otherwise outlive m_Projector, which dies with the
        // fixture. The removal runs after each test, including those that never added the
        // projector.
        ~ProjectorTests() override
        {
            if (RenderManager* manager = GetRenderManagerPtr())
                manager->RemoveProjector(m_Projector);
            GetRendererScene().ClearIntermediateRenderers();
        }

        // A one-pass shader that the projector tag marks as ignoring projectors.
        Shader& MakeIgnoringShader()
        {
            Shader& shader = *CreateObjectFromCode<Shader>();
            m_ObjectIDs.push_back(shader.GetInstanceID());
            SerializedShader& parsed = *shader.GetParsedForm();
            parsed.m_Name = "Test/IgnoresProjectors";
            SerializedSubShader& subShader = parsed.m_SubShaders.emplace_back();
            subShader.m_Tags.tags[kTagIgnoreProjector] = kTagTrue;
            SerializedPass& pass = subShader.m_Passes.emplace_back();
            // Bits 1 and 2, the same indices as the two program entries filled below.
            pass.m_ProgramMask = 0x6;
            pass.m_Programs[1].m_SubPrograms.emplace_back();
            pass.m_Programs[2].m_SubPrograms.emplace_back();
            shader.EnsureBuilt();
            return shader;
        }

        RenderNode& AddDrawnNode(Material* material, const Vector3f& position, uint32_t layer = 0)
        {
            RenderNode& node = AddNode(material, position);
            node.layer = layer;
            node.draw = &RecordSubsetDraw;
            return node;
        }

        // Grows the node array by one slot before the call, because AddRenderNode writes at the
        // index just past the renderer nodes: with one node the array becomes two long and the
        // projector's node goes to index 1. GetNodeCount() goes on counting the renderer nodes
        // alone, so after a 0 the tests trim the unwritten slot by resizing to that count. The
        // result, 0 or 1, doubles as the projector node count.
        int Add()
        {
            m_Queue.GetNodes().resize_uninitialized(m_Queue.GetNodeCount() + 1);
            const int added = Projector::AddRenderNode(m_Queue.GetNodeCount(), m_Projector, m_Queue, m_Pages);
            m_Queue.SetProjectorNodeCount(uint32_t(added));
            return added;
        }

        // The projector node's cleanup, as the queue's clear runs it (the fixture's own nodes
        // keep the references the fixture drops).
        void ReleaseProjectorNode()
        {
            // Valid only after Add() returned 1, when the projector's node sits right behind the
            // renderer nodes. Its cleanup must run before the resize below takes the node out of
            // the array.
            const uint32_t index = m_Queue.GetNodeCount();
            RenderNode& node = m_Queue.GetNode(index);
            node.cleanup(m_Queue, index);
            m_Queue.SetProjectorNodeCount(0);
            m_Queue.GetNodes().resize_uninitialized(index);
        }

        // Goes through the node's own function pointer, so the test covers what AddRenderNode
        // stored and not just DrawNode itself.
        void DrawProjectorNode()
        {
            const RenderNode& node = m_Queue.GetNode(m_Queue.GetNodeCount());
            node.draw(m_Queue, m_Queue.GetNodeCount(), 0, 0);
        }

        // Looks along +z from the origin: nodes at z = 10 are inside, at z = -10 outside.
        Projector m_Projector;
        RenderNodePageBlock m_Pages;
    };
}

// Three tries with one projector: no material, a material but only a node behind it, then a node
// in front. The reference count must move in the last one alone.
TEST_F(ProjectorTests, AFrustumTouchingNoNodeAddsNoNodeAndHoldsNoReference)
{
    Material& nodeMaterial = MakeMaterial(MakeShader({""}));
    Material& projectorMaterial = MakeMaterial(MakeShader({"", ""}));
    AddDrawnNode(&nodeMaterial, Vector3f(0, 0, -10));
    EXPECT_EQ(0, Add()) << "without a material";
    m_Queue.GetNodes().resize_uninitialized(m_Queue.GetNodeCount());
    m_Projector.material = PPtr<Material>(projectorMaterial.GetInstanceID());
    projectorMaterial.SetCustomRenderQueue(2500);
    // The baseline count is read after this call, so it already includes the test's own reference,
    // which the last line gives back.
    SharedMaterialData* shared = projectorMaterial.AcquireSharedMaterialData();
    const int32_t references = shared->GetRefCount();
    EXPECT_EQ(0, Add());
    EXPECT_EQ(references, shared->GetRefCount());
    m_Queue.GetNodes().resize_uninitialized(m_Queue.GetNodeCount());

    // Depth 10 lies between the default clip planes of 0.1 and 100, on the projector's axis.
    AddDrawnNode(&nodeMaterial, Vector3f(0, 0, 10));
    ASSERT_EQ(1, Add());
    const RenderNode& node = m_Queue.GetNode(m_Queue.GetNodeCount());
    EXPECT_EQ(uint32_t(kRenderNodeProjector), node.nodeKind);
    EXPECT_EQ(2500u, node.layer) << "the projector material's queue";
    EXPECT_EQ(&Projector::DrawNode, node.draw);
    EXPECT_EQ(references + 1, shared->GetRefCount());
    ReleaseProjectorNode();
    EXPECT_EQ(references, shared->GetRefCount()) << "the node's cleanup released its reference";
    SharedObject::Release(shared);
}

// Four nodes, each with a different fate: one drawn whole, one on an ignored layer, one drawn in
// part because a slot's shader ignores projectors, and one behind the projector.
TEST_F(ProjectorTests, EachPassRedrawsTheCoveredNodesOffTheIgnoredLayersAndSkipsIgnoringSlots)
{
    Material& drawn = MakeMaterial(MakeShader({""}));
    Material& ignoring = MakeMaterial(MakeIgnoringShader());
    m_Projector.material = PPtr<Material>(MakeMaterial(MakeShader({"", ""})).GetInstanceID());
    m_Projector.ignoreLayers = 1u << 4;
    AddDrawnNode(&drawn, Vector3f(0, 0, 10), 3);
    // Inside the frustum, so that only its layer can exclude it: a 60 degree field of view reaches
    // about 5.8 to each side at depth 10, and this node is 1 off the axis.
    AddDrawnNode(&drawn, Vector3f(1, 0, 10), 4);
    RenderNode& twoSlots = AddDrawnNode(nullptr, Vector3f(-1, 0, 10), 3);
    // A non-zero first sub-mesh shows that the slot number is added to it: slot 1 draws sub-mesh
    // 3. Slot 0 would have drawn sub-mesh 2, and its absence from the list proves the skip.
    twoSlots.firstSubMesh = 2;
    RenderNodeMaterial slots[2] = {{ignoring.AcquireSharedMaterialData(), -1}, {drawn.AcquireSharedMaterialData(), -1}};
    twoSlots.materials = slots;
    twoSlots.materialCount = 2;
    AddDrawnNode(&drawn, Vector3f(0, 0, -10), 3);
    ASSERT_EQ(1, Add());

    // View and world get different translations, neither of them identity, so a matrix that is
    // swapped, reset or left at the projector's own value fails the exact comparisons below.
    Matrix4x4f view = Matrix4x4f::identity;
    view.SetTranslate(Vector3f(1, 2, 3));
    m_Device.SetViewMatrix(view);
    Matrix4x4f world = Matrix4x4f::identity;
    world.SetTranslate(Vector3f(4, 5, 6));
    m_Device.SetWorldMatrix(world);
    DrawProjectorNode();
    // Two passes over node 0 and node 2's second slot (sub-mesh slot + first); node 1 is on an
    // ignored layer, node 3 outside.
    const std::vector<std::pair<uint32_t, int32_t>> expected = {{0, 0}, {0, 0}, {2, 3}, {2, 3}};
    // The order counts too: both passes run over one node before the next is reached, hence 0, 0,
    // 2, 2 and not 0, 2, 0, 2.
    EXPECT_EQ(expected, s_SubsetDraws);
    EXPECT_TRUE(CompareApproximately(view, m_Device.GetViewMatrix(), 0.0f));
    EXPECT_TRUE(CompareApproximately(world, m_Device.GetWorldMatrix(), 0.0f));
    // The slot array lives on this stack frame and its two references belong to the test. The node
    // is detached from it first, so the fixture does not drop them as well, and they are released
    // below.
    twoSlots.materialCount = 0;
    twoSlots.materials = nullptr;
    ReleaseProjectorNode();
    for (RenderNodeMaterial& slot : slots)
        SharedObject::Release(slot.sharedData);
}

TEST_F(ProjectorTests, TheCurrentCameraMustDrawTheProjectorsLayerAndScene)
{
    Camera& camera = MakeCamera("Camera");
    GetRenderManager().SetCurrentCamera(&camera);
    Material& nodeMaterial = MakeMaterial(MakeShader({""}));
    m_Projector.material = PPtr<Material>(MakeMaterial(MakeShader({""})).GetInstanceID());
    m_Projector.layer = 5;
    AddDrawnNode(&nodeMaterial, Vector3f(0, 0, 10));
    struct Case
    {
        uint32_t cullingMask;
        uint64_t sceneMask;
        int added;
    };
    // The node is in the frustum for all three rows, so only the masks decide. The second row
    // clears the camera's bit for layer 5, the projector's layer; the third leaves the projector
    // with no scene bit in common with the camera.
    const Case cases[] = {{~0u, ~uint64_t(0), 1}, {~(1u << 5), ~uint64_t(0), 0}, {~0u, 0, 0}};
    for (const Case& c : cases)
    {
        camera.SetCullingMask(c.cullingMask);
        m_Projector.sceneCullingMask = c.sceneMask;
        const int added = Add();
        EXPECT_EQ(c.added, added) << std::hex << c.cullingMask << " " << c.sceneMask;
        // Both branches bring the array back to the single renderer node, so each row starts from
        // the same state.
        if (added != 0)
            ReleaseProjectorNode();
        else
            m_Queue.GetNodes().resize_uninitialized(m_Queue.GetNodeCount());
    }
    // The current camera is held by the render manager and would carry over into later tests.
    GetRenderManager().SetCurrentCamera(nullptr);
}

// Runs the real cull instead of calling AddRenderNode by hand. The same scene is culled twice, so
// the replacement shader is the only difference between one projector node and none.
TEST_F(ProjectorTests, ACameraCullAddsTheProjectorsNodeAfterTheRendererNodesUnlessItRendersWithAReplacement)
{
    CullingTestJobQueue jobs(2);
    // The camera stands 10 behind the projector, so the renderer at z = 10 is 20 ahead of the
    // camera and 10 ahead of the projector, in view of both.
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    Material& nodeMaterial = MakeMaterial(MakeShader({""}));
    Material& projectorMaterial = MakeMaterial(MakeShader({""}, "Transparent"));
    Shader& replacement = MakeShader({""});
    m_Projector.material = PPtr<Material>(projectorMaterial.GetInstanceID());
    IntermediateRenderer* renderer = new IntermediateRenderer();
    renderer->Initialize(Matrix4x4f::identity, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), nodeMaterial.GetInstanceID(), 0, 0, 0);
    ASSERT_TRUE(GetRendererScene().GetIntermediateRenderers().Add(*renderer));
    GetRenderManager().AddProjector(m_Projector);

    for (Shader* shader : {static_cast<Shader*>(nullptr), &replacement})
    {
        SCOPED_TRACE(shader != nullptr ? "replacement" : "own shaders");
        CullResults results;
        camera.StandaloneCull(shader, nullptr, results);
        // The queue's counts and nodes are read only after the cull's jobs have finished.
        results.SyncJobs();
        RenderNodeQueue& queue = results.GetOrCreateRenderSceneSnapshot()->queues[0];
        // The projector's node is not part of this count, which is why it is found at index 1
        // below.
        ASSERT_EQ(1u, queue.GetNodeCount());
        if (shader != nullptr)
        {
            EXPECT_EQ(0u, queue.GetProjectorNodeCount());
        }
        else
        {
            ASSERT_EQ(1u, queue.GetProjectorNodeCount());
            const RenderNode& node = queue.GetNode(1);
            EXPECT_EQ(uint32_t(kRenderNodeProjector), node.nodeKind);
            EXPECT_EQ(uint32_t(projectorMaterial.GetActualRenderQueue()), node.layer);
        }
        results.ReleaseRenderSceneSnapshot();
    }
}
