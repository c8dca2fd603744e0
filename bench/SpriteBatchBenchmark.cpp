// One frame's sprite work for 10,000 sprites on sprite renderers on the OpenGL ES device (the
// host's driver through the EGL stand-in, a pbuffer context), to glFinish: the render nodes
// prepared on the job system, their render objects sorted and drawn by the camera's forward
// loop (the one Camera::Render runs: one set-up for the run of one material and texture, the
// batch draw cutting it into blocks that geometry jobs write into the dynamic buffers, one draw
// per group of blocks), the node queue cleared; the frame's draw calls are its "draws"
// counter. With one job worker and with one per processor the process may run on. Peer: a
// direct loop on the calling thread that transforms the same quads (each sprite's world
// matrix, its flips, its tint) into one mapped GL buffer and draws them with one
// glDrawElements of the same program text. The ratio is what the engine adds to writing the
// vertices: node preparation, the forward loop, the batching plan, the job hand-offs and the
// mesh references. Compared (tools/bench-ratios):
//   SpriteBatch ... workers 1 and one per processor it may run on (the peer ignores the count).
//
// The recording device of the tests is test support, which benchmark builds leave out, so only
// the OpenGL ES device is measured. When start-up fails (context, device, assets, shader support,
// framebuffer) both sides are skipped, with what failed.
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Renderer/SpriteBatching.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Camera/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderNodePreparation.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Renderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kSprites = 10000;
constexpr int kCell = 8;
constexpr int kPageWidth = 64, kPageHeight = 32;
constexpr int kPageColumns = kPageWidth / kCell, kPageCells = kPageColumns * (kPageHeight / kCell);
constexpr int kTarget = 512;
constexpr int kColumns = kTarget / kCell;
// Position, packed colour, texture coordinate: the sprite batches' output layout.
constexpr int kStride = 24;

const ColorRGBAf kTints[4] = { ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 0.5f, 0.5f, 1), ColorRGBAf(0.5f, 1, 0.5f, 1), ColorRGBAf(0.5f, 0.5f, 1, 1) };

// The shader's two stages, with the texture multiplied by the vertex colour.
const char* const kVertexCode =
    "#version 300 es\n"
    "uniform vec4 hlslcc_mtx4x4trelm_ObjectToWorld[4];\n"
    "uniform vec4 hlslcc_mtx4x4trelm_MatrixVP[4];\n"
    "uniform vec4 _MainTex_ST;\n"
    "in highp vec4 in_POSITION0;\n"
    "in mediump vec4 in_COLOR0;\n"
    "in highp vec2 in_TEXCOORD0;\n"
    "out mediump vec4 vs_COLOR0;\n"
    "out highp vec2 vs_TEXCOORD0;\n"
    "void main()\n"
    "{\n"
    "    vec4 world = hlslcc_mtx4x4trelm_ObjectToWorld[0] * in_POSITION0.x + hlslcc_mtx4x4trelm_ObjectToWorld[1] * in_POSITION0.y\n"
    "        + hlslcc_mtx4x4trelm_ObjectToWorld[2] * in_POSITION0.z + hlslcc_mtx4x4trelm_ObjectToWorld[3];\n"
    "    gl_Position = hlslcc_mtx4x4trelm_MatrixVP[0] * world.x + hlslcc_mtx4x4trelm_MatrixVP[1] * world.y\n"
    "        + hlslcc_mtx4x4trelm_MatrixVP[2] * world.z + hlslcc_mtx4x4trelm_MatrixVP[3] * world.w;\n"
    "    vs_COLOR0 = in_COLOR0;\n"
    "    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;\n"
    "}\n";
