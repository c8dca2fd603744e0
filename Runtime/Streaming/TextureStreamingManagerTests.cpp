/*
 * Runs the process's streaming manager frame by frame and checks the records, pending requests,
 * slice counter and job results it leaves behind. The fixture puts a fresh manager and its own
 * quality settings in place and routes mip requests to a recorder, so a test decides whether a
 * request is accepted and when its change counts as done. Helpers build the textures, quads and
 * cameras and hand them to the manager. Frame() updates and then waits for the job, since the
 * results may be read only once the job has let go of them. Streaming runs only after both
 * SetActive(true) and a budget above 0, and textures added before that start fully loaded.
 */
#include "Runtime/Streaming/TextureStreamingManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Streaming/TextureStreamingData.h"
#include "Runtime/Streaming/TextureStreamingResults.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

namespace
{
    // The requests the manager makes, and when each texture's change is reported done.
    struct Recorder
    {
        std::vector<std::pair<int, int>> requests; // texture instance ID, level
        std::map<int, bool> done;                  // by instance ID; absent: done
        // While false, every request is refused and none is recorded.
        bool accept = true;
    };
    // The mip calls are plain function pointers without a context argument, so they reach the
    // current test's recorder through this pointer.
    Recorder* s_Recorder = nullptr;

    // Records accepted requests only, in the order the manager makes them.
    bool RecordRequest(Texture2D& texture, int mip)
    {
        if (!s_Recorder->accept)
            return false;
        s_Recorder->requests.push_back({texture.GetInstanceID(), mip});
        return true;
    }
    // A texture without an entry counts as done, so a test enters just the textures it wants to
    // hold in flight.
    bool RecordDone(const Texture2D& texture)
    {
        auto found = s_Recorder->done.find(texture.GetInstanceID());
        return found == s_Recorder->done.end() || found->second;
    }

    // GoogleTest builds a new fixture for each test, so the constructor and destructor must set up
    // and put back the global state: graphics caps, manager, recorder pointer and quality settings
    // slot.
    class TextureStreamingManagerTests : public ::testing::Test
    {
    protected:
        TextureStreamingManagerTests()
        {
            // Cameras see a 256-pixel-high screen.
            m_Platform.screenWidth = 256;
            m_Platform.screenHeight = 256;
            m_SavedCaps = GetGraphicsCaps();
            // IsRunning() also needs the device to stream mips, so the tests do not depend on the
            // caps found at start.
            GetGraphicsCaps().hasMipStreaming = true;
            ResetTextureStreamingManagerForTesting();
            s_Recorder = &m_Recorder;
            // The calls belong to one manager, so they are set after the reset has made the new
            // one.
            Manager().SetMipCallsForTesting(TextureStreamingMipCalls{&RecordRequest, &RecordDone});
            m_Quality = CreateObjectFromCode<QualitySettings>();
            m_IDs.push_back(m_Quality->GetInstanceID());
            m_PreviousQuality = GetManagerBySlot(ManagerContext::kQualitySettings);
            SetManagerBySlot(ManagerContext::kQualitySettings, m_Quality);
        }
        ~TextureStreamingManagerTests() override
        {
            // Objects are kept by instance ID rather than by pointer: one that is already gone
            // resolves to null and is skipped.
            for (int id : m_IDs)
                if (Object* object = Object::IDToPointer(id))
                {
                    if (object->IsDerivedFrom(GameObject::GetTypeStatic()))
                        GameObjectUtility::DestroyObjectFully(object);
                    else
                        Object::DestroyObject(object);
                }
            SetManagerBySlot(ManagerContext::kQualitySettings, m_PreviousQuality);
            // Done before s_Recorder is cleared, so the manager holding the recording calls is
            // replaced while their recorder can still be reached.
            ResetTextureStreamingManagerForTesting();
            s_Recorder = nullptr;
            GetGraphicsCaps() = m_SavedCaps;
        }

