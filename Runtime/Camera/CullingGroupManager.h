#pragma once
// Culling groups after a camera's cull: each group's new per-sphere states become state-change
// events for its script object (visible ones first, then the rest), and the process-wide list of
// groups with its swap-remove. The cull writes the state bytes; main thread only, after the
// culling jobs have completed.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Transform;

// What script code receives per changed sphere.
struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "script code reads 8-byte events");

// Bit 7 of a state byte: visible; the other bits: the distance band.
constexpr uint8_t kCullingGroupVisibleBit = 0x80;

struct CullingGroup
{
    int32_t managerIndex = -1; // -1 while not registered
    int32_t cameraInstanceID = 0;
    // The script-side object the events go to.
    ScriptingGCHandle scriptObject;
    dynamic_array<uint8_t> currentStates { kMemCulling };
    dynamic_array<uint8_t> previousStates { kMemCulling };
    Vector3f referencePoint { 0.0f, 0.0f, 0.0f };
    PPtr<Transform> target;
    dynamic_array<int32_t> queryResults { kMemCulling };
};

// Hands one event list to the group's script object (count may be 0).
typedef void (*CullingGroupEventSink)(CullingGroup& group, const CullingGroupEvent* events, int32_t count);

class CullingGroupManager
{
public:
    CullingGroupManager();

    void AddCullingGroup(CullingGroup& group);
    // Moves the last group into this one's place; then frees the group's buffers and script
    // reference. An unregistered group is only released.
    void DestroyCullingGroup(CullingGroup& group);
    const dynamic_array<CullingGroup*>& GetGroups() const { return m_Groups; }
    bool IsRegistered(const CullingGroup* group) const;

    // For every group of the culled camera, in list order: SendVisibleEvents, then
    // SendRemainingEvents. A sink may destroy groups: those are passed over.
    void SendEventsAfterCull(int32_t cameraInstanceID);
    // The spheres that are visible and changed; previous states caught up.
    void SendVisibleEvents(CullingGroup& group);
    // Every sphere still changed (became invisible, or changed band while invisible).
    void SendRemainingEvents(CullingGroup& group);

    // The script object's event method by default.
    void SetEventSink(CullingGroupEventSink sink) { m_Sink = sink; }

private:
    void SendChanged(CullingGroup& group, bool visibleOnly);

    dynamic_array<CullingGroup*> m_Groups;
    CullingGroupEventSink m_Sink;
};

// The target's world position when a target is set, else the stored reference point.
Vector3f GetReferencePoint(const CullingGroup& group);

void CreateCullingGroupManager();
void DestroyCullingGroupManager();
// Null outside its lifetime.
CullingGroupManager* GetCullingGroupManagerPtr();