const char* const kFragmentCode =
    "#version 300 es\n"
    "precision highp float;\n"
    "uniform mediump vec4 _Color;\n"
    "uniform mediump sampler2D _MainTex;\n"
    "in mediump vec4 vs_COLOR0;\n"
    "in highp vec2 vs_TEXCOORD0;\n"
    "layout(location = 0) out mediump vec4 SV_Target0;\n"
    "void main()\n"
    "{\n"
    "    SV_Target0 = texture(_MainTex, vs_TEXCOORD0) * vs_COLOR0 * _Color;\n"
    "}\n";

std::vector<uint8_t> PageTexels()
{
    std::vector<uint8_t> texels;
    for (int y = 0; y < kPageHeight; ++y)
        for (int x = 0; x < kPageWidth; ++x)
            texels.insert(texels.end(), { uint8_t(x * 4 + 2), uint8_t(y * 8 + 3), uint8_t(255 - x * 3 - y * 2), 255 });
    return texels;
}

Matrix4x4f PixelProjection()
{
    Matrix4x4f projection;
    projection.SetIdentity();
    projection.Get(0, 0) = 2.f / float(kTarget);
    projection.Get(1, 1) = 2.f / float(kTarget);
    projection.Get(0, 3) = -1.f;
    projection.Get(1, 3) = -1.f;
    return projection;
}

// The engine with its device, the assets and the sprites on their renderers, once per process
// (a benchmark process never shuts down).
struct Scene
{
    EAGLContext* context = nullptr;
    GfxDeviceGLES* device = nullptr;
    Material* material = nullptr;
    GLuint target = 0, color = 0;
    std::vector<Sprite*> sprites;
    std::vector<SpriteRenderer*> renderers;
    std::vector<SceneNode> sceneNodes;
    std::vector<AABB> bounds;
    std::vector<int32_t> indices;
    RenderNodeQueue queue{ kMemRenderer };
    // At the origin, orthographic: its view keeps the sprites' pixel coordinates.
    Camera* camera = nullptr;
    int workers = -2;
};

EAGLContext* s_Context = nullptr;

// Each start-up step answers null, or what failed (the benchmarks' skip reason).
const char* MakeDevice(Scene& scene)
{
    scene.context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    if (scene.context == nullptr)
        return "no OpenGL ES context";
    if (!EAGLContext::setCurrentContext(scene.context))
        return "the OpenGL ES context cannot be made current";
    s_Context = scene.context;
    GfxDevicePlatformHooks calls;
    calls.renderingAPI = [] { return GfxRenderingAPI::kOpenGLES3; };
    calls.currentContext = [] { return static_cast<void*>(EAGLContext::currentContext()); };
    calls.makeMainContextCurrent = [] { return EAGLContext::setCurrentContext(s_Context); };
    calls.clearCurrentContext = [] { EAGLContext::setCurrentContext(nullptr); };
    calls.glProcAddress = &EAGLContext::getProcAddress;
    SetGfxDevicePlatformHooks(calls);
    scene.device = GfxDeviceCreateGLES(GfxDeviceRenderer::kOpenGLES3x);
    if (scene.device == nullptr)
        return "the OpenGL ES device does not start on this context";
    SetGfxDevice(scene.device);
    SetRealGfxDevice(scene.device);
    ShaderPassContext::CreateGlobal();
    InstallDynamicVBO();
    return nullptr;
}

