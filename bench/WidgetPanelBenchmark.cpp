// The widget kit's panel pass: a panel of 1,000 or 10,000 one-quad widgets in 1, 10 or 100 draw
// calls (runs of widgets of one material), one frame of the panels' pass with nothing changed,
// with one widget moved, with one recoloured, and with a full rebuild; beside a direct loop that
// writes the same quads into one script mesh per batch (SetVertices, SetUVs, SetColors,
// SetTriangles), which is what drawing them without the kit costs each time they change. Both
// run inside the engine with the script runtime started as the player starts it, on the null
// device (uploads into CPU memory).
// Compared (tools/bench-ratios):
//   PanelFrame ... a full rebuild against the direct loop, for every count and batching.
// The project-only cases show what the incremental pass saves:
//   PanelIdle, PanelMoveOne, PanelRecolourOne.
#include "bench/OxbelBenchKit.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/widgets/UIDrawCall.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace TE = TrelmEngine;
using OxbelBench::Fail;
using OxbelBench::NewObject;
using OxbelBench::Pin;
using OxbelBench::QuadWidget;
using OxbelBench::StartKit;
using Tarnix::Collector;

constexpr int32_t kColumns = 100;

TE::Material* NewMaterial(int32_t i)
{
    auto* shader = static_cast<TE::Shader*>(Scripting::ScriptingWrapperFor(StartKit().shader));
    TE::Material* material = TE::Material::New(shader);
    material->SetName(Tarnix::String::New(("batch " + std::to_string(i)).c_str()));
    return material;
}

TE::Vector3 Place(int32_t i)
{
    return {float(i % kColumns) * 12.0f - 600.0f, float(i / kColumns) * 12.0f - 400.0f, 0.0f};
}

TE::Color Colour(int32_t i)
{
    return {float(i % 7) / 7.0f, float(i % 5) / 5.0f, float(i % 3) / 3.0f, 1.0f};
}

// A panel of `count` quads of 10 x 10 pixels, `batches` runs of one material each, brought up to
// date once. Made once per shape and kept: its objects live as long as the program.
struct Panel
{
    Oxbel::UIPanel* panel = nullptr;
    std::vector<QuadWidget*> widgets;
};

// One frame: the engine's frame count moves on and the panels' pass runs.
void PanelPass(Oxbel::UIPanel* panel)
{
    StartKit().time->Update();
    Oxbel::UIPanel::lastUpdateFrame = -1;
    panel->LateUpdate();
}

std::map<std::pair<int32_t, int32_t>, Panel*>& Made()
{
    static std::map<std::pair<int32_t, int32_t>, Panel*> made;
    return made;
}

// The frame pass covers every enabled panel: only the measured one stays enabled (enabled first,
// so that the panels never all go, which would release every draw call), brought up to date.
Panel& Only(Panel& chosen)
{
    if (!chosen.panel->GetEnabled())
        chosen.panel->SetEnabled(true);
    for (auto& [shape, other] : Made())
        if (other != &chosen && other->panel->GetEnabled())
            other->panel->SetEnabled(false);
    PanelPass(chosen.panel);
    return chosen;
}

Panel& ThePanel(int32_t count, int32_t batches)
{
    Panel*& slot = Made()[{count, batches}];
    if (slot != nullptr)
        return Only(*slot);
    StartKit();
    slot = new Panel();
    TE::GameObject* root = NewObject("panel");
    slot->panel = Pin(root->AddComponent<Oxbel::UIPanel>());
    slot->panel->StartMessage();
    std::vector<TE::Material*> materials;
    for (int32_t b = 0; b < batches; ++b)
        materials.push_back(NewMaterial(b));
    const int32_t run = count / batches;
    for (int32_t i = 0; i < count; ++i)
    {
        TE::GameObject* object = NewObject("quad");
        object->GetTransform()->SetParent(root->GetTransform(), false);
        object->GetTransform()->SetLocalPosition(Place(i));
        auto* widget = Pin(object->AddComponent<QuadWidget>());
        widget->depth = i;
        widget->width = widget->height = 10;
        widget->color = Colour(i);
        Collector::StoreReference(&widget->material, materials[size_t(i / run)]);
        widget->StartMessage();
        slot->widgets.push_back(widget);
    }
    Only(*slot);
    if (slot->panel->drawCalls->size != batches)
        Fail("the panel did not batch its runs into one draw call each");
    return *slot;
}

