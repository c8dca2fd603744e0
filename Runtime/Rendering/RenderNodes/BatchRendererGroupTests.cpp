// Batch renderer groups through a camera's cull on a recording device: no pass without groups,
// a destroyed group's empty source, batches the scene cull drops making no node whatever the
// callback says, the callback skipped for groups without batches or instances, a callback
// destroying its own group, a batch drawing its visible instances with their matrices, and the
// groups culled once per shadow light with its caster planes (a callback destroying the light,
// the camera or its group meanwhile).
#include "Runtime/Rendering/RenderNodes/BatchRendererGroup.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/RenderNodes/InstancedMeshRenderer.h"
#include "Runtime/Rendering/RenderNodes/InstancingBatcher.h"
#include "Runtime/Rendering/RenderNodes/InstancingTestSupport.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Lights/LightManager.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Rendering/Shadows/ShadowCasterCulling.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
    // Each draw with the world matrix it was made at.
    class MatrixDevice : public RecordingGfxDevice
    {
    public:
        // Forwards first so the base recording stays complete, then keeps the matrix: the device
        // is told the matrix before the draw that uses it, and DrawBuffers has no matrix argument
        // of its own.
        void SetWorldMatrixAndType(const Matrix4x4f& matrix, int type) override
        {
            RecordingGfxDevice::SetWorldMatrixAndType(matrix, type);
            world = matrix;
        }
        // Adds one entry per call, whatever rangeCount is, and keeps just the translation. The
        // test matrices differ only in x, so a position of x = 3 identifies instance 3.
        void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                         VertexDeclaration* declaration) override
        {
            RecordingGfxDevice::DrawBuffers(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration);
            drawnAt.push_back(world.GetPosition());
        }
        Matrix4x4f world = Matrix4x4f::identity;
        // Grows over the device's whole life; a test clears it before the draw it wants to look
        // at.
        std::vector<Vector3f> drawnAt;
    };

    // What the native callback saw and what it makes visible: the listed instances of every
    // batch; destroy ends the group from inside its own callback.
    struct CallbackScript
    {
        int calls = 0;
        // Instance numbers local to a batch, not to the group. The same list is applied to each
        // batch in turn.
        std::vector<int32_t> visible;
        bool destroy = false;
    };

    // Does its work at once instead of scheduling a job. userData must point at a CallbackScript
    // that outlives every cull of the group.
    JobFence MarkVisible(BatchRendererGroup& group, BatchCullingContext& context, const LODParameters&, void* userData)
    {
        CallbackScript& script = *static_cast<CallbackScript*>(userData);
        ++script.calls;
        for (int32_t b = 0; b < context.batchCount; ++b)
        {
            BatchVisibility& batch = context.batchVisibility[b];
            // The count arrives as -1 and serves below as the write cursor, so without this reset
            // the first index would land at offset - 1, outside the batch's own range.
            batch.visibleCount = 0;
            // Instances the batch does not have are dropped here. With {1, 3, 7}, a batch of 4 at
            // offset 0 fills slots 0 and 1 and ends with count 2; a following batch of 8 at offset
            // 4 fills slots 4, 5 and 6 and ends with count 3.
            for (int32_t instance : script.visible)
                if (instance < batch.instanceCount)
                    context.visibleIndices[batch.offset + batch.visibleCount++] = instance;
        }
        // Comes after the last use of the group. The context belongs to the culling pass, not to
        // the group, so what was written above outlives the group.
        if (script.destroy)
            BatchRendererGroup::Destroy(&group);
        // A default fence is a null one: there is no job for node filling to wait for.
        return JobFence();
    }

    class BatchRendererGroupTests : public CameraTestFixture
    {
    protected:
        BatchRendererGroupTests() : m_Jobs(2) { SetGfxDevice(&m_Device); }
        ~BatchRendererGroupTests() override
        {
            // Destroying inside a loop over the registry works because Destroy empties a slot
            // without removing it, so the array does not shift under the iteration. Slots that are
            // already empty are passed along as well.
            for (BatchRendererGroup* group : BatchRendererGroup::GetRegistry())
                BatchRendererGroup::Destroy(group);
            // Gives up the fixture's own reference, the one that came with creating the sheet;
            // each batch added its own in AddBatch.
            SharedObject::Release(m_Sheet);
            // Looked up by ID because a test may already have destroyed some of these objects,
            // which would leave a stored pointer dangling.
            for (int id : m_ObjectIDs)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
            // m_Device is a member and dies after this body, so the global device must be cleared
            // before then. It comes last so that the objects above are destroyed with a device
            // still set.
            SetGfxDevice(nullptr);
        }

        // A triangle and a material; the sheet holds four instance matrices at x = 0, 1, 2, 3.
        BatchDescription MakeBatch(const Vector3f& centre, int32_t instanceCount)
        {
            // Built on the first call and shared by later batches, so that batches of one test
            // differ just in their bounds and instance count.
            if (m_Mesh == nullptr)
            {
                m_Mesh = CreateObjectFromCode<Mesh>();
                m_ObjectIDs.push_back(m_Mesh->GetInstanceID());
                const Vector3f vertices[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
                EXPECT_TRUE(m_Mesh->SetVertices(vertices, 3));
                const uint32_t indices[3] = {0, 1, 2};
                EXPECT_TRUE(m_Mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, 0, 0));
                Material& material = *CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
                m_ObjectIDs.push_back(material.GetInstanceID());
                m_MaterialID = material.GetInstanceID();
                m_Sheet = TRELM_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
                Matrix4x4f matrices[4];
                for (int i = 0; i < 4; ++i)
                {
                    // Instance i stands at x = i, which lets a test read the instance number back
                    // from a recorded draw position.
                    matrices[i] = Matrix4x4f::identity;
                    matrices[i].SetTranslate(Vector3f(float(i), 0, 0));
                }
                FastPropertyName name;
                name.Init("trelm_ObjectToWorldArray");
                m_Sheet->SetArray(name.index, kShaderPropMatrix, matrices, 4);
                m_Sheet->ComputeHash();
            }
            BatchDescription batch;
            batch.meshID = m_Mesh->GetInstanceID();
            batch.materialID = m_MaterialID;
            // The centre moves only the box used for culling. Where the instances are drawn comes
            // from the sheet, so batches at different centres still draw at the same positions.
            batch.bounds = AABB(centre, Vector3f(2, 2, 2));
            // Not limited to the four matrices of the sheet: a batch of 8 has instances 4 to 7
            // without a matrix, which the drawing tests rely on.
            batch.instanceCount = instanceCount;
            batch.properties = m_Sheet;
            return batch;
        }

        // Finishes the culling jobs before the nodes are built from their output. The queue
        // belongs to the snapshot held by results, so the reference is good until the caller calls
        // ReleaseRenderSceneSnapshot, which each user does when it has finished with the nodes.
        RenderNodeQueue& Prepare(CullResults& results)
        {
            results.SyncJobs();
            return results.GetOrCreateRenderSceneSnapshot()->queues[0];
        }

        MatrixDevice m_Device;
        CullingTestJobQueue m_Jobs;
        // Not owned through this pointer: the mesh is destroyed through its entry in m_ObjectIDs.
        Mesh* m_Mesh = nullptr;
        int32_t m_MaterialID = 0;
        // Holds one reference of the fixture, released in the destructor; null until the first
        // MakeBatch.
        ShaderPropertySheet* m_Sheet = nullptr;
        // Every object a test creates through the fixture's helpers is listed here for the
        // destructor, by ID so that early destruction does no harm.
        std::vector<int> m_ObjectIDs;
    };
}

