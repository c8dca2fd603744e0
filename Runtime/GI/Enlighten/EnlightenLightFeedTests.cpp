/*
 * Drives the light feed against a kit that records what it is sent, then checks both the commands
 * that went out and the state the kit ends up in. Commands are counted when they are queued, while
 * Lights and HasEnvironment let the queue run first, so the two views can be compared. Tests that
 * render a sky put their own RenderSettings into the manager slot and empty the slot at the end.
 * The sky hashes are arbitrary small numbers, because the feed is only expected to compare them.
 */
#include "Runtime/GI/Enlighten/EnlightenLightFeed.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Lights/RealtimeGILightRecord.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/KitGuid.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/Texture/TextureTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace
{
    // The kit without a thread group: what it was sent by command kind, and the lights and
    // environment it holds once its queue ran.
    class RecordingKit final : public HLRTManager
    {
    public:
        RecordingKit() : HLRTManager(Enlighten::UpdateManagerProperties()) {}
        // Matches part of the name because typeid names are implementation-defined and may be
        // mangled. The count runs over the kit's whole life, so a test expects running totals: 1
        // after the first send, 2 after the second.
        size_t Count(const std::string& kind) const
        {
            size_t count = 0;
            for (const std::string& sent : m_Sent)
                count += sent.find(kind) != std::string::npos;
            return count;
        }
        // The keys of the lights the kit really holds. Without the flush, additions and removals
        // still in the queue would be missed.
        std::vector<Hash128> Lights()
        {
            FlushAndWait();
            std::vector<Hash128> guids;
            for (size_t i = 0; i < m_Lights.Size(); ++i)
                guids.push_back(KitGuidToHash(m_Lights[i].guid));
            return guids;
        }
        bool HasEnvironment()
        {
            FlushAndWait();
            return m_HasEnvironment;
        }
        std::vector<std::string> m_Sent;

    protected:
        // The name is recorded before the command is passed on, so nothing here touches it once
        // the base class has it.
        void EnqueueOwned(Enlighten::Command* command) override
        {
            m_Sent.push_back(typeid(*command).name());
            HLRTManager::EnqueueOwned(command);
        }
    };

    // Holds one feed and one recording kit per test, with the lights made for it. The falloff
    // source is shared by the whole process, so it is saved in SetUp and put back in TearDown.
    class EnlightenLightFeedTests : public TextureTestFixture
    {
    protected:
        // Lights made here hold no falloff table of their own, whatever manager runs.
        void SetUp() override
        {
            TextureTestFixture::SetUp();
            m_Source = GetRealtimeGIFalloffSource();
            SetRealtimeGIFalloffSource(nullptr);
        }
        void TearDown() override
        {
            SetRealtimeGIFalloffSource(m_Source);
            // Empties the queue before the lights go, so that no waiting command runs after their
            // release.
            m_Kit.FlushAndWait();
            for (SharedLightData* light : m_Lights)
                light->Release();
            TextureTestFixture::TearDown();
        }
        // The returned reference stays valid until TearDown, which gives up the fixture's hold on
        // the light. Element 12 of the matrix is the x translation, so lights with different x get
        // different keys.
        SharedLightData& MakeLight(int32_t type, float x = 0.0f)
        {
            SharedLightData* light = SharedLightData::Create(kMemDefault);
            light->m_Type = type;
            light->m_LocalToWorld.m_Data[12] = x;
            m_Lights.push_back(light);
            return *light;
        }
        // One frame of the feed. AddFrameLights must come first, since UpdateLights compares what
        // was sent with the list it leaves. Passing false for realtimeGI keeps the scene's own
        // lights out, so the counts depend on the given lights alone; an empty list removes
        // everything.
        void Frame(std::initializer_list<const SharedLightData*> lights)
        {
            const std::vector<const SharedLightData*> list(lights);
            m_Feed.AddFrameLights(list.data(), list.size(), m_Falloff);
            m_Feed.UpdateLights(m_Kit, false, m_Falloff);
        }

        RealtimeGIFalloffSource* m_Source = nullptr;
        // Records point into this table rather than copying it. It is declared before the kit and
        // the feed, so it is destroyed after both.
        float m_Falloff[16] = {};
        RecordingKit m_Kit;
        EnlightenLightFeed m_Feed;
        std::vector<SharedLightData*> m_Lights;
    };

    const char* const kPointCommand = "PointLight";
}

