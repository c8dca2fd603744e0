// A stereo camera's per-eye loop against a VR device that records what it is told: each
// targeted eye culled and drawn with the device's matrices between its eye begin and end, the
// camera's own state back afterwards, a camera destroyed from the device's callback, and the
// render manager's routing (no device, or one that does not render: the mono path).
#include "Runtime/Rendering/Cameras/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Loops/DeferredLightPass.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PluginInterface/RenderingExtPlugins.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Builds an identity matrix with x in row 0, column 3. The tests read that same element back
    // from a view matrix, so one float tells which view was loaded.
    Matrix4x4f Translation(float x)
    {
        Matrix4x4f m = Matrix4x4f::identity;
        m.Get(0, 3) = x;
        return m;
    }

    // The recording callbacks append lines to one list, so comparing that list with an expected
    // vector checks both which calls came and in what order. The public fields are switches that a
    // test sets before it renders. gtest builds a new fixture for each test, so a test starts from
    // the defaults below.
    class EyeRecordingVRDevice final : public IVRDevice
    {
    public:
        bool IsActive() const override { return active; }
        // The eyes get different aspects, so the record made in BeginCameraStereoRender shows
        // which eye's aspect the camera had by then. The tests expect 0.9, eye 0's, when both eyes
        // are targeted and 0.8 when only eye 1 is.
        float GetEyeAspect(const Rectf&, int eye, int) const override { return eye == 0 ? 0.9f : 0.8f; }
        // Either fixed, or as a device derives them: the camera's own view moved by the eye.
        Matrix4x4f GetEyeViewMatrix(const Camera& camera, int eye) const override
        {
            if (!viewsFromCamera)
                return Translation(eye == 0 ? 0.03f : -0.03f);
            // This reads whatever view the camera holds at the moment of the call. A view still
            // loaded from the other eye would therefore show up in the result.
            Matrix4x4f view = const_cast<Camera&>(camera).GetWorldToCameraMatrix();
            view.Get(0, 3) += eye == 0 ? 0.03f : -0.03f;
            return view;
        }
        // With the height below, this gives pixel sizes that the tests can recognise: 640 by 720
        // for a full eye, 320 by 720 for a viewport of half the width.
        int32_t GetEyeTextureWidth() const override { return 640; }
        int32_t GetEyeTextureHeight() const override { return 720; }
        // The sign in row 0, column 2 follows the sign of the eye's fixed view shift. A test can
        // therefore check that the view and the projection it sees belong to the same eye.
        Matrix4x4f GetEyeProjectionMatrix(const Camera&, int eye) const override
        {
            Matrix4x4f m = Matrix4x4f::identity;
            m.Get(0, 2) = eye == 0 ? 0.1f : -0.1f;
            return m;
        }
        void BeginCameraStereoRender(Camera& camera, bool singlePass) override
        {
            // std::to_string turns 0.9f into "0.900000", and the first three characters keep
            // "0.9". That makes the entry a fixed string that can be compared exactly.
            calls.push_back(std::string("stereo ") + (singlePass ? "single" : "multi") + " aspect " + std::to_string(camera.GetAspect()).substr(0, 3));
        }
        bool IsSinglePassLayout() const override { return singlePassLayout; }
        Rectf GetEyeViewport(int32_t) const override { return eyeViewport; }
        int32_t GetStereoMode() const override { return stereoMode; }
        // The culling view is shifted by 0.5, unlike either eye's 0.03 or -0.03. If the culling
        // matrices were still loaded when an eye is drawn, the recorded viewX would be 0.5 and the
        // comparison would fail.
        bool GetCullingParameters(const Camera&, Matrix4x4f* outView, Matrix4x4f* outProjection, float* outSeparation) const override
        {
            calls.push_back("culling matrices");
            *outView = Translation(0.5f);
            *outProjection = Matrix4x4f::identity;
            *outSeparation = 0.06f;
            return true;
        }
        void BeginEye(Camera& camera, int eye, int mode) override
        {
            // The mode is written only when it is not zero, so an eye drawn apart reads "begin 0"
            // and a single pass reads "begin 0 mode 1".
            calls.push_back("begin " + std::to_string(eye) + (mode != 0 ? " mode " + std::to_string(mode) : std::string()));
            // The entry is recorded first, so the list still shows the begin that destroyed the
            // camera. After this call the reference is dangling, and neither this method nor the
            // code that called it may use the camera again.
            if (destroyAtBegin)
                GameObjectUtility::DestroyObjectFully(camera.GetGameObjectPtr());
        }
        void EndEye(Camera&, int eye) override { calls.push_back("end " + std::to_string(eye)); }
        bool OwnsStereoSeparation() const override { return ownsSeparation; }
        // This differs both from the 0.06 given with the culling matrices and from the 0.03 a test
        // stores in the camera, so the value returned shows where it came from.
        float GetStereoSeparation() const override { return 0.07f; }

        bool active = true;
        bool ownsSeparation = false;
        bool destroyAtBegin = false;
        bool singlePassLayout = false;
        int stereoMode = 0;
        bool viewsFromCamera = false;
        // A fraction of the target, not pixels: the default covers all of it, and a quarter-size
        // rectangle would be 0.5 by 0.5.
        Rectf eyeViewport = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        // Mutable because GetCullingParameters is const and records its call too.
        mutable std::vector<std::string> calls;
    };

    // Records what each eye's draw sees.
    class RecordingEye final : public CameraPerformEyeFunction
    {
    public:
        // Takes a snapshot during the eye's draw. It has to be taken here, because the camera gets
        // its own matrices back once the eye loop is over.
        void operator()(Camera* camera, CullResults* results, uint32_t flags) const override
        {
            Eye eye;
            eye.viewX = camera->GetWorldToCameraMatrix().Get(0, 3);
            eye.projection02 = camera->GetProjectionMatrix().Get(0, 2);
            eye.culled = results != nullptr && results->isValid;
            eye.stereo = camera->IsRenderingStereo() && camera->GetStereoEnabled();
            eye.flags = flags;
            eye.results = results;
            eye.eyeMask = GetGfxDevice().GetStereoState();
            eyes.push_back(eye);
        }
        struct Eye
        {
            float viewX, projection02;
            bool culled, stereo;
            uint32_t flags;
            // Kept only to compare addresses between two eyes, which shows whether they shared a
            // cull. It is not to be dereferenced after the render.
            const CullResults* results;
            int eyeMask;
        };
        // Mutable because the call operator is const. One entry is added per draw, so the size of
        // the list is also the number of passes.
        mutable std::vector<Eye> eyes;
    };

    class CameraStereoRenderTests : public RenderTestFixture
    {
    protected:
        // The device pointer is global, while m_VR belongs to the fixture. By the time this body
        // runs m_VR has been constructed, so its address can be handed out.
        CameraStereoRenderTests() { SetIVRDevice(&m_VR); }
        // The destructor body runs before the members are destroyed, so the global pointer is
        // cleared while m_VR still exists.
        ~CameraStereoRenderTests() override { SetIVRDevice(nullptr); }

        CullingTestJobQueue m_Jobs { 1 };
        EyeRecordingVRDevice m_VR;
    };

    TEST_F(CameraStereoRenderTests, AVRDeviceThatOwnsTheEyeSeparationAnswersItForTheCamera)
    {
        Camera& camera = MakeCamera("Eyes", Vector3f(0.0f, 0.0f, 0.0f));
        camera.SetStereoSeparation(0.03f);
        EXPECT_FLOAT_EQ(0.03f, camera.GetStereoSeparation()) << "the device does not own it";
        m_VR.ownsSeparation = true;
        EXPECT_FLOAT_EQ(0.07f, camera.GetStereoSeparation());
        // The device's answer must not have replaced the camera's stored value: with the device
        // gone, the 0.03 set at the start has to come back.
        SetIVRDevice(nullptr);
        EXPECT_FLOAT_EQ(0.03f, camera.GetStereoSeparation()) << "no device";
        SetIVRDevice(&m_VR);
    }

    TEST_F(CameraStereoRenderTests, EachTargetedEyeIsCulledAndDrawnWithTheDevicesMatricesBetweenItsBeginAndEnd)
    {
        struct Case
        {
            // A bit mask of eyes: 1 is eye 0, 2 is eye 1 and 3 is both.
            int mask;
            std::vector<std::string> calls;
            std::vector<float> viewX;
        };
        // With one eye targeted no combined frustum is asked for, so "culling matrices" is absent
        // and the device is told "multi". With both, it is told "single" even though this device
        // has no single-pass layout and the eyes are still begun and ended one after the other.
        const Case cases[] = {
            // Both eyes: culled once through the device's combined frustum, drawn apart.
            { 3, { "stereo single aspect 0.9", "culling matrices", "begin 0", "end 0", "begin 1", "end 1" }, { 0.03f, -0.03f } },
            { 2, { "stereo multi aspect 0.8", "begin 1", "end 1" }, { -0.03f } },
            { 1, { "stereo multi aspect 0.9", "begin 0", "end 0" }, { 0.03f } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.mask);
            // The position gives the camera a view of its own, unlike the device's fixed ones, so
            // a view that was not put back would be noticed below.
            Camera& camera = MakeCamera("Eyes", Vector3f(1.0f, 2.0f, 3.0f));
            camera.SetTargetEye(c.mask);
            ASSERT_TRUE(camera.GetStereoEnabled());
            const Matrix4x4f ownView = camera.GetWorldToCameraMatrix();
            const Matrix4x4f ownProjection = camera.GetProjectionMatrix();
            const float ownAspect = camera.GetAspect();
            const Rectf ownViewport = camera.GetNormalizedViewportRect();
            // Cleared just before the render, so the comparison covers only calls made by
            // StereoRender and not those of an earlier case.
            m_VR.calls.clear();
            RecordingEye eyes;
            camera.StereoRender(kRenderFlagSetupRenderTarget, 0, &eyes);
            EXPECT_EQ(c.calls, m_VR.calls);
            // An assertion, not an expectation, because the loop below indexes c.viewX by the
            // number of recorded eyes.
            ASSERT_EQ(c.viewX.size(), eyes.eyes.size());
            for (size_t i = 0; i < eyes.eyes.size(); ++i)
            {
                EXPECT_FLOAT_EQ(c.viewX[i], eyes.eyes[i].viewX);
                // The expected projection is picked by the sign of the view shift: a view of 0.03
                // goes with 0.1 and a view of -0.03 with -0.1.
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
            // An equal aspect value alone would not show this: the number could match while the
            // camera was left with an explicitly set aspect that no longer follows its target.
            EXPECT_TRUE(camera.IsImplicitAspect());
            EXPECT_EQ(ownViewport.width, camera.GetNormalizedViewportRect().width);
            Destroy(camera);
        }
    }

    // Eye textures holding both eyes and a stereo mode that draws them together: one combined
    // cull and one pass under the mode's flag, to the targeted eyes; else the eyes apart.
    TEST_F(CameraStereoRenderTests, SinglePassCullsOnceAndDrawsBothEyesInOnePassUnderTheModesFlag)
    {
        struct Case
        {
            const char* what;
            bool layout;
            int mode, mask;
            std::vector<std::string> calls;
            std::vector<uint32_t> flags;
            // The device's eye mask during each recorded draw, one entry per pass, in the same
            // order as flags.
            std::vector<int> eyeMasks;
            bool combinedCull;
        };
        const uint32_t setup = kRenderFlagSetupRenderTarget;
        // A single pass needs both the layout and a mode other than 0. It then begins eye 0 once,
        // whatever the mask, and the mask decides which eyes the drawing reaches: the right eye
        // alone is still "begin 0 mode 1", but is drawn under eye mask 2. In the rows where the
        // eyes are drawn apart, the eye mask stays 3 and no stereo flag is added to the setup
        // flag.
        const Case cases[] = {
            { "double-wide", true, 1, 3, { "stereo single aspect 0.9", "culling matrices", "begin 0 mode 1", "end 0" }, { setup | kRenderFlagSinglePassStereo }, { 3 }, true },
            { "instanced", true, 2, 3, { "stereo single aspect 0.9", "culling matrices", "begin 0 mode 2", "end 0" }, { setup | kRenderFlagInstancedStereo }, { 3 }, true },
            { "multiview", true, 3, 3, { "stereo single aspect 0.9", "culling matrices", "begin 0 mode 3", "end 0" }, { setup | kRenderFlagMultiviewStereo }, { 3 }, true },
            { "the right eye alone into a double-wide texture", true, 1, 2, { "stereo single aspect 0.8", "culling matrices", "begin 0 mode 1", "end 0" }, { setup | kRenderFlagSinglePassStereo }, { 2 }, true },
            // Both eyes may share a cull, but a multi-pass device draws them apart.
            { "multi-pass device", true, 0, 3, { "stereo single aspect 0.9", "culling matrices", "begin 0", "end 0", "begin 1", "end 1" }, { setup, setup }, { 3, 3 }, true },
            { "eye textures apart, both eyes", false, 1, 3, { "stereo single aspect 0.9", "culling matrices", "begin 0", "end 0", "begin 1", "end 1" }, { setup, setup }, { 3, 3 }, true },
            { "eye textures apart, one eye", false, 1, 1, { "stereo multi aspect 0.9", "begin 0", "end 0" }, { setup }, { 3 }, false },
        };
        // The cases read the device's stereo state both during and after the draws, so stereo is
        // initialized before the first of them.
        m_Device.InitializeStereo(nullptr);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            m_VR.singlePassLayout = c.layout;
            m_VR.stereoMode = c.mode;
            m_VR.calls.clear();
            Camera& camera = MakeCamera("Eyes", Vector3f(1.0f, 2.0f, 3.0f));
            camera.SetTargetEye(c.mask);
            // The camera reports the device's mode only when the layout allows it. Layout true
            // with mode 2 gives 2, layout false with mode 1 gives 0, and layout true with mode 0
            // gives 0.
            EXPECT_EQ(c.layout && c.mode != 0 ? c.mode : 0, camera.GetSinglePassStereoMode());
            const Matrix4x4f ownView = camera.GetWorldToCameraMatrix();
            RecordingEye eyes;
            camera.StereoRender(kRenderFlagSetupRenderTarget, 0, &eyes);
            EXPECT_EQ(c.calls, m_VR.calls);
            ASSERT_EQ(c.flags.size(), eyes.eyes.size());
            for (size_t i = 0; i < eyes.eyes.size(); ++i)
            {
                SCOPED_TRACE(i);
                EXPECT_EQ(c.flags[i], eyes.eyes[i].flags);
                EXPECT_EQ(c.eyeMasks[i], eyes.eyes[i].eyeMask);
                EXPECT_TRUE(eyes.eyes[i].culled);
                EXPECT_TRUE(eyes.eyes[i].stereo);
                // Drawn with an eye's matrices, not the culling ones: a single pass with eye 0's
                // (the shaders take each eye's from the device), each eye apart with its own.
                EXPECT_FLOAT_EQ(i == 0 ? 0.03f : -0.03f, eyes.eyes[i].viewX);
            }
            // Equal pointers mean that both draws were handed the same CullResults. The size check
            // leaves out the single-pass rows, which have only one entry to look at.
            if (c.combinedCull && eyes.eyes.size() == 2)
                EXPECT_EQ(eyes.eyes[0].results, eyes.eyes[1].results) << "one cull serves both eyes";
            // The row for the right eye alone gives this its force: the mask was 2 during that
            // draw, so finding 3 here means it was changed back.
            EXPECT_EQ(3, m_Device.GetStereoState()) << "the device's eye mask is put back";
            EXPECT_FALSE(camera.IsRenderingStereo());
            EXPECT_FLOAT_EQ(ownView.Get(0, 3), camera.GetWorldToCameraMatrix().Get(0, 3));
            Destroy(camera);
        }
        m_VR.singlePassLayout = false;
        m_VR.stereoMode = 0;
    }

    TEST_F(CameraStereoRenderTests, ACameraTheDeviceDestroysAtItsSinglePassEyeEndsTheRender)
    {
        m_Device.InitializeStereo(nullptr);
        m_VR.singlePassLayout = true;
        m_VR.stereoMode = 1;
        // The device destroys this camera during StereoRender, so the reference is dangling
        // afterwards. That is why the test does not end with a call to Destroy.
        Camera& camera = MakeCamera("Doomed");
        camera.SetTargetEye(3);
        m_VR.destroyAtBegin = true;
        // Saved so that the device can be left as it was found, since the next step changes its
        // eye mask on purpose.
        const int before = m_Device.GetStereoState();
        // The mask is set to 1, which differs from the camera's own target of 3. Reading 1 after
        // the render therefore means that the earlier value was restored, not that the pass's
        // value was left in place.
        m_Device.SetStereoTargetEye(1);
        RecordingEye eyes;
        camera.StereoRender(kRenderFlagSetupRenderTarget, 0, &eyes);
        // The list stops at the begin: once the camera is gone there is no "end 0", and the check
        // that follows confirms that nothing was drawn.
        EXPECT_EQ((std::vector<std::string>{ "stereo single aspect 0.9", "culling matrices", "begin 0 mode 1" }), m_VR.calls);
        EXPECT_TRUE(eyes.eyes.empty());
        EXPECT_EQ(1, m_Device.GetStereoState()) << "the device, which outlives the camera, gets its eye mask back";
        m_Device.SetStereoTargetEye(before);
        m_VR.singlePassLayout = false;
        m_VR.stereoMode = 0;
    }

    // The second eye's view is not derived from the first eye's, loaded for its cull.
    TEST_F(CameraStereoRenderTests, EveryEyesViewComesFromTheCamerasOwn)
    {
        // The device now adds the eye's shift to the view it finds in the camera, so the result
        // depends on what is loaded when it is asked.
        m_VR.viewsFromCamera = true;
        Camera& camera = MakeCamera("Eyes", Vector3f(1.0f, 2.0f, 3.0f));
        const float ownX = camera.GetWorldToCameraMatrix().Get(0, 3);
        RecordingEye eyes;
        // No target eye is set here; the two eyes expected below rest on the camera targeting both
        // by default.
        camera.StereoRender(kRenderFlagSetupRenderTarget, 0, &eyes);
        ASSERT_EQ(2u, eyes.eyes.size());
        EXPECT_FLOAT_EQ(ownX + 0.03f, eyes.eyes[0].viewX);
        // If the second view were built on the first, it would come out as ownX + 0.03 - 0.03 =
        // ownX. The expected ownX - 0.03 needs the camera's own view as the starting point.
        EXPECT_FLOAT_EQ(ownX - 0.03f, eyes.eyes[1].viewX);
        Destroy(camera);
    }

    // A stereo camera without a target of its own draws into the device's eye textures: its
    // pixel rectangle is theirs, not the screen's; a camera with a target keeps its target's.
    TEST_F(CameraStereoRenderTests, AStereoCamerasPixelRectangleIsTheEyeTexturesWhileTheDeviceIsActive)
    {
        Camera& camera = MakeCamera("Eyes", Vector3f(0.0f, 0.0f, 0.0f));
        // Half the width makes the result depend on both the viewport and the texture: 640 * 0.5 =
        // 320 pixels wide and 720 * 1.0 = 720 high.
        camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
        const Rectf eyeRect = camera.GetPixelRect();
        EXPECT_FLOAT_EQ(320.0f, eyeRect.width);
        EXPECT_FLOAT_EQ(720.0f, eyeRect.height);
        // Nothing about the camera changes here. The rectangle must follow the device's state at
        // the time of the call, so a value kept from the first call would be wrong.
        m_VR.active = false;
        const Rectf screenRect = camera.GetPixelRect();
        EXPECT_FLOAT_EQ(GetScreenManager().GetWidth() * 0.5f, screenRect.width);
        EXPECT_FLOAT_EQ(float(GetScreenManager().GetHeight()), screenRect.height);
        Destroy(camera);
    }

    // The counterpart of the single-pass case, with the eyes drawn apart. The loop has to stop
    // inside the first eye, without ending it or going on to the second.
    TEST_F(CameraStereoRenderTests, ACameraTheDeviceDestroysAtTheFirstEyeEndsTheLoop)
    {
        Camera& camera = MakeCamera("Doomed");
        camera.SetTargetEye(3);
        m_VR.destroyAtBegin = true;
        RecordingEye eyes;
        camera.StereoRender(kRenderFlagSetupRenderTarget, 0, &eyes);
        // Neither "end 0" nor "begin 1" may follow, since both would be handed a camera that no
        // longer exists.
        EXPECT_EQ((std::vector<std::string>{ "stereo single aspect 0.9", "culling matrices", "begin 0" }), m_VR.calls);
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
        // An empty list stands for the mono path, because the stereo path would leave at least its
        // "stereo" entry. Each of the last three rows takes away a single condition: the device's
        // activity, the targeted eye, or the device itself.
        const Case cases[] = {
            { "a rendering device", true, true, 3, { "stereo single aspect 0.9", "culling matrices", "begin 0", "end 0", "begin 1", "end 1" } },
            { "a device that does not render", true, false, 3, {} },
            { "no eye targeted", true, true, 0, {} },
            { "no device", false, true, 3, {} },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            SetIVRDevice(c.device ? &m_VR : nullptr);
            m_VR.active = c.active;
            m_VR.calls.clear();
            Camera& camera = MakeCamera("Eyes");
            camera.SetTargetEye(c.mask);
            // Stereo is enabled only when all three conditions hold, and this is checked before
            // rendering so that a wrong answer shows up apart from wrong routing.
            EXPECT_EQ(c.device && c.active && c.mask != 0, camera.GetStereoEnabled());
            // Goes through the manager instead of calling StereoRender directly, so the choice
            // between the two paths is the manager's.
            GetRenderManager().RenderCameras(0, nullptr, nullptr);
            EXPECT_EQ(c.calls, m_VR.calls);
            EXPECT_FALSE(camera.GetIsRendering());
            Destroy(camera);
        }
    }

    TEST_F(CameraStereoRenderTests, ACameraWithATargetTextureRendersStereoOnlyInsideItsEyeLoop)
    {
        Camera& camera = MakeCamera("Offscreen");
        camera.SetTargetEye(3);
        RenderTexture& target = *CreateObjectFromCode<RenderTexture>();
        camera.SetTargetTexture(&target);
        // Both eyes are targeted and the device is active, which would enable stereo for a camera
        // without a target. The target texture is the only thing that turns it off here.
        EXPECT_FALSE(camera.GetStereoEnabled());
        // The texture is detached first, so the camera is not destroyed while still pointing at
        // it, and the texture can then be destroyed on its own.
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
        // Reads the state from inside the drawing, the only time it is expected to be set; the
        // test checks separately that it is cleared afterwards.
        void operator()(Camera*, int, CullResults*) const override
        {
            GfxDevice& device = GetGfxDevice();
            mode = device.GetStereoMode();
            // Emptied on each call so that the list describes the latest draw only. Bits are added
            // in ascending order, which is the order the expected lists use.
            keywords.clear();
            for (int bit : { 27, 29, 30 })
                if (GetDefaultPassContext().m_Keywords.IsEnabled(bit))
                    keywords.push_back(bit);
            // The expected value is 0.03, the shift in eye 0's view, so this shows that the
            // matrices the eye loop stored in the camera have reached the device.
            leftViewX = device.GetStereoMatrix(0, 1).Get(0, 3);
        }
        // Starts at -1, which is no expected mode, so a drawing function that was not called
        // cannot pass for the mono case with its mode of 0.
        mutable int mode = -1;
        mutable std::vector<int> keywords;
        mutable float leftViewX = 0.0f;
    };

    // Draws nothing. The tests pass it to StereoRender when they want only the effect of the loop:
    // the device's eye matrices stored in the camera.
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
        // The mode alone does not tell double-wide from multiview, since both give 3; the keyword
        // does, being 27 for one and 30 for the other. With the double-wide and instanced flags
        // both set, double-wide wins and keyword 29 must stay off.
        const Case cases[] = {
            { "double-wide", kRenderFlagSinglePassStereo, 3, { 27 } },
            { "instanced", kRenderFlagInstancedStereo, 2, { 29 } },
            { "multiview", kRenderFlagMultiviewStereo, 3, { 30 } },
            { "double-wide before instanced", kRenderFlagSinglePassStereo | kRenderFlagInstancedStereo, 3, { 27 } },
            { "mono", 0, 0, {} },
        };
        // The capabilities are global, so the whole structure is copied and written back at the
        // end to keep the change from reaching other tests.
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
            // Draws outside the eye loop with the flags passed directly, so the stereo state seen
            // by the probe follows from the flags and the matrices stored earlier.
            camera.StandaloneRender(c.flags, nullptr, nullptr, probe);
            EXPECT_EQ(c.mode, probe.mode);
            EXPECT_EQ(c.keywords, probe.keywords);
            // The mono row is left out because its drawing does not set stereo matrices, so there
            // is no expected value to compare.
            if (c.mode != 0)
                EXPECT_FLOAT_EQ(0.03f, probe.leftViewX);
            // Checked after each row and not just at the end, which also means that the next row
            // starts from a mono device with the three keywords off.
            EXPECT_EQ(0, m_Device.GetStereoMode());
            for (int bit : { 27, 29, 30 })
                EXPECT_FALSE(GetDefaultPassContext().m_Keywords.IsEnabled(bit)) << bit;
        }
        Destroy(camera);
        GetGraphicsCaps() = saved;
    }
}

