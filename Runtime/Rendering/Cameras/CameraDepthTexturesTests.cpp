// A camera's depth textures and cube-map capture on the recording device: which textures a
// render asks for (the deferred and forward rules, the screen-space-shadows reason for depth),
// the depth and depth-normals textures rendered, cleared, published and given back to the pool,
// and RenderToCubemap's target checks, the state it saves and restores, and a capture whose
// scripts destroy the camera or its target, and an eye of a stereo capture.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CameraCullingTestTypes.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/Rendering/Shadows/ShadowMapProvider.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Shadows on; nothing is scheduled or rendered.
    class ShadowsOnProvider final : public ShadowMapProvider
    {
    public:
        // The one answer here that isn't empty. CalculateDepthTextureMode can find its
        // screen-space-shadows reason only while shadows count as possible, so
        // SetUpScreenSpaceShadows installs this provider; the null results below keep it from
        // handing out any shadow texture.
        bool AreShadowsEnabled(bool) override { return true; }
        ShadowMapJob* ScheduleShadowMapJob(CullResults&, const ActiveLight&, const MinMaxAABB&, const ShadowCullData&) override { return nullptr; }
        RenderTexture* RenderShadowMap(ShadowMapJob&, ShaderPassContext&, uint32_t) override { return nullptr; }
        RenderTexture* RenderScreenSpaceShadowMap(Camera&, const SharedLightData&, RenderTexture*, int32_t, int32_t, ShaderPassContext&, uint32_t) override
        {
            return nullptr;
        }
        void SetShadowKeywords(ShaderKeywordSet&, int32_t, int32_t, int32_t, bool, bool) override {}
        void ClearShadowKeywords(ShaderKeywordSet&) override {}
        void SetCascadeShadowConstants(const Matrix4x4f*, int32_t, const float*, const Vector4f*, const Vector4f&, ShaderPassContext&) override {}
    };

    // Works on process-wide state: the graphics caps, the graphics-settings slot, the shadow
    // provider and the render-texture pool. The constructor puts known values there and the
    // destructor takes them out again, so a test may change caps or settings freely without
    // undoing it at its end.
    class CameraDepthTexturesTests : public RenderTestFixture
    {
    protected:
        CameraDepthTexturesTests() : m_Jobs(1)
        {
            // Copied before the first edit, because GetGraphicsCaps() returns the shared object
            // itself. A copy taken any later would carry the test's values through the destructor
            // into the next fixture.
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 2048;
            caps.npotSupport = NPOTSupport::kFull;
            caps.hasRenderToDepthTexture = true;
            // Each format gets the same four usages, so a refusal in a test comes from what that
            // test took away. CubemapTargetsAreCheckedWithTheirMessages strips the read-pixels bit
            // from the RGBA8 entry in this way.
            for (uint32_t format : { kFormatRGBA8_UNorm, kFormatRGBA32_SFloat, kFormatD24_UNorm_S8_UInt })
                caps.formatCaps[format] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender | kFormatUsageReadPixels;
            caps.defaultFormat = kFormatRGBA8_UNorm;
            m_Settings = CreateObjectFromCode<GraphicsSettings>();
            m_ObjectIDs.push_back(m_Settings->GetInstanceID());
            SetManagerBySlot(ManagerContext::kGraphicsSettings, m_Settings);
            // The baseline for the leak checks. Tests compare against this count and not against
            // zero, so textures that were already in use before the test don't disturb the result.
            m_Pool = GetRenderBufferManager().GetTextures().GetInUseCount();
        }
        ~CameraDepthTexturesTests() override
        {
            // The global provider pointer refers to the member m_Provider, which dies right after
            // this body, so it is cleared here. The settings slot is emptied for a similar reason,
            // before the base class is torn down.
            SetShadowMapProvider(nullptr);
            SetManagerBySlot(ManagerContext::kGraphicsSettings, nullptr);
            GetRenderBufferManager().GetTextures().GarbageCollect(0);
            GetGraphicsCaps() = m_SavedCaps;
        }

        // A 16 x 16 cube render texture, destroyed with the fixture.
        RenderTexture& MakeCube()
        {
            RenderTexture& cube = *CreateObjectFromCode<RenderTexture>();
            m_ObjectIDs.push_back(cube.GetInstanceID());
            cube.SetWidth(16);
            cube.SetHeight(16);
            // The dimension is what makes this a cube target. The flat texture in
            // CubemapTargetsAreCheckedWithTheirMessages is built alike but without this call, and
            // RenderToCubemap refuses it.
            cube.SetDimension(4);
            return cube;
        }

        // Counts the begin events with this marker in the device's call log since it was last
        // cleared. The whole string must match, so "UpdateDepthTexture" does not also count
        // "UpdateDepthNormalsTexture".
        int Events(const char* marker) const
        {
            int count = 0;
            for (const std::string& call : m_Device.Calls())
                count += call == std::string("BeginProfileEvent ") + marker ? 1 : 0;
            return count;
        }

        // Reads what a render left in the default pass context's property sheet. A name that was
        // never set has a negative offset and gives 0, so a test for "published" is a test for a
        // non-zero ID.
        static int32_t GlobalTextureID(const char* name)
        {
            const ShaderPropertySheet& globals = GetDefaultPassContext().m_Properties;
            const int32_t offset = globals.FindPropertyOffset(GetPropertyId(name), kShaderPropTexture);
            return offset < 0 ? 0 : globals.GetTextureValue(offset)->textureID;
        }

        // True if at least one recorded clear had flags 7 and exactly this colour. Comparing
        // floats with == works here because the colours asked for, 0.5 and 1, have exact binary
        // forms.
        bool HasClear(const ColorRGBAf& color) const
        {
            for (const RenderTestDevice::ClearCall& clear : m_Device.clears)
                if (clear.flags == 7 && clear.color.r == color.r && clear.color.g == color.g && clear.color.b == color.b && clear.color.a == color.a)
                    return true;
            return false;
        }

        // The screen-space shadows reason: cascades in the tier, the collection shader on, a
        // shadowed main directional light in the cull (its list holds the record's reference),
        // shadows possible.
        void SetUpScreenSpaceShadows(CullResults& results, SharedLightData*& light)
        {
            // Cascades, shader and provider are set on shared objects and outlast the call, while
            // the light goes into the caller's results. A caller that wants the reason gone can
            // pass fresh CullResults, remove the provider or set the shader mode to 0.
            m_Settings->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps = true;
            BuiltinShaderSettings& setting = m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kScreenSpaceShadows);
            // The mode decides whether the shader below is used: WhichTexturesARenderAsksFor later
            // sets it to 0 with the shader still assigned, and the depth request disappears.
            setting.m_Mode = 1;
            setting.m_Shader = PPtr<Shader>(&MakeShader({"ALWAYS"}));
            SetShadowMapProvider(&m_Provider);
            light = SharedLightData::Create(kMemDefault);
            light->m_Type = kLightDirectional;
            light->m_Shadows.m_Type = 1;
            ActiveLight entry;
            entry.light = light;
            entry.type = kLightDirectional;
            entry.shadowsVisible = 1;
            results.activeLights.hasMainLight = true;
            results.activeLights.lights.push_back(entry);
        }

        CullingTestJobQueue m_Jobs;
        GraphicsCaps m_SavedCaps;
        // Its instance ID is in m_ObjectIDs, so the fixture's clean-up covers it and tests must
        // not destroy it themselves.
        GraphicsSettings* m_Settings = nullptr;
        // Installed globally by address, so it has to stay a member that lives as long as the test
        // does.
        ShadowsOnProvider m_Provider;
        int m_Pool = 0;
    };
}

