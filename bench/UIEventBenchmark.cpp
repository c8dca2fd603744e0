// One pointer's frame through the canvas UI's event path: RaycastAll over 4 raycasters holding
// 500 receivers' rectangles between them (each answers the rectangles that hold the pointer),
// the hit order, then pointer-down bubbled from the frontmost hit and a click sent to it; beside
// a direct loop that tests the same rectangles, keeps the nearest and calls the same receiver's
// two handlers. Both run inside the engine with the script runtime started as the player starts
// it. Compared (tools/bench-ratios):
//   UIEventFrame/project ......... the event system's raycast, order and dispatch against
//   UIEventFrame/peer-directloop .. the plain rectangle test and handler calls.
#include "Modules/Physics2D/Physics2DModule.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Runtime.h"
#include "Player/Export/BindAllInternalCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Rendering/Cameras/CameraRegistration.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/PlayerAssemblies.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Engine/UI/CanvasUIScripts.h"
#include "Scripts/Engine/UI/EventDispatch.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/InputModule.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
namespace TE = TrelmEngine;
using namespace CanvasUI;

// Must stay a multiple of kRaycasters: each raycaster's rectangle array gets kReceivers /
// kRaycasters slots, here 500 / 4 = 125, and the receivers are dealt out one by one.
constexpr int32_t kReceivers = 500;
constexpr int32_t kRaycasters = 4;

// Ends the process, so a broken setup or a wrong hit count yields no timings that could be
// mistaken for results.
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
    std::abort();
}

// Counts the downs and clicks it receives.
class BenchReceiver : public TE::MonoBehaviour
{
    // The C++ class does not derive from the pointer interfaces. StartEngine attaches them, with
    // the fields and handlers, when it describes the class to the script runtime, so a handler
    // added here needs its entry there.
    TARNIX_CLASS(BenchReceiver, TE::MonoBehaviour)
public:
    void OnPointerDown(UIPointerEventData*) { ++downs; }
    void OnPointerClick(UIPointerEventData*) { ++clicks; }

    int32_t downs;
    int32_t clicks;
};

// Answers the rectangles of its receivers that hold the pointer, the distance their order.
class RectRaycaster : public EventRaycaster
{
    TARNIX_CLASS(RectRaycaster, EventRaycaster)
public:
    // Walks every rectangle, with no early exit, and only appends to results. The list may already
    // hold other raycasters' hits, so index records how many stood there before this one.
    void Raycast(UIPointerEventData* data, RaycastResults* results) override
    {
        for (int32_t i = 0; i < objects->Count(); ++i)
        {
            const TE::Rect& r = rects->Data()[i];
            // The left and lower bounds belong to the rectangle, the far ones do not. A rectangle
            // from 200 to 240 misses a pointer at 240, while its neighbour from 220 to 260 holds
            // it. DirectLoop uses the same test, so both sides find the same hits.
            if (data->position.x < r.x || data->position.x >= r.x + r.width || data->position.y < r.y || data->position.y >= r.y + r.height)
                continue;
            RaycastResult hit{};
            hit.m_GameObject = (*objects)[i];
            hit.module = this;
            // Distances run from 0 to 96 and then start over, so places 97 to 124 repeat 0 to 27.
            // TheScene computes the direct loop's distances by the same rule, and the two have to
            // change together.
            hit.distance = static_cast<float>(i % 97);
            hit.index = static_cast<float>(results->Count());
            hit.screenPosition = data->position;
            results->Add(hit);
        }
    }

    // Entry i of objects belongs to entry i of rects. The list's count bounds the walk, since the
    // array has its full length from the start.
    Tarnix::List<TE::GameObject*>* objects;
    Tarnix::ArrayOf<TE::Rect>* rects;
};

// Built once by TheScene and shared by both benchmarks. The script objects it points to are kept
// alive by the handles that Pin takes.
struct Scene
{
    EventSystem* system = nullptr;
    UIPointerEventData* pointer = nullptr;
    RaycastResults* results = nullptr;
    // The direct loop's copy: every rectangle with its receiver and distance.
    std::vector<TE::Rect> rects;
    // Runs parallel to rects and distances: index i is the same receiver in all three, in creation
    // order.
    std::vector<BenchReceiver*> receivers;
    std::vector<float> distances;
};

