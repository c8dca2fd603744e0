// Batch renderer groups through a camera's cull on a recording device: no pass without groups,
// a destroyed group's empty source, batches the scene cull drops making no node whatever the
// callback says, the callback skipped for groups without batches or instances, a callback
// destroying its own group, and a batch drawing its visible instances with their matrices.
#include "Runtime/Camera/BatchRendererGroup.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingTestSupport.h"
#include "Runtime/Camera/InstancedMeshRenderer.h"
#include "Runtime/Camera/RenderNodePreparation.h"
#include "Runtime/Camera/RenderSceneSnapshot.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Each draw with the world matrix it was made at.
    class MatrixDevice : public RecordingGfxDevice
    {
    public:
        // Keeps the matrix because DrawBuffers receives none: the last one set before a draw tells
        // where that draw was made.
        void SetWorldMatrixAndType(const Matrix4x4f& matrix, int type) override
        {
            RecordingGfxDevice::SetWorldMatrixAndType(matrix, type);
            world = matrix;
        }
        // Adds one position per call, so two instances drawn one by one leave two entries, while
        // one call for both would leave a single entry.
        void DrawBuffers(GfxBuffer* indices, int indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                         VertexDeclaration* declaration) override
        {
            RecordingGfxDevice::DrawBuffers(indices, indexSize, streams, streamCount, ranges, rangeCount, declaration);
            drawnAt.push_back(world.GetPosition());
        }
        Matrix4x4f world = Matrix4x4f::identity;
        // Grows with each draw until a test clears it, so a test clears it right before the draw
        // it wants to check.
        std::vector<Vector3f> drawnAt;
    };

    // What the native callback saw and what it makes visible: the listed instances of every
    // batch; destroy ends the group from inside its own callback.
    struct CallbackScript
    {
        int calls = 0;
        std::vector<int32_t> visible;
        bool destroy = false;
    };

    // Packs the scripted instances into each batch's own stretch of visibleIndices, which starts
    // at batch.offset. With visible = {1, 3, 7}, a batch of 4 instances gets 1, 3 and a count of
    // 2; a batch of 8 gets 1, 3, 7 and a count of 3.
    JobFence MarkVisible(BatchRendererGroup& group, BatchCullingContext& context, const LODParameters&, void* userData)
    {
        CallbackScript& script = *static_cast<CallbackScript*>(userData);
        ++script.calls;
        for (int32_t b = 0; b < context.batchCount; ++b)
        {
            BatchVisibility& batch = context.batchVisibility[b];
            // The count is also the write position within the batch's stretch, so it has to be
            // zero before the first index is stored.
            batch.visibleCount = 0;
            // Just the upper bound is tested, so a script must list non-negative instance numbers.
            for (int32_t instance : script.visible)
                if (instance < batch.instanceCount)
                    context.visibleIndices[batch.offset + batch.visibleCount++] = instance;
        }
        // Comes after the loop, and nothing below touches the group or the context again, since
        // the group is gone once this returns.
        if (script.destroy)
            BatchRendererGroup::Destroy(&group);
        // The indices are already written on return, so the fence is a default one with nothing to
        // wait for.
        return JobFence();
    }

    class BatchRendererGroupTests : public CameraTestFixture
    {
    protected:
        BatchRendererGroupTests() : m_Jobs(2) { SetGfxDevice(&m_Device); }
        // Tears down from user to used: the groups whose batches name the mesh, material and sheet
        // go first, then the sheet reference, then the objects. Destroying a group empties its
        // slot without shrinking the registry, so the loop can walk the registry while it
        // destroys.
        ~BatchRendererGroupTests() override
        {
            for (BatchRendererGroup* group : BatchRendererGroup::GetRegistry())
                BatchRendererGroup::Destroy(group);
            SharedObject::Release(m_Sheet);
            // Ids are kept instead of pointers, so an object that is already gone resolves to null
            // and is skipped.
            for (int id : m_ObjectIDs)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
            // The device is a member and dies right after this body, so the global device must
            // stop pointing at it here.
            SetGfxDevice(nullptr);
        }

        // A triangle and a material; the sheet holds four instance matrices at x = 0, 1, 2, 3.
        BatchDescription MakeBatch(const Vector3f& centre, int32_t instanceCount)
        {
            // The null mesh stands for all three resources: the first call makes mesh, material
            // and sheet together, and later batches of the same test share them.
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
                // The fixture holds this reference until its destructor releases it, whatever
                // references the batches and nodes take meanwhile.
                m_Sheet = TRELM_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
                Matrix4x4f matrices[4];
                for (int i = 0; i < 4; ++i)
                {
                    matrices[i] = Matrix4x4f::identity;
                    matrices[i].SetTranslate(Vector3f(float(i), 0, 0));
                }
                FastPropertyName name;
                name.Init("trelm_ObjectToWorldArray");
                // Four matrices are stored whatever instance count a batch asks for, so a batch of
                // 8 has instances 4 to 7 without a matrix.
                m_Sheet->SetArray(name.index, kShaderPropMatrix, matrices, 4);
                // Follows SetArray because the hash has to describe the sheet's final contents.
                m_Sheet->ComputeHash();
            }
            BatchDescription batch;
            batch.meshID = m_Mesh->GetInstanceID();
            batch.materialID = m_MaterialID;
            // The box is independent of the matrices: moving the centre changes what the scene
            // cull decides, not where the instances would be drawn.
            batch.bounds = AABB(centre, Vector3f(2, 2, 2));
            batch.instanceCount = instanceCount;
            batch.properties = m_Sheet;
            return batch;
        }

        // Waits for the cull's jobs before the snapshot is built from their output. The returned
        // queue belongs to that snapshot, so it may be used only until the caller releases the
        // snapshot.
        RenderNodeQueue& Prepare(CullResults& results)
        {
            results.SyncJobs();
            return results.GetOrCreateRenderSceneSnapshot()->queues[0];
        }

        MatrixDevice m_Device;
        CullingTestJobQueue m_Jobs;
        Mesh* m_Mesh = nullptr;
        int32_t m_MaterialID = 0;
        ShaderPropertySheet* m_Sheet = nullptr;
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
    // The registry may still hold emptied slots from earlier tests, and each counts as a source; a
    // pass is missing because no group is alive, not because the registry is empty.
    EXPECT_EQ(int32_t(kRendererSourceCount + BatchRendererGroup::GetRegistry().size()), results.sceneCullingOutput.sourceCount);
    RenderNodePrepareContext context;
    // The begin callback finds the pass through this culling output, so the null pass checked
    // above is what makes it answer null.
    context.visible = &results.sceneCullingOutput;
    EXPECT_EQ(nullptr, GetRendererTypeCallbacks(kRendererBatchRendererGroup).begin(context));
}