namespace
{
    // The stereo begin step gives each eye its viewport: in a double-wide target each eye has the
    // viewport's span over its own half; instanced and multiview eyes share the viewport.
    TEST_F(CameraStereoRenderTests, TheStereoBeginGivesEachEyeItsViewport)
    {
        struct Case
        {
            const char* what;
            int capsKind;
            uint32_t flag;
            RectInt viewport;
            RectInt left, right;
        };
        // A double-wide target 1136 wide.
        RenderSurfaceBase target{};
        target.width = 1136;
        target.height = 640;
        RenderTargetSetup setup;
        setup.color[0] = &target;
        setup.colorCount = 1;
        // The half-width that the begin step uses comes from the active render target, so the wide
        // surface has to be current; the assertion below confirms that it is.
        m_Device.SetRenderTargets(setup);
        ASSERT_EQ(1136, m_Device.GetActiveRenderTargetWidth());
        // In the second row the viewport's x and width are halved: 100 becomes 50 and 400 becomes
        // 200. The right eye adds half the target, 1136 / 2 = 568, which gives 568 + 50 = 618. The
        // y position and the height stay at 20 and 300, because the eyes lie side by side.
        const Case cases[] = {
            { "double-wide, whole target", 1, kRenderFlagSinglePassStereo, { 0, 0, 1136, 640 }, { 0, 0, 568, 640 }, { 568, 0, 568, 640 } },
            { "double-wide, part of it", 1, kRenderFlagSinglePassStereo, { 100, 20, 400, 300 }, { 50, 20, 200, 300 }, { 618, 20, 200, 300 } },
            { "instanced", 1, kRenderFlagInstancedStereo, { 100, 20, 400, 300 }, { 100, 20, 400, 300 }, { 100, 20, 400, 300 } },
            { "multiview", 3, kRenderFlagMultiviewStereo, { 0, 0, 1136, 640 }, { 0, 0, 1136, 640 }, { 0, 0, 1136, 640 } },
        };
        const GraphicsCaps saved = GetGraphicsCaps();
        m_Device.InitializeStereo(nullptr);
        Camera& camera = MakeCamera("Eyes");
        camera.SetTargetEye(3);
        NoEyes noEyes;
        camera.StereoRender(kRenderFlagSetupRenderTarget, 0, &noEyes); // stores the device's eye matrices
        // The eye loop above ran with the flag that sets up the render target, so the wide target
        // is bound again before the cases rely on its width.
        m_Device.SetRenderTargets(setup);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            GetGraphicsCaps().singlePassStereoSupport = c.capsKind;
            // Set before the begin step, which takes the current viewport as the one to divide or
            // share between the eyes.
            m_Device.SetViewport(c.viewport);
            // The step is called directly, without a draw, so the eye rectangles can be read while
            // they are in force. It has to be paired with the EndStereoStep below, under the same
            // flag.
            camera.BeginStereoStep(GetDefaultPassContext(), c.flag);
            EXPECT_EQ(c.left, m_Device.GetStereoSupport().GetEyeRect(0));
            EXPECT_EQ(c.right, m_Device.GetStereoSupport().GetEyeRect(1));
            // Each eye's position for the shaders: the device's eye views are 0.03 to either side.
            EXPECT_EQ(Vector4f(-0.03f, 0.0f, 0.0f, 1.0f), m_Device.GetStereoSupport().GetBlockVector(1, 1024));
            // A position has the opposite sign to the view's translation: eye 1's view shifts the
            // world by -0.03, so the eye itself is at 0.03. The two offsets are 16 bytes apart,
            // the size of one four-float vector.
            EXPECT_EQ(Vector4f(0.03f, 0.0f, 0.0f, 1.0f), m_Device.GetStereoSupport().GetBlockVector(1, 1040));
            camera.EndStereoStep(GetDefaultPassContext(), c.flag);
            EXPECT_EQ(0, m_Device.GetStereoMode());
        }
        Destroy(camera);
        GetGraphicsCaps() = saved;
        // The wide surface is a local variable, so the device is pointed back at the back buffer
        // before the surface goes out of scope.
        setup.color[0] = m_Device.GetBackBufferColorSurface();
        m_Device.SetRenderTargets(setup);
    }
}

