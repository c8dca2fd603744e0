// Mesh renderers through a camera's cull into render nodes: a renderer without a mesh gives no
// node, one with a mesh a node with the mesh's rendering data and batching ID that the queue's
// clear releases; the snapshot is built once per cull. The nodes draw on a capturing device:
// each subset's range after its slot's properties, references taken by the fill dropped once
// by the clear, the renderer or the mesh destroyed (or re-uploaded) between fill and draw.
#include "Runtime/Rendering/RenderNodes/MeshRendererNodes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Rendering/RenderNodes/MeshNode.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Keeps each draw's ranges and, per draw, the sheet applied since the previous draw.
    class CapturingDevice : public RecordingGfxDevice
    {
    public:
        // Remembers the sheet's address only. Tests compare identity, so the sheet itself is not
        // read later.
        void SetShaderProperties(const ShaderPropertySheet& sheet) override
        {
            RecordingGfxDevice::SetShaderProperties(sheet);
            pendingSheet = &sheet;
        }
        void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                         VertexDeclaration* declaration) override
        {
            RecordingGfxDevice::DrawBuffers(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration);
            // One call may carry several ranges. Each becomes its own entry, all with the sheet
            // that was pending when the call came.
            for (int i = 0; i < rangeCount; ++i)
                draws.push_back(Draw{ ranges[i], pendingSheet, indices });
            // Cleared so that a following draw without properties records null instead of
            // inheriting this sheet.
            pendingSheet = nullptr;
        }
        struct Draw
        {
            DrawBuffersRange range;
            const ShaderPropertySheet* sheet;
            GfxBuffer* indices;
        };
        std::vector<Draw> draws;
        const ShaderPropertySheet* pendingSheet = nullptr;
    };

    // Channel mask with just the position bit, the one vertex channel the test meshes fill.
    constexpr uint32_t kPositions = 1u << kShaderChannelVertex;

    class MeshRendererNodesTests : public CameraTestFixture
    {
    protected:
        // The device is installed in the constructor body, when m_Device is already constructed,
        // so meshes made by the tests upload to it.
        MeshRendererNodesTests() : m_Jobs(2) { SetGfxDevice(&m_Device); }
        ~MeshRendererNodesTests() override
        {
            // IDs are kept instead of pointers because some tests destroy their objects
            // themselves; an ID that no longer resolves is skipped. This loop runs while the
            // device is still installed, since destroying a mesh can delete its buffers.
            for (int id : m_ObjectIDs)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
            SetGfxDevice(nullptr);
        }

        MeshRenderer& MakeMeshRenderer(const Vector3f& position)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Mesh", true, "Transform", "MeshRenderer", nullptr);
            gameObject.GetTransformPtr()->SetPosition(position);
            // Recording the game object is enough, as its components are destroyed with it.
            m_ObjectIDs.push_back(gameObject.GetInstanceID());
            return *static_cast<MeshRenderer*>(gameObject.FindComponentByExactType(MeshRenderer::GetTypeStatic()));
        }

        Mesh& MakeTriangle()
        {
            Mesh& mesh = *CreateObjectFromCode<Mesh>();
            m_ObjectIDs.push_back(mesh.GetInstanceID());
            const Vector3f vertices[3] = { Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) };
            EXPECT_TRUE(mesh.SetVertices(vertices, 3));
            const uint16_t indices[3] = { 0, 1, 2 };
            // The input is 16-bit, which the flag states; MakeTwoTriangles passes 32-bit input
            // with flags 0.
            EXPECT_TRUE(mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
            return mesh;
        }

        // Six vertices in two triangle submeshes.
        Mesh& MakeTwoTriangles()
        {
            Mesh& mesh = *CreateObjectFromCode<Mesh>();
            m_ObjectIDs.push_back(mesh.GetInstanceID());
            const Vector3f vertices[6] = { Vector3f(-1, 0, 0), Vector3f(0, 0, 0), Vector3f(-1, 1, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0) };
            EXPECT_TRUE(mesh.SetVertices(vertices, 6));
            // The second submesh has to exist before indices are set for it.
            mesh.SetSubMeshCount(2, false);
            const uint32_t first[3] = { 0, 1, 2 };
            const uint32_t second[3] = { 3, 4, 5 };
            EXPECT_TRUE(mesh.SetIndices(first, 3, 0, kPrimitiveTriangles, 0, 0));
            EXPECT_TRUE(mesh.SetIndices(second, 3, 1, kPrimitiveTriangles, 0, 0));
            return mesh;
        }

        Material& MakeMaterial()
        {
            Material& material = *CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
            m_ObjectIDs.push_back(material.GetInstanceID());
            return material;
        }

        // A renderer of the two-triangle mesh with two materials, slot 1 with a sheet of its own.
        MeshRenderer& MakeTwoSlotRenderer(Mesh& mesh)
        {
            MeshRenderer& renderer = MakeMeshRenderer(Vector3f(0, 0, 0));
            renderer.SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
            renderer.SetMaterialCount(2);
            renderer.SetMaterial(PPtr<Material>(MakeMaterial().GetInstanceID()), 0);
            renderer.SetMaterial(PPtr<Material>(MakeMaterial().GetInstanceID()), 1);
            // The block is local and gone when this function returns, so tests ask the renderer
            // for the sheet it holds with GetCustomPropertiesAt(1). Slot 0 is left without one,
            // which lets a test tell the two slots apart by their sheet.
            ShaderPropertySheet block(kMemTempAlloc);
            block.SetFloat(1, 0, 1.0f);
            block.ComputeHash();
            renderer.SetCustomPropertiesAt(1, &block);
            return renderer;
        }

        RenderNodeQueue& Prepare(CullResults& results)
        {
            // The cull's jobs have to finish before the snapshot is built from their results.
            results.SyncJobs();
            return results.GetOrCreateRenderSceneSnapshot()->queues[0];
        }

        CapturingDevice m_Device;
        CullingTestJobQueue m_Jobs;
        std::vector<int> m_ObjectIDs;
    };
}

