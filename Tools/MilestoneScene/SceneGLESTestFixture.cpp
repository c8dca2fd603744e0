/*
 * Gives a test a working engine on an OpenGL ES device that draws into an offscreen framebuffer of
 * the scene's size. A test first saves its objects with WriteLevel, which also destroys them, then
 * brings them back with LoadScene and draws with RenderFrame, which returns the pixels. LoadScene
 * records instance IDs in m_Loaded, and TearDown uses them to destroy the loaded objects while the
 * device still exists. The device, persistent manager and job queue are global to the process, so
 * TearDown undoes them for the next test.
 */
#include "Tools/MilestoneScene/SceneGLESTestFixture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "TestSupport/GLDraw/GLDrawTestHelpers.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>
#include <thread>

using MilestoneScene::kHeight;
using MilestoneScene::kWidth;

// A skipped test returns before the log and the device are made; TearDown checks both for null for
// that reason.
void SceneGLESTestFixture::SetUp()
{
    GLESContextFixture::SetUp();
    if (IsSkipped())
        return;
    // Capturing starts ahead of the device, so errors logged during its start count against the
    // test too.
    m_Log = std::make_unique<TestLogCapture>();
    CreateFileSystem();
    CreateAsyncReadManager();
    SetPersistentManager(&m_Manager);
    m_Platform.screenWidth = kWidth;
    m_Platform.screenHeight = kHeight;
    // Above ES 3.0 the platform names no API: the host's driver answers the level.
    s_RenderingAPI = m_Level == kContextLevelES30 ? GfxRenderingAPI::kOpenGLES3 : GfxRenderingAPI::kNone;
    m_Device = TRELM_NEW(MarkerNotingDeviceGLES, kMemGfxDevice)();
    m_Device->SetRendererCode(GfxDeviceRenderer::kOpenGLES3x);
    ASSERT_TRUE(m_Device->Init(m_Level));
    SetGfxDevice(m_Device);
    SetRealGfxDevice(m_Device);
    ShaderPassContext::CreateGlobal();
    // Sprites draw through the device's dynamic vertex buffer; the graphics start makes the
    // sprite renderers' mask stencil states.
    InstallDynamicVBO();
    // The mode outlives a single test, so it is reset here as well as in TearDown.
    ResetDynamicBufferModeForTests();
    GlobalCallbacks::Get().AfterEngineGraphics().Invoke();
    CreateJobQueue("Job", "Worker", 1);
    MakeBackBuffer();
}

// The log is checked before anything is taken down, so messages from the clean-up itself are not
// counted. After that the order matters: objects, then GPU resources, then the device, then the
// file system.
void SceneGLESTestFixture::TearDown()
{
    if (m_Log != nullptr)
        EXPECT_EQ(std::vector<std::string>{}, m_Log->Errors());
    m_Log.reset();
    if (m_Device != nullptr)
    {
        // Destroys game objects with their components first, then what remains. Going by ID rather
        // than pointer keeps the second pass from touching a component that went with its object,
        // because its ID no longer resolves.
        for (int32_t id : m_Loaded)
            if (GameObject* gameObject = dynamic_cast<GameObject*>(Object::IDToPointer(id)))
                GameObjectUtility::DestroyObjectFully(gameObject);
        for (int32_t id : m_Loaded)
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyObject(object);
        DestroyJobQueue();
        // The temporary pool's textures (grabs) belong to this device: the next test's is new.
        GetRenderBufferManager().GetTextures().Cleanup();
        ReleaseAllDynamicBuffers(*m_Device);
        ResetDynamicBufferModeForTests();
        SpriteRenderer::InvalidateAllRenderData();
        ShaderPassContext::DestroyGlobal();
        GetMeshVertexFormatManager().ClearDeclarations();
        glDeleteFramebuffers(1, &m_BackFramebuffer);
        glDeleteRenderbuffers(1, &m_BackRenderbuffer);
        // Both globals name this device, so they are cleared before it is deleted.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        TRELM_DELETE(m_Device, kMemGfxDevice);
        SetPersistentManager(nullptr);
        DestroyAsyncReadManager();
        ReleaseFileSystem();
    }
    GLESContextFixture::TearDown();
}