TEST_F(EnlightenLightFeedTests, FrameLightsThatBounceAreSentOnceAndAColourChangeReplacesTheKitsLight)
{
    SharedLightData& lamp = MakeLight(kLightPoint, 1.0f);
    SharedLightData& twin = MakeLight(kLightPoint, 1.0f);   // the same key
    SharedLightData& dark = MakeLight(kLightPoint, 3.0f);
    // Without bounce the light adds nothing to the GI, so it must be dropped before a record is
    // made. Of the three lights given, lamp and twin merge and dark is left out, which leaves one.
    dark.m_BounceIntensity = 0.0f;
    Frame({&lamp, &twin, &dark});
    EXPECT_EQ(1u, m_Feed.GetFrameLights().size()) << "equal keys are one record; no bounce, no record";
    EXPECT_EQ(1u, m_Kit.Count(kPointCommand));
    EXPECT_EQ(std::vector<Hash128> {ComputeGILightKey(lamp)}, m_Kit.Lights()) << "the kit knows the light by its key";

    Frame({&lamp, &twin});
    EXPECT_EQ(1u, m_Kit.Count(kPointCommand)) << "nothing changed, nothing sent";

    const Hash128 before = ComputeGILightKey(lamp);
    // The colour is part of the key, so the feed sees a light it does not know and one that has
    // gone, not a changed light.
    lamp.m_FinalColor = ColorRGBAf(1, 0, 0, 1);
    ASSERT_NE(before, ComputeGILightKey(lamp));
    Frame({&lamp});
    EXPECT_EQ(2u, m_Kit.Count(kPointCommand));
    EXPECT_EQ(std::vector<Hash128> {ComputeGILightKey(lamp)}, m_Kit.Lights()) << "the old light left in the same frame";
    // The feed's own list must follow the kit's: a stale record here would hide a later removal or
    // addition.
    ASSERT_EQ(1u, m_Feed.GetSentLights().size());

    Frame({});
    EXPECT_TRUE(m_Kit.Lights().empty());
    EXPECT_TRUE(m_Feed.GetSentLights().empty());
}

TEST_F(EnlightenLightFeedTests, AreaLightsAreRecordedButNeverSent)
{
    SharedLightData& disc = MakeLight(kLightDisc);
    Frame({&disc});
    // The record is kept although the kit gets nothing, so the next frame finds no difference for
    // this light.
    EXPECT_EQ(1u, m_Feed.GetSentLights().size());
    EXPECT_EQ(0u, m_Kit.Count("UpdateLightCommand"));
    EXPECT_TRUE(m_Kit.Lights().empty());
    // Dropping the record must also work for a light the kit never had.
    Frame({});
    EXPECT_TRUE(m_Feed.GetSentLights().empty());
}

// Colour is multiplied by intensity and bounce first and converted to linear afterwards. Green
// gives 1 × 1 × 2 = 2, above 1, where the plain 2.2 power applies; blue gives 0.25 × 2 = 0.5,
// below 1, where the sRGB curve gives about 0.214. Converting before multiplying would give other
// numbers.
TEST_F(EnlightenLightFeedTests, ColoursFollowTheLightsIntensityAndBounceInLinearSpace)
{
    SharedLightData& light = MakeLight(kLightSpot);
    light.m_Color = ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f);
    light.m_Intensity = 1.0f;
    light.m_BounceIntensity = 2.0f;
    light.m_SpotAngle = 90.0f;
    const GILightRecord record = MakeGILightRecord(light, m_Falloff);
    EXPECT_FLOAT_EQ(1.0f, record.colour[0]) << "0.5 × 2 is 1 both ways";
    EXPECT_NEAR(4.5947938f, record.colour[1], 1e-5f) << "2 above 1: 2^2.2";
    EXPECT_NEAR(0.2140411f, record.colour[2], 1e-5f);
    EXPECT_FLOAT_EQ(2.0f, record.colour[3]) << "alpha is not converted";
    EXPECT_NEAR(3.14159265f / 2, record.spotAngle, 1e-6f);
    EXPECT_EQ(m_Falloff, record.falloffSamples) << "a light without a table of its own takes the manager's";
}

