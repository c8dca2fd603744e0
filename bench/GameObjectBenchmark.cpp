// Game objects: component lookups are linear scans over packed {type index, component} pairs
// that never touch the component (the transform lookup ends at pair 0); the activation pass
// walks a whole sub-hierarchy (children first) and awakes through one queue; message delivery
// tests one bit per component before calling anything.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
MessageIdentifier kBenchMessage("BenchMessage", MessageIdentifier::kNoOptions);

class PlainComponent : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(PlainComponent, Component)
public:
    explicit PlainComponent(MemLabelId label) : Component(label) {}
};

class ListeningComponent : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(ListeningComponent, Component)
public:
    explicit ListeningComponent(MemLabelId label) : Component(label) {}
    static void OnMessage(Object* receiver, int, void*) { ++static_cast<ListeningComponent*>(receiver)->received; }
    static void InitializeClass() { GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kBenchMessage, &OnMessage, nullptr); }
    int64_t received = 0;
};

TRELM_IMPLEMENT_OBJECT_CLASS(PlainComponent)
TRELM_IMPLEMENT_OBJECT_CLASS(ListeningComponent)

// The engine's start-up order, once per process (a benchmark process never shuts down).
void StartEngineOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartObjectModel([] {
        TypeManager& types = GetTypeManager();
        types.RegisterType(MakeObjectTypeRegistration<PlainComponent>("PlainComponent", "", "Bench", 400101));
        TypeRegistration listening = MakeObjectTypeRegistration<ListeningComponent>("ListeningComponent", "", "Bench", 400102);
        listening.initCallback = &ListeningComponent::InitializeClass;
        types.RegisterType(listening);
    });
}

GameObject& MakeGameObject(int plainComponents, const TypeRecord* last)
{
    GameObject& gameObject = *CreateObjectFromCode<GameObject>();
    GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
    for (int i = 0; i < plainComponents; ++i)
        GameObjectUtility::AddComponent(gameObject, PlainComponent::GetTypeStatic());
    if (last != nullptr)
        GameObjectUtility::AddComponent(gameObject, last);
    return gameObject;
}

void FindTransform(benchmark::State& state)
{
    StartEngineOnce();
    GameObject& gameObject = MakeGameObject(int(state.range(0)), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(gameObject.FindComponentByTypeIndex(Transform::GetTypeStatic()));
    GameObjectUtility::DestroyObjectFully(&gameObject);
}
BENCHMARK(FindTransform)->Arg(4)->Arg(32);

// The wanted component sits behind range(0) others.
void FindLastComponent(benchmark::State& state)
{
    StartEngineOnce();
    GameObject& gameObject = MakeGameObject(int(state.range(0)), ListeningComponent::GetTypeStatic());
    for (auto _ : state)
        benchmark::DoNotOptimize(gameObject.FindComponentByTypeIndex(ListeningComponent::GetTypeStatic()));
    GameObjectUtility::DestroyObjectFully(&gameObject);
}
BENCHMARK(FindLastComponent)->Arg(4)->Arg(32);

// One receiver among range(0) components that do not handle the message.
void SendMessageToOneOfMany(benchmark::State& state)
{
    StartEngineOnce();
    GameObject& gameObject = MakeGameObject(int(state.range(0)), ListeningComponent::GetTypeStatic());
    for (auto _ : state)
        gameObject.SendMessageAny(kBenchMessage, nullptr);
    GameObjectUtility::DestroyObjectFully(&gameObject);
}
BENCHMARK(SendMessageToOneOfMany)->Arg(4)->Arg(32);

// Deactivate and reactivate a root with range(0) children of two components each.
void ToggleHierarchy(benchmark::State& state)
{
    StartEngineOnce();
    GameObject& root = MakeGameObject(1, nullptr);
    root.Activate();
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        GameObject& child = MakeGameObject(1, nullptr);
        child.Activate();
        child.GetTransformPtr()->SetParent(root.GetTransformPtr());
    }
    for (auto _ : state)
    {
        root.SetActive(false);
        root.SetActive(true);
    }
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
    GameObjectUtility::DestroyObjectFully(&root);
}
BENCHMARK(ToggleHierarchy)->Arg(16)->Arg(256);
}
