// One rendered frame of the milestone scene (Tools/MilestoneScene/MilestoneScene.h: two
// orthographic cameras, vertex-coloured quads opaque and blended, two sprites over one atlas, a
// quad inverting a grab of what lies under it),
// written by its writer, loaded through the persistent manager and scaled to 1, 10 and 100 times
// its renderers (clones of each renderer's game object). Compared (tools/bench-ratios):
//   RenderFrame ... the render manager's RenderCameras on the OpenGL ES device (the host's driver
//                   through the EGL stand-in, a pbuffer context) to glFinish: culling, node
//                   preparation, the forward loops and the draws. Peer: a direct loop on the
//                   calling thread drawing the same quads with the same program texts (uniforms,
//                   states, one glDrawElements per renderer), so the ratio is the engine's
//                   overhead.
// With one job worker and with one per processor it may run on (the peer ignores the count).
//   RenderFrameCPU ... the same frame on the null device with its call record on: the engine's
//                   CPU cost with no driver below it; it has no peer.
//   RenderFrameThreaded ... the main thread's CPU time for the frame (the manual time) with the
//                   OpenGL ES device behind the render thread (project) and used directly
//                   (peer-direct), both to glFinish, whose frame time is the counter frame_us.
// Without an OpenGL ES context the OpenGL ES rows are skipped.
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfacesGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/MilestoneScene/MilestoneMeshRewriter.h"
#include "Tools/MilestoneScene/MilestoneScene.h"
#include "Tools/MilestoneScene/MilestoneSceneWriter.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace MilestoneScene;

