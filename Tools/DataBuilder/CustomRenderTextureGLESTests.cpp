// Custom render textures on the OpenGL ES device (the host's driver): the manager's update of a
// texture whose material writes the "_CustomRenderTextureInfo" and
// "CustomRenderTextureParameters" it was given, its one zone drawn as 6 vertices of procedural
// geometry; every texel read back holds the texture's width, height, depth and pixel-space flag.
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTexture.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTextureManager.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"
#include "Tools/DataBuilder/ShaderDescriptionParts.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <vector>

namespace CustomRenderTextureGLESTesting
{
    using namespace ShaderDescriptionParts;

    // The zone's two triangles from the vertex index alone (no vertex buffer), covering the
    // target; the fragment writes the pass's values scaled into 0..1.
    const char* const kInfoCode =
        "#ifdef VERTEX\n"
        "#version 300 es\n"
        "void main()\n"
        "{\n"
        "    const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));\n"
        "    gl_Position = vec4(corners[gl_VertexID % 6], 0.0, 1.0);\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "#version 300 es\n"
        "precision highp float;\n"
        "uniform highp vec4 _CustomRenderTextureInfo;\n"
        "uniform highp vec4 CustomRenderTextureParameters;\n"
        "layout(location = 0) out highp vec4 SV_Target0;\n"
        "void main()\n"
        "{\n"
        "    SV_Target0 = vec4(_CustomRenderTextureInfo.x / 64.0, _CustomRenderTextureInfo.y / 64.0, _CustomRenderTextureInfo.z / 4.0,\n"
        "        CustomRenderTextureParameters.x);\n"
        "}\n"
        "#endif\n";

    // Declares no channels and no textures, because the vertex stage works from gl_VertexID alone.
    // The two vectors must keep the names of the fragment's uniforms, or the values under test
    // would not reach it.
    ShaderDescription DescribeInfoShader()
    {
        ShaderDescription description;
        description.assetName = "CustomRenderTextureInfo.shader";
        description.name = "Test/CustomRenderTextureInfo";
        ShaderVariantDescription variant;
        variant.code = kInfoCode;
        variant.vectors.push_back(Vector("_CustomRenderTextureInfo", 0));
        variant.vectors.push_back(Vector("CustomRenderTextureParameters", 1));
        ShaderPassDescription pass = OnePass(std::move(variant));
        // No depth test, depth write or culling, so neither depth nor winding can remove a texel
        // that the test later reads.
        pass.state.zTest.val = ShaderDescriptionParts::kCompareAlways;
        pass.state.zWrite.val = 0.0f;
        pass.state.culling.val = ShaderDescriptionParts::kCullOff;
        ShaderSubShaderDescription subShader;
        subShader.passes.push_back(std::move(pass));
        description.subShaders.push_back(std::move(subShader));
        return description;
    }

    // A clock that stands still at time 0 in frame 1, with a steady step of 1/60 second, so the
    // update under test does not depend on how fast the host runs.
    class OneFrameClock : public TimeSource
    {
    public:
        double GetFixedTime() const override { return 0.0; }
        double GetFrameTime() const override { return 0.0; }
        double GetCurTime() const override { return 0.0; }
        int32_t GetFrameCount() const override { return 1; }
        float GetInvDeltaTime() const override { return 60.0f; }
        float GetDeltaTime() const override { return 1.0f / 60.0f; }
        float GetUnscaledDeltaTime() const override { return 1.0f / 60.0f; }
        float GetFixedDeltaTime() const override { return 0.02f; }
        float GetRealDeltaTime() const override { return 1.0f / 60.0f; }
        bool IsInFixedStep() const override { return false; }
    };

