#include "Player/PlayerLoop.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/ManagedTempMemScope.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Player/PlayerLoop.cpp"

PlayerLoopSystem::PlayerLoopSystem()
    : name(kMemString), nestedCount(0), systemType(nullptr), invokeMethod(nullptr), updateCell(nullptr), loopCondition(nullptr)
{
}

PlayerLoopSystem::PlayerLoopSystem(const PlayerLoopSystem& other)
    : name(other.name), nestedCount(other.nestedCount), systemType(other.systemType), invokeMethod(other.invokeMethod),
      updateCell(other.updateCell), loopCondition(other.loopCondition)
{
    // A copy holds its own handle, so each entry releases exactly what it acquired.
    if (other.updateDelegate.HasHandle())
        updateDelegate.Acquire(other.updateDelegate.GetTarget(), other.updateDelegate.GetWeakness());
}

PlayerLoopSystem::PlayerLoopSystem(PlayerLoopSystem&& other) noexcept
    : PlayerLoopSystem(static_cast<const PlayerLoopSystem&>(other))
{
}

PlayerLoopSystem& PlayerLoopSystem::operator=(const PlayerLoopSystem& other)
{
    if (this == &other)
        return *this;
    name = other.name;
    nestedCount = other.nestedCount;
    systemType = other.systemType;
    invokeMethod = other.invokeMethod;
    updateCell = other.updateCell;
    loopCondition = other.loopCondition;
    ScriptingObjectPtr target = other.updateDelegate.GetTarget();
    int32_t weakness = other.updateDelegate.GetWeakness();
    bool hasHandle = other.updateDelegate.HasHandle();
    updateDelegate.ReleaseAndClear();
    if (hasHandle)
        updateDelegate.Acquire(target, weakness);
    return *this;
}

PlayerLoopSystem::~PlayerLoopSystem()
{
    updateDelegate.ReleaseAndClear();
}

namespace
{
    PlayerLoopFunctionTable s_FunctionTable = {};

    dynamic_array<PlayerLoopSystem> s_DefaultTable(kMemDynamicArray);
    dynamic_array<PlayerLoopSystem> s_RetiredTables[2] = {dynamic_array<PlayerLoopSystem>(kMemDynamicArray),
                                                          dynamic_array<PlayerLoopSystem>(kMemDynamicArray)};
    int s_RetiredParity = 0;
    // A retired table freed while it runs (a quit callback inside a loop step) waits here until
    // the walk is over.
    dynamic_array<PlayerLoopSystem> s_RunningRetiredTable(kMemDynamicArray);
    const PlayerLoopSystem* s_CurrentTable = nullptr;
    const PlayerLoopSystem* s_PendingTable = nullptr;
    bool s_InPlayerLoop = false;
    bool s_FrameFlag = false;
    bool s_QuitCallbackRegistered = false;

    const char kPlayerLoopNamespace[] = "TrelmEngine.Experimental.PlayerLoop";

    // The script class of that name in the core module's table; null while scripting is not
    // running (its slots are absent).
    ScriptingClassPtr FindPlayerLoopType(const char* className)
    {
        if (GetMonoManagerPtr() == nullptr)
            return nullptr;
        ScriptingClassTable& table = GetCoreScriptingClasses();
        for (size_t slot = 0; slot < table.GetCount(); ++slot)
        {
            const ScriptingClassTableEntry& entry = table.GetEntry(slot);
            if (entry.kind == ScriptingClassTableEntry::kClass && std::strcmp(entry.nameSpace, kPlayerLoopNamespace) == 0 &&
                std::strcmp(entry.className, className) == 0)
                return table.GetClass(slot);
        }
        return nullptr;
    }

    // A freed table is never left current: nothing runs from it until the next frame start
    // takes the pending one.
    void DestroyTableAndForgetIfCurrent(dynamic_array<PlayerLoopSystem>& table)
    {
        if (!table.empty() && table.data() == s_CurrentTable)
            s_CurrentTable = nullptr;
        PlayerLoop::DestroyTable(table);
    }

    void RetireTable(dynamic_array<PlayerLoopSystem>& table)
    {
        // Only one table is current, and the walk's end empties the waiting slot, so it is empty here.
        if (s_InPlayerLoop && !table.empty() && table.data() == s_CurrentTable)
        {
            s_RunningRetiredTable.swap(table);
            return;
        }
        DestroyTableAndForgetIfCurrent(table);
    }

    void MakeDefaultTablePending()
    {
        RetireTable(s_RetiredTables[0]);
        RetireTable(s_RetiredTables[1]);
        s_PendingTable = s_DefaultTable.data();
    }

    // Clears the re-entry flag on every way out, exceptions included, and frees a table retired
    // while it ran.
    struct PlayerLoopReentryScope
    {
        PlayerLoopReentryScope() { s_InPlayerLoop = true; }
        ~PlayerLoopReentryScope()
        {
            s_InPlayerLoop = false;
            DestroyTableAndForgetIfCurrent(s_RunningRetiredTable);
        }
    };

    void InvokeManagedSystem(const PlayerLoopSystem& entry)
    {
        ScriptingObjectPtr target = entry.updateDelegate.GetTarget();
        ManagedTempMemScope scope(true);
        ScriptingInvocation invocation(target, entry.invokeMethod);
        invocation.Invoke();
    }

    // Every entry's nested entries lie inside its parent's range.
    bool NestedCountsFit(const dynamic_array<PlayerLoopSystem>& table, size_t first, int64_t count)
    {
        for (int64_t i = 0; i < count; ++i)
        {
            const PlayerLoopSystem& entry = table[first + size_t(i)];
            if (entry.nestedCount < 0 || entry.nestedCount > count - i - 1)
                return false;
        }
        return true;
    }
}

