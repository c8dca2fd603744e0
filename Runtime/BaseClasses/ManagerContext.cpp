/*
 * Holds one process-wide table of manager pointers with, beside each pointer, the type record
 * found for that slot's class name. Reads and writes by slot number share one range rule: a slot
 * outside the table asserts, then reads as null or leaves the table unchanged. Initialize fills
 * only the type half, and needs the type manager to know its classes by then.
 */
#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    // Indexed by slot number, so the order must follow the Slot enum: entry 20 is
    // "OcclusionCullingSettings" because kOcclusionCullingSettings is 20. A name left out would
    // shift the later ones and leave the last entry null, and it would still compile.
    const char* const kSlotClassNames[ManagerContext::kManagerCount] = {
        "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
        "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings",
        "QualitySettings", "ResourceManager", "NavMeshProjectSettings", "Physics2DSettings",
        "ClusterInputManager", "RuntimeInitializeOnLoadManager", "TrelmConnectSettings",
        "StreamingManager", "VFXManager", "OcclusionCullingSettings", "RenderSettings",
        "LightmapSettings", "NavMeshSettings",
    };

    // Zero before any start-up code runs (constant initialisation).
    ManagerContext s_ManagerContext = {};
}

const char* ManagerContext::GetSlotClassName(int slot)
{
    const bool valid = slot >= 0 && slot < kManagerCount;
    TRELM_ASSERT_MSG(valid, "Manager slot out of range");
    return valid ? kSlotClassNames[slot] : "";
}

void ManagerContext::Initialize()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
        m_ManagerTypes[slot] = nullptr;
    for (int slot = 0; slot < kManagerCount; ++slot)
        m_ManagerTypes[slot] = GetTypeManager().FindTypeByName(kSlotClassNames[slot]);
}

Object* GetManagerBySlot(int slot)
{
    const bool valid = slot >= 0 && slot < ManagerContext::kManagerCount;
    TRELM_ASSERT_MSG(valid, "Manager slot out of range");
    return valid ? s_ManagerContext.m_Managers[slot] : nullptr;
}

Object* GetManagerFromContext(int slot)
{
    return GetManagerBySlot(slot);
}

bool IsManagerSlotFilled(int slot)
{
    return GetManagerBySlot(slot) != nullptr;
}

// Null empties the slot. The manager's class is not compared with m_ManagerTypes here.
void SetManagerBySlot(int slot, Object* manager)
{
    const bool valid = slot >= 0 && slot < ManagerContext::kManagerCount;
    TRELM_ASSERT_MSG(valid, "Manager slot out of range");
    if (valid)
        s_ManagerContext.m_Managers[slot] = manager;
}

ManagerContext& GetManagerSlotTable()
{
    return s_ManagerContext;
}