    // Puts the clock and the custom render texture manager around the GLES device of the base
    // fixture, and destroys whatever a test adds to m_Objects.
    class CustomRenderTextureGLESTests : public GLESDrawFixture
    {
    protected:
        void SetUp() override
        {
            InstallDynamicVBO();
            GLESDrawFixture::SetUp();
            // A skip or fatal failure in the base SetUp only returns from that function, so it has
            // to be checked here before going on without a usable device.
            if (IsSkipped() || HasFatalFailure())
                return;
            SetTimeSource(&m_Clock);
            CustomRenderTextureManager::Create();
        }
        // Runs after a skipped SetUp as well, hence the test for a device before anything is
        // undone.
        void TearDown() override
        {
            if (m_Device != nullptr)
            {
                // Newest first: the texture goes before the material it uses, and the material
                // before its shader.
                for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                    Object::DestroyObject(*it);
                // The manager outlives the textures destroyed above, and the base fixture takes
                // the device down last.
                CustomRenderTextureManager::Destroy();
                GetRenderBufferManager().Cleanup();
                // The clock is a member of this fixture, so the global pointer to it must be
                // cleared before the fixture is gone.
                SetTimeSource(nullptr);
            }
            GLESDrawFixture::TearDown();
        }

        // Reads level 0 through a temporary framebuffer as RGBA bytes, four per texel. A texture
        // without an entry in the device's map gives an empty vector, which the caller's size
        // check turns into a failure.
        std::vector<uint8_t> ReadBack(const Texture& texture)
        {
            const TextureGLES* entry = m_Device->GetTextureIdMap().GetResource(texture.GetTextureID());
            if (entry == nullptr)
                return {};
            std::vector<uint8_t> pixels(size_t(texture.GetDataWidth() * texture.GetDataHeight() * 4));
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry->name, 0);
            // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
            // returns a value.
            EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
            // Rows are written without padding, as the size of the vector assumes.
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, texture.GetDataWidth(), texture.GetDataHeight(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer);
            // The GL calls above went past the device, so the state it remembers may no longer
            // match the context.
            m_Device->InvalidateState();
            return pixels;
        }

        OneFrameClock m_Clock;
        // Objects to destroy in TearDown, in order of creation: add each one after those it
        // depends on.
        std::vector<Object*> m_Objects;
    };

    TEST_F(CustomRenderTextureGLESTests, TheMaterialReadsTheTexturesInfoAndParameters)
    {
        // The shader is written to a file and loaded back, so the test draws with what the writer
        // produced.
        const ShaderDescription description = DescribeInfoShader();
        Shader* shader = WriteAndLoadShader(description, m_Scratch, m_Manager, "info.assets");
        ASSERT_NE(nullptr, shader);
        // Registered as soon as it exists, so a later fatal assertion still leaves it to TearDown.
        m_Objects.push_back(shader);
        Material* material = Material::CreateMaterial(*shader, 0);
        m_Objects.push_back(material);
        CustomRenderTexture* texture = CreateObjectFromCode<CustomRenderTexture>();
        m_Objects.push_back(texture);
        // Width and height differ, so swapped components would show in the result.
        texture->SetWidth(16);
        texture->SetHeight(8);
        texture->SetDepthFormat(0);
        texture->SetUpdateZoneSpace(kCustomRenderTextureZoneSpacePixel);
        texture->SetMaterial(material);
        CustomRenderTextureManager::GetPtr()->Update(false);
        // Stops here if the update did not run exactly once, before any texels are judged.
        ASSERT_EQ(1, texture->GetUpdateCount());

        // 16 / 64, 8 / 64, 1 / 4 and the pixel-space flag, each through 8 bits.
        const std::vector<uint8_t> pixels = ReadBack(*texture);
        ASSERT_EQ(size_t(16 * 8 * 4), pixels.size());
        // 16 / 64 of 255 is 63.75, stored as 64; 8 / 64 gives 31.875, stored as 32; a depth of 1
        // over 4 gives 64 again, and a flag of 1 gives 255. The tolerance of 1 below allows for a
        // driver that rounds differently.
        const int expected[4] = { 64, 32, 64, 255 };
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_NEAR(expected[i % 4], int(pixels[i]), 1) << "texel " << i / 4 << " channel " << i % 4;
    }
}
