// One frame of a canvas UI screen on the OpenGL ES device (the host's driver through the EGL
// stand-in, a pbuffer context), to glFinish: 200 images and 50 texts in the built-in font under
// an overlay canvas, one of them changed each frame (an image's colour, or a text's string, in
// turn), so the frame runs the whole path: the script side's rebuild of the changed graphic (its
// mesh populated into the shared vertex helper and handed to its canvas renderer), the canvas's
// batch rebuild and geometry, and the overlay pass drawing the batches. Peer: a direct loop on the
// calling thread that keeps the same image quads and glyph quads in one prepared vertex array,
// changes the same element in it, uploads it and draws it with one glDrawElements per texture of
// the same program. The ratio is what the canvas UI adds to drawing the finished vertices.
// Compared (tools/bench-ratios):
//   CanvasUIFrame/project ... the engine's frame,
//   CanvasUIFrame/peer-gl ... the direct loop.
//
// When start-up fails (context, device, assets, font, framebuffer) both sides are skipped, with
// what failed.
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasOverlayPass.h"
#include "Modules/UI/UIModule.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Runtime.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/BindAllInternalCalls.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/PlayerAssemblies.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/TextRendering/TextGenerator.h"
#include "Scripts/Engine/UI/CanvasUIScripts.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "bench/BenchDefaultResources.h"
#include "bench/GLESBenchScene.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;

constexpr int kImages = 200;
constexpr int kTexts = 50;
constexpr int kTarget = 512;
constexpr float kImageSize = 16.0f;
constexpr int kPageSize = 8;
constexpr int kFontSize = 14;

// Image i's lower left pixel: a grid of 20 x 10 over the lower half; text t's box a row of its
// own above them.
float ImageX(int i) { return float(i % 20) * 24.0f + 8.0f; }
float ImageY(int i) { return float(i / 20) * 24.0f + 8.0f; }
float TextX(int t) { return float(t % 5) * 100.0f + 6.0f; }
float TextY(int t) { return 260.0f + float(t / 5) * 24.0f; }
TE::Color ImageTint(int i, uint64_t frame) { return {1.0f, float((i + frame) % 4 + 1) / 4.0f, 1.0f, 1.0f}; }
// Text t's string in frame f: its number and the frame's, so each change is a new layout.
std::string TextString(int t, uint64_t frame) { return "Item " + std::to_string(t) + ": " + std::to_string(frame % 1000); }

int ScreenSize() { return kTarget; }

template<class T>
T* Pin(T* object)
{
    Tarnix::GCHandle::NewStrong(object);
    return object;
}

struct Scene
{
    GfxDeviceGLES* device = nullptr;
    GLuint target = 0;
    std::vector<CanvasUI::Image*> images;
    std::vector<CanvasUI::Text*> texts;
    Texture2D* page = nullptr;
    Texture2D* fontTexture = nullptr;
    Shader* shader = nullptr;
};

const char* s_StartFailure = nullptr;

void StartEngine()
{
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterMiscTypes();
        RegisterInputTypes();
        RegisterCameraTypes();
        RegisterShaderTypes();
        Texture2D::RegisterClass();
        Sprite::RegisterClass();
        Mesh::RegisterClass();
        RegisterUITypes();
        RegisterTextRenderingTypes();
    });
    CreateFileSystem();
    CreateAsyncReadManager();
    PlatformHooks hooks = GetPlatformHooks();
    hooks.screen.width = &ScreenSize;
    hooks.screen.height = &ScreenSize;
    SetPlatformHooks(hooks);
    if (!BindAllInternalCalls() || !MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
        std::abort();
    RegisterEngineScriptImages();
    RegisterCanvasUIScripts(Tarnix::Image::Create(kCanvasUIImageFileName));
    Tarnix::Image::Create(Tarnix::kGameImageFileName);
    if (!Tarnix::VerifyMetadata())
        std::abort();
    MonoManager* manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
    SetPlayerAssemblies(*manager);
    manager->AwakeFromLoad(0);
    if (!manager->IsScriptingReady())
        std::abort();
    SetManagerBySlot(ManagerContext::kTagManager, CreateObjectFromCode<TagManager>());
    SetManagerBySlot(ManagerContext::kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());
    SetManagerBySlot(ManagerContext::kResourceManager, CreateObjectFromCode<ResourceManager>());
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, time);
    time->Update();
    CreateJobQueue("Job", "Worker", 1);
}