TEST_F(BatchRendererGroupTests, GroupsAreSourcesAfterTheFixedOnesAndADestroyedSlotStaysEmpty)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    CallbackScript script;
    // Earlier tests' groups left empty slots.
    const size_t base = BatchRendererGroup::GetRegistry().size();
    // New groups are expected at the end of the registry: the first at slot base, the second at
    // base + 1. Both share one script, so its call count covers the two together.
    BatchRendererGroup* first = BatchRendererGroup::Create(&MarkVisible, &script);
    BatchRendererGroup* second = BatchRendererGroup::Create(&MarkVisible, &script);
    // AddBatch answers the batch's index within its own group, which is why both groups start at
    // 0.
    ASSERT_EQ(0, first->AddBatch(MakeBatch(Vector3f::zero, 1)));
    ASSERT_EQ(0, second->AddBatch(MakeBatch(Vector3f::zero, 1)));
    ASSERT_EQ(1, second->AddBatch(MakeBatch(Vector3f(1, 0, 0), 1)));
    BatchRendererGroup::Destroy(first);
    ASSERT_EQ(base + 2, BatchRendererGroup::GetRegistry().size()) << "slots are never compacted";

    CullResults results;
    camera.Cull(results);
    results.SyncJobs();
    // A group's source index is the number of fixed sources plus its slot, so the destroyed
    // group's source is here and the live group's is one further.
    const int32_t emptied = int32_t(kRendererSourceCount + base);
    ASSERT_EQ(emptied + 2, results.sceneCullingOutput.sourceCount);
    // The emptied slot keeps its source with a count of zero, so the sources behind it do not
    // shift.
    EXPECT_EQ(0u, results.rendererSources[emptied].count);
    EXPECT_EQ(0, results.sceneCullingOutput.visible[emptied].count);
    // Both batches of the second group lie in front of the camera, so the total and the visible
    // count agree.
    EXPECT_EQ(2u, results.rendererSources[emptied + 1].count);
    EXPECT_EQ(2, results.sceneCullingOutput.visible[emptied + 1].count);
    EXPECT_EQ(1, script.calls) << "only the live group's callback";
}

