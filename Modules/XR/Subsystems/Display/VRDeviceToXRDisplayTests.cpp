// The VR device's answers while a display runs, asked as the engine asks: through the device in
// the registry (the shim), from the display's frame and textures. Matrices are checked against
// ones computed here from the poses and slopes.
#include "Modules/XR/Stats/XRStats.h"
#include "Modules/XR/Subsystems/Display/VRDeviceToXRDisplay.h"
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"
#include "Modules/XR/Subsystems/Display/XRDisplayTestFixture.h"
#include "Modules/XR/VRDeviceShim.h"
#include "Modules/XR/XRSplashScreen.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Interfaces/VRCompositorLayerRecords.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace XRDisplayTest
{
namespace
{
    // Each slope is an edge's offset per unit of distance, so slope times near gives the frustum's
    // edge. The order here is left, right, top, bottom, whereas SetFrustum takes bottom before
    // top.
    XRProjection Slopes(float left, float right, float top, float bottom)
    {
        XRProjection projection = {};
        projection.kind = XRProjection::kSlopes;
        projection.slopes[0] = left;
        projection.slopes[1] = right;
        projection.slopes[2] = top;
        projection.slopes[3] = bottom;
        return projection;
    }

    // Texture ids of a frame written before the plug-in's start made the textures.
    constexpr uint32_t kEyeTexture0 = 0xE0, kEyeTexture1 = 0xE1;

    // The comparison is exact: the rectangles are expected to come back bit for bit, without
    // rounding from arithmetic on the way.
    void ExpectRect(const Rectf& expected, const Rectf& actual, const char* what)
    {
        EXPECT_EQ(expected.x, actual.x) << what;
        EXPECT_EQ(expected.y, actual.y) << what;
        EXPECT_EQ(expected.width, actual.width) << what;
        EXPECT_EQ(expected.height, actual.height) << what;
    }

    // The tolerance is absolute and per element, which leaves room for float rounding between the
    // device's arithmetic and the test's own.
    void ExpectMatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, const char* what)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(expected.m_Data[i], actual.m_Data[i], 1e-5f) << what << " element " << i;
    }

    // Each test describes a frame with placeholder texture ids, hands it to Run and then questions
    // the device that Run returns. The camera supplies the clip planes and the world position that
    // the matrix answers depend on.
    class VRDeviceToXRDisplayTests : public DisplayFixture
    {
    protected:
        void SetUp() override
        {
            DisplayFixture::SetUp();
            SetGfxDevice(&m_Gfx);
            // The caps are process-wide, so the copy must be taken before the next line changes
            // them; TearDown writes it back.
            m_SavedCaps = GetGraphicsCaps();
            GetGraphicsCaps().formatCaps[8] = 0xffffu;
            GameObject& object = GameObjectUtility::CreateGameObject("Eyes", true, "Transform", "Camera", nullptr);
            m_Camera = static_cast<Camera*>(object.FindComponentByExactType(Camera::GetTypeStatic()));
            // The clip planes enter the expected matrices: with near at 0.5 a slope of 1.2 becomes
            // a frustum edge at 0.6.
            m_Camera->SetNear(0.5f);
            m_Camera->SetFar(50.0f);
            // Two 64 x 32 eye textures, asked for at the plug-in's start.
            m_Plugin.onStart = [this](XRSubsystemHandle handle) {
                // This runs inside Start, when Run has already put the frame in the plug-in. The
                // ids exist only from here on, which is why frames are written with placeholders
                // first.
                XRTextureDesc desc = {};
                desc.width = 64;
                desc.height = 32;
                for (uint32_t& id : m_TextureIds)
                    ASSERT_EQ(0, Interface().CreateTexture(handle, &desc, &id));
                // Only the plug-in's copy is patched, so a test's own frame keeps its placeholders
                // and can be run again on a new display with new ids. For 0xE1 the difference is
                // 1, which picks m_TextureIds[1]; other ids stay as they are.
                for (XRRenderPass& pass : m_Plugin.frame.renderPasses)
                    if (pass.textureId == kEyeTexture0 || pass.textureId == kEyeTexture1)
                        pass.textureId = m_TextureIds[pass.textureId - kEyeTexture0];
            };
        }
        void TearDown() override
        {
            DisplayFixture::TearDown();
            SetIVRDevice(nullptr);
            Object::DestroyObject(&m_Camera->GetGameObject());
            GetGraphicsCaps() = m_SavedCaps;
            // m_Gfx is a member of this fixture, so the global pointer has to be cleared before
            // the fixture dies. It goes last, after the base's teardown and the camera's
            // destruction.
            SetGfxDevice(nullptr);
        }

        // The display started over frame, which the first frame after the start renders with.
        IVRDevice& Run(const XRNextFrame& frame)
        {
            // The frame must be in place before Start, whose callback rewrites its texture ids.
            // Frame then carries it to the main thread, where the device's answers come from.
            m_Plugin.frame = frame;
            m_Display = Create();
            EXPECT_EQ(0, m_Display->Start());
            Frame();
            IVRDevice* device = GetIVRDevice();
            // A gtest ASSERT cannot be used in a function that returns a value, so a failure here
            // is recorded and the test goes on.
            EXPECT_TRUE(IVRDeviceShim::Get().IsShim(device));
            return *device;
        }
        // Two passes of one parameter set each, eyes 0.064 apart, on the two textures.
        XRNextFrame TwoPasses() const
        {
            XRNextFrame frame = MakeFrame(2);
            for (int eye = 0; eye < 2; ++eye)
            {
                XRRenderParams& params = frame.renderPasses[eye].renderParams[0];
                frame.renderPasses[eye].textureId = eye == 0 ? kEyeTexture0 : kEyeTexture1;
                params.pose.position[0] = eye == 0 ? -0.032f : 0.032f;
                // The slopes are mirrored between the eyes, -1.2 to 1.0 and -1.0 to 1.2, so an
                // answer taken from the wrong eye gives a different matrix.
                params.projection = Slopes(eye == 0 ? -1.2f : -1.0f, eye == 0 ? 1.0f : 1.2f, 1.0f, -1.0f);
            }
            // Separate culling passes are what keep this frame from counting as a single-pass
            // layout.
            frame.renderPasses[1].cullingPassIndex = 1;
            return frame;
        }

        RecordingGfxDevice m_Gfx;
        GraphicsCaps m_SavedCaps;
        Camera* m_Camera = nullptr;
        // Replaced by each Run; a test that runs twice destroys the earlier display first.
        XRDisplaySubsystem* m_Display = nullptr;
        uint32_t m_TextureIds[2] = {};
    };

}

