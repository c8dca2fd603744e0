// Camera stacks on the recording device: the first camera of a stack drawn into its
// intermediate starts from the picture already in the real target when it keeps it (clear flags
// 3 or 4), through a temporary and a blit when the formats differ; clear flags 4 also clear the
// intermediate's depth to the far plane.
#include "Runtime/Rendering/Cameras/CameraStack.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullingTestSupport.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // An image effect that leaves the picture as it is: it only makes its stack draw into an
    // intermediate.
    void KeepPicture(Object*, RenderTexture*, RenderTexture*) {}

    class CameraStackTests : public RenderTestFixture
    {
    protected:
        CameraStackTests()
        {
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 4096;
            for (uint32_t format : { kFormatRGBA8_UNorm, kFormatRGBA16_SFloat, kFormatD24_UNorm_S8_UInt })
                caps.formatCaps[format] = 0xffffu & ~(kFormatUsageMSAA2 | kFormatUsageMSAA4 | kFormatUsageMSAA8 | kFormatUsageMSAA16);
            caps.defaultFormat = kFormatRGBA8_UNorm;
            caps.defaultHDRFormat = kFormatRGBA16_SFloat;
            InstallDynamicVBO();
            ResetDynamicBufferModeForTests();
            m_Mapper = CreateObjectFromCode<ScriptMapper>();
            m_Mapper->AddShader(MakeShader({ "" }).GetInstanceID(), core::string("Hidden/BlitCopy"));
            SetManagerBySlot(ManagerContext::kScriptMapper, m_Mapper);
            m_Graphics = CreateObjectFromCode<GraphicsSettings>();
            m_PreviousGraphics = GetManagerBySlot(ManagerContext::kGraphicsSettings);
            SetManagerBySlot(ManagerContext::kGraphicsSettings, m_Graphics);
        }
        ~CameraStackTests() override
        {
            if (Material* material = ImageFilterFunctions::GetBlitMaterial(kBlitMaterialCopy))
                Object::DestroyObject(material);
            ImageFilterFunctions::CleanupBlitMaterials();
            SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
            Object::DestroyObject(m_Mapper);
            SetManagerBySlot(ManagerContext::kGraphicsSettings, m_PreviousGraphics);
            Object::DestroyObject(m_Graphics);
            GetRenderManager().SetCurrentCamera(nullptr);
            RenderTexture::SetActive(nullptr);
            GetRenderBufferManager().Cleanup();
            ReleaseAllDynamicBuffers(m_Device);
            ResetDynamicBufferModeForTests();
            GetGraphicsCaps() = m_SavedCaps;
        }

        // A camera over the middle of the screen, (284, 160, 568, 320) in pixels.
        Camera& MakeMiddleCamera(const char* name, uint32_t clearFlags, bool effect)
        {
            Camera& camera = MakeCamera(name);
            camera.SetNormalizedViewportRect(Rectf(0.25f, 0.25f, 0.5f, 0.5f));
            camera.SetClearFlags(clearFlags);
            if (effect)
            {
                ImageFilter filter;
                filter.component = &camera;
                filter.callback = &KeepPicture;
                camera.AddImageFilter(filter);
            }
            return camera;
        }

        std::vector<std::string> Grabs() const
        {
            std::vector<std::string> grabs;
            for (const std::string& call : m_Device.Calls())
                if (call.rfind("GrabIntoRenderTexture ", 0) == 0)
                    grabs.push_back(call.substr(call.find(' ', sizeof("GrabIntoRenderTexture")) + 1));
            return grabs;
        }

        CullingTestJobQueue m_Jobs { 1 };
        GraphicsCaps m_SavedCaps;
        ScriptMapper* m_Mapper = nullptr;
        GraphicsSettings* m_Graphics = nullptr;
        Object* m_PreviousGraphics = nullptr;
    };
}

