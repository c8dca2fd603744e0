// A camera's render on the recording device: the built-in camera constants its set-up loads,
// the clear step by clear flags and colour space, the script messages around the drawing and
// the refusal of a render from inside one, the render manager's pass over two cameras, and a
// camera rendered alone after the engine render hooks and its callbacks.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CameraCullingTestTypes.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Cameras/EngineRenderHooks.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/RenderNodes/IntermediateRenderer.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
    // The reversed-Z capability and the hook's callback and message list are global, so the
    // destructor resets them for the next test.
    class CameraRenderTests : public RenderTestFixture
    {
    protected:
        CameraRenderTests() : m_Jobs(1) { m_SavedReversedZ = GetGraphicsCaps().usesReversedZ; }
        ~CameraRenderTests() override
        {
            GetGraphicsCaps().usesReversedZ = m_SavedReversedZ;
            // Tests install lambdas that capture their locals by reference. A callback left in
            // place would outlive those locals.
            CullingTestHook::s_OnMessage = nullptr;
            CullingTestHook::s_Messages.clear();
        }

        // Reads back what a set-up stored in the device, by shader name. An unknown name fails the
        // test and returns a default vector instead of indexing with -1.
        Vector4f Builtin(const char* name)
        {
            int position = -1;
            EXPECT_TRUE(FindBuiltinVectorParam(name, &position)) << name;
            return position >= 0 ? m_Device.GetBuiltinState().vectors[position] : Vector4f();
        }

        void AddHook(Camera& camera) { GameObjectUtility::AddComponent(camera.GetGameObject(), CullingTestHook::GetTypeStatic()); }

        // Cull and render the camera as the render manager does, without its list.
        void CullAndRender(Camera& camera, uint32_t flags)
        {
            CullResults results;
            camera.Cull(results);
            camera.Render(results, GetDefaultPassContext(), nullptr, flags, GetDefaultPerformRenderFunction(), nullptr, nullptr);
        }

        CullingTestJobQueue m_Jobs;
        bool m_SavedReversedZ = false;
    };

    // The tolerance is relative above 1 and absolute below it: about 0.33 around 3332.3333, but
    // 0.0001 around 0.001.
    bool Near(float a, float b) { return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b)); }
}

TEST_F(CameraRenderTests, SetUpLoadsTheCameraConstants)
{
    Camera& camera = MakeCamera("Constants", Vector3f(1, 2, -10));
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);
    // SetupRender reads the capability on each call, so one camera can be checked under both depth
    // conventions.
    GetGraphicsCaps().usesReversedZ = true;
    camera.SetupRenderWithCurrentMatrices(GetDefaultPassContext(), 0);
    const Vector4f reversed = Builtin("_ZBufferParams");
    // With near 0.3 and far 1000, r is 3333.3333 and u is -3332.3333. The reversed vector is
    // therefore (-u, 1, -u / 1000, 1 / 1000).
    EXPECT_TRUE(Near(reversed.x, 3332.3333f) && Near(reversed.y, 1.0f) && Near(reversed.z, 3.3323333f) && Near(reversed.w, 0.001f))
        << reversed.x << " " << reversed.y << " " << reversed.z << " " << reversed.w;
    GetGraphicsCaps().usesReversedZ = false;
    camera.SetupRenderWithCurrentMatrices(GetDefaultPassContext(), 0);
    const Vector4f normal = Builtin("_ZBufferParams");
    // The same r and u unreversed: x is about -3332.33, y about 3333.33, and w is r / 1000, which
    // is 1 / near or 3.3333.
    EXPECT_TRUE(Near(normal.x, 1.0f - 1000.0f / 0.3f) && Near(normal.y, 1000.0f / 0.3f) && Near(normal.w, 1.0f / 0.3f)) << normal.x;
    EXPECT_EQ(Vector4f(1, 2, -10, 0), Builtin("_WorldSpaceCameraPos"));
    const Vector4f projection = Builtin("_ProjectionParams");
    EXPECT_FLOAT_EQ(0.3f, projection.y);
    EXPECT_FLOAT_EQ(1000.0f, projection.z);
    EXPECT_FLOAT_EQ(0.001f, projection.w);
    const Vector4f screen = Builtin("_ScreenParams");
    // The camera has no target texture and a full viewport, so its pixel rect is the recording
    // device's whole 1136 x 640 screen.
    EXPECT_EQ(1136.0f, screen.x);
    EXPECT_EQ(640.0f, screen.y);
    EXPECT_FLOAT_EQ(1.0f + 1.0f / 640.0f, screen.w);
    EXPECT_EQ(0.0f, Builtin("trelm_OrthoParams").w) << "a perspective projection";

    // Only the projection kind and size change. The following set-up has to pick up the new
    // matrix, whose bottom row is what sets w to 1.
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    camera.SetupRenderWithCurrentMatrices(GetDefaultPassContext(), 0);
    const Vector4f ortho = Builtin("trelm_OrthoParams");
    // Half the width is the half height times the aspect: 5 * 1.775 = 8.875.
    EXPECT_FLOAT_EQ(5.0f * 1136.0f / 640.0f, ortho.x);
    EXPECT_FLOAT_EQ(5.0f, ortho.y);
    EXPECT_EQ(1.0f, ortho.w);
}