TEST_F(VRDeviceToXRDisplayTests, TwoPassesOfOneSetRenderEachEyeFromItsOwnPass)
{
    IVRDevice& device = Run(TwoPasses());
    EXPECT_EQ(0, device.GetStereoRenderingSetting());
    EXPECT_FALSE(device.IsSinglePassLayout()) << "the passes cull apart";
    EXPECT_TRUE(device.DefaultFalseB());
    ASSERT_NE(nullptr, device.GetEyeTexture(0));
    EXPECT_EQ(m_Display->GetTextures().GetTexture(m_TextureIds[1]), device.GetEyeTexture(1));
    EXPECT_EQ(64, device.GetEyeTextureWidth());
    EXPECT_EQ(32, device.GetEyeTextureHeight());
    // The full viewport on a 64 x 32 texture gives 64 / 32 = 2.
    EXPECT_EQ(2.0f, device.GetEyeAspect(Rectf(0, 0, 1, 1), 0, 0));
    EXPECT_EQ(kRTDimension2D, device.GetEyeTextureDimension());
    EXPECT_EQ(64, device.GetEyeTextureDesc().width);

    Matrix4x4f expected;
    // Eye 1's slopes times the near distance: left -0.5, right 0.6, bottom -0.5, top 0.5.
    expected.SetFrustum(-1.0f * 0.5f, 1.2f * 0.5f, -1.0f * 0.5f, 1.0f * 0.5f, 0.5f, 50.0f);
    ExpectMatrixNear(expected, device.GetEyeProjectionMatrix(*m_Camera, 1), "eye 1's projection");
}

