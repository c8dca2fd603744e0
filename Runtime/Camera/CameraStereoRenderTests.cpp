// A stereo camera's per-eye loop against a VR device that records what it is told: each
// targeted eye culled and drawn with the device's matrices between its eye begin and end, the
// camera's own state back afterwards, a camera destroyed from the device's callback, and the
// render manager's routing (no device, or one that does not render: the mono path).
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingTestSupport.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTestFixture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Puts x in row 0, column 3, the slot the tests read back to tell whose view matrix is in use.
    Matrix4x4f Translation(float x)
    {
        Matrix4x4f m = Matrix4x4f::identity;
        m.Get(0, 3) = x;
        return m;
    }

    // Gives each eye its own aspect, view and projection, so a recorded value tells which eye it
    // came from. The calls are logged as strings in order, which lets a test compare a whole
    // sequence at once.
    class EyeRecordingVRDevice final : public IVRDevice
    {
    public:
        bool IsActive() const override { return active; }
        float GetEyeAspect(const Rectf&, int eye, int) const override { return eye == 0 ? 0.9f : 0.8f; }
        Matrix4x4f GetEyeViewMatrix(const Camera&, int eye) const override { return Translation(eye == 0 ? 0.03f : -0.03f); }
        Matrix4x4f GetEyeProjectionMatrix(const Camera&, int eye) const override
        {
            Matrix4x4f m = Matrix4x4f::identity;
            // Only the sign differs between the eyes, and it matches the view's: 0.03 goes with
            // 0.1, and -0.03 with -0.1.
            m.Get(0, 2) = eye == 0 ? 0.1f : -0.1f;
            return m;
        }
        void BeginCameraStereoRender(Camera& camera, bool singlePass) override
        {
            // std::to_string writes 0.9 as "0.900000"; the first three characters leave "0.9",
            // which the expected strings use.
            calls.push_back(std::string("stereo ") + (singlePass ? "single" : "multi") + " aspect " + std::to_string(camera.GetAspect()).substr(0, 3));
        }
        void BeginEye(Camera& camera, int eye, int) override
        {
            // Logged before the camera may be destroyed, so the list shows how far the loop got.
            calls.push_back("begin " + std::to_string(eye));
            if (destroyAtBegin)
                GameObjectUtility::DestroyObjectFully(camera.GetGameObjectPtr());
        }
        void EndEye(Camera&, int eye) override { calls.push_back("end " + std::to_string(eye)); }

        bool active = true;
        bool destroyAtBegin = false;
        std::vector<std::string> calls;
    };

    // Records what each eye's draw sees.
    class RecordingEye final : public CameraPerformEyeFunction
    {
    public:
        void operator()(Camera* camera, CullResults* results, uint32_t flags) const override
        {
            Eye eye;
            eye.viewX = camera->GetWorldToCameraMatrix().Get(0, 3);
            eye.projection02 = camera->GetProjectionMatrix().Get(0, 2);
            eye.culled = results != nullptr && results->isValid;
            // Both must hold during a draw: the flag set for the drawing loop, and the stereo test
            // that depends on the device.
            eye.stereo = camera->IsRenderingStereo() && camera->GetStereoEnabled();
            eye.flags = flags;
            eyes.push_back(eye);
        }
        struct Eye
        {
            float viewX, projection02;
            bool culled, stereo;
            uint32_t flags;
        };
        // Mutable because the call operator is const but has to record.
        mutable std::vector<Eye> eyes;
    };

    class CameraStereoRenderTests : public RenderTestFixture
    {
    protected:
        // The device is registered only while the fixture lives. The destructor unregisters it
        // before m_VR is destroyed, so the global pointer does not outlive the object.
        CameraStereoRenderTests() { SetIVRDevice(&m_VR); }
        ~CameraStereoRenderTests() override { SetIVRDevice(nullptr); }

        CullingTestJobQueue m_Jobs { 1 };
        EyeRecordingVRDevice m_VR;
    };

    // Calls StereoRender directly, without the render manager, and checks three things: the
    // device's call sequence, what each draw sees, and that the camera's own state is back.
    TEST_F(CameraStereoRenderTests, EachTargetedEyeIsCulledAndDrawnWithTheDevicesMatricesBetweenItsBeginAndEnd)
    {
        struct Case
        {
            int mask;
            std::vector<std::string> calls;
            std::vector<float> viewX;
        };
        // Mask 2 is the case that shows the aspect being taken from eye 1: it expects 0.8 where
        // the others expect 0.9.
        const Case cases[] = {
            { 3, { "stereo multi aspect 0.9", "begin 0", "end 0", "begin 1", "end 1" }, { 0.03f, -0.03f } },
            { 2, { "stereo multi aspect 0.8", "begin 1", "end 1" }, { -0.03f } },
            { 1, { "stereo multi aspect 0.9", "begin 0", "end 0" }, { 0.03f } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.mask);
            // The position away from the origin makes the camera's own view differ from both eye
            // matrices, so a view that was not restored would show.
            Camera& camera = MakeCamera("Eyes", Vector3f(1.0f, 2.0f, 3.0f));
            camera.SetTargetEye(c.mask);
            ASSERT_TRUE(camera.GetStereoEnabled());
            const Matrix4x4f ownView = camera.GetWorldToCameraMatrix();
            const Matrix4x4f ownProjection = camera.GetProjectionMatrix();
            const float ownAspect = camera.GetAspect();
            const Rectf ownViewport = camera.GetNormalizedViewportRect();
            m_VR.calls.clear();
            RecordingEye eyes;
            camera.StereoRender(kRenderFlagSetupRenderTarget, 0, &eyes);
            EXPECT_EQ(c.calls, m_VR.calls);
            // An assertion, not an expectation, because the loop below indexes c.viewX by the
            // recorded eyes.
            ASSERT_EQ(c.viewX.size(), eyes.eyes.size());
            for (size_t i = 0; i < eyes.eyes.size(); ++i)
            {
                EXPECT_FLOAT_EQ(c.viewX[i], eyes.eyes[i].viewX);
                // Works out the expected projection from the sign of the view: 0.03 belongs to eye
                // 0 and so to 0.1.
                EXPECT_FLOAT_EQ(c.viewX[i] > 0.0f ? 0.1f : -0.1f, eyes.eyes[i].projection02);
                EXPECT_TRUE(eyes.eyes[i].culled);
                EXPECT_TRUE(eyes.eyes[i].stereo);
                EXPECT_EQ(uint32_t(kRenderFlagSetupRenderTarget), eyes.eyes[i].flags);
            }
            // The camera's own matrices, viewport and aspect are back.
            EXPECT_FALSE(camera.IsRenderingStereo());
            EXPECT_FALSE(camera.IsInStereoEyeLoop());
            for (int i = 0; i < 16; ++i)
            {
                EXPECT_FLOAT_EQ(ownView.m_Data[i], camera.GetWorldToCameraMatrix().m_Data[i]);
                EXPECT_FLOAT_EQ(ownProjection.m_Data[i], camera.GetProjectionMatrix().m_Data[i]);
            }
            EXPECT_FLOAT_EQ(ownAspect, camera.GetAspect());
            EXPECT_TRUE(camera.IsImplicitAspect());
            EXPECT_EQ(ownViewport.width, camera.GetNormalizedViewportRect().width);
            Destroy(camera);
        }
    }

    // The device destroys the camera inside BeginEye. StereoRender must then return before
    // drawing: no draw is recorded, no "end 0" follows, and eye 1 does not begin.
    TEST_F(CameraStereoRenderTests, ACameraTheDeviceDestroysAtTheFirstEyeEndsTheLoop)
    {
        Camera& camera = MakeCamera("Doomed");
        camera.SetTargetEye(3);
        m_VR.destroyAtBegin = true;
        RecordingEye eyes;
        camera.StereoRender(kRenderFlagSetupRenderTarget, 0, &eyes);
        // The extra parentheses keep the macro from splitting the braced list at its commas. The
        // camera reference is not used after the render, because its object is gone.
        EXPECT_EQ((std::vector<std::string>{ "stereo multi aspect 0.9", "begin 0" }), m_VR.calls);
        EXPECT_TRUE(eyes.eyes.empty());
    }

    // Through the render manager: a stereo camera is rendered per eye while the device renders;
    // a device that does not render, a camera that targets no eye, or no device: the mono path.
    TEST_F(CameraStereoRenderTests, TheRenderManagerRendersAStereoCameraPerEyeOnlyWhileTheDeviceRenders)
    {
        struct Case
        {
            const char* what;
            bool device, active;
            int mask;
            std::vector<std::string> calls;
        };
        // An empty list stands for the mono path, on which the device is told nothing. Each of the
        // last three cases takes away one condition of GetStereoEnabled.
        const Case cases[] = {
            { "a rendering device", true, true, 3, { "stereo multi aspect 0.9", "begin 0", "end 0", "begin 1", "end 1" } },
            { "a device that does not render", true, false, 3, {} },
            { "no eye targeted", true, true, 0, {} },
            { "no device", false, true, 3, {} },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Set for each case, since the fixture's constructor registered the device and one
            // case needs none.
            SetIVRDevice(c.device ? &m_VR : nullptr);
            m_VR.active = c.active;
            m_VR.calls.clear();
            Camera& camera = MakeCamera("Eyes");
            camera.SetTargetEye(c.mask);
            EXPECT_EQ(c.device && c.active && c.mask != 0, camera.GetStereoEnabled());
            GetRenderManager().RenderCameras(0, nullptr, nullptr);
            EXPECT_EQ(c.calls, m_VR.calls);
            EXPECT_FALSE(camera.GetIsRendering());
            // RenderCameras is not told which camera to draw, so one left over from the first case
            // would add its eye calls to the "no eye targeted" case.
            Destroy(camera);
        }
    }

    // Checks the side outside the loop: the device is active and both eyes are targeted, so the
    // target texture alone turns stereo off.
    TEST_F(CameraStereoRenderTests, ACameraWithATargetTextureRendersStereoOnlyInsideItsEyeLoop)
    {
        Camera& camera = MakeCamera("Offscreen");
        camera.SetTargetEye(3);
        RenderTexture& target = *CreateObjectFromCode<RenderTexture>();
        camera.SetTargetTexture(&target);
        EXPECT_FALSE(camera.GetStereoEnabled());
        // The camera lets go of the texture before either is destroyed, so it does not hold a
        // target that no longer exists.
        camera.SetTargetTexture(nullptr);
        Destroy(camera);
        Object::DestroyObject(&target);
    }
}