void PanelIdle(benchmark::State& state)
{
    Panel& p = ThePanel(int32_t(state.range(0)), int32_t(state.range(1)));
    for (auto _ : state)
        PanelPass(p.panel);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PanelMoveOne(benchmark::State& state)
{
    Panel& p = ThePanel(int32_t(state.range(0)), int32_t(state.range(1)));
    QuadWidget* moved = p.widgets[p.widgets.size() / 2];
    float step = 1.0f;
    for (auto _ : state)
    {
        TE::Vector3 position = moved->GetCachedTransform()->GetLocalPosition();
        position.x += step;
        step = -step;
        moved->GetCachedTransform()->SetLocalPosition(position);
        PanelPass(p.panel);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PanelRecolourOne(benchmark::State& state)
{
    Panel& p = ThePanel(int32_t(state.range(0)), int32_t(state.range(1)));
    QuadWidget* recoloured = p.widgets[p.widgets.size() / 2];
    bool red = false;
    for (auto _ : state)
    {
        red = !red;
        recoloured->SetColor(red ? TE::Color{1, 0, 0, 1} : TE::Color{0, 0, 1, 1});
        PanelPass(p.panel);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PanelRebuild(benchmark::State& state)
{
    Panel& p = ThePanel(int32_t(state.range(0)), int32_t(state.range(1)));
    for (auto _ : state)
    {
        p.panel->RequestRebuild();
        PanelPass(p.panel);
    }
    if (p.panel->drawCalls->size != state.range(1))
        state.SkipWithError("the rebuild did not keep one draw call a run");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The peer: the same quads written straight into one mesh per run, every frame.
struct Direct
{
    std::vector<TE::Mesh*> meshes;
    Tarnix::List<TE::Vector3>* verts = nullptr;
    Tarnix::List<TE::Vector2>* uvs = nullptr;
    Tarnix::List<TE::Color>* cols = nullptr;
    Tarnix::ArrayOf<int32_t>* indices = nullptr;
};

Direct& TheDirect(int32_t count, int32_t batches)
{
    static std::map<std::pair<int32_t, int32_t>, Direct*> made;
    Direct*& slot = made[{count, batches}];
    if (slot != nullptr)
        return *slot;
    StartKit();
    slot = new Direct();
    for (int32_t b = 0; b < batches; ++b)
    {
        TE::Mesh* mesh = Pin(TE::Mesh::New());
        mesh->MarkDynamic();
        slot->meshes.push_back(mesh);
    }
    const int32_t run = count / batches;
    slot->verts = Tarnix::List<TE::Vector3>::New(run * 4);
    slot->uvs = Tarnix::List<TE::Vector2>::New(run * 4);
    slot->cols = Tarnix::List<TE::Color>::New(run * 4);
    slot->indices = Tarnix::ArrayOf<int32_t>::New(run * 6);
    // Two triangles a quad, as the kit's draw calls index them.
    constexpr int32_t kQuad[6] = {0, 1, 2, 2, 3, 0};
    for (int32_t q = 0; q < run; ++q)
        for (int32_t k = 0; k < 6; ++k)
            (*slot->indices)[q * 6 + k] = q * 4 + kQuad[k];
    Pin(slot->verts);
    Pin(slot->uvs);
    Pin(slot->cols);
    Pin(slot->indices);
    return *slot;
}

void DirectMeshes(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0)), batches = int32_t(state.range(1)), run = count / batches;
    Direct& d = TheDirect(count, batches);
    for (auto _ : state)
    {
        StartKit().time->Update();
        for (int32_t b = 0; b < batches; ++b)
        {
            d.verts->Clear();
            d.uvs->Clear();
            d.cols->Clear();
            for (int32_t i = b * run; i < (b + 1) * run; ++i)
            {
                const TE::Vector3 p = Place(i);
                d.verts->Add({p.x - 5, p.y - 5, 0});
                d.verts->Add({p.x - 5, p.y + 5, 0});
                d.verts->Add({p.x + 5, p.y + 5, 0});
                d.verts->Add({p.x + 5, p.y - 5, 0});
                d.uvs->Add({0, 0});
                d.uvs->Add({0, 1});
                d.uvs->Add({1, 1});
                d.uvs->Add({1, 0});
                const TE::Color c = Colour(i);
                for (int32_t k = 0; k < 4; ++k)
                    d.cols->Add(c);
            }
            TE::Mesh* mesh = d.meshes[size_t(b)];
            mesh->SetVertices(d.verts);
            mesh->SetUVs(0, d.uvs);
            mesh->SetColors(d.cols);
            mesh->SetTriangles(d.indices);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void Shapes(benchmark::internal::Benchmark* b)
{
    for (int64_t count : {1000, 10000})
        for (int64_t batches : {1, 10, 100})
            b->Args({count, batches});
    b->ArgNames({"widgets", "drawcalls"});
    b->Unit(benchmark::kMicrosecond);
}
} // namespace

BENCHMARK(PanelRebuild)->Name("PanelFrame/project")->Apply(Shapes);
BENCHMARK(DirectMeshes)->Name("PanelFrame/peer-direct")->Apply(Shapes);
BENCHMARK(PanelIdle)->Apply(Shapes);
BENCHMARK(PanelMoveOne)->Apply(Shapes);
BENCHMARK(PanelRecolourOne)->Apply(Shapes);
int main(int argc, char** argv)
{
    return OxbelBench::RunBenchmarks(argc, argv);
}