TEST_F(CameraRenderTests, TheClearFollowsTheClearFlagsInsideThePixelRect)
{
    Camera& camera = MakeCamera("Clear");
    // The upper half of each axis on a 1136 x 640 screen is the rectangle (568, 320, 568, 320)
    // expected below.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    const ColorRGBAf background(0.5f, 1.0f, 1.5f, 0.25f);
    camera.SetBackgroundColor(background);
    struct Case
    {
        uint32_t clearFlags;
        bool colorOnly;
        bool clears;
        // Bit 1 is the colour. Clear flags 3 leave it out, giving 6 instead of 7, and colorOnly
        // keeps nothing else. Flags 3 with colorOnly therefore expect a mask of 0, yet a clear is
        // still recorded; only flags 4 record none.
        uint32_t mask;
    };
    // 1 without a skybox material clears like 2.
    const Case cases[] = { { 1, false, true, 7 }, { 2, false, true, 7 }, { 3, false, true, 6 }, { 4, false, false, 0 }, { 2, true, true, 1 }, { 3, true, true, 0 } };
    for (const Case& c : cases)
    {
        // Both recordings accumulate, so they are emptied before each case for the counts of 0 or
        // 1 to hold.
        m_Device.clears.clear();
        m_Device.ClearCalls();
        camera.SetClearFlags(c.clearFlags);
        camera.Clear(c.colorOnly);
        ASSERT_EQ(c.clears ? 1u : 0u, m_Device.clears.size()) << c.clearFlags;
        // The profile event has to appear exactly when a clear does, so flags 4 must not leave an
        // empty marker.
        EXPECT_EQ(c.clears ? 1 : 0, std::count(m_Device.Calls().begin(), m_Device.Calls().end(), "BeginProfileEvent Clear")) << "the marker";
        if (!c.clears)
            continue;
        const RenderTestDevice::ClearCall& clear = m_Device.clears[0];
        EXPECT_EQ(c.mask, clear.flags) << c.clearFlags;
        EXPECT_TRUE(clear.scissored);
        EXPECT_EQ((RectInt{ 568, 320, 568, 320 }), clear.scissor);
        EXPECT_EQ(background.r, clear.color.r) << "gamma colour space: the colour as given";
        EXPECT_FALSE(m_Device.IsScissorEnabled()) << "scissoring is off after the clear";
    }
    // Where the device writes sRGB (this device follows its own state), the colour is
    // linearised: 1.0 stays 1.0, values above 1 take the power 2.2, alpha stays.
    m_Device.SetSRGBWrite(true);
    m_Device.clears.clear();
    camera.SetClearFlags(2);
    // Clear is called without a set-up, because SetupRender would set the sRGB state again from
    // the active colour space and undo the line above.
    camera.Clear();
    ASSERT_EQ(1u, m_Device.clears.size());
    const ColorRGBAf& linear = m_Device.clears[0].color;
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f), linear.r);
    EXPECT_EQ(1.0f, linear.g);
    EXPECT_FLOAT_EQ(std::pow(1.5f, 2.2f), linear.b);
    EXPECT_EQ(0.25f, linear.a);
    m_Device.SetSRGBWrite(false);
}