// The shader (local 1) and the page (2) written to a temporary folder and loaded back.
const char* LoadAssets(Shader*& shader, Texture2D*& page)
{
    char folder[] = "/tmp/trelm-sprite-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return "assets: no temporary folder";
    const std::string path = std::string(folder) + "/sprites.assets";
    const std::string resources = path + ".resS";
    ShaderDescription description = DescribeUnlitTextureShader();
    ShaderVariantDescription& variant = description.subShaders[0].passes[0].variants[0];
    const std::string code = std::string("#ifdef VERTEX\n") + kVertexCode + "#endif\n#ifdef FRAGMENT\n" + kFragmentCode + "#endif\n";
    variant.code = core::string(code.c_str(), code.size());
    variant.channels.push_back(ShaderBindChannel{ kShaderChannelColor, kShaderChannelColor });
    ShaderAssetRecord asset;
    if (!BuildShaderAsset(description, asset))
        return "assets: the shader does not build";
    SerializedFileWriter writer(folder);
    WriteRemapper remapper;
    const int32_t file = remapper.AddFile("sprites.assets");
    Shader* shaderReference = CreateObjectFromCode<Shader>();
    remapper.Assign(shaderReference->GetInstanceID(), file);
    AddShaderAsset(writer, asset);
    Texture2DWriter textures(resources.c_str());
    Texture2DDef def;
    def.name = "page";
    def.width = kPageWidth;
    def.height = kPageHeight;
    def.format = 4;
    def.filterMode = 0;
    def.wrapMode = 1;
    std::string error;
    Texture2D* written = textures.AddTexture(def, PageTexels(), &error);
    if (written == nullptr)
        return "assets: the sprite page does not write";
    remapper.Assign(written->GetInstanceID(), file);
    {
        WriteReferenceScope scope(remapper, file, writer);
        writer.AddObject(*written);
    }
    Object::DestroyObject(written);
    Object::DestroyObject(shaderReference);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    FILE* out = writer.Write(bytes) ? fopen(path.c_str(), "wb") : nullptr;
    if (out == nullptr || fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || fclose(out) != 0)
        return "assets: the asset file does not write";
    PersistentManager& manager = GetPersistentManager();
    shader = dynamic_cast<Shader*>(Object::LoadFromPersistentManager(manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 1)));
    page = dynamic_cast<Texture2D*>(Object::LoadFromPersistentManager(manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 2)));
    // Loaded: the files may go.
    unlink(path.c_str());
    unlink(resources.c_str());
    rmdir(folder);
    if (shader == nullptr || page == nullptr)
        return "assets: the shader or the page does not load back";
    if (!shader->IsSupported())
        return "the sprite shader is not supported by this OpenGL ES device";
    return nullptr;
}

void MakeSprites(Scene& scene, Texture2D& page)
{
    for (int cell = 0; cell < kPageCells; ++cell)
    {
        Sprite* sprite = CreateObjectFromCode<Sprite>();
        const Rectf rect(float((cell % kPageColumns) * kCell), float((cell / kPageColumns) * kCell), kCell, kCell);
        sprite->Initialize(&page, rect, Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, 1.f, -1.f, nullptr, nullptr, false,
                           nullptr);
        sprite->PrepareRenderData(true);
        scene.sprites.push_back(sprite);
    }
    for (int i = 0; i < kSprites; ++i)
    {
        GameObject& object = GameObjectUtility::CreateGameObject("Sprite", true, "Transform", "SpriteRenderer", nullptr);
        // Overlapping rows: 10,000 sprites over the target, half a cell apart.
        object.GetTransformPtr()->SetPosition(Vector3f(float((i % kColumns) * kCell + kCell / 2), float((i / kColumns) * kCell / 2 + kCell / 2), 0));
        SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(object.FindComponentByExactType(SpriteRenderer::GetTypeStatic()));
        renderer.SetSprite(PPtr<Sprite>(scene.sprites[size_t(i % kPageCells)]));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(scene.material->GetInstanceID()), 0);
        renderer.SetColor(kTints[(i / 4) % 4]);
        renderer.SetFlipX((i & 1) != 0);
        renderer.SetFlipY((i & 2) != 0);
        scene.renderers.push_back(&renderer);
        SceneNode node;
        node.renderer = &renderer;
        scene.indices.push_back(int32_t(scene.sceneNodes.size()));
        scene.sceneNodes.push_back(node);
        scene.bounds.push_back(renderer.GetWorldBoundsCopy());
    }
}

// Why StartOnce answered null.
const char* s_StartFailure = nullptr;

