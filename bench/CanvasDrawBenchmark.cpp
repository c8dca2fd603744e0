// One frame of 2,000 overlay quads in 8 batches on the OpenGL ES device (the host's driver through
// the EGL stand-in, a pbuffer context), to glFinish: every quad's colour set again, so the frame
// runs the whole canvas path: the renderers' changes synced into their slots, the batch rebuild on
// the job system (element fill, combination, depth grid and sort, batch generation), the geometry
// job writing the canvas's dynamic buffers, and the display's overlay pass drawing each batch with
// one indexed draw (the frame's draw calls are its "draws" counter). With one job worker and with
// one per processor the process may run on. Peer: a direct loop on the calling thread that writes
// the same quads (grouped by texture) into one mapped GL buffer and draws each group with one
// glDrawElements of the same program and the same texels. The ratio is what the canvas adds to
// writing the vertices: the renderer sync, the depth sort, the batch records and sheets, the job
// hand-offs and the material set-up. Compared (tools/bench-ratios):
//   CanvasDraw ... workers 1 and one per processor it may run on (the peer ignores the count).
//
// When start-up fails (context, device, assets, shader support, framebuffer) both sides are
// skipped, with what failed.
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasOverlayPass.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/UIModule.h"
#include "Platform/DeviceInfo/DeviceInfo.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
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
constexpr int kQuads = 2000;
constexpr int kBatches = 8;
constexpr int kQuadSize = 8;
constexpr int kTarget = 512;
constexpr int kColumns = kTarget / kQuadSize;
constexpr int kPageSize = 8;

// Page b: a colour of its own, a little darker towards the top.
GLESBench::Page MakePage(int b)
{
    static const char* const kNames[kBatches] = { "page0", "page1", "page2", "page3", "page4", "page5", "page6", "page7" };
    GLESBench::Page page{ kNames[b], kPageSize, kPageSize, {} };
    for (int y = 0; y < kPageSize; ++y)
        for (int x = 0; x < kPageSize; ++x)
            page.texels.insert(page.texels.end(), { uint8_t(30 * b + 10), uint8_t(200 - 20 * b), uint8_t(255 - 8 * y), 255 });
    return page;
}

std::vector<GLESBench::Page> MakePages()
{
    std::vector<GLESBench::Page> pages;
    for (int b = 0; b < kBatches; ++b)
        pages.push_back(MakePage(b));
    return pages;
}

// Quad i: its lower left pixel, its batch (materials and textures interleaved, as the depth sort
// must regroup them) and its tint, which changes every frame.
int QuadX(int i) { return (i % kColumns) * kQuadSize; }
int QuadY(int i) { return (i / kColumns) * kQuadSize; }
int QuadBatch(int i) { return i % kBatches; }
ColorRGBAf QuadTint(int i, uint64_t frame) { return ColorRGBAf(1, float((i + frame) % 4 + 1) / 4.f, 1, 1); }

int ScreenSize() { return kTarget; }

// The engine with its device, the canvas and its renderers, once per process.
struct Scene
{
    GfxDeviceGLES* device = nullptr;
    GLuint target = 0;
    UI::Canvas* canvas = nullptr;
    std::vector<UI::CanvasRenderer*> renderers;
    int workers = -2;
};

// Why StartOnce answered null.
const char* s_StartFailure = nullptr;

