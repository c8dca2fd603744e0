#pragma once
// Culling groups after a camera's cull: each group's new per-sphere states become state-change
// events for its script object (visible ones first, then the rest), and the process-wide list of
// groups with its swap-remove. The cull writes the state bytes; main thread only, after the
// culling jobs have completed.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Transform;
struct SceneCullingParameters;
struct Sphere;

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

// One distance threshold (a squared distance) in all four lanes, for four spheres a step.
struct alignas(16) CullingGroupThreshold
{
    float lanes[4];
};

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
    // The script side's spheres (it owns them); one state byte each.
    const Sphere* spheres = nullptr;
    int32_t sphereCount = 0;
    // Ascending squared distances; their number is the band count.
    dynamic_array<CullingGroupThreshold> thresholds { kMemCulling };
    // False: spheres beyond the last threshold are reported invisible.
    bool beyondLastBandVisible = true;
    ScriptingGCHandle secondScriptObject;
};

// The spheres the group culls, with both state arrays sized to them (new states zero).
void SetCullingGroupSpheres(CullingGroup& group, const Sphere* spheres, int32_t count);
// The band thresholds (squared distances); a negative count is none.
void SetCullingGroupDistances(CullingGroup& group, const float* distances, int32_t count);
// The spheres a pass may touch: never more than the states the group holds.
int32_t CullingGroupSphereCount(const CullingGroup& group);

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

    // One parallel pass over every group's spheres for the camera (visibility for the groups
    // that target it, bands for those with thresholds), waited for, then SendEventsAfterCull.
    void CullAndSendEvents(const SceneCullingParameters& parameters, int32_t cameraInstanceID, const JobFence& dependency);
    // The pass's jobs into fence (nothing when no group has spheres); their clean-up frees the
    // job data.
    void ScheduleCulling(JobFence& fence, const SceneCullingParameters& parameters, int32_t cameraInstanceID, const JobFence& dependency);
    // For every group of the culled camera, in list order: SendVisibleEvents, then
    // SendRemainingEvents. A sink may destroy groups: those are passed over.
    void SendEventsAfterCull(int32_t cameraInstanceID);
    // The spheres that are visible and changed; previous states caught up.
    void SendVisibleEvents(CullingGroup& group);
    // Every sphere still changed (became invisible, or changed band while invisible).
    void SendRemainingEvents(CullingGroup& group);

    // The script object's event method by default.
    void SetEventSink(CullingGroupEventSink sink) { m_Sink = sink; }

    // Any thread: the group is destroyed and freed on the main thread at the start of the next
    // frame (the culling pass walks the list unlocked). Main thread: DestroyQueuedGroups.
    void QueueDestroy(CullingGroup& group);
    void DestroyQueuedGroups();

private:
    void SendChanged(CullingGroup& group, bool visibleOnly);

    dynamic_array<CullingGroup*> m_Groups;
    CullingGroupEventSink m_Sink;
    Mutex m_QueueLock;
    dynamic_array<CullingGroup*> m_DestroyQueue { kMemCulling };
    bool m_DrainScheduled = false;
};

// Script Dispose: destroys the group and frees it (label kMemCulling). Main thread.
void DestroyAndFreeCullingGroup(CullingGroup& group);
// Script finaliser of an undisposed group (any thread): reports it at once and queues its
// destruction for the main thread.
void FinalizeCullingGroup(CullingGroup& group);

// The target's world position when a target is set, else the stored reference point.
Vector3f GetReferencePoint(const CullingGroup& group);

void CreateCullingGroupManager();
void DestroyCullingGroupManager();
// Null outside its lifetime.
CullingGroupManager* GetCullingGroupManagerPtr();
