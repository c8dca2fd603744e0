/*
 * Follows albedo and emission of one file-loaded system along their whole way: from the render
 * queue through readbacks into the system's images, on to the apply queue and from there into the
 * kit. The tests enter this path at different points, filling a queue or a readback record by
 * hand, and check what is left in the queues, the records and the log. Kit commands run
 * asynchronously, so the kit system's state is read only after FlushAndWait. The recording device
 * stands in for a GPU and lets a test choose how long readbacks stay in flight.
 */
#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"

#include "Runtime/GI/AlbedoRenderer.h"
#include "Runtime/GI/Enlighten/AlbedoRenderQueue.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/FloatConversion.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/Materials.h"
#include "Platform/Enlighten/Systems.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/EnlightenTestSupport.h"
#include "Runtime/GI/GIFilesTestSupport.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr int32_t kRenderer = 4242;

    // The file tests' two-point system drawn by renderer 4242 (no object: nothing draws here).
    class FastAlbedoUpdatesTests : public TextureTestFixture
    {
    protected:
        void SetUp() override
        {
            TextureTestFixture::SetUp();
            CreateFileSystem();
            AllowSampledTextures();
            m_Settings = Make<LightmapSettings>();
            // SetRendererEmissiveColorFast takes no settings but fetches them as the registered
            // manager, so they must be in the slot as well as in the fixture.
            SetManagerBySlot(ManagerContext::kLightmapSettings, m_Settings);
            m_Manager = EnlightenTest::MakeFileSystemManager(*m_Settings, m_Scratch / "Data", m_System, kRenderer);
            // A fatal failure in SetUp keeps the test body from running, so the tests can use
            // m_Manager without a check of their own.
            ASSERT_NE(nullptr, m_Manager);
        }
        void TearDown() override
        {
            // The manager goes first, while the settings and the file system it was made over
            // still exist. The slot is then cleared so that it does not point at this test's
            // settings afterwards.
            m_Manager.reset();
            SetManagerBySlot(ManagerContext::kLightmapSettings, nullptr);
            ReleaseFileSystem();
            TextureTestFixture::TearDown();
        }

        ScratchFolder m_Scratch;
        // Kit GUID and radiosity hash of the system at once, which is why the same value is used
        // below for the registry, the queues and the kit.
        const Hash128 m_System = GIFilesTest::MakeHash(0x3a, 0x07);
        LightmapSettings* m_Settings = nullptr;
        std::unique_ptr<EnlightenRuntimeManager> m_Manager;
    };
}

TEST_F(FastAlbedoUpdatesTests, AnEmissionColourReachesTheKitLinearAndQueuesItsSystemsApply)
{
    RadiosityData* data = m_Manager->GetRegistry().FindRadiosityData(m_System);
    ASSERT_NE(nullptr, data);
    // The gamma value 0.5 is ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.21404 in linear space, the number
    // expected in each channel below.
    ASSERT_TRUE(SetRendererEmissiveColorFast(*m_Manager, kRenderer, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.7f)));
    EXPECT_TRUE(m_Manager->GetSystems().GetAlbedoApplyQueue().Contains(m_System));
    // The apply queue has not run yet, so this looks at the buffer in the registry's data, which
    // the call has rebuilt itself, and not at the kit.
    const Enlighten::PointColour* colours = Enlighten::GetPointColours(data->GetEmissiveBuffer()->header);
    for (int point = 0; point < 2; ++point)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(0.2140411f, colours[point].rgb[c], 1e-5f) << point << " " << c;
    // The mapping has no entry for 4243, so the call ends before it touches any material.
    EXPECT_FALSE(SetRendererEmissiveColorFast(*m_Manager, kRenderer + 1, ColorRGBAf(1, 1, 1, 1))) << "a renderer of no system";
}

TEST_F(FastAlbedoUpdatesTests, AppliedBuffersReachTheSystemAndTheQueueEmpties)
{
    m_Manager->GetSystems().GetAlbedoApplyQueue().Add(m_System);
    TestLogCapture log;
    // The budget cannot get in the way of a single entry, since the time is checked only after an
    // entry was handled.
    ApplyAlbedoQueue(*m_Manager, 8);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(m_Manager->GetSystems().GetAlbedoApplyQueue().empty());
    // The queue is empty as soon as the command is enqueued; the system sees the buffers only when
    // the kit has run it.
    m_Manager->FindUpdateManager()->FlushAndWait();
    Enlighten::CpuSystem* system = m_Manager->GetKitSystem(m_System);
    ASSERT_NE(nullptr, system);
    // The change flag shows that the command arrived at this very system.
    EXPECT_NE(0u, system->GetChangeFlags() & Enlighten::kAlbedoChanged);
}