Scene* StartOnce()
{
    static Scene* scene = nullptr;
    static bool started = false;
    if (started)
        return scene;
    started = true;
    StartObjectModel([] {
        RegisterMiscTypes();
        RegisterGameCodeTypes();
        RegisterShaderTypes();
        Texture2D::RegisterClass();
        Sprite::RegisterClass();
        RegisterRendererTypes();
        RegisterSpriteRendererCallbacks();
        RegisterCameraTypes();
    });
    CreateFileSystem();
    CreateAsyncReadManager();
    SetPersistentManager(new PathNamePersistentManager());
    Scene* made = new Scene();
    Shader* shader = nullptr;
    Texture2D* page = nullptr;
    s_StartFailure = MakeDevice(*made);
    if (s_StartFailure == nullptr)
        s_StartFailure = LoadAssets(shader, page);
    if (s_StartFailure != nullptr)
        return nullptr;
    made->material = CreateObjectFromCode<Material>(kDefaultAwakeFromLoad, kMemMaterial);
    made->material->SetShader(shader);
    FastPropertyName mainTexture;
    mainTexture.Init("_MainTex");
    made->material->SetTexture(mainTexture.index, page);
    MakeSprites(*made, *page);
    // Dynamic batching on, as the player's build settings have it.
    SetManagerBySlot(ManagerContext::kBuildSettings, CreateObjectFromCode<BuildSettings>());
    GameObject& cameraObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
    made->camera = static_cast<Camera*>(cameraObject.FindComponentByExactType(Camera::GetTypeStatic()));
    made->camera->SetOrthographic(true);
    glGenRenderbuffers(1, &made->color);
    glBindRenderbuffer(GL_RENDERBUFFER, made->color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kTarget, kTarget);
    glGenFramebuffers(1, &made->target);
    glBindFramebuffer(GL_FRAMEBUFFER, made->target);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, made->color);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        s_StartFailure = "the 512 x 512 target framebuffer is incomplete";
        return nullptr;
    }
    scene = made;
    return scene;
}

void UseWorkers(Scene& scene, int workers)
{
    if (scene.workers == workers)
        return;
    if (scene.workers != -2)
        DestroyJobQueue();
    CreateJobQueue("Job", "Worker", workers);
    scene.workers = workers;
}

void BeginTarget(GLuint target)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, kTarget, kTarget);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

void EngineFrame(benchmark::State& state)
{
    Scene* scene = StartOnce();
    if (scene == nullptr)
    {
        state.SkipWithError(s_StartFailure);
        return;
    }
    UseWorkers(*scene, int(state.range(0)));
    GfxDeviceGLES& device = *scene->device;
    VisibleIndexList visible[kRendererSourceCount] = {};
    visible[kDynamicRenderers] = VisibleIndexList{ scene->indices.data(), int32_t(scene->indices.size()), int32_t(scene->indices.size()) };
    RendererCullList lists[kRendererSourceCount] = {};
    lists[kDynamicRenderers] = RendererCullList{ scene->bounds.data(), scene->sceneNodes.data(), scene->sceneNodes.size() };
    SceneCullingOutput output;
    output.visible = visible;
    output.sourceCount = kRendererSourceCount;
    const dynamic_array<RenderNodeProvider*> providers(kMemTempAlloc);
    const Matrix4x4f projection = PixelProjection();
    uint64_t draws = 0;
    for (auto _ : state)
    {
        JobBatchDispatcher dispatcher;
        RenderNodePrepareContext* context = BeginRenderNodePreparation(scene->queue, output, lists, nullptr, 0, 0, dispatcher);
        EndRenderNodePreparation(context, providers, dispatcher);

        device.InvalidateState();
        BeginTarget(scene->target);
        if (FrameBufferGLES* frameBuffer = device.GetFrameBuffer())
            frameBuffer->BeginPass(false);
        device.BindFramebuffer(GL_FRAMEBUFFER, scene->target);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetProjectionMatrix(projection);
        device.UpdateViewProjectionMatrix();
        device.SetWorldMatrix(Matrix4x4f::identity);
        const uint64_t drawsBefore = device.GetFrameStats().drawCalls;
        RenderLoopContext loop(kMemTempJobAlloc);
        loop.camera = scene->camera;
        loop.queue = &scene->queue;
        SetupRenderLoopCameraParams(loop, false);
        BuildRenderObjectEntries(loop);
        DoForwardShaderRenderLoop(loop, loop.opaque, true, false, false, 0);
        DoForwardShaderRenderLoop(loop, loop.transparent, false, false, false, 0);
        draws = device.GetFrameStats().drawCalls - drawsBefore;
        glFinish();
        scene->queue.Clear(true);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
    state.counters["draws"] = double(draws);
}

// The peer's GL objects, made once.
struct DirectDraw
{
    GLuint program = 0, texture = 0, vertices = 0, indices = 0;
    GLint position = -1, color = -1, uv = -1;
    // Uniform locations, looked up once as a direct renderer keeps them.
    GLint objectToWorld = -1, matrixVP = -1, mainTexST = -1, tint = -1, mainTex = -1;
    // Per sprite: its world matrix, packed tint, flips and the UV rectangle of its page cell.
    std::vector<Matrix4x4f> matrices;
    std::vector<uint32_t> colors;
    std::vector<uint8_t> flips;
    std::vector<Vector4f> uvRects;
};

GLuint Compile(GLenum stage, const char* code)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &code, nullptr);
    glCompileShader(shader);
    return shader;
}