TE::GameObject* NewObject(const char* name, TE::Transform* parent, const char* component)
{
    GameObject& object = GameObjectUtility::CreateGameObjectWithComponents(name, "RectTransform", component, nullptr);
    auto* wrapped = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object));
    if (parent != nullptr)
        wrapped->GetTransform()->SetParent(parent, false);
    return wrapped;
}

// A rect of the size whose lower left is the pixel, under an overlay canvas centred on the screen.
void Place(TE::GameObject* object, float x, float y, float width, float height)
{
    auto* rect = static_cast<TE::RectTransform*>(object->GetTransform());
    rect->SetPivot({0.0f, 0.0f});
    rect->SetSizeDelta({width, height});
    rect->SetAnchoredPosition({x - kTarget / 2.0f, y - kTarget / 2.0f});
}

void MakeScreen(Scene& scene)
{
    TE::GameObject* canvasObject = NewObject("Canvas", nullptr, "Canvas");
    static_cast<UI::Canvas*>(canvasObject->GetComponent<TE::Canvas>()->GetNativePointer())->SetStoredRenderMode(UI::kScreenSpaceOverlay);
    TE::Transform* root = canvasObject->GetTransform();
    TE::Material* material = Pin(TE::Material::New(static_cast<TE::Shader*>(Scripting::ScriptingWrapperFor(scene.shader))));
    auto* page = static_cast<TE::Texture2D*>(Scripting::ScriptingWrapperFor(scene.page));
    TE::Sprite* sprite = Pin(TE::Sprite::Create(page, TE::Rect{0, 0, float(kPageSize), float(kPageSize)}, TE::Vector2{0.5f, 0.5f}));
    for (int i = 0; i < kImages; ++i)
    {
        TE::GameObject* object = NewObject("Image", root, "CanvasRenderer");
        Place(object, ImageX(i), ImageY(i), kImageSize, kImageSize);
        CanvasUI::Image* image = Pin(object->AddComponent<CanvasUI::Image>());
        image->SetMaterial(material);
        image->SetSprite(sprite);
        scene.images.push_back(image);
    }
    for (int t = 0; t < kTexts; ++t)
    {
        TE::GameObject* object = NewObject("Text", root, "CanvasRenderer");
        Place(object, TextX(t), TextY(t), 96.0f, 20.0f);
        CanvasUI::Text* text = Pin(object->AddComponent<CanvasUI::Text>());
        text->SetMaterial(material);
        text->UseDefaultFont();
        text->SetFontSize(kFontSize);
        text->SetText(Tarnix::String::New(TextString(t, 0).c_str()));
        scene.texts.push_back(text);
    }
}

Scene* StartOnce()
{
    static Scene* scene = nullptr;
    static bool started = false;
    if (started)
        return scene;
    started = true;
    StartEngine();
    auto* files = new PathNamePersistentManager();
    SetPersistentManager(files);
    Scene* made = new Scene();
    std::vector<Texture2D*> pages;
    GLESBench::Page page{"page", kPageSize, kPageSize, std::vector<uint8_t>(size_t(kPageSize) * kPageSize * 4, 255)};
    s_StartFailure = GLESBench::MakeDevice(made->device);
    if (s_StartFailure == nullptr)
        s_StartFailure = GLESBench::LoadAssets({page}, made->shader, pages);
    if (s_StartFailure == nullptr)
        s_StartFailure = OpenBenchDefaultResources(*files);
    if (s_StartFailure == nullptr)
        s_StartFailure = GLESBench::MakeTarget(kTarget, kTarget, made->target);
    if (s_StartFailure != nullptr)
        return nullptr;
    made->page = pages[0];
    MakeScreen(*made);
    TE::Font* font = made->texts[0]->GetFont();
    if (!TE::Object::op_Implicit(font) || !font->GetDynamic())
    {
        s_StartFailure = "the built-in font did not load";
        return nullptr;
    }
    made->fontTexture = static_cast<Texture2D*>(static_cast<TE::Texture*>(made->texts[0]->GetMainTexture())->GetNativePointer());
    scene = made;
    return scene;
}

