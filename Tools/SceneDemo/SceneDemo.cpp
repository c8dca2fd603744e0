// SceneDemo: builds a small scene of game objects with native behaviours and runs N frames of
// the player loop (its frame managers and delayed-call passes), printing the log and the scene
// (hierarchy and world positions) at the end of every frame.
//
//     SceneDemo [frames]      (default 8; 0.25 s frames, 0.125 s fixed steps)

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerLoopSystems.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SceneDemo/DemoBehaviour.h"

#include <cstdio>
#include <cstdlib>

#define TRELM_LOG_SOURCE "Tools/SceneDemo/SceneDemo"

namespace
{
constexpr double kFrameTime = 0.25;
constexpr double kFixedStep = 0.125;

ManualClock s_Clock;
int32_t s_TickerID = 0;

// The log, one line per record.
void PrintRecord(const LogRecord& record, LogType, bool)
{
    std::printf("  %s\n", record.message);
}

int QuietConsole(int, const char*, va_list)
{
    return 0;
}

void LogCall(void* userData)
{
    TRELM_LOG_MODE(LogMode::kLogNoStackTrace, __LINE__, 0, "delayed call \"%s\" at %.3f s, frame %d",
        static_cast<const char*>(userData), s_Clock.GetCurTime(), s_Clock.GetFrameCount());
}

int Announce(Object*, void* userData)
{
    LogCall(userData);
    return 0;
}

int HelloThenWaitAFrame(Object* object, void* userData)
{
    LogCall(userData);
    GetDelayedCallManager().CallDelayed(&Announce, object->GetInstanceID(), const_cast<char*>("NextFrame (mode 10, scheduled in the Hello call)"),
        nullptr, kNextFrameMode, 0.0f, 0.0f);
    return 0;
}

int StopTicking(Object* object, void* userData)
{
    LogCall(userData);
    // The repeating Tick is due in this very pass, right behind this call.
    GetDelayedCallManager().CancelCallDelayed(object->GetInstanceID(), &Announce, nullptr, nullptr);
    return 0;
}

void BuildScene()
{
    // B runs first (order -5), then A and C (order 0, in the order they registered).
    DemoBehaviour& a = CreateDemoObject("A", DemoBehaviour::kAnnouncer, 0);
    DemoBehaviour& b = CreateDemoObject("B", DemoBehaviour::kAnnouncer, -5);
    DemoBehaviour& c = CreateDemoObject("C", DemoBehaviour::kAnnouncer, 0);
    CreateDemoObject("Blinker", DemoBehaviour::kSelfDisabler, 10, 3);
    CreateDemoObject("Spawner", DemoBehaviour::kSpawner, 5, 2);
    // A moves 1 unit/s along x; C rides on A, 2 units above it; B stands still.
    a.SetMovePerFixedStep(Vector3f(float(kFixedStep), 0.0f, 0.0f));
    c.GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(0.0f, 2.0f, 0.0f));
    c.GetGameObject().GetTransformPtr()->SetParent(a.GetGameObject().GetTransformPtr(), Transform::kLocalPositionStays);
    b.GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(-3.0f, 0.0f, 1.0f));

    DelayedCallManager& calls = GetDelayedCallManager();
    s_TickerID = a.GetGameObject().GetInstanceID();
    calls.CallDelayed(&Announce, s_TickerID, const_cast<char*>("Startup (mode 4)"), nullptr, kRunStartupFrame, 0.0f, 0.0f);
    calls.CallDelayed(&Announce, s_TickerID, const_cast<char*>("Tick (every 0.5 s)"), nullptr, kScriptInvokeMode, 0.25f, 0.5f);
    calls.CallDelayed(&HelloThenWaitAFrame, s_TickerID, const_cast<char*>("Hello (once)"), nullptr, kScriptInvokeMode, 0.5f, 0.0f);
    calls.CallDelayed(&StopTicking, s_TickerID, const_cast<char*>("StopTicking (cancels Tick)"), nullptr, kScriptInvokeMode, 1.25f, 0.0f);
    DestroyObjectDelayed(a.GetGameObjectPtr(), 1.75f);
}