namespace
{
    // A deferred light's full-screen quad: each corner's texture coordinate is the world point
    // seen there at the given depth. With both eyes in one pass each eye draws its own quad into
    // its own half with its own rays; otherwise one quad with the camera's.
    TEST_F(CameraStereoRenderTests, TheDeferredFullScreenQuadIsDrawnPerEyeWithThatEyesRays)
    {
        m_Device.InitializeStereo(nullptr);
        Camera& camera = MakeCamera("Eyes", Vector3f(1.0f, 2.0f, 3.0f));
        camera.SetTargetEye(3);
        NoEyes noEyes;
        camera.StereoRender(kRenderFlagSetupRenderTarget, 0, &noEyes); // stores the device's eye matrices
        // Covers x from 0.25 to 0.75 and the full height, which makes the corners differ from
        // those of the whole viewport. Code that ignored the rectangle would fail.
        const Rectf rect(0.25f, 0.0f, 0.5f, 1.0f);
        // A little beyond the near plane, so the points lie just inside the camera's visible
        // range.
        const float depth = 1.001f * camera.GetNear();
        // Gives the expected world points for one eye, or for the camera itself when passed kMono.
        // The corner order is part of the check, since the results are compared index by index:
        // bottom left, top left, top right, bottom right.
        auto corners = [&](int eye) {
            std::vector<Vector3f> points;
            for (const Vector2f& corner : { Vector2f(0.25f, 0.0f), Vector2f(0.25f, 1.0f), Vector2f(0.75f, 1.0f), Vector2f(0.75f, 0.0f) })
                points.push_back(camera.ViewportToWorldPoint(Vector3f(corner.x, corner.y, depth), eye));
            return points;
        };
        struct Case
        {
            const char* what;
            int mode;
            std::vector<int> eyes;
            std::vector<int> masks;
        };
        // The eyes column says whose rays the expected corners use, and the masks column which
        // eyes each quad is drawn to. Mono is one quad to mask 3; the stereo rows are two quads,
        // to mask 1 and then to mask 2.
        const Case cases[] = {
            { "mono", 0, { Camera::kMono }, { 3 } },
            { "double-wide", 1, { 0, 1 }, { 1, 2 } },
            { "instanced", 2, { 0, 1 }, { 1, 2 } },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            m_Device.SetStereoMode(c.mode);
            // The device adds to these records over its lifetime, so they are emptied for each
            // case; otherwise the counts would include quads from the case before.
            m_Device.immediateTexCoords.clear();
            m_Device.immediateEyeMasks.clear();
            m_Device.stereoTargets.clear();
            m_Device.stereoPushes = m_Device.stereoPops = 0;
            DrawFullScreenQuad(m_Device, camera, rect, depth);
            EXPECT_EQ(c.masks, m_Device.immediateEyeMasks);
            std::vector<Vector3f> expected;
            for (int eye : c.eyes)
                for (const Vector3f& point : corners(eye))
                    expected.push_back(point);
            // Four corners per quad: 4 points for mono and 8 for the stereo modes, with eye 0's
            // first.
            ASSERT_EQ(expected.size(), m_Device.immediateTexCoords.size());
            // The points are compared by distance with a small tolerance, because they come from
            // floating-point matrix work.
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_LT(Magnitude(expected[i] - m_Device.immediateTexCoords[i]), 1e-5f) << i;
            if (c.mode != 0)
            {
                // Guards the comparison above: if both eyes had the same rays, drawing the two
                // quads with one eye's would pass unnoticed.
                EXPECT_GT(Magnitude(corners(0)[0] - corners(1)[0]), 1e-3f) << "the eyes' rays differ";
                EXPECT_EQ(3, m_Device.GetStereoState()) << "both eyes again afterwards";
                // One push and one pop for the whole call, not one pair per eye.
                EXPECT_EQ(1, m_Device.stereoPushes);
                EXPECT_EQ(1, m_Device.stereoPops);
            }
            else
                EXPECT_TRUE(m_Device.stereoTargets.empty());
        }
        // The device belongs to the fixture and the last row leaves it in mode 2, so it is
        // returned to mono before the camera is destroyed.
        m_Device.SetStereoMode(0);
        Destroy(camera);
    }
}