TEST_F(BatchRendererGroupTests, TheCallbackIsSkippedForGroupsWithoutBatchesOrInstances)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    struct Case
    {
        const char* name;
        std::vector<int32_t> instanceCounts;
        int calls;
    };
    // What matters is whether the group has an instance at all: {0, 0} has batches but nothing to
    // cull, while {0, 1} reaches one instance and gives one call.
    const Case cases[] = {{"no batch", {}, 0}, {"no instance", {0, 0}, 0}, {"one instance", {0, 1}, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallbackScript script;
        BatchRendererGroup* group = BatchRendererGroup::Create(&MarkVisible, &script);
        // A batch with zero instances is still accepted and gets an index; a negative count is
        // what AddBatch refuses, as checked below.
        for (int32_t count : c.instanceCounts)
            ASSERT_GE(group->AddBatch(MakeBatch(Vector3f::zero, count)), 0);
        CullResults results;
        camera.Cull(results);
        results.SyncJobs();
        EXPECT_EQ(c.calls, script.calls);
        // A live group is enough for a pass, even when its callback is skipped. The pass's
        // contexts are indexed by registry slot, and the fence is null in all three cases: either
        // no callback ran or MarkVisible returned a default fence.
        ASSERT_NE(nullptr, results.sceneCullingOutput.batchRendererGroupPass);
        EXPECT_TRUE(results.sceneCullingOutput.batchRendererGroupPass->GetContexts()[group->GetSlot()].fence.IsNull());
        // The group keeps a pointer to this iteration's script, so it must go before the script
        // leaves scope, and before the next case culls.
        BatchRendererGroup::Destroy(group);
    }
    // Capturing starts after the loop, so the single expected message is the one from the refused
    // batch. The group made here is left to the fixture's destructor, and its null user data is
    // not read because no cull follows.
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
    // At x = 500 the box is far to the side of a camera at (0, 0, -10) looking down +z, while its
    // two instances still make the callback run.
    ASSERT_EQ(0, group->AddBatch(MakeBatch(Vector3f(500, 0, 0), 2)));
    CullResults results;
    camera.Cull(results);
    EXPECT_EQ(1, script.calls);
    RenderNodeQueue& queue = Prepare(results);
    // The callback marked both instances visible, yet a node also needs its batch to pass the
    // scene cull.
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
    // The group pointer is dead after the cull, so the slot comes from the registry: the group was
    // added last and its emptied slot is still the last one.
    const int32_t slot = int32_t(BatchRendererGroup::GetRegistry().size()) - 1;
    EXPECT_EQ(nullptr, BatchRendererGroup::GetRegistry()[size_t(slot)]);
    // The source has to be emptied as well, or node preparation would look for batches in a group
    // that no longer exists.
    EXPECT_EQ(0u, results.rendererSources[kRendererSourceCount + slot].count);
    RenderNodeQueue& queue = Prepare(results);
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
    // Counted after both AddBatch calls, so references the batches hold are part of the baseline
    // and just the nodes' share is measured.
    const int32_t sheetReferences = m_Sheet->GetRefCount();
    {
        // The results live in an inner scope, so they are destroyed before the reference count is
        // compared.
        CullResults results;
        camera.Cull(results);
        RenderNodeQueue& queue = Prepare(results);
        ASSERT_EQ(2u, queue.GetNodeCount());
        for (uint32_t i = 0; i < 2; ++i)
        {
            const RenderNode& node = queue.GetNode(i);
            EXPECT_EQ(&DrawInstancedMeshNode, node.draw);
            EXPECT_EQ(&CleanupInstancedMeshNode, node.cleanup);
            EXPECT_EQ(10u, node.drawFlags);
            EXPECT_EQ(m_Mesh->GetMeshID(), node.assetID);
            ASSERT_EQ(1, node.materialCount);
        }
        m_Device.drawnAt.clear();
        const RenderNode& first = queue.GetNode(0);
        // Calls the node's draw function directly, with no render loop, and asks for the position
        // channel alone.
        first.draw(queue, 0, 1u << kShaderChannelVertex, first.firstSubMesh);
        // Instances 1 and 3 use the sheet's matrices at x = 1 and x = 3. MarkVisible has already
        // dropped 7 for this batch, as it has four instances.
        EXPECT_EQ((std::vector<Vector3f>{Vector3f(1, 0, 0), Vector3f(3, 0, 0)}), m_Device.drawnAt);
        m_Device.drawnAt.clear();
        // The second batch's 7 is one of its instances, but the sheet holds four matrices.
        const RenderNode& second = queue.GetNode(1);
        second.draw(queue, 1, 1u << kShaderChannelVertex, second.firstSubMesh);
        // The batch's box is centred at y = 1, but the positions keep y = 0, since draws take
        // their place from the sheet and not from the bounds.
        EXPECT_EQ((std::vector<Vector3f>{Vector3f(1, 0, 0), Vector3f(3, 0, 0)}), m_Device.drawnAt);
        results.ReleaseRenderSceneSnapshot();
    }
    EXPECT_EQ(sheetReferences, m_Sheet->GetRefCount()) << "the nodes' references went with the queue";
}