namespace
{
enum class DeviceKind
{
    kNone,
    kGLES,
    kRecording,
    kThreadedGLES // the OpenGL ES device behind a client with its render thread
};

// The engine, its device and the loaded scene at a scale, once per process; a benchmark of
// another device or scale unloads the scene and, for another device, remakes the device.
struct World
{
    EAGLContext* context = nullptr;
    DeviceKind kind = DeviceKind::kNone;
    GfxDevice* device = nullptr;
    GfxDevice* realDevice = nullptr; // behind the client, or the device itself
    GLuint backFramebuffer = 0, backRenderbuffer = 0;
    RenderSurfaceGLES backColor, backDepth;
    int scale = 0;
    int workers = -2;
    int loads = 0;
    std::string folder;
    std::vector<int32_t> loaded;
    std::vector<GameObject*> clones;
    int renderers = 0;
    // The driver's capabilities as the OpenGL ES device found them: the recording device runs
    // with them, so that the scene's shaders choose the same programs.
    GraphicsCaps glesCaps;
    bool haveGLESCaps = false;
};

EAGLContext* s_Context = nullptr;

World& GetWorld()
{
    static World* world = nullptr;
    if (world != nullptr)
        return *world;
    world = new World();
    StartObjectModel([] {
        RegisterMiscTypes();
        RegisterGameCodeTypes();
        RegisterShaderTypes();
        Texture2D::RegisterClass();
        Mesh::RegisterClass();
        MeshFilter::RegisterClass();
        Sprite::RegisterClass();
        RegisterRendererTypes();
        RegisterSpriteRendererCallbacks();
        RegisterCameraTypes();
        RegisterMilestoneMeshRewriterType();
    });
    CreateFileSystem();
    CreateAsyncReadManager();
    SetPersistentManager(new PathNamePersistentManager());
    // The cameras' pixel rectangles come from the screen.
    PlatformHooks platform;
    platform.screen.width = [] { return kWidth; };
    platform.screen.height = [] { return kHeight; };
    SetPlatformHooks(platform);
    char folder[] = "/tmp/trelm-render-frame-bench-XXXXXX";
    if (mkdtemp(folder) != nullptr)
        world->folder = folder;
    return *world;
}

void UnloadScene(World& world)
{
    for (GameObject* clone : world.clones)
        GameObjectUtility::DestroyObjectFully(clone);
    world.clones.clear();
    for (int32_t id : world.loaded)
        if (GameObject* object = dynamic_cast<GameObject*>(Object::IDToPointer(id)))
            GameObjectUtility::DestroyObjectFully(object);
    for (int32_t id : world.loaded)
        if (Object* object = Object::IDToPointer(id))
            Object::DestroyObject(object);
    world.loaded.clear();
    world.scale = 0;
}

void DestroyDevice(World& world)
{
    if (world.device == nullptr)
        return;
    // The render thread hands the device and its context back first.
    if (world.kind == DeviceKind::kThreadedGLES)
        static_cast<GfxDeviceClient*>(world.device)->StopGfxDeviceWorkerThread();
    UnloadScene(world);
    ReleaseAllDynamicBuffers(*world.device);
    SpriteRenderer::InvalidateAllRenderData();
    ShaderPassContext::DestroyGlobal();
    GetMeshVertexFormatManager().ClearDeclarations();
    if (world.kind == DeviceKind::kGLES || world.kind == DeviceKind::kThreadedGLES)
    {
        glDeleteFramebuffers(1, &world.backFramebuffer);
        glDeleteRenderbuffers(1, &world.backRenderbuffer);
    }
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    // A client's worker destroys the device behind it.
    TRELM_DELETE(world.device, kMemGfxDevice);
    world.device = nullptr;
    world.realDevice = nullptr;
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    world.kind = DeviceKind::kNone;
}

bool MakeContext(World& world)
{
    if (world.context != nullptr)
        return true;
    world.context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    if (world.context == nullptr || !EAGLContext::setCurrentContext(world.context))
        return false;
    s_Context = world.context;
    GfxDevicePlatformHooks calls;
    calls.renderingAPI = [] { return GfxRenderingAPI::kOpenGLES3; };
    calls.currentContext = [] { return static_cast<void*>(EAGLContext::currentContext()); };
    calls.makeMainContextCurrent = [] { return EAGLContext::setCurrentContext(s_Context); };
    calls.clearCurrentContext = [] { EAGLContext::setCurrentContext(nullptr); };
    calls.glProcAddress = &EAGLContext::getProcAddress;
    SetGfxDevicePlatformHooks(calls);
    return true;
}

// The back buffer the cameras render to, registered as the display layer registers its own.
bool MakeBackBuffer(World& world, GfxDeviceGLES& device)
{
    glGenRenderbuffers(1, &world.backRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, world.backRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glGenFramebuffers(1, &world.backFramebuffer);
    device.BindFramebuffer(GL_FRAMEBUFFER, world.backFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, world.backRenderbuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    world.backColor = RenderSurfaceGLES();
    world.backDepth = RenderSurfaceGLES();
    world.backColor.width = world.backDepth.width = kWidth;
    world.backColor.height = world.backDepth.height = kHeight;
    world.backColor.buffer = world.backRenderbuffer;
    world.backDepth.flags = kSurfaceNoNativeStorage;
    world.backDepth.colorSurface = false;
    device.MakeFramebuffer(&world.backColor, &world.backDepth, world.backFramebuffer);
    device.SetBackBufferSurfaces(&world.backColor, &world.backDepth);
    return true;
}

bool UseDevice(World& world, DeviceKind kind)
{
    if (world.kind == kind)
        return true;
    if (kind == DeviceKind::kRecording && !world.haveGLESCaps && !UseDevice(world, DeviceKind::kGLES))
        return false;
    DestroyDevice(world);
    if (kind == DeviceKind::kGLES || kind == DeviceKind::kThreadedGLES)
    {
        if (!MakeContext(world) || !EAGLContext::setCurrentContext(world.context))
            return false;
        // The device locks what the render thread shares only when made in a threaded mode.
        SetGfxThreadingMode(kind == DeviceKind::kThreadedGLES ? kGfxThreadingModeThreaded : kGfxThreadingModeDirect);
        GfxDeviceGLES* device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
        if (device == nullptr)
            return false;
        world.device = device;
        world.glesCaps = GetGraphicsCaps();
        world.haveGLESCaps = true;
        if (!MakeBackBuffer(world, *device))
            return false;
    }
    world.realDevice = world.device;
    if (kind == DeviceKind::kThreadedGLES)
    {
        // The back buffer is made while this thread holds the context; then the render thread
        // takes the device and its context.
        GfxDeviceClient* client = TRELM_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, 0, GfxDeviceClient::kDefaultRingSize);
        client->AdoptRealDevice(world.realDevice);
        world.device = client;
    }
    if (kind == DeviceKind::kRecording)
    {
        NullGfxDevice* device = TRELM_NEW(NullGfxDevice, kMemGfxDevice)(GfxDeviceRenderer::kOpenGLES3x);
        device->SetRecording(true);
        world.device = device;
    }
    if (world.device == nullptr)
        return false;
    world.kind = kind;
    SetGfxDevice(world.device);
    SetRealGfxDevice(world.realDevice);
    if (kind == DeviceKind::kThreadedGLES)
        static_cast<GfxDeviceClient*>(world.device)->StartGfxDeviceWorkerThread();
    ShaderPassContext::CreateGlobal();
    InstallDynamicVBO();
    GlobalCallbacks::Get().AfterEngineGraphics().Invoke();
    return true;
}

// The scene's file written and loaded once per device (a file once loaded keeps its objects'
// identifiers, so each load writes its own), woken; then scale - 1 clones of each renderer.
bool LoadFile(World& world)
{
    if (world.folder.empty())
        return false;
    if (world.kind == DeviceKind::kRecording)
        GetGraphicsCaps() = world.glesCaps;
    const std::string file = "scene" + std::to_string(world.loads++);
    {
        DataFolderWriter writer(world.folder.c_str());
        MilestoneSceneWriter scene;
        std::string error;
        if (!scene.AddTo(writer, file.c_str(), error) || !writer.Write())
            return false;
    }
    const std::string path = world.folder + "/" + file;
    PathNamePersistentManager& manager = static_cast<PathNamePersistentManager&>(GetPersistentManager());
    dynamic_array<int64_t> identifiers(kMemTempAlloc);
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    if (!manager.ListCreatableObjects(path.c_str(), identifiers, types))
        return false;
    world.loaded.assign(identifiers.size(), 0);
    std::thread loader([&] {
        manager.LoadFileCompletely(path.c_str(), identifiers.data(), world.loaded.data(), int32_t(identifiers.size()), PathNamePersistentManager::kLoadReserveInstanceIDs, 0);
    });
    loader.join();
    manager.IntegrateAllQueuedObjects();
    unlink(path.c_str());
    for (int32_t id : world.loaded)
        if (GameObject* object = dynamic_cast<GameObject*>(Object::IDToPointer(id)))
            object->ActivateAwakeRecursively(0);
    return true;
}

bool LoadScene(World& world, int scale)
{
    if (world.scale == scale)
        return true;
    if (world.loaded.empty() && !LoadFile(world))
        return false;
    for (GameObject* clone : world.clones)
        GameObjectUtility::DestroyObjectFully(clone);
    world.clones.clear();
    std::vector<GameObject*> withRenderers;
    for (int32_t id : world.loaded)
        if (GameObject* object = dynamic_cast<GameObject*>(Object::IDToPointer(id)))
            if (object->FindComponentByTypeIndex(Renderer::GetTypeStatic()) != nullptr)
                withRenderers.push_back(object);
    for (int copy = 1; copy < scale; ++copy)
        for (GameObject* object : withRenderers)
            if (GameObject* clone = dynamic_cast<GameObject*>(CloneObject(*object)))
                world.clones.push_back(clone);
    world.renderers = int(withRenderers.size()) * scale;
    world.scale = scale;
    return true;
}

void UseWorkers(World& world, int workers)
{
    if (world.workers == workers)
        return;
    if (world.workers != -2)
        DestroyJobQueue();
    CreateJobQueue("Job", "Worker", workers);
    world.workers = workers;
}

World* Prepare(benchmark::State& state, DeviceKind kind)
{
    World& world = GetWorld();
    if (!UseDevice(world, kind))
    {
        state.SkipWithError(kind != DeviceKind::kRecording ? "no OpenGL ES context" : "no device");
        return nullptr;
    }
    if (!LoadScene(world, int(state.range(0))))
    {
        state.SkipWithError("the scene was not written or loaded");
        return nullptr;
    }
    UseWorkers(world, int(state.range(1)));
    return &world;
}

// The player's render step: the off-screen cameras, then the on-screen ones.
void RenderCameras(GfxDevice& device)
{
    RenderTexture::SetActive(nullptr);
    GetRenderManager().RenderOffscreenCameras();
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    device.EndFrame();
}

void EngineFrameGLES(benchmark::State& state)
{
    World* world = Prepare(state, DeviceKind::kGLES);
    if (world == nullptr)
        return;
    GfxDeviceGLES& device = *static_cast<GfxDeviceGLES*>(world->device);
    for (auto _ : state)
    {
        RenderCameras(device);
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * world->renderers);
}

void EngineFrameRecording(benchmark::State& state)
{
    World* world = Prepare(state, DeviceKind::kRecording);
    if (world == nullptr)
        return;
    NullGfxDevice& device = *static_cast<NullGfxDevice*>(world->device);
    for (auto _ : state)
    {
        RenderCameras(device);
        device.ClearCalls();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * world->renderers);
}

double ThreadCPUSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The frame to glFinish (FinishGPU) on kind's device: the main thread's CPU time is the
// iteration's time, the wall time to the finish the counter frame_us.
void MainThreadFrame(benchmark::State& state, DeviceKind kind)
{
    World* world = Prepare(state, kind);
    if (world == nullptr)
        return;
    GfxDevice& device = *world->device;
    double wall = 0;
    for (auto _ : state)
    {
        const double cpu = ThreadCPUSeconds();
        const auto start = std::chrono::steady_clock::now();
        RenderCameras(device);
        device.FinishGPU();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(ThreadCPUSeconds() - cpu);
    }
    state.counters["frame_us"] = benchmark::Counter(wall * 1e6 / double(std::max<int64_t>(state.iterations(), 1)));
    state.SetItemsProcessed(int64_t(state.iterations()) * world->renderers);
}

void ThreadedFrameGLES(benchmark::State& state) { MainThreadFrame(state, DeviceKind::kThreadedGLES); }
void DirectFrameMainThread(benchmark::State& state) { MainThreadFrame(state, DeviceKind::kGLES); }

// --- The peer: the same quads straight through GL ---------------------------------------------

// A program's stage text: the part of the shared text between its stage's #ifdef and #endif.
std::string StageText(const core::string& code, const char* stage)
{
    const std::string text(code.c_str());
    const std::string open = std::string("#ifdef ") + stage + "\n";
    const size_t begin = text.find(open);
    if (begin == std::string::npos)
        return std::string();
    const size_t start = begin + open.size();
    const size_t end = text.find("#endif\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

GLuint LinkProgram(const ShaderDescription& description)
{
    const core::string& code = description.subShaders[0].passes[0].variants[0].code;
    const GLuint program = glCreateProgram();
    for (GLenum stage : { GLenum(GL_VERTEX_SHADER), GLenum(GL_FRAGMENT_SHADER) })
    {
        const std::string text = StageText(code, stage == GL_VERTEX_SHADER ? "VERTEX" : "FRAGMENT");
        const char* source = text.c_str();
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked != 0 ? program : 0;
}

// Position, packed colour, texture coordinate.
struct PeerVertex
{
    float x, y, z;
    uint8_t rgba[4];
    float u, v;
};

// One renderer's draw: its vertices and indices in the shared buffers, its depth, its program.
struct PeerDraw
{
    GLint firstIndex;
    GLsizei indexCount;
    float z;
    bool sprite;
    bool blended;
};

// A program's uniform locations, looked up once as a direct renderer keeps them.
struct PeerUniforms
{
    GLint matrixVP = -1, objectToWorld = -1, mainTex = -1, color = -1;
};

struct PeerScene
{
    GLuint vertexColor = 0, sprite = 0, texture = 0, vertices = 0, indices = 0;
    PeerUniforms vertexColorUniforms, spriteUniforms;
    std::vector<PeerDraw> opaqueA, blendedA, onlyB;
};

PeerUniforms FindUniforms(GLuint program)
{
    PeerUniforms uniforms;
    uniforms.matrixVP = glGetUniformLocation(program, "hlslcc_mtx4x4trelm_MatrixVP");
    uniforms.objectToWorld = glGetUniformLocation(program, "hlslcc_mtx4x4trelm_ObjectToWorld");
    uniforms.mainTex = glGetUniformLocation(program, "_MainTex");
    uniforms.color = glGetUniformLocation(program, "_Color");
    return uniforms;
}

void AddQuad(std::vector<PeerVertex>& vertices, std::vector<uint16_t>& indices, float x0, float y0, float x1, float y1, const ColorRGBA32& color,
    float u0 = 0, float v0 = 0, float u1 = 0, float v1 = 0)
{
    const uint16_t base = uint16_t(vertices.size());
    const uint8_t rgba[4] = { color.r, color.g, color.b, color.a };
    vertices.push_back({ x0, y0, 0, { rgba[0], rgba[1], rgba[2], rgba[3] }, u0, v0 });
    vertices.push_back({ x1, y0, 0, { rgba[0], rgba[1], rgba[2], rgba[3] }, u1, v0 });
    vertices.push_back({ x1, y1, 0, { rgba[0], rgba[1], rgba[2], rgba[3] }, u1, v1 });
    vertices.push_back({ x0, y1, 0, { rgba[0], rgba[1], rgba[2], rgba[3] }, u0, v1 });
    for (int k : { 0, 2, 1, 0, 3, 2 })
        indices.push_back(uint16_t(base + k));
}

PeerScene* MakePeerScene()
{
    static PeerScene* made = nullptr;
    if (made != nullptr)
        return made;
    PeerScene* scene = new PeerScene();
    scene->vertexColor = LinkProgram(DescribeVertexColorShader());
    scene->sprite = LinkProgram(DescribeSpriteShader());
    if (scene->vertexColor == 0 || scene->sprite == 0)
        return nullptr;
    scene->vertexColorUniforms = FindUniforms(scene->vertexColor);
    scene->spriteUniforms = FindUniforms(scene->sprite);
    std::vector<uint8_t> texels;
    for (int y = 0; y < kAtlasHeight; ++y)
        for (int x = 0; x < kAtlasWidth; ++x)
        {
            const ColorRGBA32 c = AtlasTexel(x);
            texels.insert(texels.end(), { c.r, c.g, c.b, c.a });
        }
    glGenTextures(1, &scene->texture);
    glBindTexture(GL_TEXTURE_2D, scene->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasWidth, kAtlasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    std::vector<PeerVertex> vertices;
    std::vector<uint16_t> indices;
    auto add = [&](std::vector<PeerDraw>& list, float z, bool sprite, bool blended, auto&& fill) {
        const GLint first = GLint(indices.size());
        fill();
        list.push_back({ first, GLsizei(indices.size() - size_t(first)), z, sprite, blended });
    };
    for (const QuadSpec& quad : kQuads)
        add(quad.layer == kLayerB ? scene->onlyB : quad.transparent ? scene->blendedA : scene->opaqueA, quad.z, false, quad.transparent,
            [&] { AddQuad(vertices, indices, quad.x0, quad.y0, quad.x1, quad.y1, quad.color); });
    add(scene->opaqueA, 0, false, false, [&] { AddQuad(vertices, indices, kDynamicX[0][0], kDynamicY0, kDynamicX[0][1], kDynamicY1, kDynamicColor); });
    const ColorRGBA32 white(255, 255, 255, 255);
    add(scene->blendedA, kCellsZ, true, true, [&] { AddQuad(vertices, indices, kCellsX - 2, kCellsY - 2, kCellsX + 2, kCellsY + 2, white, 0, 0, 0.5f, 1); });
    // The sliced sprite: three columns (borders of 0.25 units), mirrored, one row of the frame's
    // cell height (the unit-high size keeps its top and bottom borders within).
    add(scene->blendedA, 0, true, true, [&] {
        const float xs[4] = { kFrameX + 1, kFrameX + 0.75f, kFrameX - 0.75f, kFrameX - 1 };
        const float us[4] = { 0.5f, 0.625f, 0.875f, 1.0f };
        for (int column = 0; column < 3; ++column)
            AddQuad(vertices, indices, xs[column], kFrameY - 0.5f, xs[column + 1], kFrameY + 0.5f, kTint, us[column], 0, us[column + 1], 1);
    });
    glGenBuffers(1, &scene->vertices);
    glBindBuffer(GL_ARRAY_BUFFER, scene->vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(PeerVertex)), vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &scene->indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene->indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
    made = scene;
    return made;
}

// The orthographic view-projection of a camera of size kCameraSize at z = kCameraZ over an
// aspect of width / height, GL's depth range.
Matrix4x4f ViewProjection(float aspect)
{
    Matrix4x4f projection;
    projection.SetOrtho(-kCameraSize * aspect, kCameraSize * aspect, -kCameraSize, kCameraSize, 0.3f, 1000.0f);
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(2, 2) = -1.0f;
    view.Get(2, 3) = kCameraZ;
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(projection, view, viewProjection);
    return viewProjection;
}

void BindAttributes(GLuint program)
{
    const GLint position = glGetAttribLocation(program, "in_POSITION0");
    const GLint color = glGetAttribLocation(program, "in_COLOR0");
    const GLint uv = glGetAttribLocation(program, "in_TEXCOORD0");
    glEnableVertexAttribArray(GLuint(position));
    glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, sizeof(PeerVertex), reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(GLuint(color));
    glVertexAttribPointer(GLuint(color), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(PeerVertex), reinterpret_cast<const void*>(12));
    if (uv >= 0)
    {
        glEnableVertexAttribArray(GLuint(uv));
        glVertexAttribPointer(GLuint(uv), 2, GL_FLOAT, GL_FALSE, sizeof(PeerVertex), reinterpret_cast<const void*>(16));
    }
    else
        glDisableVertexAttribArray(2);
}

// Each draw scale times as the engine issues it: its program, its world matrix, its states.
void DrawList(const PeerScene& scene, const std::vector<PeerDraw>& list, int scale, const Matrix4x4f& viewProjection)
{
    GLuint bound = 0;
    for (int copy = 0; copy < scale; ++copy)
        for (const PeerDraw& draw : list)
        {
            const GLuint program = draw.sprite ? scene.sprite : scene.vertexColor;
            const PeerUniforms& uniforms = draw.sprite ? scene.spriteUniforms : scene.vertexColorUniforms;
            if (program != bound)
            {
                glUseProgram(program);
                BindAttributes(program);
                glUniform4fv(uniforms.matrixVP, 4, viewProjection.m_Data);
                if (draw.sprite)
                {
                    glActiveTexture(GL_TEXTURE0);
                    glBindTexture(GL_TEXTURE_2D, scene.texture);
                    glUniform1i(uniforms.mainTex, 0);
                    glUniform4f(uniforms.color, 1, 1, 1, 1);
                }
                bound = program;
            }
            if (draw.blended)
            {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            else
            {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            Matrix4x4f world;
            world.SetIdentity();
            world.Get(2, 3) = draw.z;
            glUniform4fv(uniforms.objectToWorld, 4, world.m_Data);
            glDrawElements(GL_TRIANGLES, draw.indexCount, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(intptr_t(draw.firstIndex) * 2));
        }
}

void DirectFrameGLES(benchmark::State& state)
{
    World* world = Prepare(state, DeviceKind::kGLES);
    if (world == nullptr)
        return;
    const PeerScene* scene = MakePeerScene();
    if (scene == nullptr)
    {
        state.SkipWithError("the peer's programs do not link");
        return;
    }
    const int scale = int(state.range(0));
    const Matrix4x4f viewProjection = ViewProjection(float(kWidth) / float(kHeight));
    for (auto _ : state)
    {
        world->device->InvalidateState();
        glBindFramebuffer(GL_FRAMEBUFFER, world->backFramebuffer);
        glBindBuffer(GL_ARRAY_BUFFER, scene->vertices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene->indices);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Camera A: opaque front to back with depth, then the blended back to front without.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        DrawList(*scene, scene->opaqueA, scale, viewProjection);
        glDisable(GL_DEPTH_TEST);
        DrawList(*scene, scene->blendedA, scale, viewProjection);
        // Camera B: its quarter's depth cleared, its one layer drawn.
        glEnable(GL_SCISSOR_TEST);
        glScissor(kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2);
        glViewport(kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        DrawList(*scene, scene->onlyB, scale, viewProjection);
        glFinish();
        // The engine's device keeps its own bindings: it finds them changed.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glUseProgram(0);
    }
    world->device->InvalidateState();
    state.SetItemsProcessed(int64_t(state.iterations()) * world->renderers);
}

// One per processor the process may run on (its affinity mask), as the player sizes its queue.
const int kAllWorkers = std::max(1, IPhoneGetProcessorCount());

void Arguments(benchmark::internal::Benchmark* benchmark)
{
    for (int scale : { 1, 10, 100 })
        for (int workers : { 1, kAllWorkers })
            benchmark->Args({ scale, workers });
}
} // namespace

BENCHMARK(EngineFrameGLES)->Name("RenderFrame/project")->Apply(Arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(DirectFrameGLES)->Name("RenderFrame/peer-gl")->Apply(Arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineFrameRecording)->Name("RenderFrameCPU/project")->Apply(Arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreadedFrameGLES)->Name("RenderFrameThreaded/project")->Apply(Arguments)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(DirectFrameMainThread)->Name("RenderFrameThreaded/peer-direct")->Apply(Arguments)->UseManualTime()->Unit(benchmark::kMicrosecond);