// Makes a colour renderbuffer stand in for the window and registers it as the device's back
// buffer, so that rendering to the screen ends up where RenderFrame can read it.
void SceneGLESTestFixture::MakeBackBuffer()
{
    glGenRenderbuffers(1, &m_BackRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_BackRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glGenFramebuffers(1, &m_BackFramebuffer);
    m_Device->BindFramebuffer(GL_FRAMEBUFFER, m_BackFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_BackRenderbuffer);
    ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
    m_BackColor.width = m_BackDepth.width = kWidth;
    m_BackColor.height = m_BackDepth.height = kHeight;
    m_BackColor.buffer = m_BackRenderbuffer;
    // No depth attachment exists. In OpenGL the depth test then passes for draws straight into
    // this framebuffer, so draw order decides what covers what.
    m_BackDepth.flags = kSurfaceNoNativeStorage;
    m_BackDepth.colorSurface = false;
    m_Device->MakeFramebuffer(&m_BackColor, &m_BackDepth, m_BackFramebuffer);
    m_Device->SetBackBufferSurfaces(&m_BackColor, &m_BackDepth);
}

// Takes ownership of both lists: the caller's pointers are dead on return. Shaders are passed
// over, so the caller must have added their records to the writer already.
void SceneGLESTestFixture::WriteLevel(DataFolderWriter& writer, const std::vector<Object*>& assets, const std::vector<GameObject*>& roots)
{
    for (Object* asset : assets)
        if (dynamic_cast<Shader*>(asset) == nullptr)
            writer.Add(*asset, "level0");
    for (GameObject* object : roots)
    {
        writer.Add(*object, "level0");
        for (int i = 0; i < object->GetComponentCount(); ++i)
            writer.Add(*object->GetComponentPtrAtIndex(i), "level0");
    }
    // A non-fatal check, so that the objects below are still destroyed when writing fails.
    EXPECT_TRUE(writer.Write());
    for (GameObject* object : roots)
        GameObjectUtility::DestroyObjectFully(object);
    for (Object* asset : assets)
        Object::DestroyObject(asset);
}

void SceneGLESTestFixture::LoadScene()
{
    const std::string path = m_Scratch / "level0";
    dynamic_array<int64_t> identifiers(kMemTempAlloc);
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    ASSERT_TRUE(m_Manager.ListCreatableObjects(path.c_str(), identifiers, types));
    // Sized to match the identifiers, since the load fills in one instance ID per entry.
    m_Loaded.assign(identifiers.size(), 0);
    // The file is read on a second thread, which uses this function's locals by reference. The
    // join must therefore come before they go, and before the queued objects are integrated on the
    // calling thread.
    std::thread loader([&] {
        m_Manager.LoadFileCompletely(path.c_str(), identifiers.data(), m_Loaded.data(), int32_t(identifiers.size()),
                                     PathNamePersistentManager::kLoadReserveInstanceIDs, 0);
    });
    loader.join();
    m_Manager.IntegrateAllQueuedObjects();
    // Runs after integration, when the IDs resolve to objects; entries that are not game objects
    // are passed over.
    for (int32_t id : m_Loaded)
        if (GameObject* object = dynamic_cast<GameObject*>(Object::IDToPointer(id)))
            object->ActivateAwakeRecursively(0);
}

// Behaviours update before the cameras render, so a change they make shows in the same frame. The
// name also names the image: "Projector-covered" gives "Projector-covered.png".
std::vector<uint8_t> SceneGLESTestFixture::RenderFrame(const std::string& name)
{
    GetBehaviourManager().Update();
    RenderTexture::SetActive(nullptr);
    GetRenderManager().RenderOffscreenCameras();
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    m_Device->EndFrame();
    if (FrameBufferGLES* frameBuffer = m_Device->GetFrameBuffer())
        frameBuffer->BeginPass(false);
    // Reading takes its pixels from the bound read framebuffer, whatever the frame left there.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_BackFramebuffer);
    const std::string png = name + ".png";
    std::vector<uint8_t> pixels = ReadBackRGBA(kWidth, kHeight, png.c_str());
    // The binding above went straight to GL, past the device, so its remembered state is dropped
    // before the next frame.
    m_Device->InvalidateState();
    return pixels;
}