TEST_F(BatchRendererGroupTests, WithoutGroupsACullMakesNoPassAndTheBeginAnswersNull)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    CullResults results;
    camera.Cull(results);
    results.SyncJobs();
    EXPECT_EQ(nullptr, results.sceneCullingOutput.batchRendererGroupPass);
    // Each registry slot adds one source after the fixed ones, whether or not a group lives in it.
    EXPECT_EQ(int32_t(kRendererSourceCount + BatchRendererGroup::GetRegistry().size()), results.sceneCullingOutput.sourceCount);
    RenderNodePrepareContext context;
    context.visible = &results.sceneCullingOutput;
    EXPECT_EQ(nullptr, GetRendererTypeCallbacks(kRendererBatchRendererGroup).begin(context));
}

TEST_F(BatchRendererGroupTests, GroupsAreSourcesAfterTheFixedOnesAndADestroyedSlotStaysEmpty)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    CallbackScript script;
    // Earlier tests' groups left empty slots.
    const size_t base = BatchRendererGroup::GetRegistry().size();
    // The two groups take slots base and base + 1, so their sources are kRendererSourceCount +
    // base and the one after it.
    BatchRendererGroup* first = BatchRendererGroup::Create(&MarkVisible, &script);
    BatchRendererGroup* second = BatchRendererGroup::Create(&MarkVisible, &script);
    ASSERT_EQ(0, first->AddBatch(MakeBatch(Vector3f::zero, 1)));
    ASSERT_EQ(0, second->AddBatch(MakeBatch(Vector3f::zero, 1)));
    ASSERT_EQ(1, second->AddBatch(MakeBatch(Vector3f(1, 0, 0), 1)));
    // Destroyed before the cull, with a batch that would otherwise be visible. The second group
    // must keep slot base + 1 and not move down.
    BatchRendererGroup::Destroy(first);
    ASSERT_EQ(base + 2, BatchRendererGroup::GetRegistry().size()) << "slots are never compacted";

    CullResults results;
    camera.Cull(results);
    results.SyncJobs();
    const int32_t emptied = int32_t(kRendererSourceCount + base);
    ASSERT_EQ(emptied + 2, results.sceneCullingOutput.sourceCount);
    EXPECT_EQ(0u, results.rendererSources[emptied].count);
    EXPECT_EQ(0, results.sceneCullingOutput.visible[emptied].count);
    EXPECT_EQ(2u, results.rendererSources[emptied + 1].count);
    EXPECT_EQ(2, results.sceneCullingOutput.visible[emptied + 1].count);
    // Both groups share this script, so a call for the destroyed group would have made it 2.
    EXPECT_EQ(1, script.calls) << "only the live group's callback";
}