PlayerLoopFunctionTable& GetPlayerLoopFunctionTable()
{
    return s_FunctionTable;
}

bool GetPlayerLoopFrameFlag()
{
    return s_FrameFlag;
}

void PlayerLoop()
{
    TRELM_ERROR_FAIL_COND(s_InPlayerLoop, "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. Please contact "
        "Customer Support with a sample project so that we can reproduce the problem and troubleshoot it.");
    PlayerLoopReentryScope reentry;

    if (TimeManager* time = GetTimeManagerPtr())
        time->FrameHook(TimeManager::kFrameStart);
    s_FrameFlag = Object::IsWorldPlaying();

    if (s_PendingTable != nullptr)
    {
        s_RetiredParity ^= 1;
        // The slot of the table now being replaced; SetPlayerLoop wrote the pending one into the other.
        PlayerLoop::DestroyTable(s_RetiredTables[s_RetiredParity]);
        s_CurrentTable = s_PendingTable;
        s_PendingTable = nullptr;
    }
    if (s_DefaultTable.empty())
        PlayerLoop::BuildDefault();

    if (s_CurrentTable != nullptr)
        PlayerLoop::ExecuteSystems(*s_CurrentTable);

    // The script runtime runs finalisers only when asked, on this thread: their releases
    // (coroutine records, operations) touch main-thread state. Asked once a frame, whatever the
    // table, or every dead finalisable object and what it owns stays allocated for good.
    Scripting::RunPendingFinalizers();

    // A system or a finaliser may have destroyed the time manager.
    if (TimeManager* time = GetTimeManagerPtr())
        time->FrameHook(TimeManager::kFrameEnd);
}

void PlayerLoop::ExecuteSystems(const PlayerLoopSystem& parent)
{
    for (;;)
    {
        if (parent.loopCondition != nullptr && !parent.loopCondition())
            return;
        const PlayerLoopSystem* entry = &parent + 1;
        for (int64_t counter = 0; counter < parent.nestedCount; ++counter, ++entry)
        {
            if (entry->updateCell != nullptr)
            {
                if (PlayerLoopSystem::UpdateFunction function = *entry->updateCell)
                    function();
            }
            else if (entry->invokeMethod != nullptr)
            {
                InvokeManagedSystem(*entry);
            }
            else
            {
                ExecuteSystems(*entry);
                counter += entry->nestedCount;
                entry += entry->nestedCount;
            }
        }
        if (parent.loopCondition == nullptr)
            return;
    }
}

void PlayerLoop::BuildDefault()
{
    s_DefaultTable.resize_initialized(kPlayerLoopDefaultEntryCount, PlayerLoopSystem(), true);
    FillDefaultSystems(s_DefaultTable);
    s_CurrentTable = s_DefaultTable.data();
    if (!s_QuitCallbackRegistered)
    {
        GlobalCallbacks::Get().BeforePlayerQuit().Register(&MakeDefaultTablePending);
        s_QuitCallbackRegistered = true;
    }
}

namespace
{
    bool StepFixedTimeCondition()
    {
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr && time->StepFixedTime();
    }
}

void PlayerLoop::FillDefaultSystems(dynamic_array<PlayerLoopSystem>& table)
{
    if (table.size() < size_t(kPlayerLoopDefaultEntryCount))
        table.resize_initialized(kPlayerLoopDefaultEntryCount, PlayerLoopSystem(), true);
    PlayerLoopSystem& root = table[0];
    root.nestedCount = 0;
    size_t index = 1;
    int cell = 0;
    for (int phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
    {
        PlayerLoopSystem& phaseEntry = table[index++];
        phaseEntry.systemType = FindPlayerLoopType(GetPlayerLoopPhaseName(phase));
        phaseEntry.nestedCount = GetPlayerLoopPhaseSystemCount(phase);
        phaseEntry.loopCondition = phase == 2 ? &StepFixedTimeCondition : nullptr;
        ++root.nestedCount;
        for (int system = 0; system < GetPlayerLoopPhaseSystemCount(phase); ++system, ++cell)
        {
            PlayerLoopSystem& systemEntry = table[index++];
            systemEntry.systemType = FindPlayerLoopType(GetPlayerLoopSystemName(cell));
            systemEntry.updateCell = &s_FunctionTable.systems[cell];
            ++root.nestedCount;
        }
    }
}

void PlayerLoop::DestroyTable(dynamic_array<PlayerLoopSystem>& table)
{
    table.clear_dealloc();
}

bool PlayerLoop::SetPlayerLoop(const dynamic_array<PlayerLoopSystem>& table)
{
    TRELM_ERROR_FAIL_COND_V(table.empty() || table[0].nestedCount != int64_t(table.size()) - 1 || !NestedCountsFit(table, 1, table[0].nestedCount), false, "The player loop was not changed: its nested counts do not fit the table.");
    // The slot not holding the current table; the frame start retires the other one.
    dynamic_array<PlayerLoopSystem>& slot = s_RetiredTables[s_RetiredParity];
    slot = table;
    s_PendingTable = slot.data();
    return true;
}

const PlayerLoopSystem* PlayerLoop::GetCurrentTable()
{
    return s_CurrentTable;
}

const dynamic_array<PlayerLoopSystem>& PlayerLoop::GetDefaultTable()
{
    return s_DefaultTable;
}

void PlayerLoop::Cleanup()
{
    DestroyTable(s_DefaultTable);
    DestroyTable(s_RetiredTables[0]);
    DestroyTable(s_RetiredTables[1]);
    s_CurrentTable = nullptr;
    s_PendingTable = nullptr;
    if (s_QuitCallbackRegistered)
    {
        GlobalCallbacks::Get().BeforePlayerQuit().Unregister(&MakeDefaultTablePending);
        s_QuitCallbackRegistered = false;
    }
}