// Both renderers pass the cull, so the single node shows that the fill, not culling, drops the one
// without a mesh.
TEST_F(MeshRendererNodesTests, OnlyRenderersWithAMeshBecomeNodes)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    MeshRenderer& empty = MakeMeshRenderer(Vector3f(0, 0, 0));
    MeshRenderer& drawn = MakeMeshRenderer(Vector3f(1, 0, 0));
    Mesh& mesh = MakeTriangle();
    drawn.SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    ASSERT_EQ(&mesh, drawn.GetCachedMesh());
    // Taken before the cull as the baseline: the node must add exactly one reference, and the
    // clear must remove it.
    const int32_t sharedReferences = mesh.GetSharedMeshData().GetRefCount();

    CullResults results;
    camera.Cull(results);
    results.SyncJobs();
    ASSERT_EQ(2, results.sceneCullingOutput.visible[kDynamicRenderers].count) << "a renderer without a mesh is visible at its position";
    EXPECT_EQ(Vector3f::zero, empty.GetLocalBoundsCopy().GetExtent());

    RenderSceneSnapshot* snapshot = results.GetOrCreateRenderSceneSnapshot();
    EXPECT_EQ(snapshot, results.GetOrCreateRenderSceneSnapshot()) << "built once";
    RenderNodeQueue& queue = snapshot->queues[0];
    ASSERT_EQ(1u, queue.GetNodeCount());
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(static_cast<BaseRenderer*>(&drawn), node.renderer);
    EXPECT_EQ(drawn.GetInstanceID(), node.instanceID);
    EXPECT_EQ(mesh.GetMeshID(), node.assetID);
    EXPECT_EQ(3u, node.drawFlags) << "a mesh node outside a static batch";
    EXPECT_EQ(0x80008000u, node.sortKey);
    EXPECT_EQ(uint32_t(drawn.GetMaterialCount()), uint32_t(node.materialCount));
    // The triangle spans x from -1 to 1 and y from 0 to 1, so its centre is (0, 0.5, 0); the
    // renderer's position moves that to (1, 0.5, 0).
    EXPECT_EQ(Vector3f(1, 0.5f, 0), node.worldAABB.GetCenter());
    const MeshRenderingData& data = *static_cast<const MeshRenderingData*>(node.customData);
    EXPECT_EQ(&mesh.GetSharedMeshData(), data.shared);
    EXPECT_EQ(sharedReferences + 1, mesh.GetSharedMeshData().GetRefCount());

    queue.Clear(false);
    EXPECT_EQ(sharedReferences, mesh.GetSharedMeshData().GetRefCount()) << "the clear released the node's mesh data";
}

