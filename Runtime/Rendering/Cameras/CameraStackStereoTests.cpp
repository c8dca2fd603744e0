// Stereo camera stacks against a VR device that records what the stack tells it: the target
// type (3 through an intermediate, 4 straight into the eye texture, 5 through a multisampled
// intermediate), where each member draws, the eye cameras, the intermediate's shape, and the
// hand-off at the stack's end. The per-eye temporaries of StereoRenderTexture with them.
#include "Runtime/Rendering/Cameras/CameraStack.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/StereoRenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Stands in for the headset: it answers from plain fields the tests set, and writes each
    // notification as text in call order, so a test can compare the whole conversation with one
    // list.
    class RecordingVRDevice final : public IVRDevice
    {
    public:
        // The mask keeps the index within the two entries, so eye 2 would read eye 0.
        RenderTexture* GetEyeTexture(int eye) const override { return eyes[eye & 1]; }
        int GetEyeTextureDimension() const override { return eyeDesc.dimension; }
        RenderTextureDesc GetEyeTextureDesc() const override { return eyeDesc; }
        bool WantsSampleableDepth() const override { return sampleableDepth; }
        void OnStackBegin(bool notDeferred) override { calls.push_back(std::string("begin ") + (notDeferred ? "forward" : "deferred")); }
        void HandOffIntermediate(RenderTexture* rt, bool multisampled) override
        {
            // Null is tested first, so a stack without an intermediate reads "nothing" even while
            // intermediateSeen is still null. A test that expects "intermediate" has to set
            // intermediateSeen before EndStack.
            calls.push_back(std::string("hand off ") + (rt == nullptr ? "nothing" : rt == intermediateSeen ? "intermediate" : "another texture") + (multisampled ? " multisampled" : ""));
        }
        void SetCurrentCamera(Camera* camera) override { calls.push_back(std::string("camera ") + (camera ? camera->GetName() : "none")); }
        void OnStackRenderingEnded() override { calls.push_back("ended"); }

        RenderTexture* eyes[2] = {};
        RenderTextureDesc eyeDesc;
        bool sampleableDepth = false;
        RenderTexture* intermediateSeen = nullptr;
        std::vector<std::string> calls;
    };

    // Registers the recording device with two eye textures of 1000 by 800 and fixes the
    // capabilities the target choice depends on, so results do not vary with the machine. Tests
    // change the device and the capabilities freely, as both are put back afterwards.
    class CameraStackStereoTests : public RenderTestFixture
    {
    protected:
        CameraStackStereoTests()
        {
            // Saved before the first change, because the capabilities are global and other tests
            // read them.
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 4096;
            caps.has2DArrayTextures = true;
            // The formats support every usage in the low 16 bits except multisampling. With all
            // four sample counts removed, an MSAA stack fails the format check whatever quality
            // level is active.
            for (uint32_t format : { kFormatRGBA8_UNorm, kFormatRGBA16_SFloat, kFormatD24_UNorm_S8_UInt })
                caps.formatCaps[format] = 0xffffu & ~(kFormatUsageMSAA2 | kFormatUsageMSAA4 | kFormatUsageMSAA8 | kFormatUsageMSAA16);
            caps.defaultFormat = kFormatRGBA8_UNorm;
            m_VR.eyeDesc.width = 1000;
            m_VR.eyeDesc.height = 800;
            m_VR.eyeDesc.colorFormat = int(kFormatRGBA8_UNorm);
            m_VR.eyeDesc.dimension = kRTDimension2D;
            for (RenderTexture*& eye : m_VR.eyes)
            {
                eye = CreateObjectFromCode<RenderTexture>();
                eye->SetWidth(1000);
                eye->SetHeight(800);
            }
            SetIVRDevice(&m_VR);
        }
        ~CameraStackStereoTests() override
        {
            // Unregistered before the eye textures are destroyed, so that nothing can reach them
            // through the device any more.
            SetIVRDevice(nullptr);
            for (RenderTexture* eye : m_VR.eyes)
                Object::DestroyObject(eye);
            // Empties the pool, so textures kept for reuse do not carry over into the next test's
            // counts.
            GetRenderBufferManager().Cleanup();
            GetGraphicsCaps() = m_SavedCaps;
        }

        // A stereo stack of the cameras, its flags as given.
        static CameraStack StereoStack(const std::vector<Camera*>& members, const CameraStack& flags = {})
        {
            // Bypasses AddMember and Finish, so the flags reach BeginStack just as given: msaa
            // stays true even where the quality level would have cleared it.
            CameraStack stack = flags;
            // The key is that of the first member, so its viewport decides for the whole stack,
            // and the list must not be empty.
            stack.key = CameraStackKey::FromCamera(*members.front());
            // Forced after FromCamera, which reports whatever the camera itself says about stereo.
            stack.key.stereo = true;
            for (Camera* camera : members)
                stack.cameras.push_back(camera->GetInstanceID());
            return stack;
        }

        RecordingVRDevice m_VR;
        GraphicsCaps m_SavedCaps;
    };

    // Each row changes as little as possible from a full view into a plain 2D eye texture, so a
    // wrong type points to one condition. The first rows cover what forces type 3, the later ones
    // how MSAA chooses between types 4 and 5.
    TEST_F(CameraStackStereoTests, TheTargetTypeFollowsTheViewportTheEyeTextureAndWhatTheStackNeeds)
    {
        struct Case
        {
            const char* what;
            Rectf viewport;
            bool eyeTexture, effects, hdr, deferred, msaa, firstStack;
            int dimension;
            bool formatMSAA, arrayMSAA;
            int type;
        };
        // The near-full row moves x and the width by 5e-7 each, half the tolerance of 1e-6, so it
        // still counts as full. The array rows give the format and array capabilities opposite
        // values to show that only the latter counts there.
        const Rectf full(0.0f, 0.0f, 1.0f, 1.0f);
        const Case cases[] = {
            { "full view into the eye texture", full, true, false, false, false, false, true, kRTDimension2D, false, false, 4 },
            { "a viewport within 1e-6 of full", Rectf(5e-7f, 0.0f, 1.0f - 5e-7f, 1.0f), true, false, false, false, false, true, kRTDimension2D, false, false,
              4 },
            { "half a view", Rectf(0.0f, 0.0f, 0.5f, 1.0f), true, false, false, false, false, true, kRTDimension2D, false, false, 3 },
            { "no eye texture", full, false, false, false, false, false, true, kRTDimension2D, false, false, 3 },
            { "image effects", full, true, true, false, false, false, true, kRTDimension2D, false, false, 3 },
            { "HDR", full, true, false, true, false, false, true, kRTDimension2D, false, false, 3 },
            { "deferred", full, true, false, false, true, false, true, kRTDimension2D, false, false, 3 },
            { "not the first stack", full, true, false, false, false, false, false, kRTDimension2D, false, false, 3 },
            { "MSAA, the eye format takes no MSAA", full, true, false, false, false, true, true, kRTDimension2D, false, false, 5 },
            { "MSAA, the eye format takes it", full, true, false, false, false, true, true, kRTDimension2D, true, false, 4 },
            { "MSAA into an array, not supported", full, true, false, false, false, true, true, kRTDimension2DArray, true, false, 5 },
            { "MSAA into an array, supported", full, true, false, false, false, true, true, kRTDimension2DArray, false, true, 4 },
            { "MSAA into a cube eye texture", full, true, false, false, false, true, true, kRTDimensionCube, false, false, 4 },
        };
        Camera& camera = MakeCamera("Eye");
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            camera.SetNormalizedViewportRect(c.viewport);
            // Remembered because a row without an eye texture clears the device's entry. It is put
            // back at the end of the round, both for the next row and for the fixture, which
            // destroys it.
            RenderTexture* left = m_VR.eyes[0];
            if (!c.eyeTexture)
                m_VR.eyes[0] = nullptr;
            m_VR.eyeDesc.dimension = c.dimension;
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.hasMultisample2DArray = c.arrayMSAA;
            // Set afresh for every row, so no row inherits the capabilities of the one before.
            caps.formatCaps[kFormatRGBA8_UNorm] = c.formatMSAA ? 0xffffu : 0xffffu & ~(kFormatUsageMSAA2 | kFormatUsageMSAA4 | kFormatUsageMSAA8 | kFormatUsageMSAA16);
            CameraStack flags;
            flags.imageEffects = c.effects;
            flags.hdr = c.hdr;
            flags.deferred = c.deferred;
            flags.msaa = c.msaa;
            CameraStackRenderingState state;
            // Only the choice is tested: no target is asked for, so no round allocates a texture.
            state.BeginStack(StereoStack({ &camera }, flags), c.firstStack);
            EXPECT_EQ(c.type, state.GetTargetType());
            m_VR.eyes[0] = left;
        }
        Destroy(camera);
    }

    TEST_F(CameraStackStereoTests, IntermediatesWithoutHDRTakeTheEyeTexturesFormat)
    {
        // The device's description still says RGBA8, so a 16-bit float answer must come from the
        // eye texture itself.
        m_VR.eyes[0]->SetColorFormat(int(kFormatRGBA16_SFloat));
        EXPECT_EQ(uint32_t(kFormatRGBA16_SFloat), Camera::GetCameraTargetFormat(false, false, false));
        // With the device gone the answer falls back to the default format the fixture set.
        SetIVRDevice(nullptr);
        EXPECT_EQ(uint32_t(kFormatRGBA8_UNorm), Camera::GetCameraTargetFormat(false, false, false));
    }

    TEST_F(CameraStackStereoTests, WithoutAVRDeviceAStereoKeyTakesTheMonoRules)
    {
        SetIVRDevice(nullptr);
        Camera& camera = MakeCamera("Eye");
        CameraStackRenderingState state;
        state.BeginStack(StereoStack({ &camera }), true);
        // Types 0 to 2 are the mono ones. The test does not fix which, since that depends on the
        // quality level.
        EXPECT_LE(state.GetTargetType(), int(kStackTargetBackBuffer));
        state.EndStack();
        // The device was unregistered before BeginStack, so neither the beginning nor the end may
        // reach it.
        EXPECT_TRUE(m_VR.calls.empty());
        Destroy(camera);
    }

    // Type 3 with three members: the last targets the left eye only, the one before it the right;
    // both write their final effects into the eye texture, the first into the intermediate, and
    // the intermediate (one texture per eye) goes to the device at the end.
    TEST_F(CameraStackStereoTests, ThroughAnIntermediateTheEyeCamerasWriteTheEyeTextureAndTheStackHandsItOff)
    {
        Camera& both = MakeCamera("Both");
        Camera& right = MakeCamera("Right");
        Camera& left = MakeCamera("Left");
        both.SetTargetEye(3);
        right.SetTargetEye(2);
        left.SetTargetEye(1);
        // Asks for separate textures for the two eyes; without it one texture would serve both.
        m_VR.eyeDesc.vrUsage = kRTVRUsageTwoEyes;
        // Set on the first member only, which is enough because the stack's key comes from it. It
        // is also what rules out the eye texture and leads to type 3.
        both.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 0.25f));
        CameraStackRenderingState state;
        state.BeginStack(StereoStack({ &both, &right, &left }), true);
        ASSERT_EQ(int(kStackTargetStereoIntermediate), state.GetTargetType());
        // The last member draws the left eye, so the one before it becomes the right-eye camera.
        // The first member draws both eyes and is neither.
        EXPECT_EQ(&left, state.GetLeftEyeCamera());
        EXPECT_EQ(&right, state.GetRightEyeCamera());

        struct Case
        {
            Camera* camera;
            int eye;
            bool finalIsEye;
        };
        // The right camera is not the last member, yet its final target is the eye texture because
        // it is an eye camera. The first is neither, so it stays in the intermediate.
        for (const Case& c : { Case{ &both, 0, false }, Case{ &right, 1, true }, Case{ &left, 0, true } })
        {
            SCOPED_TRACE(c.camera->GetName());
            state.SetCurrentCamera(c.camera);
            state.SetEye(c.eye);
            RenderTexture* intermediate = state.GetWorkingTarget();
            ASSERT_NE(nullptr, intermediate);
            EXPECT_EQ(intermediate, state.GetCameraTarget());
            EXPECT_EQ(c.finalIsEye ? m_VR.eyes[c.eye] : intermediate, state.GetFinalTarget());
            // The resolve target depends on the eye alone, not on which member is current.
            EXPECT_EQ(m_VR.eyes[c.eye], state.GetResolveTarget());
            // The eye texture's size times the viewport's, rounded.
            EXPECT_EQ(500, intermediate->GetDesc().width);
            EXPECT_EQ(200, intermediate->GetDesc().height);
        }
        state.SetEye(0);
        RenderTexture* leftIntermediate = state.GetIntermediate();
        state.SetEye(1);
        EXPECT_NE(leftIntermediate, state.GetIntermediate()) << "one texture per eye";
        // Three cameras asked for their targets, but the stack took one texture per eye, once.
        EXPECT_EQ(2, GetRenderBufferManager().GetTextures().GetInUseCount());

        // The eye is still 1 here, and EndStack hands over the texture of the current eye, so this
        // is the one to expect.
        m_VR.intermediateSeen = state.GetIntermediate();
        // Drops the entry BeginStack made, leaving only what EndStack reports.
        m_VR.calls.clear();
        state.EndStack();
        // The left camera was set last in the loop, so it is the one passed to the device, between
        // the hand-off and the end notice.
        EXPECT_EQ((std::vector<std::string>{ "hand off intermediate", "camera Left", "ended" }), m_VR.calls);
        state.ReleaseTemporaries();
        EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount());
        for (Camera* camera : { &both, &right, &left })
            Destroy(*camera);
    }

    TEST_F(CameraStackStereoTests, StraightIntoTheEyeTextureNothingIsAllocated)
    {
        Camera& camera = MakeCamera("Eye");
        CameraStackRenderingState state;
        // Default flags mean no effects, HDR, deferred path or MSAA, which together with a full
        // view and the first stack gives type 4.
        state.BeginStack(StereoStack({ &camera }), true);
        ASSERT_EQ(int(kStackTargetEyeTexture), state.GetTargetType());
        state.SetCurrentCamera(&camera);
        // With this type all four getters must agree, and they must follow the eye rather than
        // remember the first one.
        for (int eye : { 0, 1 })
        {
            state.SetEye(eye);
            EXPECT_EQ(m_VR.eyes[eye], state.GetWorkingTarget());
            EXPECT_EQ(m_VR.eyes[eye], state.GetFinalTarget());
            EXPECT_EQ(m_VR.eyes[eye], state.GetCameraTarget());
            EXPECT_EQ(m_VR.eyes[eye], state.GetResolveTarget());
        }
        // None of the getters above may have allocated an intermediate; the eye textures were
        // created directly and are not in the pool's count.
        EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount());
        m_VR.calls.clear();
        state.EndStack();
        // The device is still told about the end of the stack, with a null texture as there is no
        // intermediate.
        EXPECT_EQ((std::vector<std::string>{ "hand off nothing", "camera Eye", "ended" }), m_VR.calls);
        Destroy(camera);
    }

    // Type 5: every member draws into one multisampled intermediate whose flags keep no resolved
    // colour surface (and no vertical flip where render textures run from the top).
    TEST_F(CameraStackStereoTests, AMultisampledIntermediateIsHandedOffAsMultisampled)
    {
        struct Case
        {
            bool openGLCoords, sampleableDepth;
            uint32_t flags;
        };
        // The flag bits expected: 390 with OpenGL coordinates, 262 = 390 - 128 without them, where
        // the vertical flip is not allowed, and 4096 more when the device wants to sample the
        // depth.
        for (const Case& c : { Case{ true, false, 390u }, Case{ false, false, 262u }, Case{ true, true, 390u | 4096u } })
        {
            SCOPED_TRACE(c.flags);
            GetGraphicsCaps().usesOpenGLTextureCoords = c.openGLCoords;
            m_VR.sampleableDepth = c.sampleableDepth;
            Camera& camera = MakeCamera("Eye");
            CameraStack flags;
            flags.msaa = true;
            CameraStackRenderingState state;
            // Cleared before BeginStack this time, so the expected list starts with the begin
            // notice of the current round.
            m_VR.calls.clear();
            state.BeginStack(StereoStack({ &camera }, flags), true);
            ASSERT_EQ(int(kStackTargetStereoMultisampled), state.GetTargetType());
            state.SetCurrentCamera(&camera);
            RenderTexture* intermediate = state.GetCameraTarget();
            ASSERT_NE(nullptr, intermediate);
            EXPECT_EQ(intermediate, state.GetWorkingTarget());
            EXPECT_EQ(intermediate, state.GetFinalTarget());
            EXPECT_EQ(m_VR.eyes[0], state.GetResolveTarget());
            // Compares only the three bits this test is about; the others may be changed on the
            // way through the pool without failing it.
            const uint32_t shape = kRTFlagNoResolvedColorSurface | kRTFlagAllowVerticalFlip | kRTFlagSampleableDepth;
            EXPECT_EQ(c.flags & shape, intermediate->GetDesc().flags & shape);
            // A full viewport keeps the eye texture's width of 1000.
            EXPECT_EQ(1000, intermediate->GetDesc().width);
            m_VR.intermediateSeen = intermediate;
            state.EndStack();
            EXPECT_EQ((std::vector<std::string>{ "begin forward", "hand off intermediate multisampled", "camera Eye", "ended" }), m_VR.calls);
            state.ReleaseTemporaries();
            Destroy(camera);
        }
    }

    TEST_F(CameraStackStereoTests, AMonoStackTellsTheDeviceItBeganButHandsNothingOff)
    {
        Camera& camera = MakeCamera("Mono");
        // Built through the real path, so the key is not stereo although a VR device is
        // registered.
        CameraStack stack = CameraStack::ForCamera(camera);
        // Set after the stack is finished, to show that the device is told about the rendering
        // path of mono stacks too.
        stack.deferred = true;
        CameraStackRenderingState state;
        state.BeginStack(stack, true);
        state.SetCurrentCamera(&camera);
        state.EndStack();
        // One entry only: EndStack returns before it reaches the device for types below 3.
        EXPECT_EQ((std::vector<std::string>{ "begin deferred" }), m_VR.calls);
        Destroy(camera);
    }

    // Through an intermediate the built-in temporaries take the eye texture's size for -1 and two
    // slices when the eye textures are an array.
    TEST_F(CameraStackStereoTests, BuiltinTemporariesOfAStereoIntermediateStackTakeTheEyeShape)
    {
        Camera& camera = MakeCamera("Eye");
        // Half a view in each direction leads to type 3, the only type in which the temporaries
        // take the eye's shape.
        camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 0.5f));
        m_VR.eyeDesc.dimension = kRTDimension2DArray;
        CameraStackRenderingState state;
        state.BeginStack(StereoStack({ &camera }), true);
        ASSERT_EQ(int(kStackTargetStereoIntermediate), state.GetTargetType());
        RenderTexture* depth = state.GetOrCreateTemporaryBuiltin(kBuiltinTemporaryDepthNormals, -1, -1, kRTDepth24Stencil, int(kFormatRGBA8_UNorm), 0, 0, 1);
        ASSERT_NE(nullptr, depth);
        // Both sizes were passed as -1, so they come from the eye and the viewport: 1000 * 0.5 =
        // 500 and 800 * 0.5 = 400.
        EXPECT_EQ(500, depth->GetDesc().width);
        EXPECT_EQ(400, depth->GetDesc().height);
        // One slice for each eye, since the eye textures were declared as an array above.
        EXPECT_EQ(2, depth->GetDesc().volumeDepth);
        EXPECT_EQ(kRTDimension2DArray, depth->GetDesc().dimension);
        state.ReleaseTemporaries();
        Destroy(camera);
    }

    // Goes through the life of the per-eye texture pair on its own: a single shared texture, the
    // two misuses that log an error, and then a real pair.
    TEST_F(CameraStackStereoTests, AStereoRenderTextureRefusesASecondAllocateAndAReleaseOfNothing)
    {
        RenderTextureDesc desc;
        desc.width = 64;
        desc.height = 32;
        desc.colorFormat = int(kFormatRGBA8_UNorm);
        StereoRenderTexture single;
        EXPECT_TRUE(single.IsEmpty());
        single.Allocate(desc);
        RenderTexture* first = single.GetTexture(0);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(first, single.GetTexture(1)) << "one texture serves both eyes";
        {
            TestLogCapture log;
            // The refused call must change nothing: the first texture stays and the pool's count
            // remains 1, so nothing was taken and lost.
            single.Allocate(desc);
            EXPECT_EQ((std::vector<std::string>{ "StereoRenderTexture already allocated." }), log.Errors());
            EXPECT_EQ(first, single.GetTexture(0));
            EXPECT_EQ(1, GetRenderBufferManager().GetTextures().GetInUseCount());
        }
        single.Release();
        EXPECT_TRUE(single.IsEmpty());
        EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount());
        {
            TestLogCapture log;
            // The texture was already returned above, so this call has nothing to release and may
            // only log.
            single.Release();
            EXPECT_EQ((std::vector<std::string>{ "Can't release a temp StereoRenderTexture that is not allocated." }), log.Errors());
        }
        desc.vrUsage = kRTVRUsageTwoEyes;
        {
            // The scope ends without a call to Release, so the count of 0 after it shows that the
            // destructor returned both textures.
            StereoRenderTexture pair;
            pair.Allocate(desc);
            EXPECT_NE(pair.GetTexture(0), pair.GetTexture(1));
            EXPECT_EQ(2, GetRenderBufferManager().GetTextures().GetInUseCount());
        }
        EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount()) << "destroyed allocated: released";
    }
}