// The entry ahead of a live system in the queue: reported each frame, it stays queued while the
// system behind it is applied in the first frame.
TEST_F(FastAlbedoUpdatesTests, AnEntryWhoseDataIsGoneIsReportedOnceAFrameAndHoldsNoEntryBehindIt)
{
    const Hash128 gone = GIFilesTest::MakeHash(0x01, 0x01);
    SortedHashArray<>& queue = m_Manager->GetSystems().GetAlbedoApplyQueue();
    queue.Add(m_System);
    queue.Add(gone);
    // Sorted by hand because the next line reads the front entry, and Add alone is not relied on
    // to keep the order.
    queue.Sort();
    ASSERT_EQ(gone, queue[0]);
    TestLogCapture log;
    // The large budget makes sure that time does not end the walk before it reaches the second
    // entry.
    ApplyAlbedoQueue(*m_Manager, 1000);
    EXPECT_FALSE(queue.Contains(m_System)) << "applied behind the failing entry";
    m_Manager->FindUpdateManager()->FlushAndWait();
    EXPECT_NE(0u, m_Manager->GetKitSystem(m_System)->GetChangeFlags() & Enlighten::kAlbedoChanged);
    // Two more frames after the first, in which the missing entry is alone in the queue: three
    // frames with two errors each make the 6 below.
    for (int frame = 1; frame < 3; ++frame)
        ApplyAlbedoQueue(*m_Manager, 1000);
    ASSERT_EQ(6u, log.Errors().size()) << "each frame: the missing data, then the failed update";
    EXPECT_NE(std::string::npos, log.Errors()[0].find("Failed to apply albedo. SystemCoreData"));
    EXPECT_NE(std::string::npos, log.Errors()[1].find("Failed to issue albedo update."));
    EXPECT_TRUE(queue.Contains(gone));
}

TEST_F(FastAlbedoUpdatesTests, TheDebugViewStartsEmptyAndStepsAroundTheRendererList)
{
    GIDebugViewRecord record;
    DrawGIDebugView(record, m_Manager.get(), 0.0);
    EXPECT_EQ(nullptr, record.texture) << "no renderer: nothing drawn";

    dynamic_array<GIDebugRenderer> renderers(kMemTempAlloc);
    BuildGIDebugRendererList(renderers);
    // The fixture's mapping names one renderer, so the list has one entry, although no object with
    // that id exists.
    ASSERT_EQ(1u, renderers.size());
    EXPECT_EQ(kRenderer, renderers[0].renderer);
    EXPECT_EQ(m_System, renderers[0].systemGuid);

    renderers.clear();
    for (int i = 0; i < 3; ++i)
        renderers.push_back({0, Hash128()});
    // Starts on the last of three entries: one step on wraps to 0, one step back from there wraps
    // to 2, and 2 + 7 = 9 lands on 0 again, so a step longer than the list stays in range too.
    record.index = 2;
    SelectNextGIDebugRenderer(record, 1, renderers);
    EXPECT_EQ(0, record.index);
    SelectNextGIDebugRenderer(record, -1, renderers);
    EXPECT_EQ(2, record.index);
    SelectNextGIDebugRenderer(record, 7, renderers);
    EXPECT_EQ(0, record.index);
    EXPECT_EQ(0, record.renderer) << "the entries name no live renderer";
}

// The recording device is the null device (renderer 4): the albedo render and its readback
// refuse with the message, and either path drops the entry rather than fail it every frame.
TEST_F(FastAlbedoUpdatesTests, WithoutARenderingDeviceTheAlbedoRenderRefusesAndEitherPathDropsTheEntry)
{
    const std::string refusal = "Error: Global Illumination requires a graphics device to render albedo.";
    dynamic_array<MetaPassObject> none(kMemTempAlloc);
    uint32_t texel = 0;
    MetaPassReadback readback;
    {
        // The capture ends with this block, so the errors of the two direct calls are not counted
        // by the captures in the loop below.
        TestLogCapture log;
        EXPECT_FALSE(RenderAlbedo(1, 1, none, &texel, 0, 0, 0, false, nullptr));
        EXPECT_FALSE(RequestAlbedoReadback(1, 1, none, 0, readback));
        ASSERT_EQ(2u, log.Errors().size());
        for (const std::string& error : log.Errors())
            EXPECT_NE(std::string::npos, error.find(refusal));
    }
    // The refusal comes before a target is made, so there is no texture to release.
    EXPECT_EQ(nullptr, readback.albedoTexture);

    const EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
    SortedHashArray<>& queue = m_Manager->GetSystems().GetAlbedoRenderQueue();
    for (bool gpu : {false, true})
    {
        SCOPED_TRACE(gpu ? "GPU path" : "CPU path");
        // This capability decides which path the run takes; with it the readback is requested,
        // without it the albedo is rendered and read at once.
        GetGraphicsCaps().hasAsyncGPUReadback = gpu;
        // A new system enters this queue by itself, and the first round drops the entry. Clearing
        // and adding starts both rounds with exactly one.
        queue.Clear();
        queue.Add(m_System);
        TestLogCapture log;
        EXPECT_TRUE(RunAlbedoRenderQueue(*m_Manager, 1000, mapping));
        EXPECT_FALSE(queue.Contains(m_System));
        EXPECT_EQ(0u, m_Manager->GetAlbedoReadbacks().size());
        // A dropped entry must not reach the apply queue, as no new images were made for it.
        EXPECT_TRUE(m_Manager->GetSystems().GetAlbedoApplyQueue().empty());
        ASSERT_EQ(1u, log.Errors().size());
        EXPECT_NE(std::string::npos, log.Errors()[0].find(refusal));
    }
}