// Two renderers ask for light probe usage 2 with no proxy volume to serve it. One has a probe
// anchor and the other has none, which covers both sources of the sampling position.
TEST_F(MeshRendererNodesTests, ProbeDataSamplesAtTheAnchorAndDropsUsageTwoWithoutAVolume)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    Mesh& mesh = MakeTriangle();
    MeshRenderer& anchored = MakeMeshRenderer(Vector3f(1, 0, 0));
    MeshRenderer& plain = MakeMeshRenderer(Vector3f(-1, 0, 0));
    GameObject& anchor = GameObjectUtility::CreateGameObject("Anchor", true, "Transform", nullptr);
    m_ObjectIDs.push_back(anchor.GetInstanceID());
    anchor.GetTransformPtr()->SetPosition(Vector3f(5, 6, 7));
    for (MeshRenderer* renderer : { &anchored, &plain })
        renderer->SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    anchored.SetProbeAnchor(PPtr<Transform>(anchor.GetTransformPtr()));
    anchored.SetLightProbeUsage(2);
    plain.SetLightProbeUsage(2);
    plain.SetProbeAnchor(PPtr<Transform>());

    CullResults results;
    camera.Cull(results);
    RenderNodeQueue& queue = Prepare(results);
    ASSERT_EQ(2u, queue.GetNodeCount());
    for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        const bool isAnchored = node.renderer == static_cast<BaseRenderer*>(&anchored);
        // The anchor replaces only the centre of the probe bounds; the extent stays that of the
        // renderer's own box, as the next two checks show. Without an anchor the box centre is
        // used.
        const Vector3f center = isAnchored ? Vector3f(5, 6, 7) : node.worldAABB.GetCenter();
        EXPECT_EQ(center, node.reflectionProbeBounds.GetCenter()) << isAnchored;
        EXPECT_EQ(node.worldAABB.GetExtent(), node.reflectionProbeBounds.GetExtent()) << isAnchored;
        // No proxy volume (-1 over two words), no reflection probe, no importance.
        for (uint16_t word : node.probeIndices)
            EXPECT_EQ(0xFFFF, word) << isAnchored;
        // Shifts the probe usage down and masks its three bits. The renderers were set to 2, and
        // the node must carry 1 instead.
        EXPECT_EQ(1u, (node.rendererFlags >> BaseRenderer::kLightProbeShift) & 7) << isAnchored;
        // -1 means that no probe tetrahedron was found for the position.
        EXPECT_EQ(-1, node.lightProbeCoordinates.tetrahedronIndex);
    }
    queue.Clear(false);
}

// Calls the node's draw function directly with subsets inside and outside the mesh, checking the
// range and the sheet separately because they treat an outside subset differently.
TEST_F(MeshRendererNodesTests, NodesDrawEachSubsetWithItsSlotsProperties)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    Mesh& mesh = MakeTwoTriangles();
    MeshRenderer& renderer = MakeTwoSlotRenderer(mesh);
    CullResults results;
    camera.Cull(results);
    RenderNodeQueue& queue = Prepare(results);
    ASSERT_EQ(1u, queue.GetNodeCount());
    const RenderNode& node = queue.GetNode(0);
    ASSERT_EQ(&MeshNode::Draw, node.draw);
    EXPECT_EQ(&MeshNode::Cleanup, node.cleanup);
    EXPECT_EQ(&MeshNode::DrawBatch, node.batchDraw);
    ASSERT_EQ(2, node.materialCount);

    // Subset, the submesh drawn (its first index byte, 16-bit indices) and the sheet applied
    // before it.
    struct Case
    {
        int32_t subset;
        uint32_t firstIndexByte;
        const ShaderPropertySheet* sheet;
    };
    // Submesh 1 starts after three 16-bit indices, at byte 3 * 2 = 6. Subset 7 is clamped to that
    // submesh, and -1 too, since it becomes a huge number when compared unsigned. The property
    // lookup does not clamp, so both draw the last submesh with no sheet. Subset 0 has none
    // because its slot was never given one.
    const Case cases[] = {
        { 0, 0, nullptr },
        { 1, 6, renderer.GetCustomPropertiesAt(1) },
        { 7, 6, nullptr },  // the last submesh; no slot 7
        { -1, 6, nullptr },
    };
    // Without this, a missing slot sheet would make the second case expect null and pass without
    // testing anything.
    ASSERT_NE(nullptr, cases[1].sheet);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.subset);
        m_Device.draws.clear();
        node.draw(queue, 0, kPositions, c.subset);
        ASSERT_EQ(1u, m_Device.draws.size());
        EXPECT_EQ(kPrimitiveTriangles, m_Device.draws[0].range.topology);
        EXPECT_EQ(c.firstIndexByte, m_Device.draws[0].range.firstIndexByte);
        EXPECT_EQ(3u, m_Device.draws[0].range.indexCount);
        EXPECT_EQ(c.sheet, m_Device.draws[0].sheet);
        EXPECT_EQ(mesh.GetUploadedBuffers().indexBuffer, m_Device.draws[0].indices);
    }
    results.ReleaseRenderSceneSnapshot();
}