TEST_F(BatchRendererGroupTests, TheCallbackIsSkippedForGroupsWithoutBatchesOrInstances)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    struct Case
    {
        const char* name;
        std::vector<int32_t> instanceCounts;
        // Expected callback calls for one cull. The callback runs once per group, not once per
        // batch.
        int calls;
    };
    // What counts is the group's total: {0, 0} adds up to 0 and is skipped, while {0, 1} adds up
    // to 1 and gets one call covering both batches.
    const Case cases[] = {{"no batch", {}, 0}, {"no instance", {0, 0}, 0}, {"one instance", {0, 1}, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallbackScript script;
        BatchRendererGroup* group = BatchRendererGroup::Create(&MarkVisible, &script);
        // A count of zero is a valid batch and gets an index; only a negative one is refused, as
        // checked at the end.
        for (int32_t count : c.instanceCounts)
            ASSERT_GE(group->AddBatch(MakeBatch(Vector3f::zero, count)), 0);
        CullResults results;
        camera.Cull(results);
        results.SyncJobs();
        EXPECT_EQ(c.calls, script.calls);
        // A registered group is enough for a pass to exist, even when its callback is skipped.
        ASSERT_NE(nullptr, results.sceneCullingOutput.batchRendererGroupPass);
        // Null in all three cases: a skipped group starts no work, and MarkVisible returns a null
        // fence when it is called.
        EXPECT_TRUE(results.sceneCullingOutput.batchRendererGroupPass->GetContexts()[group->GetSlot()].fence.IsNull());
        // Ends the group before the script it points at goes out of scope with this iteration.
        BatchRendererGroup::Destroy(group);
    }
    // Catches the error that the refused batch logs, so that it can be counted. The null user data
    // is not read, because a group left without batches does not get its callback called.
    TestLogCapture log;
    EXPECT_EQ(-1, BatchRendererGroup::Create(&MarkVisible, nullptr)->AddBatch(MakeBatch(Vector3f::zero, -1))) << "a negative count is refused";
    EXPECT_EQ(1u, log.Count());
}

