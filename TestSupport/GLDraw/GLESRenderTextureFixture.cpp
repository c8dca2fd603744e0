/*
 * The fixture adds a square back buffer and the pass context to the base device, and makes shaders
 * and render textures in code instead of loading them. The shader helpers all end in
 * MakeShaderObject, which fills a parsed form and builds from it. Shaders and targets are entered
 * in m_Objects as they are made, and TearDown destroys them, so a test must not destroy them
 * itself.
 */
#include "TestSupport/GLDraw/GLESRenderTextureFixture.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Shaders/GrabPasses.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"

#include <gtest/gtest.h>


void GLESRenderTextureFixture::SetUp()
{
    GLESDeviceFixture::SetUp();
    // Without a device there is nothing to set up, and TearDown makes the same check.
    if (m_Device == nullptr)
        return;
    m_BackColor.width = m_BackColor.height = m_BackDepth.width = m_BackDepth.height = m_Size;
    m_BackColor.flags = m_BackDepth.flags = kSurfaceNoNativeStorage;
    m_BackDepth.colorSurface = false;
    // Both surfaces are filled in before their addresses go to the device.
    m_Device->SetBackBufferSurfaces(&m_BackColor, &m_BackDepth);
    ShaderPassContext::CreateGlobal();
}

void GLESRenderTextureFixture::TearDown()
{
    if (m_Device != nullptr)
    {
        // All releases in this block come before the base TearDown, while the device still exists.
        GrabPasses::ReleaseFrameTextures();
        GetRenderBufferManager().GetTextures().Cleanup();
        for (GfxBuffer* buffer : m_Buffers)
            m_Device->DeleteBuffer(buffer);
        for (Object* object : m_Objects)
            Object::DestroyObject(object);
        ShaderPassContext::DestroyGlobal();
        // The meshes' formats outlive the device; the declarations it made for them do not.
        ClearStaticVertexFormats();
    }
    GLESDeviceFixture::TearDown();
}

ShaderPass* GLESRenderTextureFixture::MakeOnePassShader(const char* name, const char* glsl)
{
    Shader* shader = MakeOnePassShaderObject(name, glsl);
    // An unsupported shader has already failed the test in MakeShaderObject; null keeps the caller
    // from reaching into its passes. It is still destroyed in TearDown.
    return shader->IsSupported() ? shader->GetShaderImpl()->subShaders[0]->passes[0] : nullptr;
}

Shader* GLESRenderTextureFixture::MakeOnePassShaderObject(const char* name, const char* glsl, const char* lightMode)
{
    return MakeShaderObject(name, {glsl}, lightMode);
}

Shader* GLESRenderTextureFixture::MakeShaderObject(const char* name, const std::vector<std::string>& glslPerPass, const char* lightMode)
{
    Shader* shader = CreateObjectFromCode<Shader>();
    m_Objects.push_back(shader);
    SerializedShader& parsed = *shader->GetParsedForm();
    parsed.m_Name = name;
    SerializedSubShader& subShader = parsed.m_SubShaders.emplace_back();
    for (const std::string& glsl : glslPerPass)
    {
        // The reference is used only within this round, since adding the next pass may move the
        // earlier ones.
        SerializedPass& pass = subShader.m_Passes.emplace_back();
        pass.m_State.m_Name = "Invert";
        pass.m_State.zTest.val = 0.0f;
        pass.m_State.zWrite.val = 0.0f;
        if (lightMode != nullptr)
            pass.m_State.m_Tags.tags[kTagLightMode] = ShaderTags::FindTagID(lightMode);
        // Bits 1 and 2 are set, matching the two stages filled below; the mask and the list of
        // stages have to agree.
        pass.m_ProgramMask = 0x6;
        for (int stage : { 1, 2 })
        {
            SerializedSubProgram& sub = pass.m_Programs[stage].m_SubPrograms.emplace_back();
            sub.m_GpuProgramType = 4;
            // Both stages get the same source, so the text must serve as the vertex and the
            // fragment program. No terminating null is added.
            for (char c : glsl)
                sub.m_Code.push_back(uint8_t(c));
        }
    }
    // The parsed form must be complete by now, because the build reads it.
    shader->EnsureBuilt();
    EXPECT_TRUE(shader->IsSupported()) << name;
    return shader;
}

RenderTexture* GLESRenderTextureFixture::MakeTarget()
{
    RenderTexture* target = CreateObjectFromCode<RenderTexture>();
    m_Objects.push_back(target);
    target->SetWidth(m_Size);
    target->SetHeight(m_Size);
    target->SetColorFormat(kFormatRGBA8_UNorm);
    target->SetDepthFormat(kRTDepthNone);
    // Size and formats are set before creation. A failure is recorded without stopping, so the
    // caller still gets the object.
    EXPECT_TRUE(target->Create());
    return target;
}

std::vector<uint8_t> GLESRenderTextureFixture::ReadBack(const RenderTexture& target, const char* png)
{
    // The read covers m_Size by m_Size whatever the target's own size, so it suits targets from
    // MakeTarget.
    return ReadBackTextureRGBA(*m_Device, target.GetTextureID(), m_Size, m_Size, png);
}
