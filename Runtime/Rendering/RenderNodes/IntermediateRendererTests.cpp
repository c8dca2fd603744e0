// One-frame renderers through the scene-wide list and a camera's cull: the list's clear from an
// index and its refusal while locked, the stored layer, flags and boxes, the zero box of a
// non-finite one, the node fill's material entry (the default material for a missing one), the
// sheet's copy on write, and the mesh kind drawn through the mesh node draw on a recording
// device until the early-frame clear takes it.
#include "Runtime/Rendering/RenderNodes/IntermediateRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/RenderNodes/MeshNode.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/VersionedIndexFreeList.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // A global, because renderers are destroyed by lists that know nothing of the fixture. The
    // fixture's constructor empties it for each test.
    std::vector<int> s_Destroyed;

    // Notes its number when the list destroys it.
    class NumberedRenderer : public IntermediateRenderer
    {
    public:
        // The defaults give a unit cube at the origin, in view of the cameras these tests place at
        // z = -10. Material ID 0 and layer 0 suit tests that look only at list membership and
        // culling.
        explicit NumberedRenderer(int number, const Vector3f& position = Vector3f::zero, const AABB& box = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f)))
            : m_Number(number)
        {
            Matrix4x4f matrix = Matrix4x4f::identity;
            matrix.SetTranslate(position);
            Initialize(matrix, box, 0, 0, 0, 0);
        }
        ~NumberedRenderer() override { s_Destroyed.push_back(m_Number); }

    private:
        int m_Number;
    };

    // Keeps a copy of each draw range, so that a test can check which part of the index buffer was
    // drawn.
    class IntermediateCapturingDevice : public RecordingGfxDevice
    {
    public:
        void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                         VertexDeclaration* declaration) override
        {
            RecordingGfxDevice::DrawBuffers(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration);
            for (int i = 0; i < rangeCount; ++i)
                draws.push_back(ranges[i]);
        }
        std::vector<DrawBuffersRange> draws;
    };

    class IntermediateRendererTests : public CameraTestFixture
    {
    protected:
        IntermediateRendererTests() : m_Jobs(2)
        {
            // The device is a member of this fixture, so the destructor has to unset it before the
            // members are destroyed.
            SetGfxDevice(&m_Device);
            s_Destroyed.clear();
        }
        ~IntermediateRendererTests() override
        {
            // Renderers go first, while the meshes, materials and device they were used with still
            // exist.
            GetRendererScene().ClearIntermediateRenderers();
            // Objects are looked up by ID rather than kept as pointers, so one that a test has
            // already destroyed is skipped.
            for (int id : m_ObjectIDs)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
            SetGfxDevice(nullptr);
        }

        IntermediateRenderers& List() { return GetRendererScene().GetIntermediateRenderers(); }

        Material& MakeMaterial()
        {
            Material& material = *CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
            m_ObjectIDs.push_back(material.GetInstanceID());
            return material;
        }

        // Six vertices in two triangle submeshes.
        Mesh& MakeTwoTriangles()
        {
            Mesh& mesh = *CreateObjectFromCode<Mesh>();
            m_ObjectIDs.push_back(mesh.GetInstanceID());
            // The first triangle spans x from -1 to 0 and the second x from 0 to 1, so the whole
            // mesh has centre (0, 0.5, 0), which neither submesh has alone.
            const Vector3f vertices[6] = { Vector3f(-1, 0, 0), Vector3f(0, 0, 0), Vector3f(-1, 1, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0) };
            EXPECT_TRUE(mesh.SetVertices(vertices, 6));
            mesh.SetSubMeshCount(2, false);
            const uint32_t first[3] = { 0, 1, 2 };
            const uint32_t second[3] = { 3, 4, 5 };
            EXPECT_TRUE(mesh.SetIndices(first, 3, 0, kPrimitiveTriangles, 0, 0));
            EXPECT_TRUE(mesh.SetIndices(second, 3, 1, kPrimitiveTriangles, 0, 0));
            return mesh;
        }

        // The culling jobs have to finish before the snapshot is made from their results. The
        // queue belongs to the snapshot, so it must not be used after ReleaseRenderSceneSnapshot.
        RenderNodeQueue& Prepare(CullResults& results)
        {
            results.SyncJobs();
            return results.GetOrCreateRenderSceneSnapshot()->queues[0];
        }

        IntermediateCapturingDevice m_Device;
        CullingTestJobQueue m_Jobs;
        std::vector<int> m_ObjectIDs;
    };
}