TEST_F(CameraDepthTexturesTests, WhichTexturesARenderAsksFor)
{
    Camera& camera = MakeCamera("Which", Vector3f(0, 0, -10));
    struct Case
    {
        const char* what;
        // Rendering path as CalculateDepthTextureMode takes it: 0 vertex-lit, 1 forward, 2 light
        // pre-pass, 3 deferred.
        int path;
        // The flags set on the camera, which the path and the shadows may then add to or remove
        // from.
        uint32_t mode;
        bool screenSpaceShadows;
        bool replacement;
        uint32_t expected;
    };
    // The result is not simply the requested mode. In the last row the camera asks for motion
    // vectors, the shadowed light adds depth, and both flags come back; in the third row the
    // depth-normals flag goes in and only the depth flag comes out.
    const Case cases[] = {
        { "nothing asked", 1, 0, false, false, 0 },
        { "forward keeps depth-normals", 1, kDepthTextureDepthNormals, false, false, kDepthTextureDepthNormals },
        { "deferred: no depth-normals, depth of its own", 3, kDepthTextureDepthNormals, false, false, kDepthTextureDepth },
        { "light pre-pass as deferred", 2, 0, false, false, kDepthTextureDepth },
        { "screen-space shadows need depth", 1, 0, true, false, kDepthTextureDepth },
        { "not with a replacement shader", 1, 0, true, true, 0 },
        { "vertex-lit is forward", 0, kDepthTextureMotionVectors, true, false, kDepthTextureDepth | kDepthTextureMotionVectors },
    };
    for (const Case& c : cases)
    {
        // Fresh results for each case, so a main light added for one row cannot ask for depth in
        // the next.
        CullResults results;
        SharedLightData* light = nullptr;
        if (c.screenSpaceShadows)
            SetUpScreenSpaceShadows(results, light);
        Shader& replacement = MakeShader({"ALWAYS"});
        if (c.replacement)
            results.replacementShader = &replacement;
        camera.SetDepthTextureMode(c.mode);
        EXPECT_EQ(c.expected, camera.CalculateDepthTextureMode(c.path, results)) << c.what;
        // Takes back the provider that SetUpScreenSpaceShadows may have installed. The cascade and
        // shader settings stay on, but without a provider and a main light they ask for nothing in
        // the rows that expect no shadows.
        SetShadowMapProvider(nullptr);
    }
    // A device that copies the depth buffer gives the deferred paths their depth texture.
    GetGraphicsCaps().gles.hasBlitFramebuffer = true;
    m_Device.UseRenderer(GfxDeviceRenderer::kOpenGLES3x);
    camera.SetDepthTextureMode(kDepthTextureDepth | kDepthTextureDepthNormals);
    EXPECT_EQ(0u, camera.CalculateDepthTextureMode(3, CullResults()));
    EXPECT_EQ(0u, camera.CalculateDepthTextureMode(2, CullResults()));
    // The control for the two checks above: on the same device, with the same two flags on the
    // camera, forward rendering still gets both textures, so the shortcut belongs to paths 2 and
    // 3.
    EXPECT_EQ(uint32_t(kDepthTextureDepth | kDepthTextureDepthNormals), camera.CalculateDepthTextureMode(1, CullResults()));
    // Back to the null renderer before the last check, so that its 0 cannot come from the copied
    // depth buffer.
    m_Device.UseRenderer(GfxDeviceRenderer::kNull);
    GetGraphicsCaps().gles.hasBlitFramebuffer = false;
    // Without the collection shader the shadowed light asks for nothing.
    CullResults results;
    SharedLightData* light = nullptr;
    SetUpScreenSpaceShadows(results, light);
    // Every other condition for the shadows reason is still in place, so the 0 expected below is
    // due to the shader mode alone. The provider stays installed until the destructor removes it.
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kScreenSpaceShadows).m_Mode = 0;
    camera.SetDepthTextureMode(0);
    EXPECT_EQ(0u, camera.CalculateDepthTextureMode(1, results));
}