// Into a current target other than its own target texture (a camera stack's intermediate, made
// to the camera's rectangle) the camera sets its viewport to all of it and clears all of it; into
// its own target texture, its rectangle of that texture.
TEST_F(CameraRenderTests, IntoAnIntermediateTheCameraSetsUpAndClearsAllOfIt)
{
    // The capabilities are global. The whole structure is copied, so the last line can undo both
    // changes below at once.
    const GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().formatCaps[kFormatRGBA8_UNorm] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender;
    GetGraphicsCaps().maxRenderTextureSize = 2048;
    Camera& camera = MakeCamera("Stacked");
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    camera.SetClearFlags(2);
    RenderTexture& intermediate = *CreateObjectFromCode<RenderTexture>();
    // Half of 1136 x 640, the size of the camera's rectangle on screen, as a stack would make it.
    intermediate.SetWidth(568);
    intermediate.SetHeight(320);
    intermediate.SetColorFormat(kFormatRGBA8_UNorm);
    ASSERT_TRUE(intermediate.Create());
    struct Case
    {
        const char* what;
        bool ownTarget;
        RectInt rect;
    };
    const Case cases[] = {
        { "a stack's intermediate", false, { 0, 0, 568, 320 } },
        { "the camera's own target texture", true, { 284, 160, 284, 160 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same texture plays both parts. Only whether it is also the camera's own target
        // changes, and GetCurrentTargetPixelRect decides by comparing those two IDs.
        camera.SetTargetTexture(c.ownTarget ? &intermediate : nullptr);
        camera.SetCurrentTargetTexture(&intermediate);
        camera.SetupRenderTarget();
        EXPECT_EQ(&intermediate, RenderTexture::GetActive());
        // As its own target, the viewport's half applies to the 568 x 320 texture and gives 284 x
        // 160. As an intermediate, the half is already in the texture's size and must not be
        // applied twice.
        EXPECT_EQ(c.rect, m_Device.GetViewport());
        m_Device.clears.clear();
        camera.Clear();
        ASSERT_EQ(1u, m_Device.clears.size());
        // The clear's scissor has to agree with the viewport, or the clear would miss part of the
        // drawn area or spill outside it.
        EXPECT_EQ(c.rect, m_Device.clears[0].scissor);
    }
    // The camera and the active target let go of the texture before it is destroyed.
    camera.SetTargetTexture(nullptr);
    camera.SetCurrentTargetTexture(nullptr);
    RenderTexture::SetActive(nullptr);
    Destroy(camera);
    Object::DestroyObject(&intermediate);
    GetGraphicsCaps() = saved;
}

namespace
{
    // Eye textures 1,280 wide: one double-wide texture of two 640-wide eyes.
    class DoubleWideEyes final : public IVRDevice
    {
    public:
        // The clear halves this width to get the widest an eye may be in a wide pass: 640.
        RenderTextureDesc GetEyeTextureDesc() const override
        {
            RenderTextureDesc desc;
            desc.width = 1280;
            desc.height = 720;
            return desc;
        }
    };
}

// In stereo the clear leaves the scissor rectangle alone and sets each eye's, at the origin of
// its part of the target: side by side in one wide pass (mode 1), each over its own slice else.
TEST_F(CameraRenderTests, AStereoClearScissorsEachEye)
{
    Camera& camera = MakeCamera("StereoClear");
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    camera.SetClearFlags(2);
    DoubleWideEyes eyes;
    // The global device points at a local, so it is set back to null before the test ends.
    SetIVRDevice(&eyes);
    struct Case
    {
        int stereoMode;
        RectInt left, right;
    };
    // The pixel rect is 568 x 320; a wide pass's eye is at most half the 1,280-wide texture.
    for (const Case& c : {Case{1, RectInt{0, 0, 568, 320}, RectInt{568, 0, 568, 320}}, Case{2, RectInt{0, 0, 568, 320}, RectInt{0, 0, 568, 320}}})
    {
        // The stereo mode is stored only around the clear, so the set-up and the checks run in
        // mono.
        m_Device.StoreStereoMode(c.stereoMode);
        m_Device.clears.clear();
        camera.Clear();
        m_Device.StoreStereoMode(0);
        ASSERT_EQ(1u, m_Device.clears.size()) << c.stereoMode;
        EXPECT_FALSE(m_Device.clears[0].scissored) << "no mono scissor";
        // The viewport starts at half the screen, but the eye rectangles start at 0 in their part.
        // In mode 1 the right eye begins where the left one's 568 pixels end, not at the texture's
        // middle.
        EXPECT_EQ(c.left, m_Device.GetStereoSupport().GetEyeRect2(0)) << c.stereoMode;
        EXPECT_EQ(c.right, m_Device.GetStereoSupport().GetEyeRect2(1)) << c.stereoMode;
    }
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    m_Device.StoreStereoMode(1);
    camera.Clear();
    m_Device.StoreStereoMode(0);
    // The full pixel rect is 1136 x 640. Its width is cut to the eye's 640, which is also where
    // the right eye starts, while the height stays the pixel rect's 640 and not the texture's 720.
    EXPECT_EQ((RectInt{640, 0, 640, 640}), m_Device.GetStereoSupport().GetEyeRect2(1)) << "wider than an eye: the eye's width";
    SetIVRDevice(nullptr);
}

// Cull sends OnPreCull; Render sends the other two.
TEST_F(CameraRenderTests, ScriptMessagesSurroundTheDrawingUnlessFlag40IsSet)
{
    Camera& camera = MakeCamera("Messages");
    AddHook(camera);
    CullAndRender(camera, kRenderFlagSetupRenderTarget);
    EXPECT_EQ((std::vector<std::string>{ "OnPreCull", "OnPreRender", "OnPostRender" }),
              std::vector<std::string>(CullingTestHook::s_Messages.begin(), CullingTestHook::s_Messages.end()));
    EXPECT_EQ(1u, m_Device.clears.size()) << "the opaque loop clears once";
    EXPECT_FALSE(camera.GetIsRendering());

    CullingTestHook::s_Messages.clear();
    m_Device.clears.clear();
    CullAndRender(camera, kRenderFlagNoScriptMessages);
    // The flag goes to Render alone, as Cull takes no flags, so OnPreCull still arrives.
    EXPECT_EQ((std::vector<std::string>{ "OnPreCull" }), std::vector<std::string>(CullingTestHook::s_Messages.begin(), CullingTestHook::s_Messages.end()));
    EXPECT_EQ(1u, m_Device.clears.size()) << "the render itself still runs";
}

TEST_F(CameraRenderTests, ARenderFromTheCamerasOwnPreRenderIsRefused)
{
    Camera& camera = MakeCamera("Nested");
    // The expected log message quotes this name.
    camera.GetGameObject().SetName("Nested");
    AddHook(camera);
    int nested = 0;
    CullingTestHook::s_OnMessage = [&](CullingTestHook&, const char* message) {
        // The counter goes up only on OnPreRender, because the comparison before it
        // short-circuits. The limit stops endless recursion should a nested render ever get as far
        // as sending that message.
        if (std::string(message) != "OnPreRender" || ++nested > 1)
            return;
        EXPECT_TRUE(camera.GetIsRendering());
        // The nested cull is allowed and sends OnPreCull again, which the hook ignores. Only the
        // nested Render is refused.
        CullAndRender(camera, kRenderFlagSetupRenderTarget);
    };
    TestLogCapture log;
    CullAndRender(camera, kRenderFlagSetupRenderTarget);
    // A count of 1 shows that the refusal came before the nested render could send its own
    // OnPreRender.
    EXPECT_EQ(1, nested);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Attempting to render from camera 'Nested' that is currently being used to render. Create a copy of the camera (Camera.CopyFrom) if you wish to do this.",
              log.Messages()[0]);
    EXPECT_EQ(1u, m_Device.clears.size()) << "one render drew";
    // The refusal must not leave the camera marked as rendering, or every later render would be
    // refused as well.
    EXPECT_FALSE(camera.GetIsRendering());
    // A later render is not refused.
    CullingTestHook::s_OnMessage = nullptr;
    CullAndRender(camera, kRenderFlagSetupRenderTarget);
    EXPECT_EQ(2u, m_Device.clears.size());
}

TEST_F(CameraRenderTests, TheRenderManagerRendersItsCamerasByDepthEachInItsViewport)
{
    // The camera with the higher depth is made first, so rendering in creation order would fail
    // the checks below.
    Camera& above = MakeCamera("B");
    above.SetDepth(1.0f);
    above.SetClearFlags(3);
    above.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    Camera& below = MakeCamera("A");
    below.SetClearFlags(2);
    below.SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    ASSERT_EQ(2u, m_Device.clears.size());
    // The first clear belongs to the lower camera: clear flags 2 give mask 7 over the whole
    // screen. The second, with flags 3, leaves the colour and clears only the upper camera's
    // quarter.
    EXPECT_EQ(7u, m_Device.clears[0].flags);
    EXPECT_EQ((RectInt{ 0, 0, 1136, 640 }), m_Device.clears[0].scissor);
    EXPECT_EQ(6u, m_Device.clears[1].flags);
    EXPECT_EQ((RectInt{ 568, 320, 568, 320 }), m_Device.clears[1].scissor);
    EXPECT_FALSE(GetRenderManager().IsInsideRenderOrCull());
    // The stack state belongs to the pass, so no pointer to it may remain afterwards, although the
    // current camera does.
    EXPECT_EQ(nullptr, GetRenderManager().GetCurrentStackState());
    EXPECT_EQ(&above, GetRenderManager().GetCurrentCamera()) << "the last camera rendered stays current";
    // The on-screen pass renders nothing for another display.
    m_Device.clears.clear();
    GetRenderManager().RenderCameras(1, nullptr, nullptr);
    EXPECT_TRUE(m_Device.clears.empty());
}

TEST_F(CameraRenderTests, TheRenderManagerEmptiesACamerasOwnListOnceTheCameraRendered)
{
    Camera& camera = MakeCamera("Own");
    IntermediateRenderer* renderer = new IntermediateRenderer();
    renderer->Initialize(Matrix4x4f::identity, AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)), 0, 0, 0, 0);
    // Lists are kept by camera instance ID. This reference is read again after the render, so
    // emptying the list must leave the list itself in place.
    IntermediateRenderers& list = IntermediateRendererManager::Get().GetCameraRenderers(camera.GetInstanceID());
    ASSERT_TRUE(list.Add(*renderer));
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(0u, list.GetCount());
    // A list left locked could not take the next frame's renderers.
    EXPECT_FALSE(list.IsLocked());
}