TEST_F(BatchRendererGroupTests, ABatchTheSceneCullDropsMakesNoNodeWhateverTheCallbackSays)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    CallbackScript script;
    script.visible = {0, 1};
    BatchRendererGroup* group = BatchRendererGroup::Create(&MarkVisible, &script);
    // Far to the side of the camera's view. The callback still runs, because that depends on the
    // instance count and not on the boxes; a node needs both the box test and a visible instance.
    ASSERT_EQ(0, group->AddBatch(MakeBatch(Vector3f(500, 0, 0), 2)));
    CullResults results;
    camera.Cull(results);
    // Checked before the jobs are synced: the callback itself runs inside Cull.
    EXPECT_EQ(1, script.calls);
    RenderNodeQueue& queue = Prepare(results);
    EXPECT_EQ(0u, queue.GetNodeCount());
    results.ReleaseRenderSceneSnapshot();
}

TEST_F(BatchRendererGroupTests, ACallbackDestroyingItsGroupLeavesAnEmptySlot)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    CallbackScript script;
    script.visible = {0};
    script.destroy = true;
    BatchRendererGroup* group = BatchRendererGroup::Create(&MarkVisible, &script);
    ASSERT_EQ(0, group->AddBatch(MakeBatch(Vector3f::zero, 1)));
    CullResults results;
    camera.Cull(results);
    EXPECT_EQ(1, script.calls);
    // The group pointer is dangling by now, so the slot is worked out from the registry: Create
    // appended the newest slot, which makes it the last one.
    const int32_t slot = int32_t(BatchRendererGroup::GetRegistry().size()) - 1;
    EXPECT_EQ(nullptr, BatchRendererGroup::GetRegistry()[size_t(slot)]);
    EXPECT_EQ(0u, results.rendererSources[kRendererSourceCount + slot].count);
    RenderNodeQueue& queue = Prepare(results);
    // The callback had already written one visible instance into the context, but with the source
    // emptied there is no scene node left to make a render node from.
    EXPECT_EQ(0u, queue.GetNodeCount());
    results.ReleaseRenderSceneSnapshot();
}

TEST_F(BatchRendererGroupTests, AVisibleBatchDrawsItsVisibleInstancesOneByOneWithTheirMatrices)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    CallbackScript script;
    // 7 names no instance of either batch: skipped at the draw.
    script.visible = {1, 3, 7};
    BatchRendererGroup* group = BatchRendererGroup::Create(&MarkVisible, &script);
    ASSERT_EQ(0, group->AddBatch(MakeBatch(Vector3f(0, 0, 0), 4)));
    ASSERT_EQ(1, group->AddBatch(MakeBatch(Vector3f(0, 1, 0), 8)));
    // Taken after both AddBatch calls, so the batches' references are already included and any
    // later difference comes from the render nodes.
    const int32_t sheetReferences = m_Sheet->GetRefCount();
    {
        CullResults results;
        camera.Cull(results);
        RenderNodeQueue& queue = Prepare(results);
        ASSERT_EQ(2u, queue.GetNodeCount());
        for (uint32_t i = 0; i < 2; ++i)
        {
            const RenderNode& node = queue.GetNode(i);
            EXPECT_EQ(&DrawInstancedMeshNode, node.draw);
            EXPECT_EQ(&DrawInstancedMeshNodes, node.batchDraw);
            EXPECT_EQ(&CleanupInstancedMeshNode, node.cleanup);
            EXPECT_EQ(10u, node.drawFlags);
            EXPECT_EQ(m_Mesh->GetMeshID(), node.assetID);
            ASSERT_EQ(1, node.materialCount);
        }
        m_Device.drawnAt.clear();
        const RenderNode& first = queue.GetNode(0);
        // Called directly, without a render pass around it. MarkVisible kept 1 and 3 for this
        // batch of four instances, so the draws are expected at x = 1 and x = 3, in list order.
        first.draw(queue, 0, 1u << kShaderChannelVertex, first.firstSubMesh);
        EXPECT_EQ((std::vector<Vector3f>{Vector3f(1, 0, 0), Vector3f(3, 0, 0)}), m_Device.drawnAt);
        m_Device.drawnAt.clear();
        // The second batch's 7 is one of its instances, but the sheet holds four matrices.
        const RenderNode& second = queue.GetNode(1);
        second.draw(queue, 1, 1u << kShaderChannelVertex, second.firstSubMesh);
        EXPECT_EQ((std::vector<Vector3f>{Vector3f(1, 0, 0), Vector3f(3, 0, 0)}), m_Device.drawnAt);
        // A run of both on a pass without instancing variants: the same draws one by one.
        m_Device.drawnAt.clear();
        const RenderNodeDrawEntry entries[2] = {{0, first.firstSubMesh}, {1, second.firstSubMesh}};
        // The null in third place is where the instanced test passes its batcher; without one, the
        // run falls back to single draws.
        RenderNodeBatch batch{entries, 2, nullptr, false};
        // One call on the first node's function draws the whole run, which is why four positions
        // are expected: two for each node.
        first.batchDraw(queue, batch, 1u << kShaderChannelVertex);
        EXPECT_EQ((std::vector<Vector3f>{Vector3f(1, 0, 0), Vector3f(3, 0, 0), Vector3f(1, 0, 0), Vector3f(3, 0, 0)}), m_Device.drawnAt);
        results.ReleaseRenderSceneSnapshot();
    }
    // Compared after the snapshot was released and the results went out of scope, since the nodes
    // hold their sheet references until then.
    EXPECT_EQ(sheetReferences, m_Sheet->GetRefCount()) << "the nodes' references went with the queue";
}