// Clear(n) keeps the entries below n. With five renderers, Clear(2) destroys 2, 3 and 4 in
// ascending order and leaves 0 and 1 at their old indices.
TEST_F(IntermediateRendererTests, ClearingFromAnIndexKeepsTheFirstAndDestroysTheRestInOrder)
{
    std::vector<BaseRenderer*> added;
    for (int i = 0; i < 5; ++i)
    {
        added.push_back(new NumberedRenderer(i));
        ASSERT_TRUE(List().Add(*added.back()));
    }
    List().Clear(2);
    EXPECT_EQ((std::vector<int>{2, 3, 4}), s_Destroyed);
    ASSERT_EQ(2u, List().GetCount());
    EXPECT_EQ(added[0], List().GetNodes()[0].renderer);
    EXPECT_EQ(added[1], List().GetNodes()[1].renderer);
    List().Clear(7);
    EXPECT_EQ(2u, List().GetCount()) << "past the end clears nothing";
    // The full clear appends 0 and 1 to the record, which shows that the earlier partial clear had
    // not destroyed them.
    GetRendererScene().ClearIntermediateRenderers();
    EXPECT_EQ((std::vector<int>{2, 3, 4, 0, 1}), s_Destroyed);
    EXPECT_EQ(0u, List().GetCount());
}

// While the scene is locked, both Add and Clear fail, log one message each and leave the list as
// it was.
TEST_F(IntermediateRendererTests, ALockedListRefusesAdditionsWithTheMessageAndClears)
{
    NumberedRenderer* kept = new NumberedRenderer(0);
    ASSERT_TRUE(List().Add(*kept));
    // A renderer belongs to the list only after a successful Add, so this one stays with the test,
    // which deletes it below.
    NumberedRenderer* refused = new NumberedRenderer(1);
    GetRendererScene().SetPreventAddRemoveRenderer(true);
    {
        TestLogCapture log;
        EXPECT_FALSE(List().Add(*refused));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Unable to add Renderer to the Scene after Culling.\nPossible cause: A Camera callback, such as OnPreRender, called Graphics.DrawMesh.\n"
                  "Solution: If this is the cause, move the callback to earlier in the frame, to in OnPreCull, for example.",
                  log.Messages()[0]);
        // Only the error bit is compared, since the mode word may carry others.
        EXPECT_EQ(int(LogMode::kError), log.Modes()[0] & int(LogMode::kError));
    }
    {
        TestLogCapture log;
        EXPECT_FALSE(List().Clear(0)) << "a cull may still read the renderers";
        EXPECT_EQ(1u, log.Count());
    }
    GetRendererScene().SetPreventAddRemoveRenderer(false);
    ASSERT_EQ(1u, List().GetCount());
    EXPECT_EQ(kept, List().GetNodes()[0].renderer);
    // Checked before the refused renderer is deleted, because that destructor also writes to the
    // record.
    EXPECT_TRUE(s_Destroyed.empty());
    delete refused;
    EXPECT_TRUE(List().Add(*new NumberedRenderer(2))) << "unlocked again";
}