TEST_F(VRDeviceToXRDisplayTests, OnePassOfTwoSetsIsSinglePassAndInstancedWithASlice)
{
    // With both sets on slice 0 the setting is 1; with the second set on slice 1 it is 2. The
    // layout is single-pass either way.
    for (int32_t slice : {0, 1})
    {
        XRNextFrame frame = MakeFrame(1, 0);
        frame.renderPasses[0].textureId = kEyeTexture0;
        frame.renderPasses[0].renderParamsCount = 2;
        // The second set starts as a copy of the first, so the two differ only in the slice and
        // position set below.
        frame.renderPasses[0].renderParams[1] = frame.renderPasses[0].renderParams[0];
        frame.renderPasses[0].renderParams[1].textureArraySlice = slice;
        // Eye 1 has to read parameter set 1 of pass 0 to answer 0.5; going to pass 1 would miss
        // it, as the frame has one pass.
        frame.renderPasses[0].renderParams[1].pose.position[0] = 0.5f;
        IVRDevice& device = Run(frame);
        EXPECT_EQ(slice == 0 ? 1 : 2, device.GetStereoRenderingSetting()) << slice;
        EXPECT_TRUE(device.IsSinglePassLayout()) << slice;
        EXPECT_EQ(device.GetEyeTexture(0), device.GetEyeTexture(1)) << slice;
        EXPECT_EQ(0.5f, device.GetNodePosition(1).x) << "the right eye is pass 0's second set";
        Destroy(m_Display);
    }
}

TEST_F(VRDeviceToXRDisplayTests, ADegenerateViewportReadsAsTheWholeTextureAndBeginEyeSetsOnlyAPartOne)
{
    XRNextFrame frame = TwoPasses();
    // Only the width is zeroed, which is enough for the whole rectangle to be replaced by (0, 0,
    // 1, 1). Eye 1's width of 0.5 is a real part and is kept.
    frame.renderPasses[0].renderParams[0].viewport[2] = 0.0f;
    frame.renderPasses[1].renderParams[0].viewport[2] = 0.5f;
    IVRDevice& device = Run(frame);
    ExpectRect(Rectf(0, 0, 1, 1), device.GetEyeViewport(0), "a zero-width viewport");

    // A starting rectangle unlike either eye's viewport shows whether BeginEye wrote to the
    // camera.
    const Rectf before(0.1f, 0.1f, 0.8f, 0.8f);
    m_Camera->SetNormalizedViewportRect(before);
    device.BeginEye(*m_Camera, 0, 0);
    ExpectRect(before, m_Camera->GetNormalizedViewportRect(), "(0, 0, 1, 1) leaves the camera alone");
    device.BeginEye(*m_Camera, 1, 0);
    ExpectRect(Rectf(0, 0, 0.5f, 1), m_Camera->GetNormalizedViewportRect(), "eye 1's half");
}

TEST_F(VRDeviceToXRDisplayTests, TheCentreNodeIsHalfwayBetweenTheEyesPreferringQOverMinusQ)
{
    XRNextFrame frame = TwoPasses();
    // The quaternion (0, 0.7071, 0, 0.7071) is a quarter turn about y. Eye 1 gets its negation,
    // which is the same rotation, so a plain component-wise mean would cancel to zero; the signs
    // have to be aligned before blending.
    const float half = std::sqrt(0.5f);
    const float q[4] = {0.0f, half, 0.0f, half};
    memcpy(frame.renderPasses[0].renderParams[0].pose.rotation, q, sizeof(q));
    for (int i = 0; i < 4; ++i)
        frame.renderPasses[1].renderParams[0].pose.rotation[i] = -q[i];
    IVRDevice& device = Run(frame);
    const Quaternionf centre = device.GetNodeRotation(2);
    EXPECT_NEAR(half, centre.y, 1e-6f);
    EXPECT_NEAR(half, centre.w, 1e-6f);
    EXPECT_NEAR(0.0f, device.GetNodePosition(2).x, 1e-7f) << "the mean of -0.032 and 0.032";
    // A node index outside the known ones answers with the identity rotation and the origin.
    EXPECT_EQ(Quaternionf::identity, device.GetNodeRotation(7));
    EXPECT_EQ(Vector3f(0, 0, 0), device.GetNodePosition(7));
}