// On an instanced pass a run of nodes is one instanced draw per node: its visible instances'
// matrices packed in order (an index past the sheet's matrices packs the zero matrix, which
// draws nothing, as the one-by-one draw skips it).
TEST_F(BatchRendererGroupTests, ARunOfNodesOnAnInstancedPassIsOneInstancedDrawPerNode)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    CallbackScript script;
    script.visible = {1, 3, 7};
    BatchRendererGroup& group = *BatchRendererGroup::Create(&MarkVisible, &script);
    ASSERT_EQ(0, group.AddBatch(MakeBatch(Vector3f(0, 0, 0), 4)));
    ASSERT_EQ(1, group.AddBatch(MakeBatch(Vector3f(0, 1, 0), 8)));
    // An instancing buffer of eight matrices.
    GpuProgramParameters params;
    // 512 bytes: eight matrices of 16 floats, 64 bytes each.
    const int cb = params.AddConstantBuffer("TrelmInstancing_PerDraw0", 8 * 64, 0);
    params.GetConstantBuffers()[cb].isInstancingBuffer = true;
    const int structure = params.AddStructParam(cb, "TrelmInstancing", 0, 8, 64, nullptr);
    params.AddValueParam("trelm_ObjectToWorldArray", 0, 0, 0, 4, 4, cb, kGpuValueMatrix, structure, nullptr);
    // The remaining stages are null, as aggregate initialisation fills the rest of the array with
    // zeros.
    const GpuProgramParameters* stages[kInstancingStageCount] = {&params};
    InstancingBatcher batcher;
    batcher.SetupFromPrograms(stages);
    ASSERT_TRUE(batcher.IsUsable());

    InstancingTestDevice device;
    // Replaces the fixture's device for this test. The inner scope below makes the results die
    // while this local device is still installed.
    SetGfxDevice(&device);
    {
        CullResults results;
        camera.Cull(results);
        RenderNodeQueue& queue = Prepare(results);
        ASSERT_EQ(2u, queue.GetNodeCount());
        const RenderNodeDrawEntry entries[2] = {{0, queue.GetNode(0).firstSubMesh}, {1, queue.GetNode(1).firstSubMesh}};
        RenderNodeBatch batch{entries, 2, &batcher, false};
        queue.GetNode(0).batchDraw(queue, batch, 1u << kShaderChannelVertex);
        ASSERT_EQ(2u, device.ranges.size()) << "one draw per node";
        EXPECT_EQ(2u, device.ranges[0].instanceCount);
        // One more than the first node: 7 is a real instance of the batch of eight, so it stays in
        // the count although the sheet has no matrix for it.
        EXPECT_EQ(3u, device.ranges[1].instanceCount);
        ASSERT_EQ(2u, device.uploads.size());
        // Reads float 12 of a packed matrix, its x translation in column-major order. Instance 1
        // starts at byte 64, so its x is at byte 64 + 48 = 112. The copy avoids reading a float
        // through a byte pointer.
        const auto translationX = [&](size_t upload, size_t instance) {
            float x;
            std::memcpy(&x, device.uploads[upload].blocks[0].data() + instance * 64 + 12 * 4, 4);
            return x;
        };
        EXPECT_EQ(1.0f, translationX(0, 0));
        EXPECT_EQ(3.0f, translationX(0, 1));
        EXPECT_EQ(3.0f, translationX(1, 1));
        float w;
        // Float 15 of the third matrix, at byte 128 + 60 = 188. It is 1 in an ordinary transform,
        // so a 0 here tells the zero matrix from an identity, whose x translation would be 0 too.
        std::memcpy(&w, device.uploads[1].blocks[0].data() + 2 * 64 + 15 * 4, 4);
        EXPECT_EQ(0.0f, w) << "instance 7 is past the four matrices: the zero matrix";
        results.ReleaseRenderSceneSnapshot();
    }
    // The local device is about to go out of scope, and the fixture's teardown still needs a valid
    // one.
    SetGfxDevice(&m_Device);
}