void PrintTransform(Transform& transform, int depth)
{
    const GameObject& gameObject = transform.GetGameObject();
    const Vector3f position = transform.GetPosition();
    const Component* behaviour = gameObject.FindComponentByTypeIndex(DemoBehaviour::GetTypeStatic());
    const bool enabled = behaviour == nullptr || behaviour->GetEnabled();
    std::printf("  %*s%-*s world (%6.3f, %6.3f, %6.3f)%s%s\n", depth * 2, "", 12 - depth * 2, gameObject.GetName(), position.x, position.y,
        position.z, gameObject.IsActive() ? "" : " (inactive)", enabled ? "" : " (behaviour disabled)");
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        PrintTransform(transform.GetChild(i), depth + 1);
}

void PrintScene()
{
    std::printf("  scene:\n");
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(Transform::GetTypeStatic(), objects, true);
    // Run-time IDs count down: the oldest object comes last.
    for (size_t i = objects.size(); i-- > 0;)
    {
        Transform& transform = *static_cast<Transform*>(objects[i]);
        if (transform.GetParent() == nullptr)
            PrintTransform(transform, 1);
    }
}

// The demo's clock stands in for the time manager: the frame starts with its step, and the
// fixed-update phase repeats while a fixed step of the manual clock is due.
void AdvanceDemoClock()
{
    s_Clock.BeginFrame(kFrameTime);
    std::printf("== frame %d, %.3f s\n", s_Clock.GetFrameCount(), s_Clock.GetFrameTime());
}

bool StepDemoFixedTime()
{
    s_Clock.EndFixedStep();
    if (s_Clock.GetFixedTime() + kFixedStep > s_Clock.GetFrameTime())
        return false;
    s_Clock.BeginFixedStep(kFixedStep);
    return true;
}

// The player's systems in the player loop, the demo's clock in place of the time manager's, and
// no loading (the demo builds its scene in code).
void InstallDemoPlayerLoop()
{
    InstallPlayerLoopSystems();
    PlayerLoopFunctionTable& cells = GetPlayerLoopFunctionTable();
    cells.systems[GetPlayerLoopCellIndex("Initialization/PlayerUpdateTime")] = &AdvanceDemoClock;
    cells.systems[GetPlayerLoopCellIndex("EarlyUpdate/UpdatePreloading")] = nullptr;
    cells.systems[GetPlayerLoopCellIndex("PostLateUpdate/MemoryFrameMaintenance")] = &PrintScene;

    PlayerLoop::BuildDefault();
    dynamic_array<PlayerLoopSystem> table(PlayerLoop::GetDefaultTable());
    for (PlayerLoopSystem& entry : table)
    {
        if (entry.loopCondition != nullptr)
            entry.loopCondition = &StepDemoFixedTime;
    }
    PlayerLoop::SetPlayerLoop(table);
}

void DestroyScene()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects, true);
    for (Object* object : objects)
    {
        if (static_cast<GameObject*>(object)->GetTransformPtr()->GetParent() == nullptr)
            GameObjectUtility::DestroyObjectFully(object);
    }
}
}


int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 8;
    if (frames < 0)
    {
        std::fprintf(stderr, "SceneDemo: the frame count must not be negative (got \"%s\")\n", argv[1]);
        return 2;
    }

    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterDemoTypes();
    });
    SetTimeSource(&s_Clock);

    // The frame log goes through a log callback, one line per record.
    ConsoleHooks previousHook = GetConsoleHooks();
    SetConsoleHooks({&QuietConsole});
    RegisterLogCallback(&PrintRecord);

    DelayedCallManager* calls = CreateObjectFromCode<DelayedCallManager>();
    SetManagerBySlot(ManagerContext::kDelayedCallManager, calls);
    std::printf("== scene built\n");
    BuildScene();
    PrintScene();
    InstallDemoPlayerLoop();
    for (int frame = 0; frame < frames; ++frame)
        PlayerLoop();

    std::printf("== shutdown\n");
    Object::DestroyObject(calls);
    DestroyScene();
    UnregisterLogCallback(&PrintRecord);
    SetConsoleHooks(previousHook);

    PlayerLoop::Cleanup();
    GetPlayerLoopFunctionTable() = PlayerLoopFunctionTable{};
    SetTimeSource(nullptr);
    StopObjectModel();
    return 0;
}