// Follows five shared objects through fill, draw and clear: the data and buffers of both meshes,
// and the slot's sheet.
TEST_F(MeshRendererNodesTests, CleanupDropsEachReferenceTheFillTook)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    Mesh& mesh = MakeTwoTriangles();
    Mesh& additional = MakeTriangle();
    MeshRenderer& renderer = MakeTwoSlotRenderer(mesh);
    renderer.SetAdditionalVertexStreams(PPtr<Mesh>(additional.GetInstanceID()));
    // Uploaded up front so that the buffers to be counted exist already and the fill finds nothing
    // dirty. An upload during the fill could replace them and make the baseline useless.
    mesh.CreateMesh();
    additional.CreateMesh();
    ShaderPropertySheet* sheet = renderer.GetCustomPropertiesAt(1);
    struct Counted
    {
        const char* name;
        const SharedObject* object;
        int32_t before;
    };
    Counted counted[] = {
        { "mesh data", &mesh.GetSharedMeshData(), 0 },
        { "mesh buffers", &mesh.GetUploadedBuffers(), 0 },
        { "additional data", &additional.GetSharedMeshData(), 0 },
        { "additional buffers", &additional.GetUploadedBuffers(), 0 },
        { "slot sheet", sheet, 0 },
    };
    // Read after all setup, so references held by the meshes and the renderer are part of the
    // baseline and only the node's own show up as a difference.
    for (Counted& c : counted)
        c.before = c.object->GetRefCount();

    CullResults results;
    camera.Cull(results);
    RenderNodeQueue& queue = Prepare(results);
    ASSERT_EQ(1u, queue.GetNodeCount());
    for (const Counted& c : counted)
        EXPECT_EQ(c.before + 1, c.object->GetRefCount()) << c.name << " taken once by the fill";
    // Drawing between the two counts shows that a draw leaves no reference behind: the clear still
    // has to bring every count back to its baseline.
    queue.GetNode(0).draw(queue, 0, kPositions, 0);
    EXPECT_EQ(1u, m_Device.draws.size());
    queue.Clear(false);
    for (const Counted& c : counted)
        EXPECT_EQ(c.before, c.object->GetRefCount()) << c.name << " dropped once by the clear";
    results.ReleaseRenderSceneSnapshot();
}