namespace
{
    // The planes of each call, and what the callback ends on the call numbered destroyAt.
    struct ShadowCallbackScript
    {
        // Copies, one list per call in call order, because the context's arrays are temporary
        // memory of the culling pass. Its size doubles as the call counter.
        std::vector<std::vector<Plane>> planes;
        // Counted from 1; -1 matches no call, and destroy may then stay empty.
        int destroyAt = -1;
        std::function<void(BatchRendererGroup&)> destroy;
    };

    // Reports no visible instance in any batch. The shadow tests look at sources and scene
    // visibility, which come from the boxes and not from these counts.
    JobFence RecordPlanes(BatchRendererGroup& group, BatchCullingContext& context, const LODParameters&, void* userData)
    {
        ShadowCallbackScript& script = *static_cast<ShadowCallbackScript*>(userData);
        script.planes.emplace_back(context.cullingPlanes, context.cullingPlanes + context.planeCount);
        for (int32_t b = 0; b < context.batchCount; ++b)
            context.batchVisibility[b].visibleCount = 0;
        // Tested after this call's planes were added, so the size already includes it: the third
        // call sees 3.
        if (int(script.planes.size()) == script.destroyAt)
            script.destroy(group);
        return JobFence();
    }

    class ShadowBatchRendererGroupTests : public BatchRendererGroupTests
    {
    protected:
        ShadowBatchRendererGroupTests()
        {
            QualitySettings& quality = *CreateObjectFromCode<QualitySettings>();
            m_ObjectIDs.push_back(quality.GetInstanceID());
            // Kept so that the destructor can put back the manager that was there before the test.
            m_PreviousQuality = GetManagerBySlot(ManagerContext::kQualitySettings);
            SetManagerBySlot(ManagerContext::kQualitySettings, &quality);
            QualitySetting& level = quality.GetLevels()[size_t(quality.GetCurrentIndex())];
            level.shadows = 2;
            level.shadowDistance = 40.0f;
        }
        // Runs before the base destructor, which destroys the test's quality object by its ID, so
        // the manager slot does not point at a dead object at any time.
        ~ShadowBatchRendererGroupTests() override { SetManagerBySlot(ManagerContext::kQualitySettings, m_PreviousQuality); }

