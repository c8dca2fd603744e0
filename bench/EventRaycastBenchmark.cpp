// The event camera's 2-D interface raycast (RaycastWidgets in UI2D) at widget centres over 10,
// 100 and 1,000 widget colliders (2-D trigger boxes fitted by AddWidgetCollider) in 1 and 3
// panels, beside Box2D's own point query (QueryAABB with TestPoint) on the same fixtures of the
// same world. Both run inside the engine with the script runtime started as the player starts it;
// the screen is 1,000 x 1,000 pixels under an orthographic camera of a pixel a unit.
// Compared (tools/bench-ratios):
//   RaycastWidgets ... the kit's pick (viewport, plane, overlap query, filters, depth, clip) against
//   PointQuery ....... the bare Box2D point query that finds the same collider.
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Runtime.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/BindAllInternalCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/PlayerAssemblies.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/TestSupport/Input/TestPlatformCalls.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Kits/Oxbel/OxbelScripts.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"
#include "Tools/DataBuilder/ShaderWriter.h"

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

namespace OxbelBench
{
namespace TE = TrelmEngine;
// One quad over the widget's rectangle, as the kit's simplest drawn widgets fill.
class QuadWidget : public Oxbel::UIWidget
{
    TARNIX_CLASS(QuadWidget, Oxbel::UIWidget)
public:
    void OnFill(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols) override
    {
        const TE::Vector4 d = GetDrawingDimensions();
        verts->Add({d.x, d.y, 0});
        verts->Add({d.x, d.w, 0});
        verts->Add({d.z, d.w, 0});
        verts->Add({d.z, d.y, 0});
        uvs->Add({0, 0});
        uvs->Add({0, 1});
        uvs->Add({1, 1});
        uvs->Add({1, 0});
        for (int32_t i = 0; i < 4; ++i)
            cols->Add(color);
    }
};
} // namespace OxbelBench

namespace
{
namespace TE = TrelmEngine;
using OxbelBench::QuadWidget;
using Tarnix::Collector;

constexpr int32_t kColumns = 40;
constexpr float kCell = 20.0f;
constexpr int kScreen = 1000;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "EventRaycastBenchmark: %s\n", what);
    std::abort();
}

struct Engine
{
    NullGfxDevice* device = nullptr;
    TimeManager* time = nullptr;
    ::Shader* shader = nullptr;
};

// The kit's test program's start-up order: every binding bound, the engine's script images and a
// game image with the kit, a script manager over both, the managers the kit reaches, the null
// device and the shader the widgets' materials use, found by name.
Engine& StartKit()
{
    static Engine* engine = nullptr;
    if (engine != nullptr)
        return *engine;
    engine = new Engine();
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterMiscTypes();
        RegisterInputTypes();
        RegisterRendererTypes();
        RegisterCameraTypes();
        RegisterShaderTypes();
        ::Texture2D::RegisterClass();
        ::Mesh::RegisterClass();
        ::MeshFilter::RegisterClass();
        RegisterPhysics2DTypes();
        InitializePhysics2DModule();
    });
    if (!BindAllInternalCalls() || !MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
        Fail("the script runtime did not start");
    RegisterEngineScriptImages();
    Tarnix::Image* game = Tarnix::Image::Create(Tarnix::kGameImageFileName);
    RegisterOxbelScripts(game);
    Tarnix::ClassBuilder<QuadWidget>(game, "OxbelBench", "QuadWidget");
    if (!Tarnix::VerifyMetadata())
        Fail("the kit's image failed the metadata check");
    MonoManager* manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
    SetPlayerAssemblies(*manager);
    manager->AwakeFromLoad(0);
    if (!manager->IsScriptingReady())
        Fail("scripting is not ready");
    SetManagerBySlot(ManagerContext::kTagManager, CreateObjectFromCode<TagManager>());
    SetManagerBySlot(ManagerContext::kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());
    SetManagerBySlot(ManagerContext::kResourceManager, CreateObjectFromCode<ResourceManager>());
    SetManagerBySlot(ManagerContext::kInputManager, CreateObjectFromCode<InputManager>());
    SetManagerBySlot(ManagerContext::kPhysics2DSettings, CreateObjectFromCode<Physics2DSettings>());
    engine->time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, engine->time);
    engine->time->Update();

    engine->device = TRELM_NEW(NullGfxDevice, kMemGfxDevice)(GfxDeviceRenderer::kNull);
    SetGfxDevice(engine->device);
    for (uint32_t format : {uint32_t(kFormatRGBA8_UNorm), uint32_t(kFormatRGBA8_SRGB)})
        GetGraphicsCaps().formatCaps[format] |= 1u | 2u;
    GetGraphicsCaps().maxTextureUnits = 8;
    ShaderAssetRecord record;
    if (!BuildShaderAsset(DescribeUnlitTextureShader(), record))
        Fail("the widgets' shader did not build");
    engine->shader = CreateObjectFromCode<::Shader>();
    *engine->shader->GetParsedForm() = record.parsed;
    engine->shader->GetProgramData() = record.programData;
    engine->shader->EnsureBuilt();
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    mapper->AddShader(engine->shader->GetInstanceID(), core::string(engine->shader->GetShaderName()));
    SetManagerBySlot(ManagerContext::kScriptMapper, mapper);
    return *engine;
}

template<class T>
T* Pin(T* object)
{
    Tarnix::GCHandle::NewStrong(object);
    return object;
}

TE::GameObject* NewObject(const char* name, std::initializer_list<const char*> components = {})
{
    GameObject& object = components.size() == 0 ? GameObjectUtility::CreateGameObject(name, true, "Transform", nullptr)
                                                : GameObjectUtility::CreateGameObject(name, true, "Transform", "Camera", nullptr);
    return static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object));
}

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
    TE::GameObject* go = NewObject("camera", {"Camera"});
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
BENCHMARK_MAIN();