// Takes a strong handle and drops its value, so the object is never released and stays valid for
// the rest of the process. It returns its argument so that it can wrap an expression.
template<class T>
T* Pin(T* object)
{
    Tarnix::GCHandle::NewStrong(object);
    return object;
}

// Creates the native object and returns its script-side wrapper, the type on which TheScene calls
// AddComponent.
TE::GameObject* NewObject(const char* name)
{
    GameObject& object = GameObjectUtility::CreateGameObject(name, true, "Transform", nullptr);
    return static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object));
}

// Must run once, before the first script object is made; TheScene sees to both. The order counts:
// native types, then the script runtime, then images and classes, then the metadata check over
// them, and last the managers.
void StartEngine()
{
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterMiscTypes();
        RegisterInputTypes();
        RegisterCameraTypes();
        RegisterPhysics2DTypes();
        InitializePhysics2DModule();
    });
    // If binding the internal calls fails, the runtime is not started at all; either failure ends
    // the process.
    if (!BindAllInternalCalls() || !MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
        Fail("the script runtime did not start");
    RegisterEngineScriptImages();
    RegisterCanvasUIScripts(Tarnix::Image::Create(kCanvasUIImageFileName));
    Tarnix::Image* game = Tarnix::Image::Create(Tarnix::kGameImageFileName);
    namespace RH = TE::RegistrationHelpers;
    // The two interfaces are what mark this class as a receiver of downs and clicks for the event
    // system's dispatch. DirectLoop does without them and calls the methods by their C++ names.
    Tarnix::ClassBuilder<BenchReceiver>(game, "UIEventBench", "BenchReceiver")
        .Field("downs", &BenchReceiver::downs)
        .Field("clicks", &BenchReceiver::clicks)
        .Interface<IPointerDownReceiver>()
        .Interface<IPointerClickReceiver>()
        .Method("OnPointerDown", &BenchReceiver::OnPointerDown, RH::kOverride)
        .Method("OnPointerClick", &BenchReceiver::OnPointerClick, RH::kOverride);
    Tarnix::ClassBuilder<RectRaycaster>(game, "UIEventBench", "RectRaycaster")
        .Field("objects", &RectRaycaster::objects)
        .Field("rects", &RectRaycaster::rects)
        .Method("Raycast", &RectRaycaster::Raycast, RH::kOverride);
    if (!Tarnix::VerifyMetadata())
        Fail("the images failed the metadata check");
    MonoManager* manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
    SetPlayerAssemblies(*manager);
    manager->AwakeFromLoad(0);
    if (!manager->IsScriptingReady())
        Fail("scripting is not ready");
    SetManagerBySlot(ManagerContext::kTagManager, CreateObjectFromCode<TagManager>());
    SetManagerBySlot(ManagerContext::kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());
    SetManagerBySlot(ManagerContext::kResourceManager, CreateObjectFromCode<ResourceManager>());
    // Kept in a variable because it is updated once by hand after being put in its slot; no player
    // loop runs here to do it.
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, time);
    time->Update();
}