TEST_F(EnlightenLightFeedTests, EnvironmentDataOfTheWrongSizeIsRefusedAndChangesNothing)
{
    m_Feed.InvalidateEnvironment();
    const Hash128 before = m_Feed.GetEnvironmentHash();
    // One float short: at the default resolution of 8 a cube takes 6 × 8 × 8 × 4 = 1536 floats.
    std::vector<float> cube(1535, 0.5f);
    EXPECT_FALSE(m_Feed.SetEnvironmentData(m_Kit, cube.data(), cube.size(), Hash128()));
    EXPECT_EQ(before, m_Feed.GetEnvironmentHash());
    EXPECT_EQ(0u, m_Kit.Count("EnvironmentCommand"));

    cube.resize(1536, 0.5f);
    Hash128 sky;
    sky.first = 42;
    EXPECT_TRUE(m_Feed.SetEnvironmentData(m_Kit, cube.data(), cube.size(), sky));
    EXPECT_EQ(sky, m_Feed.GetEnvironmentHash()) << "the frame keeps the data while the sky stays";
    EXPECT_EQ(1u, m_Kit.Count("EnvironmentCommand"));
    EXPECT_TRUE(m_Kit.HasEnvironment());
    // The hash equals the one stored with the caller's cube, so nothing is rendered over it and
    // the count stays at 1.
    m_Feed.UpdateEnvironment(m_Kit, sky);
    EXPECT_EQ(1u, m_Kit.Count("EnvironmentCommand"));

    // A null pointer with a count of 0 is a valid request and returns true, although 0 is not the
    // size of a cube. The stored hash goes back to zero, so the next call with sky counts as a
    // change.
    EXPECT_TRUE(m_Feed.SetEnvironmentData(m_Kit, nullptr, 0, sky));
    EXPECT_EQ(Hash128(), m_Feed.GetEnvironmentHash()) << "none: the sky is rendered again";
}

TEST_F(EnlightenLightFeedTests, TheEnvironmentIsRenderedAndSentWhenItsHashChangesAndRemovedWhenNotRealtime)
{
    RenderSettings* settings = Make<RenderSettings>();
    SetManagerBySlot(ManagerContext::kRenderSettings, settings);
    // Mode 3 can be rendered here without a skybox material, which makes it the sky that succeeds
    // in these tests.
    settings->SetAmbientMode(3);
    Hash128 sky;
    sky.first = 7;
    m_Feed.UpdateEnvironment(m_Kit, sky);
    // The second call has the same hash and must send nothing.
    m_Feed.UpdateEnvironment(m_Kit, sky);
    EXPECT_EQ(1u, m_Kit.Count("EnvironmentCommand"));
    EXPECT_TRUE(m_Kit.HasEnvironment());
    m_Feed.InvalidateEnvironment();
    m_Feed.UpdateEnvironment(m_Kit, sky);
    EXPECT_EQ(2u, m_Kit.Count("EnvironmentCommand")) << "invalidated: sent again though nothing changed";
    m_Feed.UpdateEnvironment(m_Kit, Hash128());
    EXPECT_FALSE(m_Kit.HasEnvironment()) << "not lit in realtime: removed";
    SetManagerBySlot(ManagerContext::kRenderSettings, nullptr);
}