TEST_F(CameraDepthTexturesTests, TheDepthTextureIsClearedPublishedAndGivenBack)
{
    Camera& camera = MakeCamera("Depth", Vector3f(0, 0, -10));
    camera.SetClearFlags(2);
    Material& caster = MakeMaterial(MakeShader({"ALWAYS", "SHADOWCASTER"}));
    (void)caster;
    // Both textures are requested at once although the depth-normals shader is not set yet. The
    // first render must therefore produce the depth texture and skip the other without holding on
    // to a pooled texture.
    camera.SetDepthTextureMode(kDepthTextureDepth | kDepthTextureDepthNormals);
    camera.StandaloneRenderWithDefaults(kRenderFlagSetupRenderTarget, nullptr, nullptr);
    EXPECT_EQ(1, Events("UpdateDepthTexture"));
    EXPECT_TRUE(HasClear(ColorRGBAf(1, 1, 1, 1)));
    // The ID can still be read after the render, even though the pool count shows the texture
    // itself has been given back.
    const int32_t depth = GlobalTextureID("_CameraDepthTexture");
    EXPECT_NE(0, depth);
    EXPECT_EQ(depth, GlobalTextureID("_LastCameraDepthTexture"));
    EXPECT_EQ(0, Events("UpdateDepthNormalsTexture")) << "no depth-normals shader is set";
    EXPECT_EQ(m_Pool, GetRenderBufferManager().GetTextures().GetInUseCount()) << "the render gave its textures back";

    // With the depth-normals shader: cleared to (0.5, 0.5, 1, 1) and published.
    BuiltinShaderSettings& setting = m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals);
    setting.m_Mode = 1;
    setting.m_Shader = PPtr<Shader>(&MakeShader({"ALWAYS"}));
    camera.StandaloneRenderWithDefaults(kRenderFlagSetupRenderTarget, nullptr, nullptr);
    // The call log was not cleared between the two renders. The count is still 1 because the first
    // render logged no such event.
    EXPECT_EQ(1, Events("UpdateDepthNormalsTexture"));
    EXPECT_TRUE(HasClear(ColorRGBAf(0.5f, 0.5f, 1, 1)));
    EXPECT_NE(0, GlobalTextureID("_CameraDepthNormalsTexture"));
    EXPECT_EQ(m_Pool, GetRenderBufferManager().GetTextures().GetInUseCount());

    // Mode 0 renders neither.
    m_Device.ClearCalls();
    camera.SetDepthTextureMode(0);
    camera.StandaloneRenderWithDefaults(kRenderFlagSetupRenderTarget, nullptr, nullptr);
    // Counts cannot be negative, so a sum of 0 means that neither texture was rendered.
    EXPECT_EQ(0, Events("UpdateDepthTexture") + Events("UpdateDepthNormalsTexture"));
}