namespace
{
    // The temporary pool's stereo mode, and the viewport a texture gets, after a camera's final
    // image effects.
    struct PoolProbe
    {
        int mode;
        RectInt viewport;
    };
    // Kept at namespace scope because the callback is a plain function that receives only the
    // camera and cannot carry state of its own.
    std::vector<PoolProbe> s_PoolProbes;
    RenderTexture* s_ProbeTexture = nullptr;
    void ActivateTheProbeTexture(Camera&)
    {
        // Activation has to come first: the viewport read on the next line is the one the device
        // was given when this texture became active.
        RenderTexture::SetActive(s_ProbeTexture);
        s_PoolProbes.push_back(PoolProbe{ GetRenderBufferManager().GetStereoMode(), GetGfxDevice().GetViewport() });
    }

    class DrawingPoolProbe final : public CameraPerformRenderFunction
    {
    public:
        // Records the pool's mode during the drawing itself, to be set against the mode that the
        // callback sees after the final effects.
        void operator()(Camera*, int, CullResults*) const override { mode = GetRenderBufferManager().GetStereoMode(); }
        mutable int mode = -1;
    };

    // A stereo camera's final image effects and the callback after them run with the temporary
    // pool in stereo: a texture made active there gets the VR device's eye viewport of it. The
    // drawing runs with the pool mono; a mono camera keeps it mono throughout.
    TEST_F(CameraStereoRenderTests, AStereoCamerasFinalEffectsGiveATextureTheDevicesEyeViewportOfIt)
    {
        struct Case
        {
            const char* what;
            int targetEye;
            bool singlePass;
            int mode;
            RectInt viewport;
        };
        // The eye viewport is set to half of each dimension, so the 200 by 100 texture gets 100 by
        // 50 in both stereo rows. The mono row ignores the device's viewport and gets the whole
        // texture. The pool's mode is 1 for an eye at a time and 2 for a single pass.
        const Case cases[] = {
            { "an eye at a time", 3, false, 1, { 0, 0, 100, 50 } },
            { "both eyes in one pass", 3, true, 2, { 0, 0, 100, 50 } },
            { "mono", 0, false, 0, { 0, 0, 200, 100 } },
        };
        const GraphicsCaps saved = GetGraphicsCaps();
        // The texture can be created only if its format is reported as usable for rendering and
        // its size is within the limit; the next line allows 1024, well above 200.
        GetGraphicsCaps().formatCaps[kFormatRGBA8_UNorm] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender;
        GetGraphicsCaps().maxRenderTextureSize = 1024;
        m_VR.eyeViewport = Rectf(0.0f, 0.0f, 0.5f, 0.5f);
        RenderTexture& texture = *CreateObjectFromCode<RenderTexture>();
        texture.SetWidth(200);
        texture.SetHeight(100);
        texture.SetColorFormat(kFormatRGBA8_UNorm);
        ASSERT_TRUE(texture.Create());
        s_ProbeTexture = &texture;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            m_VR.singlePassLayout = c.singlePass;
            m_VR.stereoMode = c.singlePass ? 1 : 0;
            Camera& camera = MakeCamera("Eyes");
            camera.SetTargetEye(c.targetEye);
            // The manager holds a pointer to this camera from here on, so it is set back to null
            // before the camera is destroyed at the end of the case.
            GetRenderManager().SetCurrentCamera(&camera);
            CullResults results;
            // Render is called directly here, so the test has to fill the cull results itself
            // first.
            camera.Cull(results);
            s_PoolProbes.clear();
            DrawingPoolProbe drawing;
            camera.Render(results, GetDefaultPassContext(), nullptr, 0, drawing, nullptr, &ActivateTheProbeTexture);
            // Expected to be 0 in the stereo rows too: the pool turns to stereo only after the
            // drawing.
            EXPECT_EQ(0, drawing.mode);
            // Shows that the callback ran exactly once, and makes it valid to read the first
            // entry.
            ASSERT_EQ(1u, s_PoolProbes.size());
            EXPECT_EQ(c.mode, s_PoolProbes[0].mode);
            EXPECT_EQ(c.viewport, s_PoolProbes[0].viewport);
            GetRenderManager().SetCurrentCamera(nullptr);
            Destroy(camera);
        }
        GetRenderBufferManager().SetStereoMode(0);
        m_VR.singlePassLayout = false;
        m_VR.stereoMode = 0;
        m_VR.eyeViewport = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        // Cleared before the texture is destroyed, so the callback's pointer is not left dangling.
        s_ProbeTexture = nullptr;
        Object::DestroyObject(&texture);
        GetGraphicsCaps() = saved;
    }
}