// The element frame f changes: images and texts in turn.
void Change(Scene& scene, uint64_t frame)
{
    const int element = int(frame % (kImages + kTexts));
    if (element < kImages)
        scene.images[size_t(element)]->SetColor(ImageTint(element, frame));
    else
        scene.texts[size_t(element - kImages)]->SetText(Tarnix::String::New(TextString(element - kImages, frame).c_str()));
}

void EngineFrame(benchmark::State& state)
{
    Scene* scene = StartOnce();
    if (scene == nullptr)
    {
        state.SkipWithError(s_StartFailure);
        return;
    }
    GfxDeviceGLES& device = *scene->device;
    UI::CanvasManager& manager = *UI::GetCanvasManagerPtr();
    uint64_t frame = 0, draws = 0;
    for (auto _ : state)
    {
        Change(*scene, ++frame);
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
    state.SetItemsProcessed(int64_t(state.iterations()) * (kImages + kTexts));
    state.counters["draws"] = double(draws);
}

// The peer's vertices: the image quads, then every text's glyph quads (each text's run of the
// array kept at its largest), in the program's 24-byte layout.
struct DirectDraw
{
    GLESBench::Program program;
    GLuint page = 0, font = 0;
    GLuint vertices = 0, indices = 0;
    std::vector<uint8_t> array;
    std::vector<int> textFirst, textQuads;
    int glyphQuads = 0;
    TE::TextGenerator* generator = nullptr;
};

void WriteVertex(uint8_t* out, float x, float y, TE::Color32 color, TE::Vector2 uv)
{
    const float position[3] = {x, y, 0.0f};
    std::memcpy(out, position, 12);
    std::memcpy(out + 12, &color, 4);
    std::memcpy(out + 16, &uv, 8);
}

void WriteImage(DirectDraw& direct, int i, TE::Color tint)
{
    uint8_t* out = direct.array.data() + size_t(i) * 4 * GLESBench::kVertexStride;
    const TE::Color32 color = TE::ToColor32(tint);
    const float x = ImageX(i), y = ImageY(i);
    const float corners[4][2] = {{0, 0}, {0, kImageSize}, {kImageSize, kImageSize}, {kImageSize, 0}};
    const TE::Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k)
        WriteVertex(out + k * GLESBench::kVertexStride, x + corners[k][0], y + corners[k][1], color, uvs[k]);
}

// The text's glyph quads from the generator (the same settings the text uses), into its run;
// the rest of the run collapses to nothing.
void WriteText(DirectDraw& direct, Scene& scene, int t, uint64_t frame)
{
    CanvasUI::Text* text = scene.texts[size_t(t)];
    const TE::TextGenerationSettings settings = text->GenerationSettings({96.0f, 20.0f});
    direct.generator->Populate(Tarnix::String::New(TextString(t, frame).c_str()), settings);
    TE::TextGenerator::VertexList* glyphs = direct.generator->GetVerticesList();
    uint8_t* out = direct.array.data() + size_t(kImages + direct.textFirst[size_t(t)]) * 4 * GLESBench::kVertexStride;
    const int quads = glyphs->Count() / 4;
    for (int q = 0; q < direct.textQuads[size_t(t)]; ++q)
        for (int k = 0; k < 4; ++k)
        {
            uint8_t* vertex = out + size_t(q * 4 + k) * GLESBench::kVertexStride;
            if (q >= quads)
            {
                std::memset(vertex, 0, GLESBench::kVertexStride);
                continue;
            }
            const TE::UIVertex& g = (*glyphs)[q * 4 + k];
            WriteVertex(vertex, TextX(t) + g.position.x, TextY(t) + g.position.y, g.color, g.uv0);
        }
}

