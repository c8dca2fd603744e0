/*
 * Builds the engine services a draw test needs around one OpenGL ES device, and takes them down in
 * the reverse order. The file system and asynchronous reads come before the device, and the global
 * pass context after it. Loading the shader is a separate step for tests that want it, and needs a
 * completed SetUp.
 */
#include "Tools/DataBuilder/GLESDrawFixture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/ShaderWriter.h"

void GLESDrawFixture::SetUp()
{
    GLESContextFixture::SetUp();
    if (IsSkipped())
        return;
    CreateFileSystem();
    CreateAsyncReadManager();
    SetPersistentManager(&m_Manager);
    m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_NE(nullptr, m_Device);
    SetGfxDevice(m_Device);
    SetRealGfxDevice(m_Device);
    ShaderPassContext::CreateGlobal();
}

void GLESDrawFixture::LoadUnlitTextureShader()
{
    m_Shader = WriteAndLoadShader(DescribeUnlitTextureShader(), m_Scratch, m_Manager, "shaders.assets");
    ASSERT_NE(nullptr, m_Shader);
    m_Shader->EnsureBuilt();
    ASSERT_TRUE(m_Shader->IsSupported());
    // Points into the shader, so it is valid only as long as m_Shader lives.
    m_Pass = m_Shader->GetShaderImpl()->subShaders[0]->passes[0];
}

void GLESDrawFixture::TearDown()
{
    // Still null after a skipped SetUp, which returns before creating any of these services.
    if (m_Device != nullptr)
    {
        if (m_Shader != nullptr)
            Object::DestroyObject(m_Shader);
        ShaderPassContext::DestroyGlobal();
        // The formats keep the device's declarations: they go with the device.
        GetMeshVertexFormatManager().ClearDeclarations();
        // Both global pointers are cleared before the device they refer to is deleted.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        TRELM_DELETE(m_Device, kMemGfxDevice);
        SetPersistentManager(nullptr);
        DestroyAsyncReadManager();
        ReleaseFileSystem();
    }
    GLESContextFixture::TearDown();
}