        TextureStreamingManager& Manager() { return GetTextureStreamingManager(); }
        // Refers to the live level in the quality settings slot, so a test changes a limit by
        // plain assignment.
        QualitySetting& Level() { return m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())]; }

        Texture2D& MakeTexture(int edge, bool streamed, int priority = 0)
        {
            Texture2D& texture = *CreateObjectFromCode<Texture2D>();
            m_IDs.push_back(texture.GetInstanceID());
            EXPECT_TRUE(texture.InitTexture(edge, edge, 4, Texture2D::kMipChain, 1, -1, nullptr));
            // Taken in again with its size and flag, as a load would.
            Manager().RemoveTexture(texture);
            // Set while the texture is out of the manager, so that AddTexture below takes it in
            // with its final flag and priority.
            texture.SetStreamingMipmaps(streamed, priority);
            Manager().AddTexture(texture);
            return texture;
        }

        // A quad of two triangles, 2 x 2 units over UV 0..1: a UV distribution of 4.
        Mesh& MakeQuad()
        {
            Mesh& mesh = *CreateObjectFromCode<Mesh>();
            m_IDs.push_back(mesh.GetInstanceID());
            // The quad covers 2 x 2 = 4 square units and its UVs cover 1 x 1 = 1, which gives the
            // ratio of 4.
            const Vector3f vertices[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
            EXPECT_TRUE(mesh.SetVertices(vertices, 4));
            const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
            mesh.SetUVs(0, uvs, 2, 4);
            const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
            EXPECT_TRUE(mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
            return mesh;
        }

        MeshRenderer& MakeRenderer(const Vector3f& position, std::initializer_list<Texture2D*> textures)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Quad", true, "Transform", "MeshRenderer", nullptr);
            m_IDs.push_back(gameObject.GetInstanceID());
            gameObject.GetTransformPtr()->SetPosition(position);
            MeshRenderer& renderer = *static_cast<MeshRenderer*>(gameObject.FindComponentByExactType(MeshRenderer::GetTypeStatic()));
            renderer.SetSharedMesh(PPtr<Mesh>(MakeQuad().GetInstanceID()));
            Material& material = *CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
            m_IDs.push_back(material.GetInstanceID());
            // Each texture gets a key of its own, counting up from 1000, as a repeated key would
            // overwrite the entry before it.
            int32_t property = 1000;
            for (Texture2D* texture : textures)
                material.GetSavedProperties().m_TexEnvs[property++] = TrelmTexEnv{Vector2f(1, 1), Vector2f(0, 0), PPtr<Texture>(texture->GetInstanceID())};
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(PPtr<Material>(material.GetInstanceID()), 0);
            // Joined the scene (and streaming) when made: taken in again with its material.
            Manager().RemoveRenderer(renderer);
            // The newest renderer is the last in the manager's list, so taking it out moves no
            // other and it returns to the same slot. Renderer indices therefore follow the order
            // of creation, which the slice tests rely on.
            Manager().AddRenderer(renderer);
            return renderer;
        }

        Camera& MakeCamera(const Vector3f& position)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
            m_IDs.push_back(gameObject.GetInstanceID());
            gameObject.GetTransformPtr()->SetPosition(position);
            // Brings the new camera into the render manager's list now, without waiting for the
            // player loop to do it.
            GetRenderManager().AddRemovePendingCameras();
            return *static_cast<Camera*>(gameObject.FindComponentByExactType(Camera::GetTypeStatic()));
        }

        // Valid only for a texture that holds a record: an index of -1 or -2 would turn into a
        // huge size_t. Fetch the record again after a change, as the manager may switch to a copy
        // of the snapshot while a job holds the old one.
        const TextureStreamingTexture& Record(const Texture2D& texture) { return Manager().GetDataForTesting().textures[size_t(texture.GetStreamingIndex())]; }

        // One frame's update, and its job finished, so the results can be read.
        void Frame()
        {
            Manager().Update();
            // The change list this job writes is applied by the next Update, so its effect on the
            // loaded levels cannot show before the following frame.
            Manager().SyncJob();
        }

        TestPlatformCalls m_Platform;
        Recorder m_Recorder;
        GraphicsCaps m_SavedCaps;
        QualitySettings* m_Quality = nullptr;
        Object* m_PreviousQuality = nullptr;
        std::vector<int> m_IDs;
    };
}

