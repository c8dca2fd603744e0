// A script batch renderer group through a camera's cull on the recording device: its culling
// callback gets views of the engine's arrays and the camera's level-of-detail values, the batches
// it makes visible are drawn, the job handle it returns is the engine's fence of the group, the
// jobs it batched start whether it returns or raises (its exception reaching the engine's log),
// and Dispose empties the group's registry slot once.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Image.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/RenderNodes/BatchRendererGroup.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/BatchRendererGroup.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace Script = TrelmEngine::Rendering;

// The script record is the engine's context, read in place.
static_assert(sizeof(Script::BatchRendererCullingOutput) == sizeof(BatchCullingContext));
// The two sides name their counts differently (cullingPlanesCount against planeCount,
// visibleIndicesCount against instanceCount), so the match is checked by offset. Equal sizes alone
// would let two swapped counts compile, and the callback would get views of the wrong length.
static_assert(offsetof(Script::BatchRendererCullingOutput, cullingPlanes) == offsetof(BatchCullingContext, cullingPlanes));
static_assert(offsetof(Script::BatchRendererCullingOutput, batchVisibility) == offsetof(BatchCullingContext, batchVisibility));
static_assert(offsetof(Script::BatchRendererCullingOutput, visibleIndices) == offsetof(BatchCullingContext, visibleIndices));
static_assert(offsetof(Script::BatchRendererCullingOutput, cullingPlanesCount) == offsetof(BatchCullingContext, planeCount));
static_assert(offsetof(Script::BatchRendererCullingOutput, batchVisibilityCount) == offsetof(BatchCullingContext, batchCount));
static_assert(offsetof(Script::BatchRendererCullingOutput, visibleIndicesCount) == offsetof(BatchCullingContext, instanceCount));
// A test below reads the handle in the record as a JobFence through a reinterpret_cast, which
// needs the two to agree in size.
static_assert(sizeof(Trelm::Jobs::JobHandle) == sizeof(JobFence));
static_assert(sizeof(TrelmEngine::Rendering::LevelOfDetailParameters) == sizeof(LODParameters));

namespace
{
    // Game.VisibleBatches: a culling callback that shows the first instance of every batch but
    // the one named hidden, batches a job and returns its handle, and raises when asked.
    class VisibleBatches : public Tarnix::Object
    {
        TARNIX_CLASS(VisibleBatches, Tarnix::Object)
    public:
        // Static, to go with the null target MakeGroup gives the delegate. The order of steps
        // matters to the tests: record the arguments, write the visibility, dispose if asked,
        // batch a job, raise if asked. A raising call has thus already written its results and
        // left a job in the batch.
        static Trelm::Jobs::JobHandle Cull(Script::BatchRendererGroup* group, Script::BatchCullingContext context)
        {
            ++s_Calls;
            s_Group = group;
            // The copy outlives the cull, but its buffer pointers lead to the engine's arrays. The
            // tests therefore read just the lengths, the allocator and the level-of-detail values
            // from it afterwards.
            s_Context = context;
            for (int32_t b = 0; b < context.batchVisibility.m_Length; ++b)
            {
                auto* batches = static_cast<Script::BatchVisibility*>(context.batchVisibility.m_Buffer);
                auto* indices = static_cast<int32_t*>(context.visibleIndices.m_Buffer);
                // The default s_Hidden of -1 matches no b, so every batch shows one instance.
                batches[b].visibleCount = b == s_Hidden ? 0 : 1;
                // All batches share one index array, so each writes at its own offset. A hidden
                // batch gets an index too, but its count of 0 keeps that index from being used.
                indices[batches[b].offset] = 0;
            }
            // Disposal comes after the visibility is written, so a cull that then draws nothing
            // shows the effect of the removal and not of an empty answer.
            if (s_DisposeGroup)
                group->Dispose();
            // Drops the fence of an earlier call, so that the handle returned below stands for
            // this call's job alone.
            s_Fence.Clear();
            GetGlobalBatchDispatcher()->ScheduleJob(s_Fence, &CountRun, nullptr);
            // Taken before returning: a count of 1 means the job still waits in the batch and the
            // caller has to start it.
            s_Batched = GetGlobalBatchDispatcher()->GetJobsInBatch();
            // Raised once the job is batched, so its handle does not reach the caller; s_Fence
            // still holds it for the test to wait on.
            if (s_Raise)
                Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "culling failed");
            return Trelm::Jobs::JobHandle{s_Fence.group, s_Fence.version};
        }
        static void CountRun(void*) { ++s_Runs; }

