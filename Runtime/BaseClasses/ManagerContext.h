#pragma once
// The manager table: 24 slots of engine managers reached by fixed slot number. Slots 0-19 hold
// global managers (loaded from "globalgamemanagers" at local identifier slot + 1), 20-23 the
// loaded scene's level managers. Each slot also records the class it must hold (null when that
// class is not registered: such a manager never exists).
//
// Threads: written on the main thread (start-up, scene loading, destruction); other threads
// only read it after start-up.

struct TypeRecord;
class Object;

class ManagerContext
{
public:
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kMonoManager = 5,
        kGraphicsSettings = 6,
        kTimeManager = 7,
        kDelayedCallManager = 8,
        kPhysicsManager = 9,
        kBuildSettings = 10,
        kQualitySettings = 11,
        kResourceManager = 12,
        kNavMeshProjectSettings = 13,
        kPhysics2DSettings = 14,
        kClusterInputManager = 15,
        kRuntimeInitializeOnLoadManager = 16,
        kTrelmConnectSettings = 17,
        kStreamingManager = 18,
        kVFXManager = 19,
        kGlobalManagerCount = 20,
        kOcclusionCullingSettings = 20,
        kRenderSettings = 21,
        kLightmapSettings = 22,
        kNavMeshSettings = 23,
        kManagerCount = 24
    };

    // The class name each slot is filled from.
    static const char* GetSlotClassName(int slot);

    // Clears the type pointers, then looks each slot's class up by exact name. Engine
    // start-up, after the type numbering; the managers stay as they are.
    void Initialize();

    Object* m_Managers[kManagerCount];
    const TypeRecord* m_ManagerTypes[kManagerCount];
};

// Slot arguments are 0..23; others are asserted and read as empty.
Object* GetManagerBySlot(int slot);
// The same read, for callers that hold a context-style entry point.
Object* GetManagerFromContext(int slot);
bool IsManagerSlotFilled(int slot);
void SetManagerBySlot(int slot, Object* manager);
ManagerContext& GetManagerSlotTable();