namespace
{
    // What the drawing sees of the device's stereo state.
    class StereoStateProbe final : public CameraPerformRenderFunction
    {
    public:
        // Reads the state while the drawing runs, because the end step has put it back by the time
        // the render returns.
        void operator()(Camera*, int, CullResults*) const override
        {
            GfxDevice& device = GetGfxDevice();
            mode = device.GetStereoMode();
            keywords.clear();
            // The same three keyword indices the stereo step enables. All are probed, so an extra
            // keyword fails the comparison as much as a missing one.
            for (int bit : { 27, 29, 30 })
                if (GetDefaultPassContext().m_Keywords.IsEnabled(bit))
                    keywords.push_back(bit);
            // Row 0, column 3 of a matrix of eye 0, where the recording device's view holds 0.03.
            leftViewX = device.GetStereoMatrix(0, 1).Get(0, 3);
        }
        // Starts at -1, which no case expects, so a probe that was never called is not taken for
        // the mono case's 0.
        mutable int mode = -1;
        mutable std::vector<int> keywords;
        mutable float leftViewX = 0.0f;
    };

    // Draws nothing. It is there because StereoRender returns at once without an eye function,
    // before it has stored any matrices.
    class NoEyes final : public CameraPerformEyeFunction
    {
    public:
        void operator()(Camera*, CullResults*, uint32_t) const override {}
    };