// The table: which first cameras copy the picture in, and the far clear of clear flags 4.
TEST_F(CameraStackTests, AFirstCameraThatKeepsThePictureOverAnIntermediateGetsItCopiedIn)
{
    struct Case
    {
        const char* what;
        uint32_t firstClear, secondClear;
        bool effect;
        bool copies;
    };
    const Case cases[] = {
        { "depth only over an intermediate", 3, 0, true, true },
        { "no clear over an intermediate", 4, 0, true, true },
        { "solid colour", 2, 0, true, false },
        { "skybox (without one: solid colour)", 1, 0, true, false },
        { "straight into the back buffer", 3, 0, false, false },
        { "a depth-only second member", 2, 3, true, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Camera& first = MakeMiddleCamera("First", c.firstClear, c.effect);
        Camera* second = c.secondClear != 0 ? &MakeMiddleCamera("Second", c.secondClear, false) : nullptr;
        if (second != nullptr)
            second->SetDepth(1.0f);
        m_Device.ClearCalls();
        m_Device.clears.clear();
        GetRenderManager().RenderCameras(0, nullptr, nullptr);
        EXPECT_EQ(c.copies ? std::vector<std::string>{ "284 160 568 320" } : std::vector<std::string>{}, Grabs());
        // The camera's own clears are confined to its pixel rect; the intermediate's far clear
        // covers the whole intermediate.
        size_t farClears = 0;
        for (const RenderTestDevice::ClearCall& clear : m_Device.clears)
            if (!clear.scissored)
            {
                ++farClears;
                EXPECT_EQ(6u, clear.flags);
                EXPECT_EQ(1.0f, clear.depth) << "the far plane, where every depth test the camera draws with passes";
            }
        EXPECT_EQ(c.copies && c.firstClear == 4 ? 1u : 0u, farClears);
        // One format: no blit for the copy (a second member's resolve blits).
        if (second == nullptr)
            EXPECT_TRUE(m_Device.GetDraws().empty());
        Destroy(first);
        if (second != nullptr)
            Destroy(*second);
    }
}

// An HDR intermediate under an LDR back buffer: the region goes into a temporary of the back
// buffer's format, which is blitted into the intermediate and given back.
TEST_F(CameraStackTests, AnIntermediateOfAnotherFormatGetsThePictureThroughATemporaryAndABlit)
{
    for (int tier = 0; tier < 3; ++tier)
        m_Graphics->GetTierSettings(tier).useHDR = true;
    Camera& camera = MakeMiddleCamera("HDR", 3, true);
    m_Device.ClearCalls();
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{ "284 160 568 320" }), Grabs());
    EXPECT_EQ(1u, m_Device.GetDraws().size()) << "the blit's quad";
    EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount()) << "the temporary and the intermediate went back";
    Destroy(camera);
}

// Consecutive cameras with equal keys share a stack; one with another viewport between them
// splits the list in three.
TEST_F(CameraStackTests, OnlyConsecutiveCamerasWithEqualKeysShareAStack)
{
    Camera& a = MakeCamera("A");
    Camera& b = MakeMiddleCamera("B", 2, false);
    Camera& c = MakeCamera("C");
    dynamic_array<Camera*> list(kMemTempAlloc);
    for (Camera* camera : { &a, &b, &c })
        list.push_back(camera);
    std::vector<CameraStack> stacks = CameraStack::BuildStacks(list);
    ASSERT_EQ(3u, stacks.size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ((std::vector<int32_t>{ list[i]->GetInstanceID() }), stacks[i].cameras) << i;

    b.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    stacks = CameraStack::BuildStacks(list);
    ASSERT_EQ(1u, stacks.size());
    EXPECT_EQ((std::vector<int32_t>{ a.GetInstanceID(), b.GetInstanceID(), c.GetInstanceID() }), stacks[0].cameras);

    b.SetEnabled(false);
    stacks = CameraStack::BuildStacks(list);
    ASSERT_EQ(1u, stacks.size());
    EXPECT_EQ(2u, stacks[0].cameras.size()) << "a disabled camera is no member";
    for (Camera* camera : { &a, &b, &c })
        Destroy(*camera);
}

// The stack's flags and where a camera without a target texture draws: the back buffer unless
// HDR (on a tier that allows it), deferred shading or a refused multisample asks for the
// intermediate.
TEST_F(CameraStackTests, TheFlagsDecideBetweenTheBackBufferAndTheIntermediate)
{
    QualitySettings& quality = *CreateObjectFromCode<QualitySettings>();
    Object* previousQuality = GetManagerBySlot(ManagerContext::kQualitySettings);
    SetManagerBySlot(ManagerContext::kQualitySettings, &quality);
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxRenderTargets = 4;
    caps.hasRenderToDepthTexture = true;
    struct Case
    {
        const char* what;
        bool hdr, useHDR;
        int path;
        bool allowMSAA;
        int antiAliasing;
        bool multisampling;
        bool stackHDR, stackDeferred, stackMSAA;
        int32_t type;
    };
    const Case cases[] = {
        { "LDR forward", false, true, 1, true, 1, true, false, false, false, kStackTargetBackBuffer },
        { "HDR on a tier without useHDR", true, false, 1, true, 1, true, false, false, false, kStackTargetBackBuffer },
        { "HDR on a tier with useHDR", true, true, 1, true, 1, true, true, false, false, kStackTargetIntermediate },
        { "forward with 4 samples", false, true, 1, true, 4, true, false, false, true, kStackTargetBackBuffer },
        { "a deferred member takes no MSAA", false, true, 3, true, 4, true, false, true, false, kStackTargetIntermediate },
        { "a camera refusing 4 samples", false, true, 1, false, 4, true, false, false, false, kStackTargetIntermediate },
        { "no multisampling on the device", false, true, 1, true, 4, false, false, false, false, kStackTargetBackBuffer },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int tier = 0; tier < 3; ++tier)
            m_Graphics->GetTierSettings(tier).useHDR = c.useHDR;
        quality.GetLevels()[size_t(quality.GetCurrentIndex())].antiAliasing = c.antiAliasing;
        const uint32_t msaa = kFormatUsageMSAA2 | kFormatUsageMSAA4 | kFormatUsageMSAA8;
        caps.formatCaps[kFormatRGBA8_UNorm] = c.multisampling ? caps.formatCaps[kFormatRGBA8_UNorm] | msaa : caps.formatCaps[kFormatRGBA8_UNorm] & ~msaa;
        Camera& camera = MakeCamera("Member");
        camera.SetHDR(c.hdr);
        camera.SetRenderingPath(c.path);
        camera.SetAllowMSAA(c.allowMSAA);
        const CameraStack stack = CameraStack::ForCamera(camera);
        EXPECT_EQ(c.stackHDR, stack.hdr);
        EXPECT_EQ(c.stackDeferred, stack.deferred);
        EXPECT_EQ(c.stackMSAA, stack.msaa);
        CameraStackRenderingState state;
        state.BeginStack(stack, true);
        EXPECT_EQ(c.type, state.GetTargetType());
        Destroy(camera);
    }
    SetManagerBySlot(ManagerContext::kQualitySettings, previousQuality);
    Object::DestroyObject(&quality);
}

