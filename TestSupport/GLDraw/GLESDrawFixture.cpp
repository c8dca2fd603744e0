/*
 * SetUp stacks what drawing needs, from the context through file access to the device and the pass
 * context, and TearDown takes it down while the context is still current. A textured draw goes
 * through LoadUnlitTextureShader, BeginTarget, ApplyUnlitTexture and DrawTriangles. The shader has
 * to be loaded before the texture is applied, because applying goes through m_Pass and m_Shader.
 * Vertex buffers gather in m_Buffers until the end of the test.
 */
#include "TestSupport/GLDraw/GLESDrawFixture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPassState.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "TestSupport/GLDraw/ShaderLoadTestSupport.h"
#include "Tools/DataBuilder/ShaderWriter.h"

#include <GLES3/gl3.h>

void GLESDrawFixture::SetUp()
{
    GLESContextFixture::SetUp();
    // A skip in the base class returns only from its own SetUp, so it has to be asked for here.
    // m_Device then stays null, and TearDown goes straight to the base class.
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

void GLESDrawFixture::RestartDevice(GfxRenderingAPI api)
{
    // The global pointers are cleared first so that neither is left on a deleted device. Call this
    // before drawing: m_Buffers keeps its entries, and TearDown would hand the old device's
    // buffers to the new one.
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    TRELM_DELETE(m_Device, kMemGfxDevice);
    // The level is set before the new device is created, so that creation can take it into
    // account.
    s_RenderingAPI = api;
    m_Device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_NE(nullptr, m_Device);
    SetGfxDevice(m_Device);
    SetRealGfxDevice(m_Device);
}

void GLESDrawFixture::LoadUnlitTextureShader()
{
    m_Shader = WriteAndLoadShader(DescribeUnlitTextureShader(), m_Scratch, m_Manager, "shaders.assets");
    ASSERT_NE(nullptr, m_Shader);
    m_Shader->EnsureBuilt();
    // A failed assertion returns, so the first subshader and pass are reached only in a supported
    // shader.
    ASSERT_TRUE(m_Shader->IsSupported());
    m_Pass = m_Shader->GetShaderImpl()->subShaders[0]->passes[0];
}

void GLESDrawFixture::BeginTarget(int width, int height, bool pixelUnits)
{
    // A call with an unchanged size reuses the renderbuffer and only binds and clears it again. On
    // the first call the names are 0, which the GL delete calls ignore.
    if (width != m_TargetWidth || height != m_TargetHeight)
    {
        glDeleteFramebuffers(1, &m_Target);
        glDeleteRenderbuffers(1, &m_Color);
        glGenRenderbuffers(1, &m_Color);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glGenFramebuffers(1, &m_Target);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Target);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
        ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        m_TargetWidth = width;
        m_TargetHeight = height;
    }
    // The GL calls above change bindings without the device knowing, so its remembered state is
    // dropped before it binds the target.
    m_Device->InvalidateState();
    if (FrameBufferGLES* frameBuffer = m_Device->GetFrameBuffer())
        frameBuffer->BeginPass(false);
    m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_Target);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    Matrix4x4f identity, projection;
    identity.SetIdentity();
    projection.SetIdentity();
    if (pixelUnits)
    {
        // This maps 0..width to -1..1. With width 200, x = 0 lands on -1, x = 100 on 0 and x = 200
        // on 1; y works the same way with height.
        projection.Get(0, 0) = 2.f / float(width);
        projection.Get(1, 1) = 2.f / float(height);
        projection.Get(0, 3) = -1.f;
        projection.Get(1, 3) = -1.f;
    }
    m_Device->SetViewMatrix(identity);
    m_Device->SetProjectionMatrix(projection);
    m_Device->UpdateViewProjectionMatrix();
    m_Device->SetWorldMatrix(identity);
}

void GLESDrawFixture::ApplyUnlitTexture(const Texture& texture)
{
    m_Material.SetTextureById(GetPropertyId("_MainTex"), int32_t(texture.GetTextureID()), 2, 0);
    m_Material.SetVector(GetPropertyId("_MainTex_ST"), Vector4f(1, 1, 0, 0), 0);
    m_Material.SetVector(GetPropertyId("_Color"), Vector4f(1, 1, 1, 1), 0);
    // The key is computed from the material's properties, so it has to follow the three calls that
    // set them. The cache entry and ApplyPass must be given the same key.
    const int32_t key = int32_t(ComputeMaterialStateKey(m_Shader->GetShaderImpl()->statePropertyList, &m_Material, &GetDefaultPassContext().m_Properties));
    m_Pass->state.AddCacheEntry(key, &m_Material, &GetDefaultPassContext().m_Properties);
    m_Pass->ApplyPass(key, &m_Material, m_Context, m_Shader, nullptr);
}

void GLESDrawFixture::DrawTriangles(const std::vector<PositionVertex>& vertices)
{
    ::DrawTriangles(*m_Device, vertices, m_Buffers);
}

void GLESDrawFixture::DrawTriangles(const std::vector<PositionUVVertex>& vertices)
{
    ::DrawTriangles(*m_Device, vertices, m_Buffers);
}

void GLESDrawFixture::TearDown()
{
    if (m_Device != nullptr)
    {
        // The buffers were made by this device, so they have to go before it does.
        for (GfxBuffer* buffer : m_Buffers)
            m_Device->DeleteBuffer(buffer);
        m_Buffers.clear();
        glDeleteFramebuffers(1, &m_Target);
        glDeleteRenderbuffers(1, &m_Color);
        if (m_Shader != nullptr)
            Object::DestroyObject(m_Shader);
        ShaderPassContext::DestroyGlobal();
        // The formats keep the device's declarations: they go with the device.
        GetMeshVertexFormatManager().ClearDeclarations();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        TRELM_DELETE(m_Device, kMemGfxDevice);
        // m_Manager is a member of the fixture, so the global pointer to it must not outlive the
        // test.
        SetPersistentManager(nullptr);
        DestroyAsyncReadManager();
        ReleaseFileSystem();
    }
    // The base class comes last because the GL deletes above need its context.
    GLESContextFixture::TearDown();
}