TEST_F(TextureStreamingManagerTests, TexturesTakeRecordsWithTheirSizesAndPriority)
{
    Texture2D& plain = MakeTexture(64, false);
    Texture2D& streamed = MakeTexture(256, true, 300);
    EXPECT_EQ(1, Manager().GetStreamedTextureCount());
    // The index has three meanings: 0 and up is a record, -2 is a texture on the non-streamed
    // list, and -1 is one the manager does not hold.
    EXPECT_EQ(-2, plain.GetStreamingIndex());
    ASSERT_EQ(0, streamed.GetStreamingIndex());
    // The non-streamed list counts its whole chain: 64 x 64 RGBA32 and its mips.
    uint64_t plainBytes = 0;
    // Seven levels from 64 down to 1 hold 5461 texels, so 21844 bytes.
    for (int edge = 64; edge >= 1; edge /= 2)
        plainBytes += uint64_t(edge) * edge * 4;
    EXPECT_EQ(plainBytes, Manager().GetNonStreamedMemory());
    const TextureStreamingTexture& record = Record(streamed);
    EXPECT_FLOAT_EQ(65536.0f, record.texelCount);
    // The budget sort key keeps 127 - priority in its top 8 bits; an unclamped 300 would give -173
    // there.
    EXPECT_EQ(127, record.priority); // clamped
    EXPECT_EQ(kStreamingNoForcedMip, record.forcedMip);
    EXPECT_EQ(0, record.LoadedLevel()); // not running: everything is loaded
    uint64_t below = 0;
    // sizes[level] is a running sum: the bytes of that level and all smaller ones. From the 1 x 1
    // end, sizes[8] is 4, sizes[7] is 4 + 16 = 20 and sizes[6] is 20 + 64 = 84.
    for (int level = 8; level >= 0; --level)
    {
        below += uint64_t(256 >> level) * (256 >> level) * 4;
        EXPECT_EQ(below, record.sizes[level]) << level;
    }
    Manager().RemoveTexture(plain);
    EXPECT_EQ(0u, Manager().GetNonStreamedMemory());
    EXPECT_EQ(-1, plain.GetStreamingIndex());
    // A freed record goes to the next texture.
    Manager().RemoveTexture(streamed);
    EXPECT_EQ(-1, streamed.GetStreamingIndex());
    Texture2D& next = MakeTexture(128, true);
    EXPECT_EQ(0, next.GetStreamingIndex());
    EXPECT_FLOAT_EQ(16384.0f, Record(next).texelCount);
    // Running, a texture starts at the larger of the level reduction and the mip limit.
    Level().streamingMipmapsMaxLevelReduction = 3;
    Manager().SetActive(true);
    Manager().SetMemoryBudget(64.0f);
    ASSERT_TRUE(Manager().IsRunning());
    EXPECT_EQ(3, Manager().GetStartMip());
    Texture2D& late = MakeTexture(128, true);
    // A texture added while streaming runs takes the start level at once, before any frame has
    // passed.
    EXPECT_EQ(3, Record(late).LoadedLevel());
    EXPECT_EQ(3, Manager().GetLoadedMip(late));
}

TEST_F(TextureStreamingManagerTests, StoppingLoadsEveryTextureAtTheMipLimitWithinTheRequestCap)
{
    Level().streamingMipmapsMaxFileIORequests = 2;
    Manager().SetActive(true);
    Manager().SetMemoryBudget(64.0f);
    std::vector<Texture2D*> textures;
    for (int i = 0; i < 5; ++i)
        textures.push_back(&MakeTexture(64, true));
    // This test leaves the level reduction at its default, so 2 is the start level that the
    // quality settings give here.
    ASSERT_EQ(2, Record(*textures[0]).LoadedLevel());
    // Both ways of stopping must behave alike: deactivation in the first round, a budget of 0 in
    // the second.
    for (bool byBudget : {false, true})
    {
        if (byBudget)
        {
            // Back to running: the textures drop again when the job's list says so; here they
            // are simply put back at level 2 by the test.
            Manager().SetActive(true);
            Manager().SetMemoryBudget(64.0f);
            for (Texture2D* texture : textures)
            {
                Manager().RemoveTexture(*texture);
                Manager().AddTexture(*texture);
            }
            Manager().SetMemoryBudget(0.0f);
        }
        else
            Manager().SetActive(false);
        // Drops the first round's requests, so that the level check below sees this round's only.
        m_Recorder.requests.clear();
        std::vector<size_t> perFrame;
        for (int frame = 0; frame < 4; ++frame)
        {
            const size_t before = m_Recorder.requests.size();
            Frame();
            perFrame.push_back(m_Recorder.requests.size() - before);
        }
        // Five textures under a cap of 2 take three frames. Each change is reported done at once,
        // so the full cap is free again in the next frame; the final 0 shows that no texture is
        // asked twice.
        EXPECT_EQ(std::vector<size_t>({2, 2, 1, 0}), perFrame) << (byBudget ? "budget 0" : "deactivated");
        for (const auto& request : m_Recorder.requests)
            EXPECT_EQ(0, request.second);
        for (Texture2D* texture : textures)
            EXPECT_EQ(0, Record(*texture).LoadedLevel());
    }
}

