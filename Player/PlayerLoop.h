#pragma once
// The player loop: one engine frame is one PlayerLoop call by the platform layer. It walks a
// flat table of systems in depth-first order (the root, seven phases, their systems); each
// system reaches its native function through a cell of the process-wide function table, which
// the modules fill at start-up. A null cell does nothing. Main thread only.
//
//   Table entry .......... PlayerLoopSystem
//   Function table ....... PlayerLoopFunctionTable, GetPlayerLoopFunctionTable
//   Default table ........ kPlayerLoopDefaultSystemCount, GetPlayerLoopDefaultSystemName
//   Execution ............ PlayerLoop, PlayerLoop::ExecuteSystems, GetPlayerLoopFrameFlag

#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// One entry of a flattened table; nestedCount entries follow it and belong to it, at any depth.
struct PlayerLoopSystem
{
    typedef void (*UpdateFunction)();
    typedef bool (*LoopCondition)();

    PlayerLoopSystem();
    PlayerLoopSystem(const PlayerLoopSystem& other);
    PlayerLoopSystem(PlayerLoopSystem&& other) noexcept;
    PlayerLoopSystem& operator=(const PlayerLoopSystem& other);
    ~PlayerLoopSystem();

    core::string name;               // not read by execution
    int64_t nestedCount;
    ScriptingClassPtr systemType;    // the script class naming the system; not read by execution
    ScriptingGCHandle updateDelegate; // managed update delegate; no handle when none
    ScriptingMethodPtr invokeMethod; // invoked on the delegate's target when there is no cell
    UpdateFunction* updateCell;      // the native function, called through the cell
    LoopCondition loopCondition;     // only on a phase that repeats
};

// The 111 system cells, in default-table order, then the frame hooks. Every cell starts null.
constexpr int kPlayerLoopSystemCount = 111;
constexpr int kPlayerLoopPhaseCount = 7;
// The root, the phases and their systems.
constexpr int kPlayerLoopDefaultEntryCount = 1 + kPlayerLoopPhaseCount + kPlayerLoopSystemCount;

struct PlayerLoopFunctionTable
{
    typedef void (*Hook)();
    typedef void (*DisplayHook)(int displayIndex);

    PlayerLoopSystem::UpdateFunction systems[kPlayerLoopSystemCount];

    Hook canvasUpdateA;          // PlayerUpdateCanvases, first
    Hook canvasUpdateB;          // PlayerUpdateCanvases, second
    Hook canvasGeometryB;        // PlayerEmitCanvasGeometry, second
    Hook canvasGeometryA;        // PlayerEmitCanvasGeometry, first
    DisplayHook beforeDisplayRender; // PlayerRender, per display
    DisplayHook displayRender;   // PlayerRenderDisplay
    Hook frameStarted;           // PlayerSendFrameStarted
    Hook endOfFrame;             // PlayerSendFrameComplete (through PlayerEndOfFrame)
    Hook framePostPresent;       // PlayerSendFramePostPresent
    Hook frameStartedSecond;     // PlayerSendFrameStarted
    Hook beforeRender;           // PlayerSendFrameStarted, last
    Hook frameStartedThird;      // PlayerSendFrameStarted
    Hook cachedDataCleanup;      // PlayerCleanupCachedData
};
static_assert(sizeof(PlayerLoopFunctionTable) == (kPlayerLoopSystemCount + 13) * sizeof(void*), "111 cells, then 13 hooks");

PlayerLoopFunctionTable& GetPlayerLoopFunctionTable();

// A system's cell index by its full name ("EarlyUpdate/UpdatePreloading"), -1 when none. Full
// names are unique (a system in two phases has two cells).
int GetPlayerLoopCellIndex(const char* fullName);
// "Phase/System" of cell i (0..110).
const char* GetPlayerLoopSystemName(int cellIndex);
// Phase i (0..6): its name and its number of systems.
const char* GetPlayerLoopPhaseName(int phaseIndex);
int GetPlayerLoopPhaseSystemCount(int phaseIndex);

// The table operations; a class beside the frame function of the same name (qualified names
// such as PlayerLoop::ExecuteSystems find the class).
struct PlayerLoop
{
    // Executes the entries nested in parent (which must be followed by them in its table).
    static void ExecuteSystems(const PlayerLoopSystem& parent);
    // The default table on first use: 119 entries, made current; on the before-quit callbacks
    // the default table becomes pending again.
    static void BuildDefault();
    static void FillDefaultSystems(dynamic_array<PlayerLoopSystem>& table);
    static void DestroyTable(dynamic_array<PlayerLoopSystem>& table);

    // A copy of table becomes current at the next frame start. A table whose nested counts do
    // not fit it is refused with an error (false).
    static bool SetPlayerLoop(const dynamic_array<PlayerLoopSystem>& table);
    static const PlayerLoopSystem* GetCurrentTable();
    static const dynamic_array<PlayerLoopSystem>& GetDefaultTable();
    // Runtime clean-up: the default and retired tables destroyed, current and pending cleared.
    static void Cleanup();
};

// One frame: the time manager's frame hooks around the walk of the current table, then the
// script finalisers the collections queued; a pending table becomes current at the frame start.
// A recursive call logs an error and does nothing.
void PlayerLoop();
// The frame flag: the world-is-playing value copied at the last frame start.
bool GetPlayerLoopFrameFlag();