DirectDraw* MakeDirectDraw(Scene& scene)
{
    static DirectDraw* made = nullptr;
    if (made != nullptr)
        return made;
    made = new DirectDraw();
    made->program = GLESBench::LinkProgram();
    made->page = GLESBench::UploadTexture({"page", kPageSize, kPageSize, std::vector<uint8_t>(size_t(kPageSize) * kPageSize * 4, 255)});
    made->generator = Pin(TE::TextGenerator::New());
    // Room for each text's longest string ("Item nn: nnn").
    for (int t = 0; t < kTexts; ++t)
    {
        made->textFirst.push_back(made->glyphQuads);
        made->textQuads.push_back(int(TextString(t, 999).size()));
        made->glyphQuads += made->textQuads.back();
    }
    made->array.resize(size_t(kImages + made->glyphQuads) * 4 * GLESBench::kVertexStride);
    for (int i = 0; i < kImages; ++i)
        WriteImage(*made, i, ImageTint(i, 0));
    for (int t = 0; t < kTexts; ++t)
        WriteText(*made, scene, t, 0);
    // The font's glyph texture as the engine uploaded it, every glyph requested by now.
    made->font = static_cast<GLuint>(reinterpret_cast<uintptr_t>(scene.device->GetNativeTexturePointer(scene.fontTexture->GetTextureID())));
    glGenBuffers(1, &made->vertices);
    std::vector<uint16_t> quadIndices;
    for (int i = 0; i < kImages + made->glyphQuads; ++i)
        for (int k : {0, 1, 2, 2, 3, 0})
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
    DirectDraw& direct = *MakeDirectDraw(*scene);
    const Matrix4x4f projection = GLESBench::PixelProjection(kTarget);
    uint64_t frame = 0;
    for (auto _ : state)
    {
        const int element = int(++frame % (kImages + kTexts));
        if (element < kImages)
            WriteImage(direct, element, ImageTint(element, frame));
        else
            WriteText(direct, *scene, element - kImages, frame);
        scene->device->InvalidateState();
        GLESBench::BeginTarget(scene->target, kTarget, kTarget);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(direct.program.program);
        glUniform4fv(direct.program.objectToWorld, 4, Matrix4x4f::identity.m_Data);
        glUniform4fv(direct.program.matrixVP, 4, projection.m_Data);
        glUniform4f(direct.program.mainTexST, 1, 1, 0, 0);
        glUniform4f(direct.program.tint, 1, 1, 1, 1);
        glUniform1i(direct.program.mainTex, 0);
        glBindBuffer(GL_ARRAY_BUFFER, direct.vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(direct.array.size()), direct.array.data(), GL_STREAM_DRAW);
        GLESBench::BindVertexLayout(direct.program);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, direct.indices);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, direct.page);
        glDrawElements(GL_TRIANGLES, kImages * 6, GL_UNSIGNED_SHORT, nullptr);
        glBindTexture(GL_TEXTURE_2D, direct.font);
        glDrawElements(GL_TRIANGLES, direct.glyphQuads * 6, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(size_t(kImages) * 6 * sizeof(uint16_t)));
        glFinish();
        // The engine's device keeps its own bindings: it finds them changed.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisable(GL_BLEND);
        glUseProgram(0);
    }
    scene->device->InvalidateState();
    state.SetItemsProcessed(int64_t(state.iterations()) * (kImages + kTexts));
}
} // namespace

BENCHMARK(EngineFrame)->Name("CanvasUIFrame/project")->Unit(benchmark::kMillisecond);
BENCHMARK(DirectFrame)->Name("CanvasUIFrame/peer-gl")->Unit(benchmark::kMillisecond);