TEST_F(VRDeviceToXRDisplayTests, CullingReadsPassZerosCullingPassAndAnIndexPastThemIsAllZero)
{
    XRNextFrame frame = TwoPasses();
    // The culling slopes are wider than either eye's, so a projection built from an eye's
    // parameters would not match. At near 0.5 they give edges at -1 and 1, and -0.5 and 0.5
    // vertically.
    frame.cullingPasses[0].projection = Slopes(-2.0f, 2.0f, 1.0f, -1.0f);
    frame.cullingPasses[0].separation = 0.064f;
    IVRDevice& device = Run(frame);
    Matrix4x4f view, projection, expected;
    float separation = 0.0f;
    ASSERT_TRUE(device.GetCullingParameters(*m_Camera, &view, &projection, &separation));
    expected.SetFrustum(-1.0f, 1.0f, -0.5f, 0.5f, 0.5f, 50.0f);
    ExpectMatrixNear(expected, projection, "culling projection");
    EXPECT_FLOAT_EQ(0.064f, separation);

    Destroy(m_Display);
    // The first display is gone before the same frame is run again, now with pass 0 naming a
    // culling pass beyond those the frame holds.
    frame.renderPasses[0].cullingPassIndex = 7;
    IVRDevice& again = Run(frame);
    // Preset to a non-zero value, so that reading 0 afterwards proves the call wrote it. The call
    // still returns true for such an index.
    separation = 1.0f;
    ASSERT_TRUE(again.GetCullingParameters(*m_Camera, &view, &projection, &separation));
    ExpectMatrixNear(Matrix4x4f::identity, projection, "an all-zero culling pass");
    EXPECT_EQ(0.0f, separation);
}

// The eye's pose relative to the centre eye (at the origin without tracked devices), placed in the
// camera's frame: the inverse of that rigid pose with its third row negated.
TEST_F(VRDeviceToXRDisplayTests, TheEyeViewMatrixPlacesThePoseInTheCamerasFrame)
{
    m_Camera->GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    IVRDevice& device = Run(TwoPasses());
    Matrix4x4f expected;
    // The camera stands at x = 1 and eye 1 is offset by 0.032, hence 1.032.
    expected.SetTRInverse(Vector3f(1.032f, 2.0f, 3.0f), Quaternionf::identity);
    // Negating the third row makes forward point down negative z: a world point at z = 8 lies 5
    // ahead of the camera at z = 3 and comes out at -5.
    for (int column = 0; column < 4; ++column)
        expected.Get(2, column) = -expected.Get(2, column);
    ExpectMatrixNear(expected, device.GetEyeViewMatrix(*m_Camera, 1), "eye 1's view");
}

TEST_F(VRDeviceToXRDisplayTests, StoppingTheDisplayGivesTheDeviceItsOperationsBack)
{
    IVRDevice& device = Run(TwoPasses());
    EXPECT_TRUE(device.IsActive());
    EXPECT_TRUE(device.OwnsPresentPacing());
    device.SetRenderScale(1.5f);
    EXPECT_EQ(1.5f, XRDisplaySubsystem::GetRenderScale());
    m_Display->Stop();
    EXPECT_FALSE(VRDeviceToXRDisplay::IsInstalledFor(*m_Display));
    // The registry is asked again because the stop may change what it holds. Either no device or
    // an inactive one is a valid result.
    IVRDevice* now = GetIVRDevice();
    EXPECT_TRUE(now == nullptr || !now->IsActive()) << "no device stands behind the shim";
}