TEST_F(CameraDepthTexturesTests, CubemapTargetsAreCheckedWithTheirMessages)
{
    Camera& camera = MakeCamera("Cube");
    Cubemap& unreadable = *CreateObjectFromCode<Cubemap>();
    m_ObjectIDs.push_back(unreadable.GetInstanceID());
    ASSERT_TRUE(unreadable.InitTexture(16, 16, kFormatRGBA8_UNorm, 0, nullptr, 1));
    unreadable.SetIsReadable(false);
    RenderTexture& flat = *CreateObjectFromCode<RenderTexture>();
    m_ObjectIDs.push_back(flat.GetInstanceID());
    flat.SetWidth(16);
    flat.SetHeight(16);
    struct Case
    {
        Texture* target;
        std::string error;
    };
    const Case cases[] = {
        { &unreadable, "Unable to render to cubemap for camera with name 'Cube'. Make sure it's marked as 'Readable'." },
        { &flat, "Render texture must be a cubemap for camera with name 'Cube'" },
        { nullptr, "A valid cubemap texture or render texture must be provided for camera with name 'Cube'." },
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so Errors() holds that case's messages alone. Comparing it
        // with a one-element vector checks both the exact text and that nothing else was logged.
        TestLogCapture log;
        m_Device.ClearCalls();
        // 63 is binary 111111, one bit for each of the six faces. With every face requested, a
        // refused target would show up as "Drawing" events if any face were rendered.
        EXPECT_FALSE(camera.RenderToCubemap(c.target, 63, 1.0f, Camera::kMono));
        EXPECT_EQ(std::vector<std::string>{ c.error }, log.Errors());
        EXPECT_EQ(0, Events("Drawing")) << "nothing rendered";
    }
    // A format the device cannot read back.
    GetGraphicsCaps().formatCaps[kFormatRGBA8_UNorm] &= ~kFormatUsageReadPixels;
    // Made readable again so that the capture gets past the readability check and reaches the
    // format check; otherwise the first case's message would be logged instead.
    unreadable.SetIsReadable(true);
    TestLogCapture log;
    EXPECT_FALSE(camera.RenderToCubemap(&unreadable, 63, 1.0f, Camera::kMono));
    ASSERT_EQ(1u, log.Errors().size());
    // A find result of 0 means the message starts with this text. What follows the bracket is left
    // unchecked.
    EXPECT_EQ(0u, log.Errors()[0].find("Camera (Cube): Unsupported texture format for ReadPixels (")) << log.Errors()[0];
}

