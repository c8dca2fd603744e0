// Grab passes on the recording device: unnamed grabs taken at every application into one
// shared texture, named ones once per frame for every pass and set of that name, the texture's
// descriptor from the active render texture or the camera, the copy rectangle clamped to it, a
// memoryless texture refused, the frame's textures back to the pool; a pass applied outside a
// loop grabs for the current camera; and the forward loop grabbing between a material's passes.
#include "Runtime/Shaders/GrabPasses.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/Rendering/Cameras/GrabPassCamera.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Rendering/Loops/RenderTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    class GrabTestDevice : public RenderTestDevice
    {
    public:
        void GrabIntoRenderTexture(RenderSurfaceBase* surface, int x, int y, int width, int height) override
        {
            grabs.push_back({ surface, RectInt{ x, y, width, height }, draws != nullptr ? draws->size() : 0 });
        }
        struct Grab
        {
            RenderSurfaceBase* surface;
            RectInt rect;
            size_t drawsBefore;
        };
        std::vector<Grab> grabs;
        const std::vector<uint32_t>* draws = nullptr;
    };

    class GrabPassesTests : public RenderTestFixture
    {
    protected:
        GrabPassesTests()
        {
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderTextureSize = 2048;
            caps.npotSupport = NPOTSupport::kFull;
            for (uint32_t format : { kFormatRGBA8_UNorm, kFormatRGBA16_SFloat })
                caps.formatCaps[format] = kFormatUsageSample | kFormatUsageLinear | kFormatUsageRender;
            caps.defaultFormat = kFormatRGBA8_UNorm;
            caps.defaultHDRFormat = kFormatRGBA16_SFloat;
            SetGfxDevice(&m_GrabDevice);
            m_GrabDevice.draws = &s_Draws;
            m_InUse = GetRenderBufferManager().GetTextures().GetInUseCount();
        }
        ~GrabPassesTests() override
        {
            GrabPasses::ReleaseFrameTextures();
            GrabPasses::ResetFrame();
            RenderTexture::SetActive(nullptr);
            GetRenderBufferManager().GetTextures().GarbageCollect(0);
            SetGfxDevice(&m_Device);
            GetGraphicsCaps() = m_SavedCaps;
        }

        GrabPassCamera CameraOf(int x, int y, int width, int height)
        {
            GrabPassCamera camera;
            camera.pixelRect = RectInt{ x, y, width, height };
            camera.colorFormat = int32_t(GetGraphicsCaps().defaultFormat);
            return camera;
        }

        // The texture the sheet holds under name.
        static int32_t BoundTextureID(const ShaderPropertySheet& sheet, int32_t name)
        {
            const int32_t offset = sheet.FindPropertyOffset(name, kShaderPropTexture);
            return offset < 0 ? -1 : sheet.GetTextureValue(offset)->textureID;
        }

        // One sub-shader of "ALWAYS" passes, a grab pass (into name, unnamed when null) where
        // the list holds "GRAB".
        Shader& MakeGrabShader(const std::vector<const char*>& passes, const char* name = nullptr)
        {
            Shader& shader = *CreateObjectFromCode<Shader>();
            m_ObjectIDs.push_back(shader.GetInstanceID());
            SerializedShader& parsed = *shader.GetParsedForm();
            parsed.m_Name = "Test/Grab";
            SerializedSubShader& subShader = parsed.m_SubShaders.emplace_back();
            for (const char* kind : passes)
            {
                SerializedPass& pass = subShader.m_Passes.emplace_back();
                if (std::string(kind) == "GRAB")
                {
                    pass.m_Type = kPassGrab;
                    if (name != nullptr)
                        pass.m_TextureName = name;
                    continue;
                }
                pass.m_State.m_Name = kind;
                pass.m_State.m_Tags.tags[kTagLightMode] = ShaderTags::FindTagID(kind);
                pass.m_ProgramMask = 0x6;
                pass.m_Programs[1].m_SubPrograms.emplace_back();
                pass.m_Programs[2].m_SubPrograms.emplace_back();
            }
            shader.EnsureBuilt();
            return shader;
        }

        GraphicsCaps m_SavedCaps;
        GrabTestDevice m_GrabDevice;
        int m_InUse = 0;
    };
}