        static inline int s_Calls = 0;
        static inline int s_Hidden = -1;
        static inline bool s_Raise = false;
        static inline bool s_DisposeGroup = false;
        static inline int s_Batched = 0;
        // Atomic because CountRun runs as a job and may be on a worker thread while the test
        // thread reads the count.
        static inline std::atomic<int> s_Runs{0};
        static inline JobFence s_Fence;
        static inline Script::BatchRendererGroup* s_Group = nullptr;
        static inline Script::BatchCullingContext s_Context{};
    };

    class BatchRendererGroupScriptTests : public ExportTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            // The function-local static makes the class registration run once per process, though
            // SetUp runs before each test.
            static const bool s_Registered = [] {
                Tarnix::ClassBuilder<VisibleBatches>(Tarnix::Image::Create("ExportBatchRendererGroupTests.dll"), "Game", "VisibleBatches")
                    .Method("Cull", &VisibleBatches::Cull);
                return true;
            }();
            (void)s_Registered;
            // These statics outlive a test, so the counters and switches go back to their defaults
            // here. s_Batched, s_Group and s_Context keep what the last call left and mean
            // something only after a call in the same test.
            VisibleBatches::s_Calls = 0;
            VisibleBatches::s_Hidden = -1;
            VisibleBatches::s_Raise = false;
            VisibleBatches::s_DisposeGroup = false;
            VisibleBatches::s_Runs = 0;
            m_Platform.screenWidth = 1136;
            m_Platform.screenHeight = 640;
            // The job queue exists before the dispatcher that feeds it, and TearDown removes the
            // two in the opposite order.
            CreateJobQueue("Job", "Worker", 1);
            CreateGlobalBatchDispatcher();
            SetGfxDevice(&m_Device);
            GameObject& cameraObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
            Track(&cameraObject);
            cameraObject.GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
            m_Camera = static_cast<Camera*>(cameraObject.FindComponentByExactType(Camera::GetTypeStatic()));
        }

        void TearDown() override
        {
            // A job may still be pending, as after a raising callback; it has to finish before the
            // queue goes.
            SyncFence(VisibleBatches::s_Fence);
            // Slots of disposed groups hold null, so Destroy is given null for them. The groups go
            // before the sheet is released, as their batch descriptions carry its pointer.
            for (BatchRendererGroup* group : BatchRendererGroup::GetRegistry())
                BatchRendererGroup::Destroy(group);
            SharedObject::Release(m_Sheet);
            // m_Device is a member of the fixture, so the global device pointer is cleared before
            // the fixture is destroyed.
            SetGfxDevice(nullptr);
            DestroyGlobalBatchDispatcher();
            DestroyJobQueue();
            Fixture::TearDown();
        }

        // A script group over a native group of `batches` batches of a triangle, two instances
        // each, the callback VisibleBatches.Cull.
        Script::BatchRendererGroup* MakeGroup(int batches)
        {
            // The native group gets no callback of its own. SetScriptObject below ties it to the
            // script object and m_GroupHandle points back, so each side can reach the other.
            // NewObject is followed by no constructor call, which is why the fields are filled by
            // hand.
            BatchRendererGroup* native = BatchRendererGroup::Create(nullptr, nullptr);
            auto* group = static_cast<Script::BatchRendererGroup*>(Script::BatchRendererGroup::StaticClass()->NewObject());
            group->m_GroupHandle = native;
            group->m_PerformCulling = static_cast<Script::BatchRendererGroup::OnPerformCulling*>(Tarnix::Delegate::Create(
                Script::BatchRendererGroup::OnPerformCulling::StaticClass(), nullptr, VisibleBatches::StaticClass()->FindOwnMethod("Cull", 2)));
            native->SetScriptObject(group);
            // AddBatch must hand out indices from 0 upwards, since the callback's b and s_Hidden
            // count batches that way.
            for (int b = 0; b < batches; ++b)
                EXPECT_EQ(b, native->AddBatch(Batch(Vector3f(float(b), 0, 0))));
            m_Groups.push_back(group);
            return group;
        }

        // The first call makes the mesh, the material and the property sheet, and later calls
        // reuse them. The batches of a group thus differ only in the centre of their bounds.
        BatchDescription Batch(const Vector3f& centre)
        {
            if (m_Mesh == nullptr)
            {
                m_Mesh = CreateObjectFromCode<Mesh>();
                Track(m_Mesh);
                const Vector3f vertices[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
                EXPECT_TRUE(m_Mesh->SetVertices(vertices, 3));
                const uint32_t indices[3] = {0, 1, 2};
                EXPECT_TRUE(m_Mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, 0, 0));
                Material* material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
                Track(material);
                m_MaterialID = material->GetInstanceID();
                // The mesh and material are handed to Track, but the sheet is not: TearDown
                // releases it.
                m_Sheet = TRELM_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
                // One matrix per instance, in step with the instanceCount of 2 set below.
                const Matrix4x4f matrices[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
                FastPropertyName name;
                name.Init("trelm_ObjectToWorldArray");
                m_Sheet->SetArray(name.index, kShaderPropMatrix, matrices, 2);
                m_Sheet->ComputeHash();
            }
            BatchDescription batch;
            batch.meshID = m_Mesh->GetInstanceID();
            batch.materialID = m_MaterialID;
            batch.bounds = AABB(centre, Vector3f(1, 1, 1));
            batch.instanceCount = 2;
            batch.properties = m_Sheet;
            return batch;
        }

        // The nodes of one cull drawn one by one; the device's draw count.
        size_t CullAndDraw(uint32_t& nodes)
        {
            CullResults results;
            m_Camera->Cull(results);
            // The culling jobs have to be done before the queue is read, or its node count might
            // not be final.
            results.SyncJobs();
            RenderNodeQueue& queue = results.GetOrCreateRenderSceneSnapshot()->queues[0];
            nodes = queue.GetNodeCount();
            // Forgets what the cull itself recorded, so that the count covers the node draws
            // alone.
            m_Device.ClearCalls();
            for (uint32_t i = 0; i < nodes; ++i)
            {
                const RenderNode& node = queue.GetNode(i);
                node.draw(queue, i, 1u << kShaderChannelVertex, node.firstSubMesh);
            }
            const size_t draws = m_Device.GetDraws().size();
            // Comes after the last use of queue, which is a reference into the snapshot.
            results.ReleaseRenderSceneSnapshot();
            return draws;
        }

        TestPlatformCalls m_Platform;
        RecordingGfxDevice m_Device;
        Camera* m_Camera = nullptr;
        Mesh* m_Mesh = nullptr;
        int32_t m_MaterialID = 0;
        ShaderPropertySheet* m_Sheet = nullptr;
        std::vector<Script::BatchRendererGroup*> m_Groups;
    };
}