TEST_F(CameraDepthTexturesTests, ACaptureRestoresFieldOfViewAspectAndPath)
{
    Camera& camera = MakeCamera("Capture", Vector3f(1, 2, 3));
    // Field of view and aspect differ from what a cube face needs, 90 degrees and a square image,
    // so a value left over from the capture would be noticed below.
    camera.SetFieldOfView(60.0f);
    camera.SetAspect(1.5f);
    camera.SetRenderingPath(0);
    camera.SetClearFlags(2);
    RenderTexture& cube = MakeCube();
    // Held by value, so nothing the capture does to the camera can change the matrix used for
    // comparison.
    const Matrix4x4f projectionBefore = camera.GetProjectionMatrix();
    // An empty mask is a valid request: it succeeds and draws nothing. Mask 63 draws six times,
    // and the camera must come back the same from both.
    for (int mask : { 0, 63 })
    {
        m_Device.ClearCalls();
        m_Device.clears.clear();
        EXPECT_TRUE(camera.RenderToCubemap(&cube, mask, 1.0f, Camera::kMono)) << mask;
        EXPECT_EQ(mask == 0 ? 0 : 6, Events("Drawing")) << "one render per face of the mask";
        EXPECT_EQ(60.0f, camera.GetFieldOfView());
        EXPECT_EQ(1.5f, camera.GetAspect());
        // Setting the old number back is not enough: the aspect was explicit before the capture
        // and must not turn into one that follows the target.
        EXPECT_FALSE(camera.IsImplicitAspect());
        EXPECT_EQ(0, camera.GetRenderingPath());
        EXPECT_EQ(nullptr, camera.GetTargetTexture());
        EXPECT_EQ(0, std::memcmp(camera.GetProjectionMatrix().m_Data, projectionBefore.m_Data, sizeof(projectionBefore.m_Data)))
            << "the 90-degree projection is not kept";
        EXPECT_EQ(m_Pool, GetRenderBufferManager().GetTextures().GetInUseCount());
    }
}