TEST_F(GrabPassesTests, UnnamedGrabsAreTakenEveryTimeNamedOnesOncePerFrame)
{
    const GrabPassCamera camera = CameraOf(0, 0, 320, 200);
    const int32_t named = GetPropertyId("_BackdropTexture");
    GrabPassSet set(kMemTempAlloc);
    ASSERT_TRUE(set.Grab(-1, camera));
    ASSERT_TRUE(set.Grab(-1, camera)) << "a second unnamed pass shares the record";
    ASSERT_TRUE(set.Grab(named, camera));
    ASSERT_TRUE(set.Grab(named, camera));
    ShaderPassContext context;
    context.CopyFrom(GetDefaultPassContext());
    set.Apply(-1, context);
    set.Apply(-1, context);
    set.Apply(named, context);
    set.Apply(named, context);
    ASSERT_EQ(3u, m_GrabDevice.grabs.size()) << "two unnamed grabs, one named";
    EXPECT_EQ(m_GrabDevice.grabs[0].surface, m_GrabDevice.grabs[1].surface) << "one shared unnamed texture";
    EXPECT_NE(m_GrabDevice.grabs[0].surface, m_GrabDevice.grabs[2].surface);
    EXPECT_EQ(3, int(m_GrabDevice.GetFrameStats().screenGrabs));
    // Both names resolve to their textures in the loop's context and the global one.
    for (const ShaderPropertySheet* sheet : { &context.m_Properties, &GetDefaultPassContext().m_Properties })
    {
        EXPECT_NE(-1, BoundTextureID(*sheet, GrabPasses::GetGrabTextureID()));
        EXPECT_NE(-1, BoundTextureID(*sheet, named));
    }

    // Another set in the frame reuses the named texture, already grabbed; its unnamed grab is new.
    GrabPassSet second(kMemTempAlloc);
    ASSERT_TRUE(second.Grab(named, camera));
    second.Apply(named, context);
    EXPECT_EQ(3u, m_GrabDevice.grabs.size());
    // A pass whose grab no set recorded draws nothing.
    second.Apply(GetPropertyId("_NeverGrabbed"), context);
    EXPECT_EQ(3u, m_GrabDevice.grabs.size());

    EXPECT_EQ(m_InUse + 2, GetRenderBufferManager().GetTextures().GetInUseCount());
    GrabPasses::ReleaseFrameTextures();
    EXPECT_EQ(m_InUse, GetRenderBufferManager().GetTextures().GetInUseCount()) << "the frame's textures are back in the pool";
}

TEST_F(GrabPassesTests, TheTextureTakesTheActiveTargetOrTheCameraAndTheCopyIsClamped)
{
    // Without a target: the camera's pixel rectangle, no depth; a camera rect starting left of
    // the screen copies from 0 and loses that much of its width.
    const GrabPassCamera camera = CameraOf(-20, 10, 300, 200);
    RenderTextureDesc desc = GrabPasses::GetGrabTextureDesc(camera);
    EXPECT_EQ(300, desc.width);
    EXPECT_EQ(200, desc.height);
    EXPECT_EQ(kRTDepthNone, desc.depthFormat);
    EXPECT_EQ(uint32_t(kRTFlagAutoGenerateMips | kRTFlagAllowVerticalFlip), desc.flags);
    GrabPassSet set(kMemTempAlloc);
    ASSERT_TRUE(set.Grab(-1, camera));
    ShaderPassContext context;
    set.Apply(-1, context);
    ASSERT_EQ(1u, m_GrabDevice.grabs.size());
    const RectInt copied = m_GrabDevice.grabs[0].rect;
    EXPECT_EQ((RectInt{ 0, 10, 280, 200 }), copied) << "at most the texture's size";

    // With an active render texture: its size and format; a format other than the back
    // buffer's asks for sRGB.
    RenderTexture* target = CreateObjectFromCode<RenderTexture>();
    m_ObjectIDs.push_back(target->GetInstanceID());
    target->SetWidth(128);
    target->SetHeight(64);
    const int32_t hdr = kFormatRGBA16_SFloat;
    target->SetColorFormat(hdr);
    ASSERT_TRUE(target->Create());
    RenderTexture::SetActive(target);
    desc = GrabPasses::GetGrabTextureDesc(camera);
    EXPECT_EQ(128, desc.width);
    EXPECT_EQ(64, desc.height);
    EXPECT_EQ(hdr, desc.colorFormat);
    EXPECT_TRUE(desc.Has(kRTFlagSRGB)) << "not the back buffer's format";
}