TEST_F(TextureStreamingManagerTests, PendingRequestsCountUntilTheTextureReportsItsChangeDone)
{
    Level().streamingMipmapsMaxFileIORequests = 1;
    Manager().SetActive(true);
    Manager().SetMemoryBudget(64.0f);
    Texture2D& first = MakeTexture(64, true);
    Texture2D& second = MakeTexture(64, true);
    Manager().SetActive(false);
    // Entered before the first frame, so the request is in flight from the moment it is made.
    m_Recorder.done[first.GetInstanceID()] = false;
    m_Recorder.done[second.GetInstanceID()] = false;
    Frame();
    ASSERT_EQ(1u, m_Recorder.requests.size());
    EXPECT_EQ(1, Manager().GetPendingRequests());
    // While the first is in flight the cap of 1 is used up.
    Frame();
    Frame();
    EXPECT_EQ(1u, m_Recorder.requests.size());
    EXPECT_EQ(1, Manager().GetPendingRequests());
    // The record keeps its old level while a request is in flight and changes only once the
    // texture reports it done.
    EXPECT_EQ(2, Record(first).LoadedLevel());
    EXPECT_EQ(2, Record(second).LoadedLevel());
    m_Recorder.done[first.GetInstanceID()] = true;
    m_Recorder.done[second.GetInstanceID()] = true;
    Frame();
    // One update both retires the finished request and uses the freed place for the second
    // texture.
    EXPECT_EQ(2u, m_Recorder.requests.size());
    Frame();
    EXPECT_EQ(0, Manager().GetPendingRequests());
    EXPECT_EQ(0, Record(first).LoadedLevel());
    EXPECT_EQ(0, Record(second).LoadedLevel());
    // A texture that refuses leaves nothing pending.
    m_Recorder.accept = false;
    // The budget is still 64, so activation alone makes streaming run again and the third texture
    // starts at level 2.
    Manager().SetActive(true);
    Texture2D& third = MakeTexture(64, true);
    Manager().SetActive(false);
    Frame();
    EXPECT_EQ(0, Manager().GetPendingRequests());
    // A refused request leaves the record at the level that is really loaded.
    EXPECT_EQ(2, Record(third).LoadedLevel());
}

TEST_F(TextureStreamingManagerTests, RenderersAreRefreshedInSlices)
{
    Manager().SetActive(true);
    Manager().SetMemoryBudget(64.0f);
    // Comes after activation and budget because the count is stored only while streaming runs.
    // Five renderers at 2 per frame make three slices.
    Manager().SetRenderersPerFrame(2);
    Texture2D& texture = MakeTexture(64, true);
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 5; ++i)
        renderers.push_back(&MakeRenderer(Vector3f(0, 0, float(i)), {&texture}));
    ASSERT_EQ(5, Manager().GetRendererCount());
    // Moved renderers keep their old bounds until their slice comes round: 0-1, 2-3, 4.
    for (MeshRenderer* renderer : renderers)
        renderer->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, 50));
    // One row per frame, telling which renderers should show their new position after it. The
    // starting depths are 0 to 4, so a center at 50 can only come from a refresh.
    const std::vector<std::vector<bool>> expected = {
        {true, true, false, false, false}, {true, true, true, true, false}, {true, true, true, true, true}};
    for (const std::vector<bool>& moved : expected)
    {
        // Read before the frame, the counter names the slice about to be refreshed: 0, 1, then 2.
        EXPECT_EQ(moved == expected[0] ? 0 : moved == expected[1] ? 1 : 2, Manager().GetSliceCounter());
        Frame();
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            const TextureStreamingRenderer& record = Manager().GetDataForTesting().renderers[size_t(renderers[i]->GetTextureStreamingIndex())];
            EXPECT_EQ(moved[i], record.boundsCenter[2] == 50.0f) << i;
        }
    }
    // After the last slice the counter wraps round to the first.
    EXPECT_EQ(0, Manager().GetSliceCounter());
    // A removed renderer's slot takes the last one.
    Manager().RemoveRenderer(*renderers[1]);
    EXPECT_EQ(-1, renderers[1]->GetTextureStreamingIndex());
    // The last renderer, index 4, moves into the freed slot 1, which keeps the list dense; its own
    // stored index has to follow.
    EXPECT_EQ(1, renderers[4]->GetTextureStreamingIndex());
    EXPECT_EQ(4, Manager().GetRendererCount());
}