// Each case runs Initialize on a fresh renderer and reads the stored values back through the
// public getters.
TEST_F(IntermediateRendererTests, InitializeStoresTheLayerFlagsScaleAndBoxes)
{
    const float inf = INFINITY;
    struct Case
    {
        const char* name;
        int32_t layer;
        float scale;
        AABB box;
        int32_t storedLayer;
        uint32_t transformType;
        AABB world;
    };
    // The centre is off the origin, so that a scale moves the box as well as growing it.
    const AABB unit(Vector3f(0, 1, 0), Vector3f(1, 1, 1));
    // Transform type 0 goes with a scale of 1 and type 1 with a uniform scale of 2. The two
    // non-finite cases expect an empty world box in spite of the translation, while their layer is
    // stored as usual.
    const Case cases[] = {
        {"plain", 5, 1.0f, unit, 5, 0, AABB(Vector3f(3, 1, 0), Vector3f(1, 1, 1))},
        {"last layer, uniform scale", 31, 2.0f, unit, 31, 1, AABB(Vector3f(3, 2, 0), Vector3f(2, 2, 2))},
        {"layer 40", 40, 1.0f, unit, 0, 0, AABB(Vector3f(3, 1, 0), Vector3f(1, 1, 1))},
        {"negative layer", -1, 1.0f, unit, 0, 0, AABB(Vector3f(3, 1, 0), Vector3f(1, 1, 1))},
        {"infinite extent", 1, 1.0f, AABB(Vector3f::zero, Vector3f(inf, 1, 1)), 1, 0, AABB()},
        {"NaN centre", 1, 1.0f, AABB(Vector3f(NAN, 0, 0), Vector3f(1, 1, 1)), 1, 0, AABB()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IntermediateRenderer renderer;
        Matrix4x4f matrix;
        matrix.SetScale(Vector3f(c.scale, c.scale, c.scale));
        // Row 0, column 3 holds the x translation. The scale does not affect it, so a finite box
        // centred at x = 0 ends up at x = 3 in each case.
        matrix.Get(0, 3) = 3.0f;
        // Casting mode 2 and receive value 1 are packed into the flag word; the getters below
        // unpack them again.
        renderer.Initialize(matrix, c.box, 77, c.layer, 2, 1);
        EXPECT_EQ(c.storedLayer, renderer.GetLayer());
        EXPECT_EQ(77, renderer.GetMaterialID(0));
        EXPECT_EQ(1, renderer.GetMaterialCount());
        EXPECT_EQ(kRendererIntermediate, renderer.GetRendererType());
        EXPECT_EQ(2u, renderer.GetShadowCastingMode());
        EXPECT_TRUE(renderer.GetReceiveShadows());
        EXPECT_TRUE(renderer.IsVisibleInScene());
        EXPECT_EQ(c.transformType, renderer.GetTransformInfo().transformType);
        EXPECT_EQ(c.world.GetCenter(), renderer.GetTransformInfo().worldAABB.GetCenter());
        EXPECT_EQ(c.world.GetExtent(), renderer.GetTransformInfo().worldAABB.GetExtent());
    }
}

// Both renderers stand at x = 500, out of view. Only the one with the infinite extent is reported,
// because its box was replaced by one at the origin, ahead of the camera.
TEST_F(IntermediateRendererTests, ANonFiniteBoxIsCulledAsAZeroBoxAtTheOrigin)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    NumberedRenderer* far = new NumberedRenderer(0, Vector3f(500, 0, 0));
    NumberedRenderer* unbounded = new NumberedRenderer(1, Vector3f(500, 0, 0), AABB(Vector3f::zero, Vector3f(INFINITY, 1, 1)));
    ASSERT_TRUE(List().Add(*far));
    ASSERT_TRUE(List().Add(*unbounded));
    CullResults results;
    camera.Cull(results);
    results.SyncJobs();
    const VisibleIndexList& visible = results.sceneCullingOutput.visible[kSceneIntermediateRenderers];
    ASSERT_EQ(1, visible.count);
    // The index is a position in the list: far is 0 and unbounded is 1.
    EXPECT_EQ(1, visible.indices[0]);
    // List renderers are reported under their own category, not among the dynamic ones.
    EXPECT_EQ(0, results.sceneCullingOutput.visible[kDynamicRenderers].count);
}

// A material ID that names nothing still yields one entry, so code reading the node can count on
// materials[0].
TEST_F(IntermediateRendererTests, TheNodeHoldsOneMaterialEntryTheDefaultOneForAMissingMaterial)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    Material& material = MakeMaterial();
    material.SetCustomRenderQueue(2500);
    NumberedRenderer* found = new NumberedRenderer(0);
    // This second Initialize replaces the values from the constructor, which had material ID 0 and
    // layer 0.
    found->Initialize(Matrix4x4f::identity, AABB(Vector3f::zero, Vector3f(1, 1, 1)), material.GetInstanceID(), 3, 0, 0);
    NumberedRenderer* missing = new NumberedRenderer(1);
    missing->Initialize(Matrix4x4f::identity, AABB(Vector3f::zero, Vector3f(1, 1, 1)), 123456789, 3, 0, 0);
    ASSERT_TRUE(List().Add(*found));
    ASSERT_TRUE(List().Add(*missing));

    CullResults results;
    camera.Cull(results);
    RenderNodeQueue& queue = Prepare(results);
    ASSERT_EQ(2u, queue.GetNodeCount());
    Material* fallback = Material::GetFallbackMaterial();
    for (uint32_t i = 0; i < 2; ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        // Nodes are matched by renderer pointer, so the test does not depend on their order in the
        // queue.
        const bool isFound = node.renderer == found;
        SCOPED_TRACE(isFound);
        ASSERT_EQ(1, node.materialCount);
        // The queue set on the material reaches the node as 2500; the default entry carries -1,
        // meaning no override.
        EXPECT_EQ(isFound ? 2500 : -1, node.materials[0].customRenderQueue);
        if (isFound)
            EXPECT_EQ(material.GetSharedMaterialData(), node.materials[0].sharedData);
        else if (fallback != nullptr)
            EXPECT_EQ(fallback->GetSharedMaterialData(), node.materials[0].sharedData);
        EXPECT_EQ(3u, node.layer);
        EXPECT_EQ(0, node.instanceID);
        EXPECT_EQ(0, node.lodMask);
        EXPECT_EQ(0xFFFF, node.probeIndices[0]);
        EXPECT_EQ(0xFFFF, node.probeIndices[2]);
        EXPECT_EQ(0u, node.rendererFlags & 0x3E000u) << "no probe usage";
        EXPECT_EQ(nullptr, node.draw) << "the base kind draws nothing itself";
        EXPECT_EQ(nullptr, node.customProperties);
    }
    results.ReleaseRenderSceneSnapshot();
}