TEST_F(GrabPassesTests, AMemorylessGrabTextureIsRefusedWithItsMessage)
{
    GrabPassSet set(kMemTempAlloc);
    ASSERT_TRUE(set.Grab(-1, CameraOf(0, 0, 64, 64)));
    const int32_t id = BoundTextureID(GetDefaultPassContext().m_Properties, GrabPasses::GetGrabTextureID());
    RenderTexture* texture = dynamic_cast<RenderTexture*>(Texture::FindTextureByID(id));
    ASSERT_NE(nullptr, texture);
    texture->GetColorSurface()->flags |= kSurfaceMemoryless;
    TestLogCapture log;
    ShaderPassContext context;
    set.Apply(-1, context);
    EXPECT_TRUE(m_GrabDevice.grabs.empty());
    EXPECT_EQ((std::vector<std::string>{ "Cannot grab pixels into RenderTexture from memoryless texture. Remove memoryless flag from Texture." }), log.Errors());
    texture->GetColorSurface()->flags &= ~kSurfaceMemoryless;
}

TEST_F(GrabPassesTests, TheForwardLoopGrabsBetweenAMaterialsPassesAndReturnsItsTextures)
{
    Camera& camera = MakeCamera("Grab", Vector3f(0, 0, -10));
    camera.SetOrthographic(true);
    Material& material = MakeMaterial(MakeGrabShader({ "ALWAYS", "GRAB", "ALWAYS" }));
    AddNode(&material, Vector3f(0, 0, 5));
    RenderLoopContext context(kMemTempJobAlloc);
    InitContext(context, camera);
    BuildRenderObjectEntries(context);
    DoForwardShaderRenderLoop(context, context.opaque, true, false, false, 0);
    // Pass 0 draws, the grab copies it over the camera's pixels, pass 2 draws over the grab.
    EXPECT_EQ(2u, s_Draws.size());
    ASSERT_EQ(1u, m_GrabDevice.grabs.size());
    EXPECT_EQ(1u, m_GrabDevice.grabs[0].drawsBefore);
    EXPECT_EQ(camera.GetPixelRectRounded(), m_GrabDevice.grabs[0].rect);
    EXPECT_EQ(m_InUse, GetRenderBufferManager().GetTextures().GetInUseCount()) << "the loop returns its grab textures";
}

TEST_F(GrabPassesTests, APassAppliedOutsideALoopGrabsForTheCurrentCameraOnly)
{
    Material& material = MakeMaterial(MakeGrabShader({ "ALWAYS", "GRAB" }, "_Behind"));
    ShaderPass& pass = *material.GetShader()->GetShaderImpl()->subShaders[0]->passes[1];
    ASSERT_EQ(kPassGrab, pass.kind);
    ShaderPassContext context;
    context.CopyFrom(GetDefaultPassContext());
    EXPECT_EQ(-1, pass.ApplyPass(0, nullptr, context, nullptr, nullptr)) << "a grab binds no program";
    EXPECT_TRUE(m_GrabDevice.grabs.empty()) << "no camera renders";
    Camera& camera = MakeCamera("Current");
    GetRenderManager().SetCurrentCamera(&camera);
    pass.ApplyPass(0, nullptr, context, nullptr, nullptr);
    GetRenderManager().SetCurrentCamera(nullptr);
    ASSERT_EQ(1u, m_GrabDevice.grabs.size());
    EXPECT_EQ(camera.GetPixelRectRounded(), m_GrabDevice.grabs[0].rect);
    EXPECT_NE(-1, BoundTextureID(context.m_Properties, GetPropertyId("_Behind")));
    // No loop returns it: the next frame's start does, or the pool would lose one a frame.
    EXPECT_EQ(m_InUse + 1, GetRenderBufferManager().GetTextures().GetInUseCount());
    GrabPasses::ResetFrame();
    EXPECT_EQ(m_InUse, GetRenderBufferManager().GetTextures().GetInUseCount());
}