namespace
{
    // What rendering-extension plug-ins hear, in the VR device's record; one may destroy the
    // camera at an event.
    std::vector<std::string>* s_PluginCalls = nullptr;
    Camera* s_DestroyAtPluginEvent = nullptr;
    // Writes into the same list as the VR device, which is what lets a test compare the order of
    // plug-in events and device calls. The data argument points to the eye index as an int.
    void RecordPluginEvent(int event, void* data)
    {
        s_PluginCalls->push_back("plug-in " + std::to_string(event) + " eye " + std::to_string(*static_cast<int*>(data)));
        if (s_DestroyAtPluginEvent != nullptr)
        {
            Camera* camera = s_DestroyAtPluginEvent;
            // Cleared before the destruction so that the request works once: a later event finds
            // null and does not destroy the same camera again.
            s_DestroyAtPluginEvent = nullptr;
            GameObjectUtility::DestroyObjectFully(camera->GetGameObjectPtr());
        }
    }

    // Drawn an eye at a time, each eye's device begin is bracketed by the plug-ins' eye begin (1)
    // and end (0) events; a single pass sends none; a camera a plug-in destroys ends the loop.
    TEST_F(CameraStereoRenderTests, PlugInsHearOfEachEyeDrawnApartAroundTheDevicesEyeBegin)
    {
        struct Case
        {
            const char* what;
            int mode;
            bool destroy;
            std::vector<std::string> calls;
        };
        // In the first row the plug-in's end event comes after the device's begin but before its
        // end. In the last row the camera is gone after the first event, so not even "begin 0"
        // follows.
        const Case cases[] = {
            { "an eye at a time", 0, false, { "stereo single aspect 0.9", "culling matrices", "plug-in 1 eye 0", "begin 0", "plug-in 0 eye 0", "end 0",
                                              "plug-in 1 eye 1", "begin 1", "plug-in 0 eye 1", "end 1" } },
            { "both eyes in one pass", 1, false, { "stereo single aspect 0.9", "culling matrices", "begin 0 mode 1", "end 0" } },
            { "destroyed by the first event", 0, true, { "stereo single aspect 0.9", "culling matrices", "plug-in 1 eye 0" } },
        };
        m_Device.InitializeStereo(nullptr);
        std::vector<RenderingExtPluginEntry>& plugins = GetRenderingExtPlugins();
        // The first field is an address that identifies the plug-in, the second its event callback
        // and the third a query function, left null because this plug-in only listens.
        plugins.push_back(RenderingExtPluginEntry{ &s_PluginCalls, &RecordPluginEvent, nullptr });
        // RecordPluginEvent writes through this pointer without a check, so it has to be set
        // before the first render.
        s_PluginCalls = &m_VR.calls;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            m_VR.singlePassLayout = c.mode != 0;
            m_VR.stereoMode = c.mode;
            m_VR.calls.clear();
            Camera& camera = MakeCamera("Eyes");
            // Taken while the camera is known to exist. After the render the reference may be
            // dangling, and the id can still be looked up without touching the object.
            const int32_t id = camera.GetInstanceID();
            camera.SetTargetEye(3);
            s_DestroyAtPluginEvent = c.destroy ? &camera : nullptr;
            RecordingEye eyes;
            camera.StereoRender(kRenderFlagSetupRenderTarget, 0, &eyes);
            EXPECT_EQ(c.calls, m_VR.calls);
            // The lookup gives null for the destroyed camera in the last row, so Destroy is called
            // only for a camera that is still there.
            if (Object::IDToPointer(id) != nullptr)
                Destroy(camera);
        }
        // The entry is removed before the pointer it writes through is cleared, so no registered
        // callback is left without its list.
        plugins.pop_back();
        s_PluginCalls = nullptr;
        m_VR.singlePassLayout = false;
        m_VR.stereoMode = 0;
    }
}

