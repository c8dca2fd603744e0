// One frame of the canvas UI's rebuild: 1,000 quad graphics under one canvas marked dirty (their
// layout and vertices), then the registry's rebuild, which asks for the layout and, per graphic,
// populates its quad into the shared vertex helper, fills the worker mesh and hands it to the
// canvas renderer; beside a direct loop that writes the same 1,000 quads into one mesh. Both run
// inside the engine with the script runtime started as the player starts it. Compared
// (tools/bench-ratios):
//   UIRebuildFrame/project ........... the graphics' dirtying and the registry's rebuild against
//   UIRebuildFrame/peer-directloop .... the same quads written by hand into one mesh.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/Graphic.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "bench/CanvasUIBenchEngine.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
namespace TE = TrelmEngine;
using namespace CanvasUI;

constexpr int32_t kGraphics = 1000;
constexpr float kSize = 8.0f;

// A graphic drawing the default quad through the current mesh path.
class BenchQuad : public Graphic
{
    TARNIX_CLASS(BenchQuad, Graphic)
public:
    void Ctor()
    {
        Graphic::Ctor();
        useLegacyMeshGeneration = false;
    }
};

struct Scene
{
    std::vector<BenchQuad*> graphics;
    // The direct loop's copy: each quad's corners.
    std::vector<TE::Rect> rects;
    TE::Mesh* mesh = nullptr;
};

template<class T>
T* Pin(T* object)
{
    Tarnix::GCHandle::NewStrong(object);
    return object;
}

TE::GameObject* NewObject(const char* name, const char* first, const char* second = nullptr)
{
    GameObject& object = GameObjectUtility::CreateGameObjectWithComponents(name, first, second, nullptr);
    return static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object));
}

// 1,000 quads of 8 x 8 on a grid of 10 under one canvas.
Scene& TheScene()
{
    static Scene* scene = nullptr;
    if (scene != nullptr)
        return *scene;
    StartCanvasUIBenchEngine([](Tarnix::Image* game) {
        Tarnix::ClassBuilder<BenchQuad>(game, "UIRebuildBench", "BenchQuad").Constructor<&BenchQuad::Ctor>();
    });
    scene = new Scene();
    TE::GameObject* canvas = NewObject("Canvas", "RectTransform", "Canvas");
    for (int32_t i = 0; i < kGraphics; ++i)
    {
        TE::GameObject* object = NewObject("Quad", "RectTransform", "CanvasRenderer");
        auto* rect = static_cast<TE::RectTransform*>(object->GetTransform());
        rect->SetParent(canvas->GetTransform(), false);
        rect->SetSizeDelta({kSize, kSize});
        rect->SetAnchoredPosition({static_cast<float>(i % 40) * 10.0f, static_cast<float>(i / 40) * 10.0f});
        scene->graphics.push_back(Pin(object->AddComponent<BenchQuad>()));
        scene->rects.push_back(rect->GetRect());
    }
    scene->mesh = Pin(TE::Mesh::New());
    CanvasRebuildRegistry::RunRebuilds();
    return *scene;
}

void RebuildFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        for (BenchQuad* graphic : scene.graphics)
        {
            graphic->MarkLayoutDirty();
            graphic->MarkVerticesDirty();
        }
        CanvasRebuildRegistry::RunRebuilds();
    }
    if (Graphic::WorkerMesh()->GetVertexCount() != 4 || scene.graphics.back()->m_VertsDirty)
        FailCanvasUIBench("every graphic should have rebuilt its quad");
}
BENCHMARK(RebuildFrame)->Name("UIRebuildFrame/project");

void DirectLoop(benchmark::State& state)
{
    Scene& scene = TheScene();
    auto* positions = Pin(Tarnix::List<TE::Vector3>::New());
    auto* colors = Pin(Tarnix::List<TE::Color32>::New());
    auto* uvs = Pin(Tarnix::List<TE::Vector2>::New());
    auto* indices = Pin(Tarnix::List<int32_t>::New());
    const TE::Color32 white{255, 255, 255, 255};
    for (auto _ : state)
    {
        positions->Clear();
        colors->Clear();
        uvs->Clear();
        indices->Clear();
        for (const TE::Rect& r : scene.rects)
        {
            const int32_t first = positions->Count();
            positions->Add({r.x, r.y, 0.0f});
            positions->Add({r.x, r.y + r.height, 0.0f});
            positions->Add({r.x + r.width, r.y + r.height, 0.0f});
            positions->Add({r.x + r.width, r.y, 0.0f});
            for (const TE::Vector2 uv : {TE::Vector2{0, 0}, TE::Vector2{0, 1}, TE::Vector2{1, 1}, TE::Vector2{1, 0}})
            {
                colors->Add(white);
                uvs->Add(uv);
            }
            for (int32_t k : {0, 1, 2, 2, 3, 0})
                indices->Add(first + k);
        }
        scene.mesh->Clear();
        scene.mesh->SetVertices(positions);
        scene.mesh->SetColors(colors);
        scene.mesh->SetUVs(0, uvs);
        scene.mesh->SetTriangles(indices, 0);
        benchmark::DoNotOptimize(scene.mesh);
    }
    if (scene.mesh->GetVertexCount() != 4 * kGraphics)
        FailCanvasUIBench("the mesh should hold every quad");
}
BENCHMARK(DirectLoop)->Name("UIRebuildFrame/peer-directloop");
} // namespace