// A built-in temporary is made once per stack: asked for again, the same texture; type 1 is
// whatever target is active and is never stored; released with the stack.
TEST_F(CameraStackTests, BuiltinTemporariesAreKeptPerTypeUntilReleased)
{
    Camera& camera = MakeCamera("Member");
    CameraStackRenderingState state;
    state.BeginStack(CameraStack::ForCamera(camera), true);
    RenderTexture* first = state.GetOrCreateTemporaryBuiltin(kBuiltinTemporaryDepthNormals, 64, 32, 0, int(kFormatRGBA8_UNorm), 0, 0, 1);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, state.GetOrCreateTemporaryBuiltin(kBuiltinTemporaryDepthNormals, 128, 128, 0, int(kFormatRGBA16_SFloat), 0, 0, 1));
    EXPECT_EQ(first, state.GetTemporaryBuiltin(kBuiltinTemporaryDepthNormals));
    RenderTexture* other = state.GetOrCreateTemporaryBuiltin(kBuiltinTemporaryMotionVectors, 64, 32, 0, int(kFormatRGBA8_UNorm), 0, 0, 1);
    EXPECT_NE(first, other);

    RenderTexture::SetActive(other);
    EXPECT_EQ(other, state.GetOrCreateTemporaryBuiltin(kBuiltinTemporaryActiveTarget, 8, 8, 0, int(kFormatRGBA8_UNorm), 0, 0, 1));
    RenderTexture::SetActive(first);
    EXPECT_EQ(first, state.GetTemporaryBuiltin(kBuiltinTemporaryActiveTarget)) << "the active target, not a stored one";
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(nullptr, state.GetTemporaryBuiltin(kBuiltinTemporaryActiveTarget));

    EXPECT_EQ(2, GetRenderBufferManager().GetTextures().GetInUseCount());
    state.ReleaseTemporaries();
    EXPECT_EQ(0, GetRenderBufferManager().GetTextures().GetInUseCount());
    EXPECT_EQ(nullptr, state.GetTemporaryBuiltin(kBuiltinTemporaryDepthNormals));
    Destroy(camera);
}

// An HDR first camera over its LDR target texture draws into an intermediate and copies the
// texture's region in, counted from the bottom whatever the device's texture origin: the device
// reads the rows where the texture holds them (mirrored twice, a part of a render texture drawn
// through the flipped projection came from the wrong rows).
TEST_F(CameraStackTests, TheCopyFromATargetTextureAsksForTheCamerasRectCountedFromTheBottom)
{
    for (int tier = 0; tier < 3; ++tier)
        m_Graphics->GetTierSettings(tier).useHDR = true;
    RenderTexture& target = *CreateObjectFromCode<RenderTexture>();
    target.SetWidth(200);
    target.SetHeight(100);
    target.SetColorFormat(int(kFormatRGBA8_UNorm));
    ASSERT_TRUE(target.Create());
    for (bool openGLCoords : { true, false })
    {
        SCOPED_TRACE(openGLCoords);
        GetGraphicsCaps().usesOpenGLTextureCoords = openGLCoords;
        Camera& camera = MakeMiddleCamera("Textured", 3, false);
        camera.SetHDR(true);
        camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 0.5f));
        camera.SetTargetTexture(&target);
        m_Device.ClearCalls();
        GetRenderManager().RenderOffscreenCameras();
        EXPECT_EQ(std::vector<std::string>{ "0 0 100 50" }, Grabs());
        Destroy(camera);
    }
    Object::DestroyObject(&target);
}
