// Frame managers: one behaviour-manager run over N registered behaviours (a walk of intrusive
// lists, no allocation), registration churn, and a delayed-call pass with N calls pending in
// the future (the pass stops at the first future call, so its cost must not grow with N).

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourListNode.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Every instance carries its own list node, so registering one allocates nothing here. The counter
// is static and shared by all instances, which gives the virtual Update a visible effect at the
// cost of one addition.
class CountingBehaviour : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(CountingBehaviour, Behaviour)
public:
    explicit CountingBehaviour(MemLabelId label) : Behaviour(label), m_Node(this) {}
    void Update() override { ++s_Updates; }
    // executionOrder is read at the moment of registration, so it has to be set before the
    // behaviour is added.
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, executionOrder); }
    void RemoveFromManager() override { GetBehaviourManager().RemoveBehaviour(m_Node); }

    int executionOrder = 0;
    static int64_t s_Updates;

private:
    BehaviourListNode m_Node;
};

TRELM_IMPLEMENT_OBJECT_CLASS(CountingBehaviour)
int64_t CountingBehaviour::s_Updates = 0;

// Static, because SetTimeSource keeps being served by its address for the rest of the process. No
// benchmark here advances it.
ManualClock s_Clock;

// The engine's start-up order, once per process (a benchmark process never shuts down).
void StartEngineOnce()
{
    // Google Benchmark may call a benchmark function several times while it settles the iteration
    // count, and each call comes through here, so the start-up must run only once.
    static bool started = false;
    if (started)
        return;
    started = true;
    // The types are registered inside the start-up callback, ahead of the first
    // CreateObjectFromCode below.
    StartObjectModel([] {
        RegisterGameCodeTypes();
        GetTypeManager().RegisterType(MakeObjectTypeRegistration<CountingBehaviour>("CountingBehaviour", "", "Bench", 400001));
    });
    SetTimeSource(&s_Clock);
    SetManagerBySlot(ManagerContext::kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());
}

// The caller owns the returned objects and hands them to DestroyAll.
std::vector<GameObject*> MakeBehaviours(int count)
{
    std::vector<GameObject*> gameObjects;
    for (int i = 0; i < count; ++i)
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
        auto* behaviour = static_cast<CountingBehaviour*>(GameObjectUtility::AddComponent(*gameObject, CountingBehaviour::GetTypeStatic()));
        // Gives orders 0 to 3 in turn, so 100 behaviours make 25 of each. Set before Activate,
        // since AddToManager passes the value on.
        behaviour->executionOrder = i % 4; // a few orders, as scripts use them
        gameObject->Activate();
        gameObjects.push_back(gameObject);
    }
    return gameObjects;
}

void DestroyAll(const std::vector<GameObject*>& gameObjects)
{
    for (GameObject* gameObject : gameObjects)
        GameObjectUtility::DestroyObjectFully(gameObject);
}

int Nothing(Object*, void*)
{
    return 0;
}
}

static void BM_BehaviourManagerRun(benchmark::State& state)
{
    StartEngineOnce();
    const std::vector<GameObject*> gameObjects = MakeBehaviours(int(state.range(0)));
    for (auto _ : state)
        GetBehaviourManager().Update();
    // Counts behaviours rather than runs, so the rates for 100 and 10000 can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DestroyAll(gameObjects);
}
BENCHMARK(BM_BehaviourManagerRun)->Arg(100)->Arg(10000);

static void BM_BehaviourDisableEnable(benchmark::State& state)
{
    StartEngineOnce();
    const std::vector<GameObject*> gameObjects = MakeBehaviours(1000);
    size_t i = 0;
    for (auto _ : state)
    {
        Component* behaviour = gameObjects[i]->FindComponentByTypeIndex(CountingBehaviour::GetTypeStatic());
        // Each iteration ends with the behaviour enabled again, so the next visit to it, 1000
        // iterations later, starts from the same state.
        behaviour->SetEnabled(false);
        behaviour->SetEnabled(true);
        i = (i + 1) % gameObjects.size();
    }
    DestroyAll(gameObjects);
}
BENCHMARK(BM_BehaviourDisableEnable);

// One due call per pass among range(0) calls pending a long time ahead.
static void BM_DelayedCallPassWithPendingCalls(benchmark::State& state)
{
    StartEngineOnce();
    DelayedCallManager& calls = GetDelayedCallManager();
    Object* target = CreateObjectFromCode<GameObject>();
    // Floats hold whole numbers exactly up to 16,777,216, so even the last time, 1,099,999, stays
    // distinct from its neighbours.
    for (int64_t i = 0; i < state.range(0); ++i)
        calls.CallDelayed(&Nothing, target->GetInstanceID(), nullptr, nullptr, kScriptInvokeMode, 1.0e6f + float(i), 0.0f);
    for (auto _ : state)
    {
        calls.CallDelayed(&Nothing, target->GetInstanceID(), nullptr, nullptr, kScriptInvokeMode, 0.0f, 0.0f);
        calls.Update(kRunDynamicFrameRate);
    }
    // The manager outlives this benchmark, so calls left pending would add to the next run's count
    // and still name the target destroyed below.
    calls.ClearAll();
    Object::DestroyObject(target);
}
BENCHMARK(BM_DelayedCallPassWithPendingCalls)->Arg(10)->Arg(100000);