// A face's view is mirrored: its faces are drawn with the other winding on either kind of
// texture coordinates (a device whose projection flag flips the image keeps the winding through
// that flip itself), and the winding found is put back.
TEST_F(CameraDepthTexturesTests, ACaptureDrawsItsMirroredFacesWithTheOtherWindingOnEitherTextureCoordinates)
{
    Camera& camera = MakeCamera("Capture");
    camera.SetClearFlags(2);
    RenderTexture& cube = MakeCube();
    for (const bool openGLCoords : { true, false })
    {
        SCOPED_TRACE(openGLCoords ? "OpenGL texture coordinates" : "rows top down");
        GetGraphicsCaps().usesOpenGLTextureCoords = openGLCoords;
        m_Device.ClearCalls();
        ASSERT_TRUE(camera.RenderToCubemap(&cube, 63, 1.0f, Camera::kMono));
        std::vector<std::string> modes;
        // Keeps the argument of each winding call. The prefix with its trailing space is 20
        // characters long, so substr(20) leaves "true" or "false".
        for (const std::string& call : m_Device.Calls())
            if (call.rfind("SetUserBackfaceMode ", 0) == 0)
                modes.push_back(call.substr(20));
        ASSERT_EQ(12u, modes.size()) << "set and put back for each face";
        // Six faces with two calls each give 12 entries: even indices are the switch before a
        // face, odd ones the return after it. Strict alternation shows the winding is restored
        // between faces and not just at the end.
        for (size_t i = 0; i < modes.size(); ++i)
            EXPECT_EQ(i % 2 == 0 ? "true" : "false", modes[i]) << i;
        EXPECT_FALSE(m_Device.GetBuiltinState().userBackface);
    }
}

// The face renders run scripts: one that destroys the camera or the target ends the capture,
// which reports failure and gives its temporary back.
TEST_F(CameraDepthTexturesTests, ACaptureWhoseScriptsDestroyTheCameraOrTargetStops)
{
    for (const char* doomed : { "camera", "target" })
    {
        SCOPED_TRACE(doomed);
        Camera& camera = MakeCamera("Doomed");
        camera.SetClearFlags(2);
        GameObjectUtility::AddComponent(camera.GetGameObject(), CullingTestHook::GetTypeStatic());
        RenderTexture& cube = MakeCube();
        // Kept as an ID because the script may destroy the texture; the hook then looks the object
        // up again and does nothing if it is gone.
        const int32_t cubeID = cube.GetInstanceID();
        int renders = 0;
        const std::string which = doomed;
        GameObject* cameraObject = &camera.GetGameObject();
        // The lambda refers to locals of this loop pass, so the hook has to be reset before they
        // go out of scope.
        CullingTestHook::s_OnMessage = [&](CullingTestHook&, const char* message) {
            // The counter rises only on OnPreRender, because || skips the increment for other
            // messages. The first face makes it 1 and returns, the second makes it 2 and destroys;
            // a third face would make it 3 and fail the check below.
            if (std::string(message) != "OnPreRender" || ++renders != 2)
                return;
            if (which == "camera")
                GameObjectUtility::DestroyObjectFully(cameraObject);
            else if (Object* target = Object::IDToPointer(cubeID))
                Object::DestroyObject(target);
        };
        EXPECT_FALSE(camera.RenderToCubemap(&cube, 63, 1.0f, Camera::kMono));
        CullingTestHook::s_OnMessage = nullptr;
        EXPECT_EQ(2, renders) << "no face after the second";
        EXPECT_EQ(m_Pool, GetRenderBufferManager().GetTextures().GetInUseCount());
        // In the other pass the script has already destroyed the camera, and the reference must
        // not be touched any more.
        if (which == "target")
            Destroy(camera);
    }
}

namespace
{
    // What each face of a stereo capture was drawn with, seen from the standalone-render
    // callback that runs after it.
    struct FaceProbe
    {
        bool keyword;
        Vector4f halfSeparation;
        int eyeIndex;
        int cameraType;
        bool renderingStereo;
        Matrix4x4f view;
    };
    // At namespace scope because the hook is registered as a plain function, which cannot capture
    // a test's locals. It must be emptied before each capture that is to be counted.
    std::vector<FaceProbe> s_FaceProbes;
    // Copies the values out at once, since the device state and the camera's view change with the
    // next face and are restored after the capture.
    void ProbeFace(Camera& camera)
    {
        const GfxBuiltinState& state = GetGfxDevice().GetBuiltinState();
        s_FaceProbes.push_back(FaceProbe{ GetDefaultPassContext().m_Keywords.IsEnabled(31), state.vectors[BuiltinVectorParamIndex("trelm_HalfStereoSeparation")],
                                          state.stereoEyeIndex, camera.GetCameraType(), camera.IsRenderingStereo(), camera.GetWorldToCameraMatrix() });
    }