// Script code chooses the layers' count and indices: the hints hold 16 of each.
TEST_F(VRDeviceToXRDisplayTests, LayersBeyondSixteenAreIgnoredWithAWarningAndAnIndexPastThemIsRefused)
{
    IVRDevice& device = Run(TwoPasses());
    int32_t settings[2] = {0, -1};
    device.GetLayerSettings(settings);
    EXPECT_EQ(16, settings[0]);

    VRLayerRegistration entries[20];
    // Width and height carry the index, so entry 15 must read 115 x 65. The last value differs for
    // entries 1 and 2 to exercise the mapping to kind: 4 becomes 2, 20 becomes 1 and 0 stays 0.
    for (int i = 0; i < 20; ++i)
        entries[i] = VRLayerRegistration{100 + i, 50 + i, 24, i == 1 ? 4 : i == 2 ? 20 : 0};
    TestLogCapture log;
    // Registering too many layers still succeeds: the first 16 are taken and one warning is
    // logged.
    EXPECT_TRUE(device.RegisterLayers(entries, 20, 20));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("XR display: 20 compositor layers registered, the display takes 16; the rest are ignored.", log.Messages()[0]);
    // Held by reference, so the checks further down see what later UpdateLayer and RegisterLayers
    // calls write.
    const XRFrameHints& hints = m_Display->GetMainHints();
    EXPECT_EQ(16, hints.layerCount);
    EXPECT_EQ(16, hints.layerDescCount);
    EXPECT_NE(0u, hints.changed & kXRHintLayersRegistered);
    EXPECT_EQ(115, hints.layerDescs[15].width);
    EXPECT_EQ(65, hints.layerDescs[15].height);
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1}), (std::vector<int32_t>{hints.layerDescs[0].kind, hints.layerDescs[1].kind, hints.layerDescs[2].kind}));

    VRLayerUpdateRequest request;
    request.position = Vector3f(1.0f, 2.0f, 3.0f);
    request.layerValue = 7;
    request.layerFlag = 1;
    // Slot 15 is the last one, next to the first refused index, 16. Its bytes are kept to compare
    // after the refused updates.
    const XRLayerState before = hints.layers[15];
    for (int32_t index : {16, -1, 1000})
        EXPECT_FALSE(device.UpdateLayer(index, request)) << index;
    EXPECT_EQ(0, memcmp(&before, &hints.layers[15], sizeof(before))) << "nothing written";
    EXPECT_TRUE(device.UpdateLayer(15, request));
    EXPECT_EQ(3.0f, hints.layers[15].position[2]);
    // The request sets neither scale nor rotation, so these are its defaults: unit scale and the
    // identity rotation.
    EXPECT_EQ(1.0f, hints.layers[15].scale[0]);
    EXPECT_EQ(1.0f, hints.layers[15].rotation[3]);
    // The value is not copied as it is: the request's 7 arrives in the hints as 1.
    EXPECT_EQ(1, hints.layers[15].layerValue);
    EXPECT_EQ(1, hints.layers[15].layerFlag);

    EXPECT_EQ(nullptr, device.GetLayerTexture(16));
    EXPECT_EQ(nullptr, device.GetLayerTexture(0)) << "the frame names no layer texture";
    EXPECT_TRUE(device.RegisterLayers(entries, 2, 20)) << "only the entries given are read";
    // A registration replaces the earlier one, so the count drops from 16 to 2 instead of growing.
    EXPECT_EQ(2, hints.layerCount);
}

namespace
{
    // A clock the tests move by hand, so the splash's duration passes without waiting. The
    // environment takes plain function pointers, which is why the clock and the display to stop
    // are statics.
    double s_Now = 0.0;
    double Now() { return s_Now; }
    XRDisplaySubsystem* s_StopInLoad = nullptr;
    // Stands in for loading the first scene and stops the display from within the splash's own
    // update. The null result means there is no load operation to follow.
    AsyncOperation* StopTheDisplay()
    {
        s_StopInLoad->Stop();
        return nullptr;
    }

    // The environment is global to the splash screen, so the destructor puts the default back even
    // when an ASSERT leaves the test early.
    struct SplashEnvironmentScope
    {
        explicit SplashEnvironmentScope(AsyncOperation* (*load)() = nullptr)
        {
            XRSplashScreen::Environment environment;
            environment.now = &Now;
            environment.loadFirstScene = load;
            XRSplashScreen::SetEnvironment(environment);
            s_Now = 0.0;
        }
        ~SplashEnvironmentScope() { XRSplashScreen::SetEnvironment(XRSplashScreen::Environment()); }
    };
}