// Follows the reference counts: a sheet with one holder is written in place, and a sheet with more
// is copied for the writer, who then gives up its reference to the original.
TEST_F(IntermediateRendererTests, WritingASharedSheetGivesTheWriterACopy)
{
    ShaderPropertySheet* shared = TRELM_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    shared->SetFloat(1, 0, 2.0f);
    shared->ComputeHash();
    IntermediateRenderer first, second, none;
    first.SetPropertySheet(shared);
    second.SetPropertySheet(shared);
    // Creation gave one reference and the two setters one each, making three. Dropping the test's
    // own leaves the two that are checked below.
    SharedObject::Release(shared);
    ShaderPropertySheet* held = second.GetCustomProperties();
    ASSERT_EQ(2, held->GetRefCount());

    // The first renderer moves to a copy and lets go of the shared sheet, so the count falls from
    // 2 to 1. The second renderer may then write that sheet in place.
    ShaderPropertySheet& copy = first.GetPropertySheetForWrite();
    EXPECT_NE(held, &copy);
    EXPECT_EQ(&copy, first.GetCustomProperties());
    EXPECT_EQ(1, held->GetRefCount()) << "the shared sheet keeps the second renderer's reference";
    EXPECT_EQ(held->GetEntryCount(), copy.GetEntryCount());
    EXPECT_EQ(&copy, &first.GetPropertySheetForWrite()) << "a sheet held once is written in place";
    EXPECT_EQ(held, &second.GetPropertySheetForWrite());

    // A renderer without a sheet gets a new empty one, of which it is the sole holder.
    ShaderPropertySheet& made = none.GetPropertySheetForWrite();
    EXPECT_EQ(0, made.GetEntryCount());
    EXPECT_EQ(1, made.GetRefCount());

    // A render node not yet cleared holds the renderer's own sheet: the write goes to a copy.
    ShaderPropertySheet* queued = &none.GetOrCreateCustomProperties();
    queued->SetFloat(1, 0, 3.0f);
    // Stands in for the reference a queued node would hold. It raises the count to 2, so the next
    // request for write access has to copy.
    queued->AddRef();
    ShaderPropertySheet& written = none.GetOrCreateCustomProperties();
    EXPECT_NE(queued, &written);
    written.SetFloat(1, 0, 4.0f);
    EXPECT_EQ(3.0f, queued->GetFloat(0)) << "the queued node's sheet is unchanged";
    // The reference left is the one added by hand above, and the test releases it itself.
    EXPECT_EQ(1, queued->GetRefCount());
    SharedObject::Release(queued);
}

