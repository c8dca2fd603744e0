#pragma once
// GCHandle: 32-bit handles through which memory the collector does not scan (engine records,
// malloc memory, C++ exception objects) keeps script objects. A strong handle is pinned (the
// collector never moves objects) and keeps its object alive; a weak handle does not, reads null
// once its object was collected and does not track resurrection. Freed slots are reused with a
// new generation, so a stale handle reads null and is reported instead of aliasing. 0 is never
// a handle, nor is 0xFFFFFFFF (the engine's "none"). Thread-safe.
#include <cstdint>

namespace Tarnix
{
class Object;

class GCHandle
{
public:
    static constexpr uint32_t kNone = 0;

    static uint32_t NewStrong(Object* object);
    static uint32_t NewWeak(Object* object);
    // The handle's object; null for a collected weak target or an invalid handle.
    static Object* GetTarget(uint32_t handle);
    static bool IsWeak(uint32_t handle) { return (handle & 3u) == 1u; }
    // Frees a handle; stale and invalid handles are reported and ignored.
    static void Free(uint32_t handle);
    // Handles in use, both kinds.
    static uint32_t GetCount();
};
} // namespace Tarnix