TEST_F(VRDeviceToXRDisplayTests, TheSplashSlotsShowOneSplashUntilItsUpdateEndsIt)
{
    SplashEnvironmentScope scope;
    IVRDevice& device = Run(TwoPasses());
    EXPECT_TRUE(device.ShouldShowSplash());
    device.UpdateSplash();
    EXPECT_FALSE(VRDeviceToXRDisplay::HasSplash()) << "no splash before ShowSplash";
    device.ShowSplash();
    // The second call finds a splash already there and must not add another; the updates below
    // would otherwise leave one behind.
    device.ShowSplash();
    ASSERT_TRUE(VRDeviceToXRDisplay::HasSplash());
    device.UpdateSplash();
    // Past the minimum duration the splash may hide, but ending takes two updates: the first hides
    // it, the second removes it.
    s_Now = XRSplashScreen::kMinDuration + 0.1;
    device.UpdateSplash();
    EXPECT_TRUE(VRDeviceToXRDisplay::HasSplash()) << "hidden, it lets the scene activate on the next update";
    device.UpdateSplash();
    EXPECT_FALSE(VRDeviceToXRDisplay::HasSplash());

    // A splash can be shown again after the earlier one ended; this one is cut short by Stop with
    // no further update.
    device.ShowSplash();
    m_Display->Stop();
    EXPECT_FALSE(VRDeviceToXRDisplay::HasSplash()) << "the display's stop ends the splash";
}

// The splash's update loads the first scene, whose arrival may stop the display.
TEST_F(VRDeviceToXRDisplayTests, ADisplayStoppedInsideTheSplashUpdateEndsTheSplashAfterIt)
{
    SplashEnvironmentScope scope(&StopTheDisplay);
    IVRDevice& device = Run(TwoPasses());
    // Set after Run, which creates the display, and before the update that calls the load
    // function.
    s_StopInLoad = m_Display;
    device.ShowSplash();
    // Stop is reached while the splash's update is still on the stack, so the splash has to
    // outlive that call and be removed only once it returns.
    device.UpdateSplash();
    EXPECT_FALSE(m_Display->IsRunning());
    EXPECT_FALSE(VRDeviceToXRDisplay::HasSplash());
}

TEST_F(VRDeviceToXRDisplayTests, TheTrackingValuesAreTheDisplaysStatistics)
{
    IVRDevice& device = Run(TwoPasses());
    // The starting values of -1 differ from the expected answers, so a query that returns true
    // without writing is noticed.
    float gpu = -1.0f;
    int32_t dropped = -1, presented = -1;
    EXPECT_FALSE(device.QueryTrackingValueA(&gpu)) << "no statistics yet";
    XRStats& stats = XRStats::Get();
    // Statistics are kept per source, and the display's handle is the key under which the device
    // looks them up by name.
    const void* handle = m_Display->GetHandle();
    stats.RegisterStatsSource(handle);
    const uint32_t a = stats.RegisterStatDefinition(handle, "gpuLastFrameTime", 0);
    const uint32_t b = stats.RegisterStatDefinition(handle, "droppedFrameCount", 0);
    const uint32_t c = stats.RegisterStatDefinition(handle, "framePresentCount", 0);
    stats.ResetFrame();
    stats.SetStat(a, 0.011f);
    stats.SetStat(b, 3.9f);
    // A negative value tells truncation from rounding down: -2.5 must give -2, where a floor would
    // give -3.
    stats.SetStat(c, -2.5f);
    EXPECT_TRUE(device.QueryTrackingValueA(&gpu));
    EXPECT_FLOAT_EQ(0.011f, gpu);
    EXPECT_TRUE(device.QueryTrackingValueB(&dropped));
    EXPECT_EQ(3, dropped) << "truncated toward zero";
    EXPECT_TRUE(device.QueryTrackingValueC(&presented));
    EXPECT_EQ(-2, presented);
    stats.UnregisterStatsSource(handle);
    // The statistics are a process-wide singleton, destroyed here so that the definitions do not
    // carry over into the next test.
    XRStats::Destroy();
}
}