TEST_F(BatchRendererGroupScriptTests, TheBatchesTheCallbackShowsAreDrawnAndItsHandleIsTheGroupsFence)
{
    Script::BatchRendererGroup* group = MakeGroup(3);
    // Hides the middle one of three batches: the visible counts become 1, 0, 1, so two nodes and
    // two draws remain. A hidden batch makes no node at all.
    VisibleBatches::s_Hidden = 1;
    TestLogCapture log;
    uint32_t nodes = 0;
    EXPECT_EQ(2u, CullAndDraw(nodes));
    EXPECT_EQ(2u, nodes);
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
    EXPECT_EQ(1, VisibleBatches::s_Calls);
    EXPECT_EQ(group, VisibleBatches::s_Group);

    const Script::BatchCullingContext& seen = VisibleBatches::s_Context;
    EXPECT_EQ(3, seen.batchVisibility.m_Length);
    // 3 batches of 2 instances give room for 6 indices, of which the callback fills 3.
    EXPECT_EQ(6, seen.visibleIndices.m_Length);
    EXPECT_EQ(6, seen.cullingPlanes.m_Length) << "the camera's frustum";
    EXPECT_EQ(0, int32_t(seen.visibleIndices.m_Allocator));
    EXPECT_EQ(640, seen.lodParameters.cameraPixelHeight);
    EXPECT_FLOAT_EQ(-10.0f, seen.lodParameters.cameraPosition.z);
    EXPECT_EQ(1, VisibleBatches::s_Batched) << "held until scheduled";
    EXPECT_EQ(1, VisibleBatches::s_Runs) << "the fence was waited on";
}

TEST_F(BatchRendererGroupScriptTests, TheReturnedHandleLandsInTheRecordAndTheBatchedJobsStartOnEveryPath)
{
    // Calls the script entry point directly, without a camera, so that the record can be looked at
    // after a normal return and after an exception.
    Script::BatchRendererGroup* group = MakeGroup(1);
    for (bool raise : {false, true})
    {
        SCOPED_TRACE(raise);
        VisibleBatches::s_Raise = raise;
        VisibleBatches::s_Runs = 0;
        // The callback writes 0 or 1 and not -1, so the visible count of 1 checked below must have
        // come from it.
        Script::BatchVisibility batch{0, 1, -1};
        int32_t index = -1;
        Script::BatchRendererCullingOutput output{};
        output.batchVisibility = &batch;
        output.batchVisibilityCount = 1;
        output.visibleIndices = &index;
        output.visibleIndicesCount = 1;
        TrelmEngine::Rendering::LevelOfDetailParameters lod{};
        const std::string raised = ExportTest::RaisedBy([&] { Script::BatchRendererGroup::InvokeOnPerformCulling(group, output, lod); });
        EXPECT_EQ(0, GetGlobalBatchDispatcher()->GetJobsInBatch()) << "the batch was kicked";
        EXPECT_EQ(1, batch.visibleCount);
        if (raise)
        {
            EXPECT_EQ("System.InvalidOperationException: culling failed", raised);
            EXPECT_EQ(nullptr, output.cullingJobsFence.jobGroup) << "nothing returned";
            // With no handle in the record, the callback's own fence is what the test can wait on
            // before counting the run.
            SyncFence(VisibleBatches::s_Fence);
            EXPECT_EQ(1, VisibleBatches::s_Runs);
        }
        else
        {
            EXPECT_EQ("", raised);
            EXPECT_NE(nullptr, output.cullingJobsFence.jobGroup);
            // Waiting on the record's handle and then finding one run shows that it stands for the
            // job the callback batched.
            SyncFence(*reinterpret_cast<JobFence*>(&output.cullingJobsFence));
            EXPECT_EQ(1, VisibleBatches::s_Runs);
        }
    }
}