namespace
{
    // Inside the eye loop, where the camera draws in a current target other than its own: all of
    // it, but for a VR texture its pixel rect, unless a plug-in draws both eyes of it.
    class CurrentTargetRectProbe final : public CameraPerformEyeFunction
    {
    public:
        void operator()(Camera* camera, CullResults*, uint32_t) const override
        {
            // The current target is changed inside the loop because the rectangle under test is
            // the one for a target other than the camera's own, while the eye is being drawn.
            camera->SetCurrentTargetTexture(texture);
            rect = camera->GetCurrentTargetPixelRect();
        }
        RenderTexture* texture = nullptr;
        mutable Rectf rect;
    };

    // Says yes to query 8 alone, so the plug-in claims nothing else that it may be asked about.
    bool ClaimTheBothEyesQuery(int query) { return query == 8; }
    // Only its address matters: it identifies the plug-in's entry, and the value is not read here.
    const int s_ClaimingPlugIn = 0;

    TEST_F(CameraStereoRenderTests, InTheEyeLoopAVRTextureTakesThePixelRectUnlessAPlugInDrawsBothEyes)
    {
        struct Case
        {
            const char* what;
            int vrUsage;
            bool claimed;
            Rectf rect;
        };
        // The texture is 200 by 100 and the device's eye 640 by 720, so the size alone shows which
        // rectangle was used. The last two rows differ only in the plug-in's claim.
        const Case cases[] = {
            { "a plain texture", 0, false, Rectf(0.0f, 0.0f, 200.0f, 100.0f) },
            { "a VR texture", 1, false, Rectf(0.0f, 0.0f, 640.0f, 720.0f) },
            { "a VR texture a plug-in draws both eyes of", 1, true, Rectf(0.0f, 0.0f, 200.0f, 100.0f) },
        };
        std::vector<RenderingExtPluginEntry>& plugins = GetRenderingExtPlugins();
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            if (c.claimed)
                plugins.push_back(RenderingExtPluginEntry{ &s_ClaimingPlugIn, nullptr, &ClaimTheBothEyesQuery });
            RenderTexture& texture = *CreateObjectFromCode<RenderTexture>();
            texture.SetWidth(200);
            texture.SetHeight(100);
            texture.SetVRUsage(c.vrUsage);
            Camera& camera = MakeCamera("Eyes");
            // A single eye is enough, and it means that the probe runs once and holds that eye's
            // rectangle.
            camera.SetTargetEye(1);
            CurrentTargetRectProbe probe;
            probe.texture = &texture;
            camera.StereoRender(kRenderFlagSetupRenderTarget, 0, &probe);
            EXPECT_EQ(c.rect.width, probe.rect.width);
            EXPECT_EQ(c.rect.height, probe.rect.height);
            Destroy(camera);
            Object::DestroyObject(&texture);
            // Removed within the case that added it, so the claim does not reach another row or a
            // later test.
            if (c.claimed)
                plugins.pop_back();
        }
    }
}
