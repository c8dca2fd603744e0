// The reflection probe manager over the recording device: the probe list and its data records,
// the refresh queues (time slicing, bounces, disabling, the quality switch), the pool of capture
// targets and its release on an active-scene change.
#include "Runtime/Rendering/Probes/ReflectionProbes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Probes/CubemapFiltering.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Probes/ReflectionProbe.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    class ReflectionProbesTests : public RenderTestFixture
    {
    protected:
        ReflectionProbesTests() : m_Jobs(1)
        {
            // The caps are global and changed in place through the reference below, so the copy
            // has to be taken first; the destructor writes it back.
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 2048;
            caps.npotSupport = NPOTSupport::kFull;
            for (uint32_t format : { kFormatRGBA8_UNorm, kFormatRGBA16_SFloat, kFormatD24_UNorm_S8_UInt })
                caps.formatCaps[format] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender | kFormatUsageReadPixels;
            caps.defaultFormat = kFormatRGBA8_UNorm;
            caps.defaultLDRFormat[0] = caps.defaultLDRFormat[1] = kFormatRGBA8_UNorm;
            caps.defaultHDRFormat = kFormatRGBA16_SFloat;
            GraphicsSettings& graphics = *CreateObjectFromCode<GraphicsSettings>();
            m_ObjectIDs.push_back(graphics.GetInstanceID());
            SetManagerBySlot(ManagerContext::kGraphicsSettings, &graphics);
            QualitySettings& quality = *CreateObjectFromCode<QualitySettings>();
            m_ObjectIDs.push_back(quality.GetInstanceID());
            // Every level is switched on, so it doesn't matter which one is current; the test with
            // realtime probes off clears every level in the same way.
            for (QualitySetting& level : quality.GetLevels())
                level.realtimeReflectionProbes = true;
            m_PreviousQuality = GetManagerBySlot(ManagerContext::kQualitySettings);
            SetManagerBySlot(ManagerContext::kQualitySettings, &quality);
            m_Quality = &quality;
            RenderSettings& settings = *CreateObjectFromCode<RenderSettings>();
            m_ObjectIDs.push_back(settings.GetInstanceID());
            m_PreviousSettings = GetManagerBySlot(ManagerContext::kRenderSettings);
            SetManagerBySlot(ManagerContext::kRenderSettings, &settings);
            m_Settings = &settings;
            SetTimeSource(&m_Clock);
        }
        ~ReflectionProbesTests() override
        {
            // The probes' game objects go first, while the manager, the settings slots and the
            // clock they were made under are still in place.
            for (int id : m_MadeIDs)
                GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
            m_MadeIDs.clear();
            Manager().ReleaseUnusedRenderResources(true);
            // The manager's hidden camera is made again when a later test asks for it.
            GameObjectUtility::DestroyObjectFully(&Manager().GetCamera().GetGameObject());
            // The clock is a member of this fixture and dies right after this body, so the global
            // time source must let go of it here.
            SetTimeSource(nullptr);
            SetManagerBySlot(ManagerContext::kQualitySettings, m_PreviousQuality);
            SetManagerBySlot(ManagerContext::kRenderSettings, m_PreviousSettings);
            SetManagerBySlot(ManagerContext::kGraphicsSettings, nullptr);
            // Textures are collected before the caps go back, so those made under the test's caps
            // are handled under the same caps.
            GetRenderBufferManager().GetTextures().GarbageCollect(0);
            GetGraphicsCaps() = m_SavedCaps;
        }
        static ReflectionProbes& Manager() { return *GetReflectionProbes(); }

        // An enabled realtime probe refreshing only on request.
        ReflectionProbe& MakeProbe(const char* name = "Probe", int32_t refresh = ReflectionProbe::kRefreshViaScripting, int32_t slicing = 0)
        {
            // The object is made inactive and activated only after the setters. Activation can
            // itself queue a refresh, depending on the refresh mode, so a mode or slicing set
            // later would miss that decision.
            GameObject& gameObject = GameObjectUtility::CreateGameObject(name, false, "Transform", "ReflectionProbe", nullptr);
            m_MadeIDs.push_back(gameObject.GetInstanceID());
            ReflectionProbe& probe = *static_cast<ReflectionProbe*>(gameObject.FindComponentByExactType(ReflectionProbe::GetTypeStatic()));
            probe.SetMode(ReflectionProbe::kModeRealtime);
            probe.SetRefreshMode(refresh);
            probe.SetTimeSlicingMode(slicing);
            // Size and HDR are the same for every probe made here, which is what lets two of them
            // share one pool record until a test changes the resolution.
            probe.SetResolution(16);
            probe.SetHDR(false);
            gameObject.Activate();
            return probe;
        }
        // One frame: the clock moves on and the manager ticks.
        bool Tick()
        {
            // The clock has to move before the manager ticks. The result is BuiltinUpdate's: true
            // only when a time-sliced finish step ran, not for a full refresh.
            m_Clock.BeginFrame(1.0 / 30.0);
            return Manager().BuiltinUpdate();
        }
        static int Commits(const ReflectionProbe& probe)
        {
            // A probe has no realtime texture before its first capture, and that counts as 0.
            // Tests compare counts to see whether a frame finished a refresh.
            const RenderTexture* texture = probe.GetRealtimeTexture();
            return texture != nullptr ? texture->GetUpdateCount() : 0;
        }
        static std::vector<std::string> Queue()
        {
            std::vector<std::string> steps;
            for (const ReflectionProbeUpdate& update : Manager().GetTimeSlicedUpdates())
                steps.push_back(std::string(update.probe->GetName()) + ":" + std::to_string(update.kind) + "/" + std::to_string(update.faceMask));
            return steps;
        }

        CullingTestJobQueue m_Jobs;
        // The captures blit without the data's blit shader: their errors are not what these
        // tests look at.
        TestLogCapture m_Log;
        GraphicsCaps m_SavedCaps;
        ManualClock m_Clock;
        QualitySettings* m_Quality = nullptr;
        RenderSettings* m_Settings = nullptr;
        Object* m_PreviousQuality = nullptr;
        Object* m_PreviousSettings = nullptr;
    };
}