namespace
{
    // What ran before a camera rendered alone; the step named destroys the camera.
    std::vector<std::string> s_StandaloneSteps;
    std::string s_DestroyAt;
    // An ID and not a pointer, so it can still be looked up after the camera has been destroyed.
    int32_t s_StandaloneCameraID = 0;

    // The step is recorded before anything is destroyed, so the step that destroys the camera
    // still appears in the list.
    void RecordStandaloneStep(const char* step)
    {
        s_StandaloneSteps.push_back(step);
        if (s_DestroyAt == step)
            if (Camera* camera = PPtr<Camera>(s_StandaloneCameraID).Get())
                GameObjectUtility::DestroyObjectFully(&camera->GetGameObject());
    }
    // The engine hooks take no arguments, which is why the camera and the recorded steps live in
    // statics.
    void FirstEngineHook() { RecordStandaloneStep("first hook"); }
    void SecondEngineHook() { RecordStandaloneStep("second hook"); }
    void BeforeStandaloneRender(Camera& camera)
    {
        // The callback has to receive the camera being rendered, and while it still exists.
        EXPECT_EQ(s_StandaloneCameraID, camera.GetInstanceID());
        RecordStandaloneStep("callback");
    }

    class StandaloneRenderTests : public CameraRenderTests
    {
    protected:
        // The hooks and the callback are registered globally, so the destructor removes both.
        // Otherwise they would run in other tests' standalone renders.
        StandaloneRenderTests()
        {
            GetEngineRenderHooks() = EngineRenderHooks{ &FirstEngineHook, &SecondEngineHook };
            GlobalCallbacks::Get().BeforeStandaloneCameraRender().Register(&BeforeStandaloneRender);
        }
        ~StandaloneRenderTests() override
        {
            GetEngineRenderHooks() = EngineRenderHooks();
            GlobalCallbacks::Get().BeforeStandaloneCameraRender().Unregister(&BeforeStandaloneRender);
            s_StandaloneSteps.clear();
            s_DestroyAt.clear();
        }
    };
}