DirectDraw* MakeDirectDraw(Scene& scene)
{
    static DirectDraw* made = nullptr;
    if (made != nullptr)
        return made;
    made = new DirectDraw();
    made->program = glCreateProgram();
    glAttachShader(made->program, Compile(GL_VERTEX_SHADER, kVertexCode));
    glAttachShader(made->program, Compile(GL_FRAGMENT_SHADER, kFragmentCode));
    glLinkProgram(made->program);
    made->position = glGetAttribLocation(made->program, "in_POSITION0");
    made->color = glGetAttribLocation(made->program, "in_COLOR0");
    made->uv = glGetAttribLocation(made->program, "in_TEXCOORD0");
    made->objectToWorld = glGetUniformLocation(made->program, "hlslcc_mtx4x4trelm_ObjectToWorld");
    made->matrixVP = glGetUniformLocation(made->program, "hlslcc_mtx4x4trelm_MatrixVP");
    made->mainTexST = glGetUniformLocation(made->program, "_MainTex_ST");
    made->tint = glGetUniformLocation(made->program, "_Color");
    made->mainTex = glGetUniformLocation(made->program, "_MainTex");

    const std::vector<uint8_t> texels = PageTexels();
    glGenTextures(1, &made->texture);
    glBindTexture(GL_TEXTURE_2D, made->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPageWidth, kPageHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenBuffers(1, &made->vertices);
    glBindBuffer(GL_ARRAY_BUFFER, made->vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kSprites) * 4 * kStride, nullptr, GL_DYNAMIC_DRAW);
    std::vector<uint16_t> quadIndices;
    for (int i = 0; i < kSprites; ++i)
        for (int k : { 0, 1, 2, 2, 1, 3 })
            quadIndices.push_back(uint16_t(i * 4 + k));
    glGenBuffers(1, &made->indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made->indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quadIndices.size() * sizeof(uint16_t)), quadIndices.data(), GL_STATIC_DRAW);

    for (SpriteRenderer* renderer : scene.renderers)
    {
        Matrix4x4f matrix;
        renderer->GetGameObject().GetTransformPtr()->GetLocalToWorldMatrix(matrix);
        made->matrices.push_back(matrix);
        made->colors.push_back(PackSpriteVertexColor(renderer->GetColor(), false));
        made->flips.push_back(uint8_t((renderer->GetFlipX() ? 1 : 0) | (renderer->GetFlipY() ? 2 : 0)));
        const Rectf& rect = renderer->GetCachedSprite()->GetRect();
        made->uvRects.push_back(Vector4f(rect.x / kPageWidth, rect.y / kPageHeight, (rect.x + rect.width) / kPageWidth, (rect.y + rect.height) / kPageHeight));
    }
    return made;
}