// The GPU path over readbacks the recording device completes (from textures it holds, standing
// in for the meta pass's targets): the first frame finds them in flight, a later one copies them
// into the system's images, reduced to its albedo size, queues the apply and drops the record.
TEST_F(FastAlbedoUpdatesTests, GPUReadbacksAreCopiedIntoTheSystemsImagesOnceBothFinished)
{
    GetGraphicsCaps().hasAsyncGPUReadback = true;
    // The textures below are twice the size of the system's images, whatever that is, so their
    // sides need not be powers of two.
    GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
    // With a latency of 1 the readbacks are still in flight in the first run and finished in the
    // second.
    m_Device.SetAsyncReadbackLatency(1);
    RadiosityData* data = m_Manager->GetRegistry().FindRadiosityData(m_System);
    ASSERT_NE(nullptr, data);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(data->GetAlbedoTextureSize(width, height));
    Texture2D* albedo = Make<Texture2D>();
    Texture2D* emission = Make<Texture2D>();
    ASSERT_TRUE(albedo->InitTexture(width * 2, height * 2, kTexFormatRGBA8, 0, 1, 1, nullptr));
    ASSERT_TRUE(emission->InitTexture(width * 2, height * 2, kTexFormatRGBA16Float, 0, 1, 1, nullptr));
    // Counts the texels of the doubled textures, four for each texel of the system's image: an
    // image of 4 × 4 gives 64, so 256 bytes of albedo and 512 of emission.
    const size_t texels = size_t(width) * size_t(height) * 4;
    uint8_t* albedoTexels = albedo->GetSharedTextureData()->GetData();
    // One colour throughout, so reducing the image gives back the same bytes and the comparison
    // below can be exact.
    for (size_t i = 0; i < texels; ++i)
        std::memcpy(albedoTexels + i * 4, std::array<uint8_t, 4>{200, 100, 50, 255}.data(), 4);
    uint16_t* emissionTexels = reinterpret_cast<uint16_t*>(emission->GetSharedTextureData()->GetData());
    // Every fourth half is alpha and gets 1, the others 0.5. Both values are exact in half
    // precision, which allows EXPECT_EQ after the round trip.
    for (size_t i = 0; i < texels * 4; ++i)
        emissionTexels[i] = FloatToHalf(i % 4 == 3 ? 1.0f : 0.5f);
    // The readback copies what the device holds, so the texels written above have to be uploaded
    // before it is requested.
    albedo->UploadTexture();
    emission->UploadTexture();

    // Created under the system's hash, this record is the one the run finds for the queue entry,
    // so it polls these readbacks and requests none of its own.
    AlbedoReadbackRecord* record = m_Manager->GetAlbedoReadbacks().Create(m_System);
    // Albedo takes 4 bytes a texel and emission 8, the sizes of RGBA8 and RGBA16Float.
    record->albedo.Init(uint32_t(texels * 4), false);
    record->emission.Init(uint32_t(texels * 8), false);
    ASSERT_EQ(kReadbackStatusInFlight, record->albedo.RequestTextureWhole(albedo, 0));
    ASSERT_EQ(kReadbackStatusInFlight, record->emission.RequestTextureWhole(emission, 0));
    SortedHashArray<>& queue = m_Manager->GetSystems().GetAlbedoRenderQueue();
    queue.Clear();
    queue.Add(m_System);
    TestLogCapture log;
    const EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
    // True although the entry stays: it tells that the run got through the queue within its
    // budget, not that each system was finished.
    EXPECT_TRUE(RunAlbedoRenderQueue(*m_Manager, 1000, mapping));
    EXPECT_TRUE(queue.Contains(m_System)) << "in flight";
    // Both readbacks are done now, so this run copies them, removes the entry and its record and
    // hands the system to the apply queue.
    EXPECT_TRUE(RunAlbedoRenderQueue(*m_Manager, 1000, mapping));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(0u, m_Manager->GetAlbedoReadbacks().size());
    EXPECT_TRUE(m_Manager->GetSystems().GetAlbedoApplyQueue().Contains(m_System));
    // Walks the system's own size, not that of the source textures; an albedo texel has 4 bytes,
    // an emission texel 4 halves.
    for (int32_t i = 0; i < width * height; ++i)
    {
        EXPECT_EQ(0, std::memcmp(std::array<uint8_t, 4>{200, 100, 50, 255}.data(), data->GetAlbedoTextureData() + i * 4, 4)) << i;
        const uint16_t* half = reinterpret_cast<const uint16_t*>(data->GetEmissionTextureData()) + i * 4;
        EXPECT_EQ(0.5f, HalfToFloat(half[0])) << i;
        EXPECT_EQ(1.0f, HalfToFloat(half[3])) << i;
    }
}

