// The built-in resources' hidden blit shaders, and the deferred lights' stencil pre-pass shader,
// on the OpenGL ES device (the host's driver, a pbuffer context): each pass compiles and binds on
// the device, but for the multisampled sources where the device has no multisampled textures,
// which are unsupported there.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPassState.h"
#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/GLDraw/GLESDrawFixture.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    class BlitShaderGLESTests : public GLESDrawFixture
    {
    protected:
        // The shader loaded into m_Shader and its pass into m_Pass; false (a failure) when any
        // step fails. The previous one goes.
        bool Load(const ShaderDescription& description, const char* file)
        {
            if (m_Shader != nullptr)
                Object::DestroyObject(m_Shader);
            m_Shader = WriteAndLoadShader(description, m_Scratch, m_Manager, file);
            if (m_Shader == nullptr)
                return false;
            m_Shader->EnsureBuilt();
            m_Pass = m_Shader->IsSupported() ? m_Shader->GetShaderImpl()->subShaders[0]->passes[0] : nullptr;
            return true;
        }

        int32_t Apply()
        {
            const int32_t key = int32_t(ComputeMaterialStateKey(m_Shader->GetShaderImpl()->statePropertyList, &m_Material, &GetDefaultPassContext().m_Properties));
            m_Pass->state.AddCacheEntry(key, &m_Material, &GetDefaultPassContext().m_Properties);
            return m_Pass->ApplyPass(key, &m_Material, m_Context, m_Shader, nullptr);
        }
    };
}

TEST_F(BlitShaderGLESTests, EveryHiddenBlitShaderBindsWhereTheDeviceHasWhatItNeeds)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        ShaderDescription (*describe)();
        const char* name;
        uint32_t needs;
    };
    const Case cases[] = {
        { &DescribeBlitCopyShader, "Hidden/BlitCopy", 0 },
        { &DescribeBlitTexArraySliceShader, "Hidden/VR/BlitTexArraySlice", 0x400 },
        { &DescribeBlitCopyDepthShader, "Hidden/BlitCopyDepth", 0 },
        { &DescribeConvertTextureShader, "Hidden/ConvertTexture", 0 },
        { &DescribeBlitToDepthShader, "Hidden/BlitToDepth", 0 },
        { &DescribeBlitToDepthMSAAShader, "Hidden/BlitToDepth_MSAA", 0x100000 },
        { &DescribeBlitTexArraySliceToDepthShader, "Hidden/VR/BlitTexArraySliceToDepth", 0x400 },
        { &DescribeBlitTexArraySliceToDepthMSAAShader, "Hidden/VR/BlitTexArraySliceToDepth_MSAA", 0x100400 },
        { &DescribeBlitFromTex2DToTexArraySliceShader, "Hidden/VR/BlitFromTex2DToTexArraySlice", 0 },
        { &DescribeBlitCopyWithDepthShader, "Hidden/BlitCopyWithDepth", 0 },
        { &DescribeVRDistortionShader, "Hidden/VR/Internal-VRDistortion", 0 },
    };
    const uint32_t has = GetGraphicsCaps().shaderCaps;
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ShaderDescription description = c.describe();
        EXPECT_STREQ(c.name, description.name.c_str());
        const bool usable = (has & c.needs) == c.needs;
        if (usable)
        {
            ASSERT_TRUE(Load(description, ("blit" + std::to_string(index++) + ".assets").c_str()));
            ASSERT_NE(nullptr, m_Pass);
            BeginTarget(4, 4);
            EXPECT_LE(0, Apply()) << "compiled and bound";
            continue;
        }
        // Without what it needs the shader has no program here, and says so when built.
        ConsoleCapture console;
        ASSERT_TRUE(Load(description, ("blit" + std::to_string(index++) + ".assets").c_str()));
        EXPECT_EQ(nullptr, m_Pass);
        EXPECT_NE(std::string::npos, console.Text().find("Shader Unsupported")) << console.Text();
    }
}

// The deferred light volumes' stencil pre-pass shader compiles and binds on the device as well.
TEST_F(BlitShaderGLESTests, TheStencilWriteShaderBinds)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const ShaderDescription description = DescribeStencilWriteShader();
    EXPECT_STREQ("Hidden/Internal-StencilWrite", description.name.c_str());
    ASSERT_TRUE(Load(description, "stencil-write.assets"));
    ASSERT_NE(nullptr, m_Pass);
    BeginTarget(4, 4);
    EXPECT_LE(0, Apply()) << "compiled and bound";
}
