#pragma once
// ScriptingGCHandle: how a native record keeps a managed object, embedded by value (every
// engine Object holds one for its script wrapper). Written only by its owner; the runtime's
// handle operations are thread-safe.
//
// Kinds: none (no handle; after construction and release), weak (does not keep the object
// alive, reads null once it was collected; no cached target) and strong (pinned: keeps the
// object alive, and the target is cached so reads never call the runtime).

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

class ScriptingGCHandle
{
public:
    static constexpr uint64_t kNoHandle = ~uint64_t(0);

    enum Weakness : int32_t
    {
        kNone = 0,
        kWeak = 1,
        kStrong = 2
    };

    // Stores weakness. A null object leaves no handle (and calls nothing). Weakness 1 takes a
    // weak handle; any other a strong one and caches the object. A handle held before is not
    // freed: release it first.
    void Acquire(ScriptingObjectPtr object, int32_t weakness);
    void AcquireStrong(ScriptingObjectPtr object) { Acquire(object, kStrong); }
    void AcquireWeak(ScriptingObjectPtr object) { Acquire(object, kWeak); }
    // Frees the handle when set; then no handle, weakness none.
    void ReleaseAndClear();
    // Frees the handle when set and changes nothing else (the record is being discarded).
    void Free();

    // Null without a handle; strong: the cached target; weak: the handle's object (null once
    // collected).
    ScriptingObjectPtr GetTarget() const;
    static ScriptingObjectPtr ResolveTarget(uint32_t handle);

    bool HasHandle() const { return m_Handle != kNoHandle; }
    int32_t GetWeakness() const { return m_Weakness; }
    uint64_t GetHandle() const { return m_Handle; }

private:
    uint64_t m_Handle = kNoHandle;
    int32_t m_Weakness = kNone;
    // Read only while weakness is strong; left as it was on release.
    ScriptingObjectPtr m_Target = nullptr;
};