TEST_F(StandaloneRenderTests, TheEngineHooksThenTheCallbacksRunBeforeTheRenderAndWhatWasEmittedGoes)
{
    Camera& camera = MakeCamera("Alone");
    camera.SetClearFlags(2);
    // Set before the render, because the callback compares the camera it is given with this ID.
    s_StandaloneCameraID = camera.GetInstanceID();
    IntermediateRenderer* renderer = new IntermediateRenderer();
    renderer->Initialize(Matrix4x4f::identity, AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)), 0, 0, 0, 0);
    IntermediateRenderers& list = IntermediateRendererManager::Get().GetCameraRenderers(camera.GetInstanceID());
    // Stands in for what the engine hooks would emit into this camera before it draws.
    ASSERT_TRUE(list.Add(*renderer));

    camera.StandaloneRenderWithDefaults(kRenderFlagSetupRenderTarget, nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{ "first hook", "second hook", "callback" }), s_StandaloneSteps);
    EXPECT_EQ(1u, m_Device.clears.size()) << "the camera rendered";
    EXPECT_EQ(0u, list.GetCount()) << "the frame's own render would draw it again";
}

// Each call out may destroy the camera: what follows it neither runs nor touches the camera.
TEST_F(StandaloneRenderTests, ACameraDestroyedBeforeItRendersIsLeftAlone)
{
    // Both engine hooks run within one call, with no check between them, so destroying the camera
    // in the first still lets the second run. The check after that call holds back the callback,
    // and the one after the callback holds back the render.
    const struct
    {
        const char* destroyAt;
        std::vector<std::string> steps;
    } cases[] = {
        { "first hook", { "first hook", "second hook" } },
        { "second hook", { "first hook", "second hook" } },
        { "callback", { "first hook", "second hook", "callback" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.destroyAt);
        // Each case destroys its camera, so each makes a new one and records the new ID.
        Camera& camera = MakeCamera("Doomed");
        camera.SetClearFlags(2);
        s_StandaloneCameraID = camera.GetInstanceID();
        s_DestroyAt = c.destroyAt;
        s_StandaloneSteps.clear();
        m_Device.clears.clear();
        camera.StandaloneRenderWithDefaults(kRenderFlagSetupRenderTarget, nullptr, nullptr);
        EXPECT_EQ(c.steps, s_StandaloneSteps);
        // Looked up by ID, since the camera reference no longer refers to a live object here. Null
        // confirms that the chosen step did destroy it.
        EXPECT_EQ(nullptr, PPtr<Camera>(s_StandaloneCameraID).Get());
        // No clear was recorded, so the function returned before the render.
        EXPECT_TRUE(m_Device.clears.empty());
    }
}