    TEST_F(CameraStereoRenderTests, AStereoFlagSetsTheDevicesModeAndKeywordForTheDrawingAndPutsThemBack)
    {
        struct Case
        {
            const char* what;
            uint32_t flags;
            int mode;
            std::vector<int> keywords;
        };
        // With the capability set to 3, single-pass and multiview expect mode 3, while instancing
        // expects its fixed 2. With both flags set, single-pass is tested first, so the result is
        // mode 3 and keyword 27 alone.
        const Case cases[] = {
            { "double-wide", kRenderFlagSinglePassStereo, 3, { 27 } },
            { "instanced", kRenderFlagInstancedStereo, 2, { 29 } },
            { "multiview", kRenderFlagMultiviewStereo, 3, { 30 } },
            { "double-wide before instanced", kRenderFlagSinglePassStereo | kRenderFlagInstancedStereo, 3, { 27 } },
            { "mono", 0, 0, {} },
        };
        // The capabilities are global, so they are copied here and put back at the end for the
        // tests that follow.
        const GraphicsCaps saved = GetGraphicsCaps();
        GetGraphicsCaps().singlePassStereoSupport = 3;
        m_Device.InitializeStereo(nullptr);
        Camera& camera = MakeCamera("Eyes");
        camera.SetTargetEye(3);
        // The eye loop stores the device's eye matrices in the camera.
        NoEyes noEyes;
        camera.StereoRender(kRenderFlagSetupRenderTarget, 0, &noEyes);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            StereoStateProbe probe;
            camera.StandaloneRender(c.flags, nullptr, nullptr, probe);
            EXPECT_EQ(c.mode, probe.mode);
            EXPECT_EQ(c.keywords, probe.keywords);
            // Mono sends no matrices, so what the probe reads then says nothing about this render.
            if (c.mode != 0)
                EXPECT_FLOAT_EQ(0.03f, probe.leftViewX);
            // The device and the default pass context are shared by all cases; a mode or keyword
            // left on would carry over into the next.
            EXPECT_EQ(0, m_Device.GetStereoMode());
            for (int bit : { 27, 29, 30 })
                EXPECT_FALSE(GetDefaultPassContext().m_Keywords.IsEnabled(bit)) << bit;
        }
        Destroy(camera);
        // Expectations do not end the test when they fail, so this line is reached even after a
        // failed case.
        GetGraphicsCaps() = saved;
    }
}