TEST_F(TextureStreamingManagerTests, AUsedTextureStartsAtTheReductionUntilACameraSeesIt)
{
    Level().streamingMipmapsMaxLevelReduction = 3;
    Manager().SetActive(true);
    Manager().SetMemoryBudget(64.0f);
    Texture2D& unused = MakeTexture(256, true);
    Texture2D& used = MakeTexture(256, true);
    MakeRenderer(Vector3f(0, 0, 0), {&used});
    Frame();
    Frame();
    // A texture that no renderer uses wants the mip limit, here level 0, whereas one that is used
    // but seen by no camera wants the maximum reduction, 3.
    EXPECT_EQ(0, Manager().GetResultsForTesting().textureResults[size_t(unused.GetStreamingIndex())].wantedMip);
    EXPECT_EQ(3, Manager().GetResultsForTesting().textureResults[size_t(used.GetStreamingIndex())].wantedMip);
    // The totals: both loaded at the start level 3; the unused one wished whole.
    const TextureStreamingTexture& record = Record(used);
    // Both textures are 256 x 256, so one record's sizes serve for both. Level 3 and below take
    // 5460 bytes, so the total is 10920.
    EXPECT_EQ(int64_t(record.sizes[3]) * 2, Manager().GetCurrentTotal());
    // The whole chain takes 349524 bytes, and with the used texture's 5460 the wish is 354984.
    EXPECT_EQ(uint64_t(record.sizes[0]) + record.sizes[3], Manager().GetWishedTotal());
    // A camera inside the renderer's box: distance 0, level 0.
    MakeCamera(Vector3f(0, 0, 0));
    Frame();
    Frame();
    EXPECT_EQ(0, Manager().GetResultsForTesting().textureResults[size_t(used.GetStreamingIndex())].wantedMip);
}

TEST_F(TextureStreamingManagerTests, ARecordReusedAfterItsTextureWentCarriesNoOldWishes)
{
    Level().streamingMipmapsMaxLevelReduction = 7;
    Manager().SetActive(true);
    Manager().SetMemoryBudget(64.0f);
    // One renderer per frame gives each of the two renderers a slice of its own, so the old
    // texture's wish sits in slice 0 alone.
    Manager().SetRenderersPerFrame(1);
    Texture2D& old = MakeTexture(256, true);
    Texture2D& other = MakeTexture(256, true);
    // The old texture's renderer in slice 0, another in slice 1, both seen close up.
    MakeRenderer(Vector3f(0, 0, 0.5f), {&old});
    MakeRenderer(Vector3f(0, 0, 0.5f), {&other});
    MakeCamera(Vector3f(0, 0, 0));
    // Two slices need two frames; four frames run each slice twice.
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    // Kept now, because RemoveTexture sets the texture's own index to -1.
    const int index = old.GetStreamingIndex();
    ASSERT_EQ(0, Manager().GetResultsForTesting().textureResults[size_t(index)].wantedMip);
    // The camera is 0.5 away from the quad's plane, a squared distance of 0.25.
    ASSERT_LT(Manager().GetResultsForTesting().textureResults[size_t(index)].distanceSq, 1.0f);
    // The old texture leaves while its renderer still names its record; the next texture
    // takes the record. Nothing shows the new one, so it wants the mip limit, not level 0.
    Manager().RemoveTexture(old);
    // Removing the texture marks the renderer that used it, so that its texture list is rebuilt
    // before the record's new owner can be taken for the old one.
    EXPECT_NE(0u, Manager().GetDataForTesting().renderers[0].usageCountAndFlags & kStreamingRendererRebuildBit);
    Texture2D& fresh = MakeTexture(256, true);
    ASSERT_EQ(index, fresh.GetStreamingIndex());
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    const TextureStreamingTextureResult& entry = Manager().GetResultsForTesting().textureResults[size_t(index)];
    // The distance is what tells the two apart: the old texture wanted level 0 when seen close up,
    // and an unused one wants level 0 as well. The largest float means that no renderer use was
    // found.
    EXPECT_EQ(std::numeric_limits<float>::max(), entry.distanceSq);
    EXPECT_FALSE(Record(fresh).IsUsedByRenderer());
    EXPECT_EQ(0u, Manager().GetDataForTesting().renderers[0].usageCountAndFlags & kStreamingRendererRebuildBit);
    // The material still names the old texture, but that one has no record any more, so the
    // rebuilt list is empty.
    EXPECT_EQ(0u, Manager().GetDataForTesting().renderers[0].UsageCount());
}
