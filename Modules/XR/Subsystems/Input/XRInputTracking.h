#pragma once
// XRInputTracking: the tracked nodes (eyes, head, hands, controllers, trackers) the connected XR
// input devices provide, chosen from a fixed table of (role, node, usage prefix) rows, the
// position and rotation queries per node, and the tracking events ("node added", "removed",
// "tracking acquired", "lost") handed to scripts' InputTracking.InvokeTrackingEvent once the
// first scene loaded. A listener of the input device registry; main thread.

#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Nodes 0-5 are singletons; 6 and above may be several devices at once.
enum XRNode : int32_t
{
    kXRNodeLeftEye = 0,
    kXRNodeRightEye = 1,
    kXRNodeCenterEye = 2,
    kXRNodeHead = 3,
    kXRNodeLeftHand = 4,
    kXRNodeRightHand = 5,
    kXRNodeGameController = 6,
    kXRNodeTrackingReference = 7,
    kXRNodeHardwareTracker = 8,
};

enum XRTrackingEventType : int32_t
{
    kXRTrackingEventNodeAdded = 0,
    kXRTrackingEventNodeRemoved = 1,
    kXRTrackingEventTrackingAcquired = 2,
    kXRTrackingEventTrackingLost = 3,
};

class XRInputTracking final : public IXRInputSubsystemListener
{
public:
    struct TrackedNode
    {
        core::string name{kMemVR};
        int32_t node = 0;
        uint64_t uniqueId = 0;
        TrelmXRInputDeviceDefinition* device = nullptr; // not owned
        int32_t positionIndex = -1;
        int32_t rotationIndex = -1;
        int32_t velocityIndex = -1;
        int32_t angularVelocityIndex = -1;
        int32_t accelerationIndex = -1;
        int32_t angularAccelerationIndex = -1;
        int32_t trackingStateIndex = -1;
        int32_t isTrackedIndex = -1;
        bool tracked = false;
    };

    struct TrackingEvent
    {
        int32_t type;
        int32_t node;
        uint64_t uniqueId;
        bool tracked;
    };

    // The engine static: made on first use, freed by Destroy (the XR module's unload).
    static XRInputTracking& Get();
    static XRInputTracking* GetIfCreated();
    static void Destroy();

    XRInputTracking();
    ~XRInputTracking() override;

    void OnReset() override {}
    void OnDeviceConnected(TrelmXRInputDeviceDefinition* definition) override;
    void OnDeviceDisconnected(TrelmXRInputDeviceDefinition* definition) override;
    // Both kinds: tracked changes become events, then the pending events go to scripts.
    void OnUpdate(uint32_t updateKind) override;

    // The first record of the node, when it is tracked and its tracking state allows the value.
    bool TryGetNodePosition(int32_t node, Vector3f& out) const;
    // Normalised; an all-zero rotation reads as the identity.
    bool TryGetNodeRotation(int32_t node, Quaternionf& out) const;

    const dynamic_array<TrackedNode>& GetNodes() const { return nodes; }
    const dynamic_array<TrackingEvent>& GetPendingEvents() const { return pendingEvents; }

    // Set when the script images were (re)loaded: the method is looked up again.
    static void MarkScriptClassesStale();
    // Set by the first scene load; events wait for it.
    static void SetTrackingEventsReady();
    static bool AreTrackingEventsReady();
    // As in a new run: events wait for the first scene load again.
    static void ClearTrackingEventsReady();

private:
    void DeliverEvents();

    bool m_ClassFound = false;
    bool m_HasMethod = false;
    dynamic_array<TrackedNode> nodes;
    dynamic_array<TrackingEvent> pendingEvents;
};