void MakeCanvas(Scene& scene, Shader& shader, const std::vector<Texture2D*>& pages)
{
    Mesh& quad = *CreateObjectFromCode<Mesh>();
    const Vector3f positions[4] = { { 0, 0, 0 }, { kQuadSize, 0, 0 }, { 0, kQuadSize, 0 }, { kQuadSize, kQuadSize, 0 } };
    const float uvs[8] = { 0, 0, 1, 0, 0, 1, 1, 1 };
    quad.SetVertices(positions, 4);
    quad.SetUVs(0, uvs, 2, 4);
    const uint16_t indices[6] = { 0, 2, 1, 1, 2, 3 };
    quad.SetIndices(indices, 6, 0, 0, Mesh::kIndices16Bit, 0);
    std::vector<Material*> materials;
    for (int b = 0; b < kBatches; ++b)
        materials.push_back(Material::CreateMaterial(shader, 0));

    GameObject& canvasObject = GameObjectUtility::CreateGameObject("Canvas", false, "RectTransform", nullptr);
    scene.canvas = static_cast<UI::Canvas*>(GameObjectUtility::AddComponent(canvasObject, UI::Canvas::GetTypeStatic()));
    scene.canvas->SetStoredRenderMode(UI::kScreenSpaceOverlay);
    canvasObject.Activate();
    // The overlay canvas's origin is the screen's centre.
    const float origin = -kTarget / 2.f;
    for (int i = 0; i < kQuads; ++i)
    {
        GameObject& object = GameObjectUtility::CreateGameObject("Quad", false, "RectTransform", nullptr);
        object.GetTransformPtr()->SetParent(canvasObject.GetTransformPtr());
        object.GetTransformPtr()->SetLocalPosition(Vector3f(origin + float(QuadX(i)), origin + float(QuadY(i)), 0));
        UI::CanvasRenderer& renderer = *static_cast<UI::CanvasRenderer*>(GameObjectUtility::AddComponent(object, UI::CanvasRenderer::GetTypeStatic()));
        object.Activate();
        renderer.SetMesh(&quad);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(materials[size_t(QuadBatch(i))], 0);
        renderer.SetTexture(pages[size_t(QuadBatch(i))]);
        scene.renderers.push_back(&renderer);
    }
}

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
        Mesh::RegisterClass();
        RegisterCameraTypes();
        RegisterUITypes();
    });
    CreateFileSystem();
    CreateAsyncReadManager();
    SetPersistentManager(new PathNamePersistentManager());
    // The overlay canvas and the overlay pass take the screen's size.
    PlatformHooks hooks = GetPlatformHooks();
    hooks.screen.width = &ScreenSize;
    hooks.screen.height = &ScreenSize;
    SetPlatformHooks(hooks);
    Scene* made = new Scene();
    Shader* shader = nullptr;
    std::vector<Texture2D*> pages;
    s_StartFailure = GLESBench::MakeDevice(made->device);
    if (s_StartFailure == nullptr)
        s_StartFailure = GLESBench::LoadAssets(MakePages(), shader, pages);
    if (s_StartFailure == nullptr)
        s_StartFailure = GLESBench::MakeTarget(kTarget, kTarget, made->target);
    if (s_StartFailure != nullptr)
        return nullptr;
    MakeCanvas(*made, *shader, pages);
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
    UI::CanvasManager& manager = *UI::GetCanvasManagerPtr();
    uint64_t frame = 0, draws = 0;
    for (auto _ : state)
    {
        ++frame;
        for (size_t i = 0; i < scene->renderers.size(); ++i)
            scene->renderers[i]->SetColor(QuadTint(int(i), frame));
        device.InvalidateState();
        GLESBench::BeginTarget(scene->target, kTarget, kTarget);
        if (FrameBufferGLES* frameBuffer = device.GetFrameBuffer())
            frameBuffer->BeginPass(false);
        device.BindFramebuffer(GL_FRAMEBUFFER, scene->target);
        const uint64_t drawsBefore = device.GetFrameStats().drawCalls;
        manager.UpdateCanvases();
        UI::RenderOverlays(manager, 0);
        draws = device.GetFrameStats().drawCalls - drawsBefore;
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
    state.counters["draws"] = double(draws);
}

// The peer's GL objects, made once.
struct DirectDraw
{
    GLESBench::Program program;
    GLuint textures[kBatches] = {};
    GLuint vertices = 0, indices = 0;
    // The quads of each batch, in drawing order.
    std::vector<int> order;
    int batchStart[kBatches + 1] = {};
};