    class ActiveVRDevice final : public IVRDevice
    {
    public:
        bool IsActive() const override { return true; }
    };
}

// An eye of a stereo capture: each face drawn under the stereo-cube keyword with the eye's index
// and half the separation to the eye's side (the left negative), turned with the camera, with
// the standalone-render hooks after it; a stereo camera is captured as a plain game camera.
// Afterwards the keyword is off and the eye index back; a mono capture runs no hooks.
TEST_F(CameraDepthTexturesTests, AStereoCaptureDrawsEachFaceForItsEyeTurnedWithTheCamera)
{
    GlobalCallbacks::Get().BeforeStandaloneCameraRender().Register(&ProbeFace);
    ActiveVRDevice vr;
    SetIVRDevice(&vr);
    Camera& camera = MakeCamera("Eyes", Vector3f(1, 2, 3));
    // A quarter turn about y: sin and cos of the half angle, 45 degrees, are both about 0.7071. An
    // unturned view would differ clearly from the expected one.
    const Quaternionf rotation(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    camera.GetGameObject().GetTransformPtr()->SetRotation(rotation);
    camera.SetStereoSeparation(0.064f);
    camera.SetClearFlags(2);
    camera.SetTargetEye(3);
    camera.SetCameraType(2);
    // The starting point for the later checks: the camera really is stereo and has type 2, so
    // seeing no stereo and type 1 during a face shows that the capture changed them.
    ASSERT_TRUE(camera.GetStereoEnabled());
    RenderTexture& cube = MakeCube();
    Matrix4x4f localToWorld, turned;
    localToWorld.SetTR(Vector3f(1, 2, 3), rotation);
    // The inverse of position and rotation takes world points into the camera's own axes. Each
    // face's expected view is the face matrix multiplied by this, so it includes the position as
    // well as the turn.
    Matrix4x4f::Invert_Affine(localToWorld, turned);
    for (const int eye : { Camera::kLeftEye, Camera::kRightEye })
    {
        SCOPED_TRACE(eye);
        s_FaceProbes.clear();
        EXPECT_TRUE(camera.RenderToCubemap(&cube, 63, 1.0f, eye));
        // Asserted, not just expected, because the loop below indexes six probes.
        ASSERT_EQ(6u, s_FaceProbes.size());
        for (int face = 0; face < 6; ++face)
        {
            const FaceProbe& probe = s_FaceProbes[size_t(face)];
            EXPECT_TRUE(probe.keyword);
            // Half of the 0.064 separation is 0.032, negative for the left eye and positive for
            // the right.
            EXPECT_FLOAT_EQ(eye == Camera::kLeftEye ? -0.032f : 0.032f, probe.halfSeparation.x);
            EXPECT_EQ(eye, probe.eyeIndex);
            EXPECT_EQ(1, probe.cameraType);
            EXPECT_FALSE(probe.renderingStereo);
            Matrix4x4f expected;
            MultiplyMatrices4x4(GetCubemapFaceRotation(face), turned, expected);
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(expected.m_Data[i], probe.view.m_Data[i], 1e-5f) << face << " " << i;
        }
        EXPECT_FALSE(GetDefaultPassContext().m_Keywords.IsEnabled(31));
        EXPECT_EQ(0, m_Device.GetBuiltinState().stereoEyeIndex);
        EXPECT_EQ(2, camera.GetCameraType());
    }
    // Emptied first, so that an empty list after the mono capture proves the hook did not run.
    s_FaceProbes.clear();
    EXPECT_TRUE(camera.RenderToCubemap(&cube, 63, 1.0f, Camera::kMono));
    EXPECT_TRUE(s_FaceProbes.empty());
    // The callback list and the device pointer are global, while vr is a local of this test, so
    // both registrations are undone before it goes away.
    GlobalCallbacks::Get().BeforeStandaloneCameraRender().Unregister(&ProbeFace);
    SetIVRDevice(nullptr);
}