// The quad corners of a centred 8 x 8 sprite in the order the sprite meshes keep them.
const float kCorners[4][2] = { { -4, 4 }, { 4, 4 }, { -4, -4 }, { 4, -4 } };
const int kCornerUV[4][2] = { { 0, 3 }, { 2, 3 }, { 0, 1 }, { 2, 1 } };

void DirectFrame(benchmark::State& state)
{
    Scene* scene = StartOnce();
    if (scene == nullptr)
    {
        state.SkipWithError(s_StartFailure);
        return;
    }
    DirectDraw& direct = *MakeDirectDraw(*scene);
    const Matrix4x4f projection = PixelProjection();
    for (auto _ : state)
    {
        scene->device->InvalidateState();
        BeginTarget(scene->target);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(direct.program);
        glUniform4fv(direct.objectToWorld, 4, Matrix4x4f::identity.m_Data);
        glUniform4fv(direct.matrixVP, 4, projection.m_Data);
        glUniform4f(direct.mainTexST, 1, 1, 0, 0);
        glUniform4f(direct.tint, 1, 1, 1, 1);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, direct.texture);
        glUniform1i(direct.mainTex, 0);

        glBindBuffer(GL_ARRAY_BUFFER, direct.vertices);
        uint8_t* out = static_cast<uint8_t*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(kSprites) * 4 * kStride, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
        if (out == nullptr)
        {
            state.SkipWithError("the vertex buffer does not map");
            return;
        }
        for (int i = 0; i < kSprites; ++i)
        {
            const Matrix4x4f& matrix = direct.matrices[size_t(i)];
            const float sx = (direct.flips[size_t(i)] & 1) != 0 ? -1.f : 1.f;
            const float sy = (direct.flips[size_t(i)] & 2) != 0 ? -1.f : 1.f;
            const float* uvRect = direct.uvRects[size_t(i)].GetPtr();
            for (int k = 0; k < 4; ++k)
            {
                const Vector3f world = matrix.MultiplyPoint3x4(Vector3f(sx * kCorners[k][0], sy * kCorners[k][1], 0));
                const float uv[2] = { uvRect[kCornerUV[k][0]], uvRect[kCornerUV[k][1]] };
                std::memcpy(out, &world, 12);
                std::memcpy(out + 12, &direct.colors[size_t(i)], 4);
                std::memcpy(out + 16, uv, 8);
                out += kStride;
            }
        }
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glEnableVertexAttribArray(GLuint(direct.position));
        glVertexAttribPointer(GLuint(direct.position), 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(GLuint(direct.color));
        glVertexAttribPointer(GLuint(direct.color), 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(GLuint(direct.uv));
        glVertexAttribPointer(GLuint(direct.uv), 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(16));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, direct.indices);
        glDrawElements(GL_TRIANGLES, kSprites * 6, GL_UNSIGNED_SHORT, nullptr);
        glFinish();
        // The engine's device keeps its own bindings: it finds them changed.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glUseProgram(0);
    }
    scene->device->InvalidateState();
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

// One per processor the process may run on (its affinity mask), as the player sizes its queue.
const int kAllWorkers = std::max(1, IPhoneGetProcessorCount());
} // namespace

BENCHMARK(EngineFrame)->Name("SpriteBatch/project")->Arg(1)->Arg(kAllWorkers)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectFrame)->Name("SpriteBatch/peer-gl")->Arg(1)->Arg(kAllWorkers)->Unit(benchmark::kMillisecond);