TEST_F(BatchRendererGroupScriptTests, AnExceptionInTheCallbackIsLoggedAndTheCullGoesOn)
{
    MakeGroup(2);
    VisibleBatches::s_Raise = true;
    TestLogCapture log;
    uint32_t nodes = 0;
    EXPECT_EQ(2u, CullAndDraw(nodes)) << "what it wrote before raising holds";
    EXPECT_EQ(0, GetGlobalBatchDispatcher()->GetJobsInBatch());
    // An assertion that ends the test, since the next line reads the first message. One message is
    // expected for the whole cull, not one per batch.
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("culling failed")) << log.Messages()[0];
}

TEST_F(BatchRendererGroupScriptTests, ACallbackDisposingItsGroupLeavesAnEmptySlotAndNothingDrawn)
{
    Script::BatchRendererGroup* group = MakeGroup(2);
    // Read before the cull, because Dispose sets m_GroupHandle to null.
    const int32_t slot = static_cast<BatchRendererGroup*>(group->m_GroupHandle)->GetSlot();
    VisibleBatches::s_DisposeGroup = true;
    TestLogCapture log;
    uint32_t nodes = 0;
    // The callback had set both visible counts to 1 before disposing, yet nothing of the group is
    // drawn.
    EXPECT_EQ(0u, CullAndDraw(nodes));
    EXPECT_EQ(0u, nodes);
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
    EXPECT_EQ(1, VisibleBatches::s_Calls);
    EXPECT_EQ(nullptr, group->m_GroupHandle);
    EXPECT_EQ(nullptr, BatchRendererGroup::GetRegistry()[size_t(slot)]);
    EXPECT_EQ(0, GetGlobalBatchDispatcher()->GetJobsInBatch()) << "its jobs still started";
}

TEST_F(BatchRendererGroupScriptTests, ANullGroupOrCallbackRaisesAndDisposeEmptiesTheSlotOnce)
{
    Script::BatchRendererGroup* group = MakeGroup(1);
    Script::BatchRendererCullingOutput output{};
    TrelmEngine::Rendering::LevelOfDetailParameters lod{};
    const std::string nullReference = "System.NullReferenceException: Object reference not set to an instance of an object.";
    EXPECT_EQ(nullReference, ExportTest::RaisedBy([&] { Script::BatchRendererGroup::InvokeOnPerformCulling(nullptr, output, lod); }));
    // Kept aside and put back, so that the group is whole again for the Dispose part.
    Script::BatchRendererGroup::OnPerformCulling* callback = group->m_PerformCulling;
    group->m_PerformCulling = nullptr;
    EXPECT_EQ(nullReference, ExportTest::RaisedBy([&] { Script::BatchRendererGroup::InvokeOnPerformCulling(group, output, lod); }));
    group->m_PerformCulling = callback;
    EXPECT_EQ(0, VisibleBatches::s_Calls);

    auto* native = static_cast<BatchRendererGroup*>(group->m_GroupHandle);
    // The slot and the change count are taken while the native group still exists; native is not
    // used after the first Dispose.
    const int32_t slot = native->GetSlot();
    const uint64_t changes = BatchRendererGroup::GetChangeCount();
    EXPECT_EQ("", ExportTest::RaisedBy([&] { group->Dispose(); }));
    EXPECT_EQ(nullptr, group->m_GroupHandle);
    EXPECT_EQ(nullptr, BatchRendererGroup::GetRegistry()[size_t(slot)]);
    EXPECT_EQ("", ExportTest::RaisedBy([&] { group->Dispose(); })) << "a null handle is ignored";
    // Two Dispose calls make one change: the second finds a null handle and destroys nothing.
    EXPECT_EQ(changes + 1, BatchRendererGroup::GetChangeCount());
}