// Between the fill and the draw: the renderer destroyed, the mesh re-uploaded with other sizes,
// the mesh destroyed. The node draws from what it holds; its buffers are deleted once the last
// holder lets go (ASan sees any use after that).
TEST_F(MeshRendererNodesTests, NodesOutliveTheirRendererAndMesh)
{
    enum Change
    {
        kDestroyRenderer,
        kReuploadMesh,
        kDestroyMesh,
    };
    for (Change change : { kDestroyRenderer, kReuploadMesh, kDestroyMesh })
    {
        SCOPED_TRACE(int(change));
        Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
        Mesh& mesh = MakeTwoTriangles();
        MeshRenderer& renderer = MakeTwoSlotRenderer(mesh);
        // Kept as a number because one of the changes destroys the mesh, after which the reference
        // can no longer be used.
        const int32_t meshID = mesh.GetInstanceID();
        CullResults results;
        camera.Cull(results);
        RenderNodeQueue& queue = Prepare(results);
        ASSERT_EQ(1u, queue.GetNodeCount());
        // The buffer the node captured. Later checks compare its address with what was actually
        // drawn, to tell it from a re-uploaded one.
        GfxBuffer* drawnIndices = mesh.GetUploadedBuffers().indexBuffer;
        ASSERT_NE(nullptr, drawnIndices);
        // Counted after the fill has uploaded the mesh, so this is the size of one full set of
        // buffers.
        const int liveBefore = m_Device.GetLiveBufferCount();

        switch (change)
        {
        case kDestroyRenderer:
            GameObjectUtility::DestroyObjectFully(&renderer.GetGameObject());
            break;
        case kReuploadMesh:
        {
            const Vector3f more[9] = {};
            // Nine vertices instead of six, and six indices instead of three in submesh 0, so the
            // new upload differs in size from what the node holds.
            ASSERT_TRUE(mesh.SetVertices(more, 9));
            const uint32_t indices[6] = { 0, 1, 2, 6, 7, 8 };
            ASSERT_TRUE(mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, 0, 0));
            mesh.CreateMesh();
            EXPECT_NE(drawnIndices, mesh.GetUploadedBuffers().indexBuffer) << "a static mesh recreates its buffers";
            // The mesh owns a new set while the node keeps the old one alive: if two buffers were
            // live before, four are now.
            EXPECT_EQ(liveBefore * 2, m_Device.GetLiveBufferCount()) << "the node's buffers wait for the node";
            break;
        }
        case kDestroyMesh:
            Object::DestroyObject(&mesh);
            // The mesh has dropped its references, yet the count is unchanged because the node
            // still holds its own.
            EXPECT_EQ(liveBefore, m_Device.GetLiveBufferCount()) << "the node's buffers wait for the node";
            break;
        }

        m_Device.draws.clear();
        const RenderNode& node = queue.GetNode(0);
        // Draws submesh 1, which starts at byte 6 in the layout the fill captured. The same result
        // is expected after each of the three changes.
        node.draw(queue, 0, kPositions, 1);
        ASSERT_EQ(1u, m_Device.draws.size());
        EXPECT_EQ(drawnIndices, m_Device.draws[0].indices);
        EXPECT_EQ(6u, m_Device.draws[0].range.firstIndexByte);
        // Releases the node's references, so it has to come after the draw and before the buffer
        // counts below.
        results.ReleaseRenderSceneSnapshot();
        // With the mesh gone the node was the last holder, so nothing remains. After a re-upload
        // the mesh still owns its new set, which is as large in number as the first.
        if (change == kDestroyMesh)
        {
            EXPECT_EQ(0, m_Device.GetLiveBufferCount()) << "the last holder deleted them";
        }
        else if (change == kReuploadMesh)
        {
            EXPECT_EQ(liveBefore, m_Device.GetLiveBufferCount()) << "the replaced buffers went with the node";
        }
        // Still resolves in the two cases that left the mesh alone. Destroying it here lets the
        // next round start with no live buffers, which the counts rely on.
        if (Object* left = Object::IDToPointer(meshID))
            Object::DestroyObject(left);
        // Each round makes its own camera, so the old one is removed before the next is created.
        Destroy(camera);
    }
    EXPECT_EQ(0, m_Device.GetLiveBufferCount());
}