// Follows one mesh renderer from Create through culling, node, draw and cleanup, then checks that
// the clear removes it from the next cull.
TEST_F(IntermediateRendererTests, AMeshRendererDrawsItsSubmeshUntilTheEarlyFrameClear)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    Mesh& mesh = MakeTwoTriangles();
    Material& material = MakeMaterial();
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.SetTranslate(Vector3f(0, 1, 0));
    // Submesh 1 is chosen because a lost index would draw submesh 0 and show up in the recorded
    // range.
    MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(matrix, mesh.GetInstanceID(), 1, material.GetInstanceID(), 0);
    ASSERT_NE(nullptr, renderer);
    // The bounds are those of the whole mesh, not of the submesh: centre (0, 0.5, 0) raised by 1
    // gives (0, 1.5, 0).
    EXPECT_EQ(Vector3f(0, 1.5f, 0), renderer->GetTransformInfo().worldAABB.GetCenter()) << "the mesh's box placed by the matrix";
    ASSERT_TRUE(List().Add(*renderer));
    // Read before culling as a baseline: the node adds one reference, and releasing the snapshot
    // must bring the count back to this value.
    const int32_t sharedReferences = mesh.GetSharedMeshData().GetRefCount();
    {
        CullResults results;
        camera.Cull(results);
        RenderNodeQueue& queue = Prepare(results);
        ASSERT_EQ(1u, queue.GetNodeCount());
        const RenderNode& node = queue.GetNode(0);
        ASSERT_EQ(&MeshNode::Draw, node.draw);
        EXPECT_EQ(&MeshNode::Cleanup, node.cleanup);
        EXPECT_EQ(mesh.GetMeshID(), node.assetID);
        EXPECT_EQ(1, node.firstSubMesh);
        EXPECT_EQ(1, node.subMeshCount);
        EXPECT_EQ(sharedReferences + 1, mesh.GetSharedMeshData().GetRefCount());
        // The draw function is called directly, as the render loop would, with only the vertex
        // channel requested.
        node.draw(queue, 0, 1u << kShaderChannelVertex, node.firstSubMesh);
        ASSERT_EQ(1u, m_Device.draws.size());
        // The first submesh takes three indices of two bytes, so the second starts at byte 6.
        EXPECT_EQ(6u, m_Device.draws[0].firstIndexByte) << "the second submesh";
        EXPECT_EQ(3u, m_Device.draws[0].indexCount);
        results.ReleaseRenderSceneSnapshot();
    }
    EXPECT_EQ(sharedReferences, mesh.GetSharedMeshData().GetRefCount());

    GetRendererScene().ClearIntermediateRenderers();
    EXPECT_EQ(0u, List().GetCount());
    // New results are used, so nothing from the earlier cull can hide a renderer that was left
    // behind.
    CullResults next;
    camera.Cull(next);
    next.SyncJobs();
    EXPECT_EQ(0, next.sceneCullingOutput.visible[kSceneIntermediateRenderers].count);
}

// The renderer outlives its mesh because it holds only the ID. Culling works from the stored box,
// and the failed lookup at conversion leaves the queue empty.
TEST_F(IntermediateRendererTests, AMeshRendererWhoseMeshIsGoneMakesNoNode)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    Mesh& mesh = MakeTwoTriangles();
    MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(Matrix4x4f::identity, mesh.GetInstanceID(), 0, 0, 0);
    ASSERT_NE(nullptr, renderer);
    ASSERT_TRUE(List().Add(*renderer));
    GameObjectUtility::DestroyObjectFully(&mesh);
    CullResults results;
    camera.Cull(results);
    RenderNodeQueue& queue = Prepare(results);
    EXPECT_EQ(0u, queue.GetNodeCount());
    results.ReleaseRenderSceneSnapshot();
}

// A camera's list is made on first request, culled for that camera only, locked together with the
// scene and destroyed with the camera.
TEST_F(IntermediateRendererTests, ACamerasOwnListIsCulledByThatCameraAloneAndGoesWithIt)
{
    Camera& own = MakeCamera("Own", Vector3f(0, 0, -10));
    Camera& other = MakeCamera("Other", Vector3f(0, 0, -10));
    IntermediateRendererManager& manager = IntermediateRendererManager::Get();
    ASSERT_TRUE(manager.GetCameraRenderers(own.GetInstanceID()).Add(*new NumberedRenderer(0)));
    EXPECT_EQ(&manager.GetCameraRenderers(own.GetInstanceID()), manager.FindCameraRenderers(own.GetInstanceID())) << "one list per camera";
    for (Camera* camera : {&own, &other})
    {
        CullResults results;
        camera->Cull(results);
        results.SyncJobs();
        // The renderer is in view of both cameras, which stand at the same place, so a count of 0
        // for the other one comes from list ownership and not from its position.
        EXPECT_EQ(camera == &own ? 1 : 0, results.sceneCullingOutput.visible[kCameraIntermediateRenderers].count) << camera->GetName();
        EXPECT_EQ(0, results.sceneCullingOutput.visible[kSceneIntermediateRenderers].count);
    }
    EXPECT_EQ(nullptr, manager.FindCameraRenderers(other.GetInstanceID())) << "a cull makes no list";

    // The lists lock with the scene, a list made meanwhile too.
    GetRendererScene().SetPreventAddRemoveRenderer(true);
    {
        TestLogCapture log;
        // It can live on the stack because both additions are refused, so no list ever owns it.
        // Its destructor records 9 at the end of the block.
        NumberedRenderer refused(9);
        EXPECT_FALSE(manager.GetCameraRenderers(own.GetInstanceID()).Add(refused));
        // This call makes the other camera's list while the scene is locked, so the new list has
        // to start out locked.
        EXPECT_FALSE(manager.GetCameraRenderers(other.GetInstanceID()).Add(refused));
        EXPECT_EQ(2u, log.Count());
    }
    GetRendererScene().SetPreventAddRemoveRenderer(false);
    // Drops the 9 recorded above, so that only the camera's own renderer can appear in the next
    // check.
    s_Destroyed.clear();

    // Saved first, because the camera is destroyed along with its game object.
    const int32_t ownID = own.GetInstanceID();
    GameObjectUtility::DestroyObjectFully(&own.GetGameObject());
    EXPECT_EQ((std::vector<int>{0}), s_Destroyed) << "a destroyed camera's renderers go with its list";
    EXPECT_EQ(nullptr, manager.FindCameraRenderers(ownID));
}