TEST_F(ReflectionProbesTests, EveryFrameProbesFinishAfterTheirSlicingsStepsAndStartOver)
{
    // All faces at once takes three steps, render, convolve and finish, one a frame: frames 2, 3,
    // 4, then again 5, 6, 7. Individual faces takes six renders plus the two others, eight steps
    // over frames 2 to 9. Without slicing each tick requests and completes a full refresh.
    const struct { int32_t slicing; std::vector<int> finishFrames; } cases[] = {
        // The enable queued a full refresh, run on the first tick; the slices follow from the next.
        { ReflectionProbe::kSliceAllFacesAtOnce, { 1, 4, 7 } },
        { ReflectionProbe::kSliceIndividualFaces, { 1, 9 } },
        { ReflectionProbe::kSliceNone, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
    };
    for (const auto& c : cases)
    {
        ReflectionProbe& probe = MakeProbe("Probe", ReflectionProbe::kRefreshEveryFrame, c.slicing);
        std::vector<int> finished;
        // The count before the first tick is the baseline; each later frame is compared with the
        // one before it, so a refresh is recorded only on the frame that completed it.
        int commits = Commits(probe);
        for (int frame = 1; frame <= 9; ++frame)
        {
            const bool sliced = Tick();
            if (Commits(probe) != commits)
                finished.push_back(frame);
            // Only a time-sliced finish step reports.
            EXPECT_EQ(sliced, Commits(probe) != commits && frame != 1 && c.slicing != ReflectionProbe::kSliceNone) << frame;
            commits = Commits(probe);
        }
        EXPECT_EQ(c.finishFrames, finished) << "slicing " << c.slicing;
        EXPECT_TRUE(probe.IsRealtimeTextureValid());
        EXPECT_EQ(probe.GetRealtimeTexture()->GetInstanceID(), probe.GetTexture());
        // The cases share one queue that runs one step a frame. The first case ends with its third
        // round's finish step still queued (frames 8 and 9 ran the render and convolve steps);
        // disabling the probe drops it, so it can't take a frame from the next case.
        probe.SetEnabled(false);
    }
}

TEST_F(ReflectionProbesTests, RequestsQueueTheirStepsAndDisablingDropsOnlyThatProbes)
{
    ReflectionProbe& a = MakeProbe("A");
    ReflectionProbe& b = MakeProbe("B");
    // The result is the frame count at the request, 0 because the clock has not begun a frame yet.
    EXPECT_EQ(0, Manager().RenderProbe(a, ReflectionProbe::kSliceIndividualFaces, 0, false));
    Manager().RenderProbe(b, ReflectionProbe::kSliceAllFacesAtOnce, 0, false);
    // Individual faces gives one render step per bit, 1 to 32, then convolve and finish over all
    // six (63). B's steps wait behind all eight of A's, as the queue isn't interleaved between
    // probes.
    const std::vector<std::string> both = { "A:0/1", "A:0/2", "A:0/4", "A:0/8", "A:0/16", "A:0/32", "A:1/63", "A:2/63", "B:0/63", "B:1/63", "B:2/63" };
    EXPECT_EQ(both, Queue());
    // A pending refresh is not queued again unless forced.
    m_Clock.BeginFrame(1.0 / 30.0);
    // The clock has moved on by now, so 0 is the stored frame of the first request and not the
    // current one.
    EXPECT_EQ(0, Manager().RenderProbe(b, ReflectionProbe::kSliceAllFacesAtOnce, 0, false));
    EXPECT_EQ(both, Queue());
    a.SetEnabled(false);
    // A's steps are taken from the front and B's keep their order.
    EXPECT_EQ((std::vector<std::string>{ "B:0/63", "B:1/63", "B:2/63" }), Queue());
    EXPECT_EQ(-1, a.GetDataIndex());

    // A disabled probe's request warns and schedules nothing.
    const size_t logged = m_Log.Count();
    // Force is on, so a pending refresh can't be what stops this request; only the disabled state
    // can. No slicing would put it in the immediate queue, which is why that queue is checked
    // below.
    Manager().RenderProbe(a, ReflectionProbe::kSliceNone, 0, true);
    // Asserted, not just expected, because the next line reads the last message and needs one to
    // exist.
    ASSERT_EQ(logged + 1, m_Log.Count());
    EXPECT_EQ("Attempting to update a disabled Reflection Probe. Action will be ignored.", m_Log.Messages().back());
    EXPECT_TRUE(Manager().GetImmediateUpdates().empty());
}

TEST_F(ReflectionProbesTests, AFullRefreshRunsOncePerBounceInOneTick)
{
    for (int bounces : { 1, 3 })
    {
        m_Settings->SetReflectionBounces(bounces);
        // A new probe for each bounce count starts its commit count at 0, so the total after the
        // tick is that of this refresh alone.
        ReflectionProbe& probe = MakeProbe();
        Manager().RenderProbe(probe, ReflectionProbe::kSliceNone, 0, false);
        // Asked twice, queued once.
        Manager().ScheduleUpdate(ReflectionProbeUpdate::kFullRefresh, probe, 63);
        // The second request went straight to ScheduleUpdate, past RenderProbe's pending check, so
        // the single entry shows that the queue itself turns away a duplicate.
        EXPECT_EQ(1u, Manager().GetImmediateUpdates().size());
        Tick();
        // One queued refresh commits once per bounce: with 3 bounces the single entry raises the
        // count by 3 within one tick.
        EXPECT_EQ(bounces, Commits(probe)) << bounces;
        EXPECT_FALSE(probe.IsRefreshPending());
        probe.SetEnabled(false);
    }
}

TEST_F(ReflectionProbesTests, WithOneBounceTheOtherProbesEntriesAreBackAfterTheCapture)
{
    Cubemap& baked = *CreateObjectFromCode<Cubemap>();
    m_ObjectIDs.push_back(baked.GetInstanceID());
    ReflectionProbe& other = MakeProbe("Other");
    other.SetMode(ReflectionProbe::kModeBaked);
    PPtr<Texture> reference;
    reference.SetInstanceID(baked.GetInstanceID());
    other.SetBakedTexture(reference);
    ReflectionProbe& probe = MakeProbe();
    // The data index and record exist only after a rebuild, so this must come before the lookup.
    Manager().UpdateProbeData();
    const ReflectionProbeData& entry = Manager().GetProbeData()[size_t(other.GetDataIndex())];
    EXPECT_EQ(baked.GetTextureID(), entry.textureID);
    EXPECT_EQ(baked.GetInstanceID(), entry.textureInstanceID);
    // Slicing all faces leaves convolve and finish for later frames, so the one tick below runs
    // just the render step. The other probe's entry must be back by the end of that step, not only
    // when the refresh finishes.
    Manager().RenderProbe(probe, ReflectionProbe::kSliceAllFacesAtOnce, 0, false);
    Tick();
    // Index and record are looked up again, since the tick rebuilds the data and the reference
    // taken before it may no longer be valid.
    EXPECT_EQ(baked.GetTextureID(), Manager().GetProbeData()[size_t(other.GetDataIndex())].textureID);
}

TEST_F(ReflectionProbesTests, WithRealtimeProbesOffNothingRunsAndTheQueuesKeepTheirSteps)
{
    for (QualitySetting& level : m_Quality->GetLevels())
        level.realtimeReflectionProbes = false;
    ReflectionProbe& probe = MakeProbe();
    Manager().RenderProbe(probe, ReflectionProbe::kSliceAllFacesAtOnce, 0, false);
    EXPECT_FALSE(Tick());
    EXPECT_FALSE(Tick());
    // Render, convolve and finish are all still there after two ticks: switching the setting off
    // pauses the queue and doesn't empty it.
    EXPECT_EQ(3u, Manager().GetTimeSlicedUpdates().size());
    // The stored setting starts at -1, so 0 shows that a tick has read it as off.
    EXPECT_EQ(0, Manager().GetRealtimeProbesSetting());
    EXPECT_EQ(0, Commits(probe));
}

TEST_F(ReflectionProbesTests, EqualProbesShareOnePoolRecordAndASceneChangeFreesTheUnused)
{
    ReflectionProbe& a = MakeProbe("A");
    ReflectionProbe& b = MakeProbe("B");
    Manager().RenderProbe(a, ReflectionProbe::kSliceNone, 0, false);
    Tick();
    ASSERT_EQ(1u, Manager().GetRenderResources().size());
    // A full refresh gives its record back within the same tick, which is what lets B take it
    // below.
    EXPECT_TRUE(Manager().GetRenderResources()[0]->free);
    Manager().RenderProbe(b, ReflectionProbe::kSliceNone, 0, false);
    Tick();
    // Still one record: B has the same size and HDR setting as A, so its key matches the free
    // record.
    EXPECT_EQ(1u, Manager().GetRenderResources().size());
    EXPECT_EQ(1, Commits(b));

    // A probe of another size gets a record of its own; while it is in use the scene change
    // keeps it and destroys the free one with its targets.
    b.SetResolution(32);
    Manager().RenderProbe(b, ReflectionProbe::kSliceAllFacesAtOnce, 0, false);
    // Only the render step has run, so B's new record is still held by the unfinished refresh when
    // the scene changes.
    Tick();
    ASSERT_EQ(2u, Manager().GetRenderResources().size());
    // The ID is read now because the record itself is gone after the callback; looking the ID up
    // later tells whether the target was destroyed too.
    const int32_t freeCapture = Manager().GetRenderResources()[0]->capture.GetInstanceID();
    GlobalCallbacks::Get().ActiveSceneChanged().Invoke(nullptr, nullptr);
    ASSERT_EQ(1u, Manager().GetRenderResources().size());
    EXPECT_FALSE(Manager().GetRenderResources()[0]->free);
    EXPECT_EQ(nullptr, Object::IDToPointer(freeCapture));
    // These two ticks run the convolve and finish steps that were left. Their commit adds to the
    // one from B's earlier full refresh, giving 2, and the record is freed again.
    Tick();
    Tick();
    EXPECT_EQ(2, Commits(b));
    EXPECT_TRUE(Manager().GetRenderResources()[0]->free);
}

TEST_F(ReflectionProbesTests, OnlyCubeProbesGetDataRecords)
{
    ReflectionProbe& cube = MakeProbe("Cube");
    ReflectionProbe& card = MakeProbe("Card");
    card.SetProbeType(ReflectionProbe::kTypeCard);
    cube.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    cube.SetImportance(4);
    cube.SetBoxProjection(true);
    Manager().UpdateProbeData();
    ASSERT_EQ(1u, Manager().GetProbeData().size());
    EXPECT_EQ(0, cube.GetDataIndex());
    // The card is enabled and known to the manager but takes no place in the arrays, so -1 must
    // not be used as an index.
    EXPECT_EQ(-1, card.GetDataIndex());
    const ReflectionProbeData& data = Manager().GetProbeData()[0];
    EXPECT_EQ(cube.GetInstanceID(), data.probeInstanceID);
    EXPECT_EQ(4, data.importance);
    EXPECT_TRUE(data.boxProjection);
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), data.probeMatrix.GetPosition());
    // The box is centred on the probe's position, as no box offset was set. Boxes and records
    // share the same index.
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), Manager().GetProbeBoxes()[0].GetCenter());
    // Nothing to show yet: the black cube.
    EXPECT_EQ(GetBlackCubeTextureID(), data.textureID);
    EXPECT_EQ(0, data.textureInstanceID);

    // A card is still captured, into a 2-D texture.
    Manager().RenderProbe(card, ReflectionProbe::kSliceNone, 0, false);
    Tick();
    ASSERT_NE(nullptr, card.GetRealtimeTexture());
    EXPECT_EQ(kRTDimension2D, card.GetRealtimeTexture()->GetDimension());
    // Capturing the card leaves the records as they were: it can be refreshed without ever being
    // seen by culling or blending.
    EXPECT_EQ(1u, Manager().GetProbeData().size());
}