// The array is indexed by subset minus firstSubMesh. With a first submesh of 2, subset 3 picks
// entry 1 and subset 2 entry 0; subset 1 gives -1 and subset 4 gives 2, both outside the two
// slots, so nothing is applied. A single sheet applies whatever the subset is.
TEST(RenderNodeApplyCustomProperties, TheSubsetPicksTheSheet)
{
    CapturingDevice device;
    ShaderPropertySheet first(kMemTempAlloc), second(kMemTempAlloc), single(kMemTempAlloc);
    RenderNodeCustomProperties entries[2] = { { &first, 0, 0 }, { &second, 0, 0 } };
    struct Case
    {
        const char* name;
        void* properties;
        uint32_t info;
        uint16_t firstSubMesh;
        int32_t subset;
        const ShaderPropertySheet* applied;
    };
    const Case cases[] = {
        { "array, first 2, subset 3", entries, RenderNode::kCustomPropertiesArray, 2, 3, &second },
        { "array, first 2, subset 2", entries, RenderNode::kCustomPropertiesArray, 2, 2, &first },
        { "array, below the first", entries, RenderNode::kCustomPropertiesArray, 2, 1, nullptr },
        { "array, past the slots", entries, RenderNode::kCustomPropertiesArray, 2, 4, nullptr },
        { "one sheet", &single, 6, 0, 5, &single },
        { "none", nullptr, 0, 0, 0, nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderNode node{};
        node.customProperties = c.properties;
        node.customPropertiesInfo = c.info;
        node.firstSubMesh = c.firstSubMesh;
        // Sets the upper bound for the array cases, matching the two entries above.
        node.materialCount = 2;
        device.ClearCalls();
        // The device clears this itself only when it draws, and this test never draws, so a sheet
        // from the previous case would otherwise linger.
        device.pendingSheet = nullptr;
        RenderNode::ApplyCustomProperties(device, node, c.subset);
        // The count catches a needless or repeated call, which comparing the last sheet alone
        // would miss.
        EXPECT_EQ(c.applied != nullptr ? 1 : 0, device.Count("SetShaderProperties"));
        EXPECT_EQ(c.applied, device.pendingSheet);
    }
}

// One light and two renderers, one within its range and one outside. The light at (0, 0, -1)
// reaches 3 units; the first triangle passes 1 unit away, while the second starts at x = 7, about
// 7.07 units off.
TEST_F(MeshRendererNodesTests, TheSnapshotListsTheLightsReachingEachNode)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    MeshRenderer& lit = MakeMeshRenderer(Vector3f(0, 0, 0));
    MeshRenderer& far = MakeMeshRenderer(Vector3f(8, 0, 0));
    Mesh& mesh = MakeTriangle();
    lit.SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    far.SetSharedMesh(PPtr<Mesh>(mesh.GetInstanceID()));
    GameObject& holder = GameObjectUtility::CreateGameObject("Light", true, "Transform", "Light", nullptr);
    m_ObjectIDs.push_back(holder.GetInstanceID());
    holder.GetTransformPtr()->SetPosition(Vector3f(0, 0, -1));
    Light& light = *static_cast<Light*>(holder.FindComponentByExactType(Light::GetTypeStatic()));
    light.GetWritableLightData().m_Range = 3.0f;
    // The range was written straight into the light's data, so the derived values and the light
    // manager are brought up to date before the cull reads them.
    light.Precompute();
    GetLightManager().UpdateChangedLights();

    CullResults results;
    camera.Cull(results);
    results.SyncJobs();
    RenderSceneSnapshot* snapshot = results.GetOrCreateRenderSceneSnapshot();
    ASSERT_EQ(1u, snapshot->activeLights.lights.size());
    // The per-object lists are filled by a job; reading the offsets or candidates before this
    // fence could see them half written.
    SyncFence(snapshot->perObjectLights.fence);
    const RenderNodeQueue& queue = snapshot->queues[0];
    ASSERT_EQ(2u, queue.GetNodeCount());
    const dynamic_array<int32_t>& offsets = snapshot->perObjectLights.nodeLightOffsets;
    // One offset more than there are nodes: node i's lights run from offsets[i] up to offsets[i +
    // 1], so two nodes need three entries.
    ASSERT_EQ(3u, offsets.size());
    // The order of the two nodes in the queue is not assumed. The offsets are 0, 1, 1 if the lit
    // one comes first and 0, 0, 1 if it comes second.
    const uint32_t litNode = queue.GetNode(0).renderer == static_cast<BaseRenderer*>(&lit) ? 0 : 1;
    EXPECT_EQ(1, offsets[litNode + 1] - offsets[litNode]);
    EXPECT_EQ(0, offsets[(1 - litNode) + 1] - offsets[1 - litNode]);
    // The last offset is the total, which matches the single candidate checked next.
    EXPECT_EQ(1, offsets[2]);
    ASSERT_EQ(1u, snapshot->perObjectLights.lightCandidates.size());
    // An index into the snapshot's active lights, which hold just this one light.
    EXPECT_EQ(0, snapshot->perObjectLights.lightCandidates[0].activeLightIndex);
}