// A handle has an index in its low bits and a generation in the top eight. The index identifies a
// live manager, and the generation tells apart successive users of the same index.
TEST_F(IntermediateRendererTests, AManagerHoldsAHandleOfTheGlobalListUntilItGoes)
{
    const uint32_t global = IntermediateRendererManager::Get().GetHandle();
    EXPECT_NE(0u, global & VersionedIndexFreeList::kIndexMask);
    uint32_t first;
    {
        IntermediateRendererManager second;
        first = second.GetHandle();
        EXPECT_NE(global & VersionedIndexFreeList::kIndexMask, first & VersionedIndexFreeList::kIndexMask);
        EXPECT_EQ(first, GetGlobalHandleList().GetHandle(first & VersionedIndexFreeList::kIndexMask));
    }
    // Given back: the next one takes the same index a generation later.
    IntermediateRendererManager third;
    EXPECT_EQ(first & VersionedIndexFreeList::kIndexMask, third.GetHandle() & VersionedIndexFreeList::kIndexMask);
    // The generation is compared modulo 256, so a first value of 255 is followed by 0.
    EXPECT_EQ(((first >> 24) + 1) & 0xFF, third.GetHandle() >> 24);
}

// Visible indices from a cull are only meaningful for the list as it was then. Each case alters
// the list afterwards and expects the nodes to match its present content.
TEST_F(IntermediateRendererTests, SourcesChangedBetweenACullAndItsRenderAreCulledAgain)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    ASSERT_TRUE(List().Add(*new NumberedRenderer(0)));
    struct Case
    {
        const char* name;
        int added;
        bool clearFirst;
        uint32_t nodes;
    };
    // Growing the list moves its arrays; clearing it and adding one out of view leaves index 0
    // naming a renderer the cull never saw.
    const Case cases[] = {{"unchanged", 0, false, 1}, {"grown", 64, false, 65}, {"replaced", 0, true, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CullResults results;
        camera.Cull(results);
        results.SyncJobs();
        // Each case starts with one renderer in view, so the first cull must report the whole
        // list.
        ASSERT_EQ(int32_t(List().GetCount()), results.sceneCullingOutput.visible[kSceneIntermediateRenderers].count);
        if (c.clearFirst)
        {
            List().Clear(0);
            ASSERT_TRUE(List().Add(*new NumberedRenderer(100, Vector3f(500, 0, 0))));
        }
        for (int i = 0; i < c.added; ++i)
            ASSERT_TRUE(List().Add(*new NumberedRenderer(1 + i)));
        camera.RecullIfSourcesChanged(results);
        // The results must point at the list's present node array, which may have moved when the
        // list grew.
        EXPECT_EQ(List().GetNodes(), results.rendererSources[kSceneIntermediateRenderers].nodes);
        RenderNodeQueue& queue = Prepare(results);
        EXPECT_EQ(c.nodes, queue.GetNodeCount());
        results.ReleaseRenderSceneSnapshot();
        // Puts back the single visible renderer that the next case starts from.
        List().Clear(0);
        ASSERT_TRUE(List().Add(*new NumberedRenderer(0)));
    }
}