TEST_F(ReflectionProbesTests, TheCaptureCameraIsHiddenDisabledAndOfTheReflectionKind)
{
    Camera& camera = Manager().GetCamera();
    EXPECT_STREQ("Reflection Probes Camera", camera.GetName());
    EXPECT_EQ(61u, camera.GetGameObject().GetHideFlags());
    EXPECT_FALSE(camera.GetEnabled());
    EXPECT_EQ(16, camera.GetCameraType());
    // Addresses are compared: a second call must hand back the same camera, not make another.
    EXPECT_EQ(&camera, &Manager().GetCamera());
}

TEST_F(ReflectionProbesTests, TheDefaultReflectionFillsBothDefaultRecords)
{
    Cubemap& sky = *CreateObjectFromCode<Cubemap>();
    m_ObjectIDs.push_back(sky.GetInstanceID());
    Manager().SetDefaultReflection(sky.GetInstanceID(), 0.5f);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(sky.GetTextureID(), Manager().GetDefaultData()[i].data.textureID);
        EXPECT_EQ(Manager().GetDefaultTextureHDRDecodeValues(&sky), Manager().GetDefaultData()[i].data.hdrDecodeValues);
        // The default box has no limits, so the default reflection applies wherever no probe does.
        EXPECT_TRUE(std::isinf(Manager().GetDefaultData()[i].bounds.GetExtent().x));
    }
    // Texture 0 and intensity 1 are also the manager's starting values, so the shared manager
    // isn't left holding this test's cubemap.
    Manager().SetDefaultReflection(0, 1.0f);
    EXPECT_EQ(GetBlackCubeTextureID(), Manager().GetDefaultData()[0].data.textureID);
}

TEST_F(ReflectionProbesTests, AnOnAwakeProbeRefreshesOnceAtItsAwake)
{
    // The activation's awake queues the refresh; another awake does not queue a second.
    ReflectionProbe& probe = MakeProbe("OnAwake", ReflectionProbe::kRefreshOnAwake);
    probe.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The refresh waits in the immediate queue, so nothing has been captured before the first
    // tick.
    ASSERT_EQ(1u, Manager().GetImmediateUpdates().size()) << "one full refresh a probe";
    EXPECT_TRUE(probe.IsRefreshPending());
    // Without a global illumination manager nothing holds it back.
    Tick();
    EXPECT_EQ(1, Commits(probe));
    Tick();
    EXPECT_EQ(1, Commits(probe)) << "not every frame";
    EXPECT_FALSE(probe.IsRefreshPending());
}
