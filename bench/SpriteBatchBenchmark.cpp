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
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Renderer/SpriteBatching.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/Rendering/Loops/ForwardShaderRenderLoop.h"
#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/Culling/SceneCullingParameters.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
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
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "bench/GLESBenchScene.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kSprites = 10000;
constexpr int kCell = 8;
constexpr int kPageWidth = 64, kPageHeight = 32;
constexpr int kPageColumns = kPageWidth / kCell, kPageCells = kPageColumns * (kPageHeight / kCell);
constexpr int kTarget = 512;
constexpr int kColumns = kTarget / kCell;
const ColorRGBAf kTints[4] = { ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 0.5f, 0.5f, 1), ColorRGBAf(0.5f, 1, 0.5f, 1), ColorRGBAf(0.5f, 0.5f, 1, 1) };

GLESBench::Page SpritePage()
{
    GLESBench::Page page{ "page", kPageWidth, kPageHeight, {} };
    for (int y = 0; y < kPageHeight; ++y)
        for (int x = 0; x < kPageWidth; ++x)
            page.texels.insert(page.texels.end(), { uint8_t(x * 4 + 2), uint8_t(y * 8 + 3), uint8_t(255 - x * 3 - y * 2), 255 });
    return page;
}

// The engine with its device, the assets and the sprites on their renderers, once per process
// (a benchmark process never shuts down).
struct Scene
{
    GfxDeviceGLES* device = nullptr;
    Material* material = nullptr;
    GLuint target = 0;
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
    std::vector<Texture2D*> pages;
    s_StartFailure = GLESBench::MakeDevice(made->device);
    if (s_StartFailure == nullptr)
        s_StartFailure = GLESBench::LoadAssets({ SpritePage() }, shader, pages);
    if (s_StartFailure == nullptr)
        s_StartFailure = GLESBench::MakeTarget(kTarget, kTarget, made->target);
    if (s_StartFailure != nullptr)
        return nullptr;
    Texture2D* page = pages[0];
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
    const Matrix4x4f projection = GLESBench::PixelProjection(kTarget);
    uint64_t draws = 0;
    for (auto _ : state)
    {
        JobBatchDispatcher dispatcher;
        RenderNodePrepareContext* context = BeginRenderNodePreparation(scene->queue, output, lists, nullptr, 0, 0, dispatcher);
        EndRenderNodePreparation(context, providers, dispatcher);

        device.InvalidateState();
        GLESBench::BeginTarget(scene->target, kTarget, kTarget);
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
    GLESBench::Program program;
    GLuint texture = 0, vertices = 0, indices = 0;
    // Per sprite: its world matrix, packed tint, flips and the UV rectangle of its page cell.
    std::vector<Matrix4x4f> matrices;
    std::vector<uint32_t> colors;
    std::vector<uint8_t> flips;
    std::vector<Vector4f> uvRects;
};

DirectDraw* MakeDirectDraw(Scene& scene)
{
    static DirectDraw* made = nullptr;
    if (made != nullptr)
        return made;
    made = new DirectDraw();
    made->program = GLESBench::LinkProgram();
    made->texture = GLESBench::UploadTexture(SpritePage());

    glGenBuffers(1, &made->vertices);
    glBindBuffer(GL_ARRAY_BUFFER, made->vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kSprites) * 4 * GLESBench::kVertexStride, nullptr, GL_DYNAMIC_DRAW);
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
    const Matrix4x4f projection = GLESBench::PixelProjection(kTarget);
    for (auto _ : state)
    {
        scene->device->InvalidateState();
        GLESBench::BeginTarget(scene->target, kTarget, kTarget);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(direct.program.program);
        glUniform4fv(direct.program.objectToWorld, 4, Matrix4x4f::identity.m_Data);
        glUniform4fv(direct.program.matrixVP, 4, projection.m_Data);
        glUniform4f(direct.program.mainTexST, 1, 1, 0, 0);
        glUniform4f(direct.program.tint, 1, 1, 1, 1);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, direct.texture);
        glUniform1i(direct.program.mainTex, 0);

        glBindBuffer(GL_ARRAY_BUFFER, direct.vertices);
        uint8_t* out = static_cast<uint8_t*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(kSprites) * 4 * GLESBench::kVertexStride, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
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
                out += GLESBench::kVertexStride;
            }
        }
        glUnmapBuffer(GL_ARRAY_BUFFER);
        GLESBench::BindVertexLayout(direct.program);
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