        // The light's data is written first, then Precompute runs on it, then the manager takes up
        // the change, so the light is ready for the next cull when this returns.
        Light& MakeShadowedLight(int type, const Vector3f& position)
        {
            GameObject& object = GameObjectUtility::CreateGameObject("Light", true, "Transform", "Light", nullptr);
            m_ObjectIDs.push_back(object.GetInstanceID());
            Light& light = *static_cast<Light*>(object.FindComponentByExactType(Light::GetTypeStatic()));
            object.GetTransformPtr()->SetPosition(position);
            SharedLightData& data = light.GetWritableLightData();
            data.m_Type = type;
            data.m_Range = 20.0f;
            data.m_Shadows.m_Type = 1;
            light.Precompute();
            GetLightManager().UpdateChangedLights();
            return light;
        }

        // Batches carry no cast-shadows setting of their own: the test turns it on in the nodes.
        static void CastShadows(const BatchRendererGroup& group)
        {
            // Reaches only the batches present now, so it has to be called after AddBatch; a batch
            // added later keeps its default setting.
            for (size_t b = 0; b < group.GetBatchCount(); ++b)
                const_cast<SceneNode&>(group.GetSceneNodes()[b]).lodWord |= 1u << SceneNode::kShadowCastingShift;
        }

        Object* m_PreviousQuality = nullptr;
    };
}

TEST_F(ShadowBatchRendererGroupTests, EachShadowLightCullsTheGroupsOnceWithItsCasterPlanes)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    MakeShadowedLight(kLightDirectional, Vector3f(0, 10, 0));
    MakeShadowedLight(kLightPoint, Vector3f(0, 2, 0));
    ShadowCallbackScript script;
    BatchRendererGroup* group = BatchRendererGroup::Create(&RecordPlanes, &script);
    ASSERT_EQ(0, group->AddBatch(MakeBatch(Vector3f::zero, 2)));
    CastShadows(*group);
    CullResults results;
    camera.Cull(results);
    results.SyncJobs();

    ASSERT_EQ(2u, results.shadowedLights.size());
    // One group and three culls: entry 0 is the camera's, and entry i + 1 belongs to shadowed
    // light i.
    ASSERT_EQ(3u, script.planes.size()) << "the camera, then each shadow light";
    EXPECT_EQ(6u, script.planes[0].size());
    for (size_t i = 0; i < 2; ++i)
    {
        const ShadowedLightCullData& shadowed = results.shadowedLights[i];
        EXPECT_NE(nullptr, shadowed.batchRendererGroupPass) << i;
        const SceneCullingParameters& light = shadowed.cullingParameters;
        ASSERT_EQ(size_t(light.cullingPlaneCount), script.planes[i + 1].size()) << i;
        for (int p = 0; p < light.cullingPlaneCount; ++p)
        {
            EXPECT_EQ(light.cullingPlanes[p].normal, script.planes[i + 1][size_t(p)].normal) << i << " plane " << p;
            EXPECT_EQ(light.cullingPlanes[p].distance, script.planes[i + 1][size_t(p)].distance) << i << " plane " << p;
        }
        // The batch is a caster of both lights.
        EXPECT_EQ(1, shadowed.visible[kRendererSourceCount + group->GetSlot()].count) << i;
    }
    // If the two lights have different numbers of planes, they already differ, and (9, 9, 9),
    // which is no unit normal, lets the check pass. Otherwise their first normals must differ.
    EXPECT_NE(script.planes[1].size() == script.planes[2].size() ? script.planes[1][0].normal : Vector3f(9, 9, 9), script.planes[2][0].normal)
        << "the point light's planes are its own";

    // No group, no light pass.
    BatchRendererGroup::Destroy(group);
    CullResults without;
    camera.Cull(without);
    without.SyncJobs();
    ASSERT_EQ(2u, without.shadowedLights.size());
    for (const ShadowedLightCullData& shadowed : without.shadowedLights)
        EXPECT_EQ(nullptr, shadowed.batchRendererGroupPass);
}