// 500 receivers of 40 x 40 pixels on a grid of 20 pixels, so the pointer lies in four of them,
// dealt out to the raycasters in turn.
Scene& TheScene()
{
    // Whichever benchmark runs first builds the scene, and later calls return the same one. Both
    // call this ahead of their timed loop, so the engine's start is not measured.
    static Scene* scene = nullptr;
    if (scene != nullptr)
        return *scene;
    StartEngine();
    scene = new Scene();
    scene->system = Pin(NewObject("events")->AddComponent<EventSystem>());
    RectRaycaster* raycasters[kRaycasters];
    for (RectRaycaster*& raycaster : raycasters)
    {
        raycaster = Pin(NewObject("raycaster")->AddComponent<RectRaycaster>());
        // The fields lie inside a garbage-collected object, so the references are stored through
        // the collector and not by plain assignment.
        Tarnix::Collector::StoreReference(&raycaster->objects, Tarnix::List<TE::GameObject*>::New());
        Tarnix::Collector::StoreReference(&raycaster->rects, Tarnix::ArrayOf<TE::Rect>::New(kReceivers / kRaycasters));
    }
    for (int32_t i = 0; i < kReceivers; ++i)
    {
        BenchReceiver* receiver = Pin(NewObject("receiver")->AddComponent<BenchReceiver>());
        // The grid has 25 columns and 20 rows. Receiver 211 is in column 11 and row 8, so its
        // rectangle starts at (220, 160) and reaches to (260, 200).
        const TE::Rect rect{static_cast<float>(i % 25) * 20.0f, static_cast<float>(i / 25) * 20.0f, 40.0f, 40.0f};
        RectRaycaster* raycaster = raycasters[i % kRaycasters];
        // The rectangle is written before the object is added, while Count() is still the new
        // entry's index. The other way round, each rectangle would land one slot too far and the
        // last would fall outside the array.
        raycaster->rects->Data()[raycaster->objects->Count()] = rect;
        raycaster->objects->Add(receiver->GetGameObject());
        scene->rects.push_back(rect);
        scene->receivers.push_back(receiver);
        // Since receivers are dealt out in turn, i / kRaycasters is the receiver's place in its
        // raycaster. Receiver 211 goes to raycaster 3 at place 52, so its distance is 52 on both
        // paths.
        scene->distances.push_back(static_cast<float>((i / kRaycasters) % 97));
    }
    scene->pointer = Pin(UIPointerEventData::New(scene->system));
    // Lies in columns 11 and 12 and rows 8 and 9, which are receivers 211, 212, 236 and 237 at
    // distances 52, 53, 59 and 59. Receiver 211 is the nearest.
    scene->pointer->position = {250.0f, 190.0f};
    scene->results = Pin(RaycastResults::New());
    return *scene;
}

void EventPath(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        scene.system->RaycastAll(scene.pointer, scene.results);
        const RaycastResult first = InputModule::FirstHit(scene.results);
        // The click goes to the object this call returns, not to the raycast's hit. The receivers
        // are given no parent here, so the bubbling has no hierarchy to climb.
        TE::GameObject* pressed = EventDispatch::DispatchUpHierarchy(first.m_GameObject, scene.pointer, EventDispatch::pointerDown);
        EventDispatch::Execute(pressed, scene.pointer, EventDispatch::pointerClick);
        benchmark::DoNotOptimize(pressed);
    }
    // Looks at the list as the last iteration left it. A list that grew from one iteration to the
    // next would fail here too.
    if (scene.results->Count() != 4)
        Fail("the pointer should lie in four rectangles");
}
BENCHMARK(EventPath)->Name("UIEventFrame/project");

void DirectLoop(benchmark::State& state)
{
    Scene& scene = TheScene();
    const TE::Vector2 at = scene.pointer->position;
    for (auto _ : state)
    {
        BenchReceiver* nearest = nullptr;
        float nearestDistance = 0.0f;
        for (size_t i = 0; i < scene.rects.size(); ++i)
        {
            const TE::Rect& r = scene.rects[i];
            if (at.x < r.x || at.x >= r.x + r.width || at.y < r.y || at.y >= r.y + r.height)
                continue;
            // The strict comparison keeps the earlier receiver when distances are equal, as with
            // 236 and 237 at 59.
            if (nearest == nullptr || scene.distances[i] < nearestDistance)
            {
                nearest = scene.receivers[i];
                nearestDistance = scene.distances[i];
            }
        }
        // Never null here, as the fixed pointer position lies inside four of the rectangles.
        nearest->OnPointerDown(scene.pointer);
        nearest->OnPointerClick(scene.pointer);
        benchmark::DoNotOptimize(nearest);
    }
}
BENCHMARK(DirectLoop)->Name("UIEventFrame/peer-directloop");
} // namespace
