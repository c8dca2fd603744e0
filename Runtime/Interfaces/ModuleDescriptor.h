#pragma once
// An engine area or module as the class registration and the player loop see it: one row of the
// module table (Player/Registration/ModuleTable.cpp), declared by the module's <Module>Module.h.
// The class registration runs every row's registerTypes and registerRendererRows in table order;
// the module registration makes a linked module of every named row, in the order of its rank,
// with the row's requirement pairs, load and unload; the player installs every row's cells into
// the loop. A null field is work the row does not have. Main thread.

#include <cstddef>
#include <cstdint>

class AsyncOperation;
struct ComponentRequirementPair;

// What a cell may ask of the frame: made by the player at each call.
struct ModuleFrame
{
    bool worldPlaying = false;      // the loop's frame flag: play mode and a loaded world
    bool playerPaused = false;
    bool playerFocused = false;
    bool rendering = false;         // the frame renders
    float deltaTime = 0.0f;         // the time manager's scaled and unscaled seconds (0 without one)
    float unscaledDeltaTime = 0.0f;
};

struct ModuleCell
{
    const char* system = nullptr;   // the loop system it fills: "FixedUpdate/AudioFixedUpdate"
    void (*run)(const ModuleFrame& frame) = nullptr;
};

// Hooks of the player's frame hook table a module fills (null: none).
struct ModuleFrameHooks
{
    void (*canvasUpdateA)() = nullptr;             // the canvas update's first part
    void (*canvasUpdateB)() = nullptr;             // its second part
    void (*canvasGeometryA)() = nullptr;           // the canvas emission's first part
    void (*canvasGeometryB)() = nullptr;           // its second part
    void (*displayRender)(int displayIndex) = nullptr; // after a display's cameras, before its GUI
    void (*frameStarted)() = nullptr;              // PlayerSendFrameStarted, first
    void (*frameComplete)() = nullptr;             // PlayerSendFrameComplete, on rendered frames
    void (*framePostPresent)() = nullptr;          // PlayerSendFramePostPresent, on rendered frames
};

// The player's calls it hands every row at the runtime's start-up, for a module's devices to
// make later.
struct ModulePlayerCalls
{
    void (*setPause)(int32_t state) = nullptr;      // pauses or resumes the player as a device asks
    AsyncOperation* (*loadFirstScene)() = nullptr;  // starts loading the first scene behind a splash
};

struct ModuleDescriptor
{
    const char* name = nullptr;               // its linked module ("Audio"); null for an engine area
    // A linked module's place in the engine's module registration, which is also its start-up
    // order (1 first; each named row has its own). The table's order is the class registration's.
    int linkedRank = 0;
    const ComponentRequirementPair* requirements = nullptr; // its component types' needs, by class name
    size_t requirementCount = 0;
    void (*registerTypes)() = nullptr;        // its classes, before the type numbering
    void (*registerRendererRows)() = nullptr; // its rows of the renderer-type table
    void (*load)() = nullptr;                 // at the linked module's initialisation (acts once)
    void (*unload)() = nullptr;               // at its clean-up (acts once)
    const void* (*interfaceSlot)() = nullptr; // the interface its load stores (GetIAudio), null unloaded
    const ModuleCell* cells = nullptr;        // the loop systems it fills, which do nothing unloaded
    size_t cellCount = 0;
    void (*frameStarted)(const ModuleFrame& frame) = nullptr; // with PlayerSendFrameStarted, before rendering
    const ModuleFrameHooks* frameHooks = nullptr;
    void (*graphicsStarted)() = nullptr;      // the engine's graphics made, before the after-graphics callbacks
    void (*graphicsStopping)() = nullptr;     // first of the engine's graphics clean-up
    void (*playerStarted)(const ModulePlayerCalls& calls) = nullptr; // at the runtime's start-up
};

// The row's cell for a loop system, or null.
const ModuleCell* FindModuleCell(const ModuleDescriptor& module, const char* system);
// Runs that cell with the frame; false, nothing run, when the row has none.
bool RunModuleCell(const ModuleDescriptor& module, const char* system, const ModuleFrame& frame);