TEST_F(EnlightenLightFeedTests, ASkyThatCannotBeRenderedYetKeepsTheLastEnvironmentAndIsTriedAgain)
{
    RenderSettings* settings = Make<RenderSettings>();
    SetManagerBySlot(ManagerContext::kRenderSettings, settings);
    settings->SetAmbientMode(3);
    Hash128 flat, skybox;
    flat.first = 7;
    skybox.first = 8;
    m_Feed.UpdateEnvironment(m_Kit, flat);
    ASSERT_TRUE(m_Kit.HasEnvironment());

    // A skybox with no device to draw it on.
    settings->SetAmbientMode(0);
    settings->SetSkyboxMaterial(Make<Material>());
    ASSERT_NE(nullptr, settings->GetSkyboxMaterial());
    // Counts commands of every kind, so a removal would show up as well as an update.
    const size_t sent = m_Kit.m_Sent.size();
    // The device is missing for this one call only and is put back before anything is checked.
    SetGfxDevice(nullptr);
    m_Feed.UpdateEnvironment(m_Kit, skybox);
    SetGfxDevice(&m_Device);
    EXPECT_EQ(sent, m_Kit.m_Sent.size()) << "no removal, no update";
    EXPECT_TRUE(m_Kit.HasEnvironment()) << "the last environment stays";
    // Keeping 7 rather than storing 8 is what brings the retry: the next call with 8 still differs
    // from the stored hash.
    EXPECT_EQ(flat, m_Feed.GetEnvironmentHash());

    // The same settings once the sky can be had: sent, though its hash did not change.
    settings->SetAmbientMode(3);
    m_Feed.UpdateEnvironment(m_Kit, skybox);
    EXPECT_EQ(2u, m_Kit.Count("EnvironmentCommand"));
    EXPECT_EQ(skybox, m_Feed.GetEnvironmentHash());
    SetManagerBySlot(ManagerContext::kRenderSettings, nullptr);
}

// The test device reads no pixels back: a skybox drawn on it fails for as long as its settings
// stay, so the frames after the first neither draw it again nor keep the environment it replaced.
TEST_F(EnlightenLightFeedTests, ASkyThatCannotBeRenderedWithItsSettingsIsDrawnOnceUntilTheyChange)
{
    RenderSettings* settings = Make<RenderSettings>();
    SetManagerBySlot(ManagerContext::kRenderSettings, settings);
    settings->SetAmbientMode(3);
    Hash128 flat, skybox, otherSkybox;
    flat.first = 7;
    skybox.first = 8;
    otherSkybox.first = 9;
    m_Feed.UpdateEnvironment(m_Kit, flat);
    ASSERT_TRUE(m_Kit.HasEnvironment());

    settings->SetAmbientMode(0);
    settings->SetSkyboxMaterial(Make<Material>());
    GraphicsCaps& caps = GetGraphicsCaps();
    // Gives the device a format that can be both sampled and rendered to, so that the sky gets as
    // far as being drawn and fails after that.
    caps.defaultLDRFormat[0] = caps.defaultLDRFormat[1] = caps.defaultFormat = kFormatRGBA8_UNorm;
    caps.formatCaps[kFormatRGBA8_UNorm] |= kFormatUsageSample | kFormatUsageRender;
    // Forgets earlier device calls, so that BeginFrame counts the skybox draws alone.
    m_Device.ClearCalls();
    for (int frame = 0; frame < 3; ++frame)
        m_Feed.UpdateEnvironment(m_Kit, skybox);
    // The first pass draws, fails and stores hash 8; the second and third find 8 already stored
    // and return without drawing.
    EXPECT_EQ(1, m_Device.Count("BeginFrame")) << "drawn once, not every frame";
    EXPECT_FALSE(m_Kit.HasEnvironment()) << "the kit's environment is removed";
    EXPECT_EQ(skybox, m_Feed.GetEnvironmentHash());

    // Hash 9 differs from the stored 8, so the sky is drawn once more and the total becomes 2.
    m_Feed.UpdateEnvironment(m_Kit, otherSkybox);
    EXPECT_EQ(2, m_Device.Count("BeginFrame")) << "other settings are tried";
    SetManagerBySlot(ManagerContext::kRenderSettings, nullptr);
}
