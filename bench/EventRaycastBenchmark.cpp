// The event camera's 2-D interface raycast (RaycastWidgets in UI2D) at widget centres over 10,
// 100 and 1,000 widget colliders (2-D trigger boxes fitted by AddWidgetCollider) in 1 and 3
// panels, beside Box2D's own point query (QueryAABB with TestPoint) on the same fixtures of the
// same world. Both run inside the engine with the script runtime started as the player starts it;
// the screen is 1,000 x 1,000 pixels under an orthographic camera of a pixel a unit.
// Compared (tools/bench-ratios):
//   RaycastWidgets ... the kit's pick (viewport, plane, overlap query, filters, depth, clip) against
//   PointQuery ....... the bare Box2D point query that finds the same collider.
#include "bench/OxbelBenchKit.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Shader.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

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
using OxbelBench::NewObject;
using OxbelBench::Pin;
using OxbelBench::QuadWidget;
using OxbelBench::StartKit;
using Tarnix::Collector;

constexpr int32_t kColumns = 40;
constexpr float kCell = 20.0f;
constexpr int kScreen = 1000;

// The screen and the event camera, made once: a pixel a unit, the origin in the middle.
void TheCamera()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    static TestPlatformCalls* platform = new TestPlatformCalls();
    platform->screenWidth = kScreen;
    platform->screenHeight = kScreen;
    TE::GameObject* go = NewObject("camera", "Camera");
    auto* camera = go->GetComponent<TE::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kScreen / 2.0f);
    camera->SetNearClipPlane(-10.0f);
    camera->SetFarClipPlane(10.0f);
    auto* events = Pin(go->AddComponent<Oxbel::UICamera>());
    events->raycastMode = int32_t(Oxbel::RaycastMode::UI2D);
}

TE::Vector3 Place(int32_t i)
{
    return {float(i % kColumns) * kCell - 400.0f, float(i / kColumns) * kCell - 400.0f, 0.0f};
}

// count widgets of 16 x 16 units with their 2-D boxes, spread over `panels` panels (the later
// ones deeper), made once per shape; only the measured shape's objects are active.
struct Shape
{
    std::vector<TE::GameObject*> panels;
    std::vector<TE::Vector3> centres;
};

std::map<std::pair<int32_t, int32_t>, Shape*>& Made()
{
    static std::map<std::pair<int32_t, int32_t>, Shape*> made;
    return made;
}

Shape& TheShape(int32_t count, int32_t panels)
{
    StartKit();
    TheCamera();
    Shape*& slot = Made()[{count, panels}];
    if (slot == nullptr)
    {
        slot = new Shape();
        auto* shader = static_cast<TE::Shader*>(Scripting::ScriptingWrapperFor(StartKit().shader));
        TE::Material* material = Pin(TE::Material::New(shader));
        for (int32_t p = 0; p < panels; ++p)
        {
            TE::GameObject* root = NewObject("panel");
            auto* panel = Pin(root->AddComponent<Oxbel::UIPanel>());
            panel->depth = p;
            panel->StartMessage();
            slot->panels.push_back(Pin(root));
        }
        for (int32_t i = 0; i < count; ++i)
        {
            TE::GameObject* object = NewObject("quad");
            object->GetTransform()->SetParent(slot->panels[size_t(i % panels)]->GetTransform(), false);
            object->GetTransform()->SetLocalPosition(Place(i));
            auto* widget = Pin(object->AddComponent<QuadWidget>());
            widget->width = widget->height = 16;
            Collector::StoreReference(&widget->material, material);
            widget->StartMessage();
            Oxbel::OxbelTools::AddWidgetCollider(object);
            slot->centres.push_back(Place(i));
        }
    }
    for (auto& [shape, other] : Made())
        for (TE::GameObject* root : other->panels)
            if (root->GetActiveSelf() != (other == slot))
                root->SetActive(other == slot);
    // The panels' pass makes the widgets visible.
    StartKit().time->Update();
    Oxbel::UIPanel::lastUpdateFrame = -1;
    if (Oxbel::UIPanel::panels->size > 0)
        Oxbel::ItemOf<Oxbel::UIPanel>(Oxbel::UIPanel::panels, 0)->LateUpdate();
    return *slot;
}

void RaycastWidgets(benchmark::State& state)
{
    Shape& shape = TheShape(int32_t(state.range(0)), int32_t(state.range(1)));
    size_t next = 0;
    int64_t hits = 0;
    for (auto _ : state)
    {
        const TE::Vector3 c = shape.centres[next];
        next = (next + 1) % shape.centres.size();
        hits += Oxbel::UICamera::RaycastWidgets(TE::Vector3{c.x + kScreen / 2.0f, c.y + kScreen / 2.0f, 0.0f}) ? 1 : 0;
    }
    if (hits != state.iterations())
        state.SkipWithError("a widget centre was missed");
    state.SetItemsProcessed(state.iterations());
}

// The peer: the same point against the same fixtures, straight through Box2D.
struct FirstFixture final : b2QueryCallback
{
    b2Vec2 point;
    b2Fixture* found = nullptr;
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (!fixture->TestPoint(point))
            return true;
        found = fixture;
        return false;
    }
};

void PointQuery(benchmark::State& state)
{
    Shape& shape = TheShape(int32_t(state.range(0)), int32_t(state.range(1)));
    PhysicsManager2D& manager = *GetPhysicsManager2D();
    b2World* world = manager.GetPhysicsScene(manager.GetDefaultPhysicsScene())->GetWorld();
    size_t next = 0;
    int64_t hits = 0;
    for (auto _ : state)
    {
        const TE::Vector3 c = shape.centres[next];
        next = (next + 1) % shape.centres.size();
        FirstFixture query;
        query.point = b2Vec2(c.x, c.y);
        b2AABB box;
        box.lowerBound = b2Vec2(c.x - 0.0001f, c.y - 0.0001f);
        box.upperBound = b2Vec2(c.x + 0.0001f, c.y + 0.0001f);
        world->QueryAABB(&query, box);
        hits += query.found != nullptr ? 1 : 0;
    }
    if (hits != state.iterations())
        state.SkipWithError("a fixture was missed");
    state.SetItemsProcessed(state.iterations());
}

void Shapes(benchmark::internal::Benchmark* b)
{
    for (int64_t count : {10, 100, 1000})
        for (int64_t panels : {1, 3})
            b->Args({count, panels});
}
} // namespace

BENCHMARK(RaycastWidgets)->Apply(Shapes);
BENCHMARK(PointQuery)->Apply(Shapes);
int main(int argc, char** argv)
{
    return OxbelBench::RunBenchmarks(argc, argv);
}