DirectDraw* MakeDirectDraw()
{
    static DirectDraw* made = nullptr;
    if (made != nullptr)
        return made;
    made = new DirectDraw();
    made->program = GLESBench::LinkProgram();
    const std::vector<GLESBench::Page> pages = MakePages();
    for (int b = 0; b < kBatches; ++b)
        made->textures[b] = GLESBench::UploadTexture(pages[size_t(b)]);
    for (int b = 0; b < kBatches; ++b)
    {
        made->batchStart[b] = int(made->order.size());
        for (int i = b; i < kQuads; i += kBatches)
            made->order.push_back(i);
    }
    made->batchStart[kBatches] = kQuads;
    glGenBuffers(1, &made->vertices);
    glBindBuffer(GL_ARRAY_BUFFER, made->vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kQuads) * 4 * GLESBench::kVertexStride, nullptr, GL_DYNAMIC_DRAW);
    std::vector<uint16_t> quadIndices;
    for (int i = 0; i < kQuads; ++i)
        for (int k : { 0, 2, 1, 1, 2, 3 })
            quadIndices.push_back(uint16_t(i * 4 + k));
    glGenBuffers(1, &made->indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made->indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quadIndices.size() * sizeof(uint16_t)), quadIndices.data(), GL_STATIC_DRAW);
    return made;
}

void DirectFrame(benchmark::State& state)
{
    Scene* scene = StartOnce();
    if (scene == nullptr)
    {
        state.SkipWithError(s_StartFailure);
        return;
    }
    DirectDraw& direct = *MakeDirectDraw();
    const Matrix4x4f projection = GLESBench::PixelProjection(kTarget);
    const float corners[4][2] = { { 0, 0 }, { kQuadSize, 0 }, { 0, kQuadSize }, { kQuadSize, kQuadSize } };
    const float uvs[4][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
    uint64_t frame = 0;
    for (auto _ : state)
    {
        ++frame;
        scene->device->InvalidateState();
        GLESBench::BeginTarget(scene->target, kTarget, kTarget);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(direct.program.program);
        glUniform4fv(direct.program.objectToWorld, 4, Matrix4x4f::identity.m_Data);
        glUniform4fv(direct.program.matrixVP, 4, projection.m_Data);
        glUniform4f(direct.program.mainTexST, 1, 1, 0, 0);
        glUniform4f(direct.program.tint, 1, 1, 1, 1);
        glUniform1i(direct.program.mainTex, 0);
        glBindBuffer(GL_ARRAY_BUFFER, direct.vertices);
        uint8_t* out = static_cast<uint8_t*>(
            glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(kQuads) * 4 * GLESBench::kVertexStride, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
        if (out == nullptr)
        {
            state.SkipWithError("the vertex buffer does not map");
            return;
        }
        for (int i : direct.order)
        {
            const ColorRGBA32 color = ToColorRGBA32(QuadTint(i, frame));
            for (int k = 0; k < 4; ++k)
            {
                const float position[3] = { float(QuadX(i)) + corners[k][0], float(QuadY(i)) + corners[k][1], 0 };
                std::memcpy(out, position, 12);
                std::memcpy(out + 12, &color, 4);
                std::memcpy(out + 16, uvs[k], 8);
                out += GLESBench::kVertexStride;
            }
        }
        glUnmapBuffer(GL_ARRAY_BUFFER);
        GLESBench::BindVertexLayout(direct.program);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, direct.indices);
        glActiveTexture(GL_TEXTURE0);
        for (int b = 0; b < kBatches; ++b)
        {
            glBindTexture(GL_TEXTURE_2D, direct.textures[b]);
            const int first = direct.batchStart[b], count = direct.batchStart[b + 1] - first;
            glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(size_t(first) * 6 * sizeof(uint16_t)));
        }
        glFinish();
        // The engine's device keeps its own bindings: it finds them changed.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glUseProgram(0);
    }
    scene->device->InvalidateState();
    state.SetItemsProcessed(int64_t(state.iterations()) * kQuads);
}

// One per processor the process may run on (its affinity mask), as the player sizes its queue.
const int kAllWorkers = std::max(1, IPhoneGetProcessorCount());
} // namespace

BENCHMARK(EngineFrame)->Name("CanvasDraw/project")->Arg(1)->Arg(kAllWorkers)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectFrame)->Name("CanvasDraw/peer-gl")->Arg(1)->Arg(kAllWorkers)->Unit(benchmark::kMillisecond);