// A readback the device fails (the texture's pixels never reached it) ends the system's record:
// reported, not applied, and not polled again every frame.
TEST_F(FastAlbedoUpdatesTests, AFailedGPUReadbackEndsTheSystemsRecordWithoutAnApply)
{
    GetGraphicsCaps().hasAsyncGPUReadback = true;
    // With no latency the failure is known at the first poll, so a single run is enough to see it.
    m_Device.SetAsyncReadbackLatency(0);
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA8, 0, 1, 1, nullptr));
    AlbedoReadbackRecord* record = m_Manager->GetAlbedoReadbacks().Create(m_System);
    // 2 × 2 texels of 4 bytes make 16. Both readbacks can share one texture, as no contents are
    // ever compared.
    record->albedo.Init(16, false);
    record->emission.Init(16, false);
    ASSERT_EQ(kReadbackStatusInFlight, record->albedo.RequestTextureWhole(texture, 0));
    ASSERT_EQ(kReadbackStatusInFlight, record->emission.RequestTextureWhole(texture, 0));
    SortedHashArray<>& queue = m_Manager->GetSystems().GetAlbedoRenderQueue();
    queue.Clear();
    queue.Add(m_System);
    TestLogCapture log;
    EXPECT_TRUE(RunAlbedoRenderQueue(*m_Manager, 1000, m_Settings->GetEnlightenSceneMapping()));
    EXPECT_FALSE(queue.Contains(m_System));
    EXPECT_EQ(0u, m_Manager->GetAlbedoReadbacks().size());
    EXPECT_TRUE(m_Manager->GetSystems().GetAlbedoApplyQueue().empty());
    // Two readbacks failed, but the system is reported once.
    ASSERT_EQ(1u, log.Errors().size());
    EXPECT_NE(std::string::npos, log.Errors()[0].find("GI albedo readback of system")) << log.Errors()[0];
}

// Albedo catches up first: a frame whose render queue did not finish in the budget stops there,
// unless four such runs were counted before and the queue did not shrink; then that frame goes
// on to solve and the count starts again. Here the queue never shrinks (the system's readbacks
// stay in flight) and a budget of 0 ends every run after its first entry.
TEST_F(FastAlbedoUpdatesTests, AFrameWhoseAlbedoRunIsCutShortStopsUntilFourRunsWereCutShortInARow)
{
    GetGraphicsCaps().hasAsyncGPUReadback = true;
    m_Settings->GetGISettingsForWriting().unstoredInteger = 0;
    // Far more than the ten frames below, so the readbacks never finish and the entry never leaves
    // the queue.
    m_Device.SetAsyncReadbackLatency(1000);
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA8, 0, 1, 1, nullptr));
    // Uploaded so that the readbacks stay in flight; a failed one would end the record and empty
    // the queue.
    texture->UploadTexture();
    AlbedoReadbackRecord* record = m_Manager->GetAlbedoReadbacks().Create(m_System);
    record->albedo.Init(16, false);
    record->emission.Init(16, false);
    ASSERT_EQ(kReadbackStatusInFlight, record->albedo.RequestTextureWhole(texture, 0));
    ASSERT_EQ(kReadbackStatusInFlight, record->emission.RequestTextureWhole(texture, 0));
    m_Manager->GetSystems().GetAlbedoRenderQueue().Add(m_System);
    TestLogCapture log;
    // Holds the running total of update passes after each frame; a frame that stops after the
    // albedo run repeats the number before it.
    std::vector<uint64_t> passes;
    for (int frame = 1; frame <= 10; ++frame)
    {
        m_Manager->Update();
        passes.push_back(m_Manager->GetUpdatePassCount());
    }
    // Frames 1 to 4 are cut short and counted, frame 5 goes on to solve and starts the count
    // again, frames 6 to 9 stop once more and frame 10 solves: passes at 5 and 10.
    EXPECT_EQ((std::vector<uint64_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2}), passes);
    EXPECT_TRUE(m_Manager->GetSystems().GetAlbedoRenderQueue().Contains(m_System));
}