TEST_F(ShadowBatchRendererGroupTests, ALightsCallbackThatDestroysTheLightTheCameraOrItsGroupLeavesASoundCull)
{
    enum What { kLight, kCamera, kGroup, kGrow };
    for (const What what : { kLight, kCamera, kGroup, kGrow })
    {
        SCOPED_TRACE(int(what));
        Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
        // Everything the callback may destroy is remembered by ID, so that it can be looked up
        // afterwards without touching a dead object.
        const int32_t cameraID = camera.GetGameObject().GetInstanceID();
        const int32_t sunID = MakeShadowedLight(kLightDirectional, Vector3f(0, 10, 0)).GetGameObject().GetInstanceID();
        const int32_t pointID = MakeShadowedLight(kLightPoint, Vector3f(0, 2, 0)).GetGameObject().GetInstanceID();
        ShadowCallbackScript script;
        // The first light's call for the first group: the camera's two come before.
        script.destroyAt = 3;
        // Captures by reference: the script, the IDs and the case all live in this iteration,
        // longer than the cull that calls it.
        script.destroy = [&](BatchRendererGroup& group) {
            if (what == kLight)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(sunID));
            else if (what == kCamera)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(cameraID));
            else if (what == kGroup)
                BatchRendererGroup::Destroy(&group);
            else
                group.AddBatch(MakeBatch(Vector3f(0, 1, 0), 1));
        };
        BatchRendererGroup* group = BatchRendererGroup::Create(&RecordPlanes, &script);
        ASSERT_EQ(0, group->AddBatch(MakeBatch(Vector3f::zero, 2)));
        // Takes the slot right after the first group, so its source is source + 1. It shows that
        // the change to its neighbour leaves it alone.
        BatchRendererGroup* other = BatchRendererGroup::Create(&RecordPlanes, &script);
        ASSERT_EQ(0, other->AddBatch(MakeBatch(Vector3f(1, 0, 0), 1)));
        CastShadows(*group);
        CastShadows(*other);
        // Worked out before the cull, because the group may not exist after it.
        const int32_t source = kRendererSourceCount + group->GetSlot();
        {
            CullResults results;
            camera.Cull(results);
            results.SyncJobs();
            // Still two in every case, also when the callback destroyed one of the lights during
            // the cull.
            ASSERT_EQ(2u, results.shadowedLights.size());
            // Two groups for the camera and each light; a destroyed group is skipped after.
            EXPECT_EQ(what == kGroup ? 5u : 6u, script.planes.size());
            if (what == kGroup)
            {
                // The camera's cull had finished with this group before it was destroyed, yet its
                // source and visible list must be emptied too, as the source's nodes died with the
                // group.
                EXPECT_EQ(0u, results.rendererSources[source].count);
                EXPECT_EQ(0, results.sceneCullingOutput.visible[source].count);
                for (const ShadowedLightCullData& shadowed : results.shadowedLights)
                {
                    EXPECT_EQ(0, shadowed.visible[source].count);
                    EXPECT_EQ(1, shadowed.visible[source + 1].count) << "the other group stays";
                }
            }
            else
            {
                // A grown group's new batch waits for the next cull; its moved arrays are followed.
                EXPECT_EQ(1u, results.rendererSources[source].count);
                // Adding a batch can reallocate the group's node array, so a source still holding
                // the old pointer would read freed memory.
                EXPECT_EQ(group->GetSceneNodes(), results.rendererSources[source].nodes);
                for (const ShadowedLightCullData& shadowed : results.shadowedLights)
                {
                    EXPECT_NE(nullptr, shadowed.batchRendererGroupPass);
                    EXPECT_EQ(1, shadowed.visible[source].count);
                }
            }
            // The light record outlives its light for this cull.
            EXPECT_NE(nullptr, results.activeLights.lights[0].light);
        }
        // Each side is a truth value: the object must be gone in its own case and must still exist
        // in the others.
        EXPECT_EQ(what == kCamera, Object::IDToPointer(cameraID) == nullptr);
        EXPECT_EQ(what == kLight, Object::IDToPointer(sunID) == nullptr);
        for (BatchRendererGroup* live : BatchRendererGroup::GetRegistry())
            BatchRendererGroup::Destroy(live);
        // Leftover lights would join the next iteration's cull and break its count of two shadowed
        // lights.
        for (const int32_t id : { cameraID, sunID, pointID })
            if (Object* left = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(left);
    }
}
