/*
 * Turns connected input devices into tracked nodes and tells scripts about their changes.
 * Connecting a device matches its role and feature usages against a fixed table, adds a record per
 * matching row and queues an event; disconnecting removes the records and queues the closing
 * events. Each update compares the tracked state with the last one recorded, queues the
 * differences and delivers the whole queue, but only once a scene has loaded. The queries read the
 * device state directly through the feature indices stored in the record, so a record must not
 * outlive its device definition. The ready and stale flags are file statics and keep their values
 * when the instance is destroyed.
 */
#include "Modules/XR/Subsystems/Input/XRInputTracking.h"

#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Modules/XR/Subsystems/Input/XRInputFeature.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <cmath>
#include <cstdio>

namespace
{
    XRInputTracking* s_Tracking = nullptr;
    bool s_ScriptClassesStale = false;
    bool s_TrackingEventsReady = false;

    // The order is fixed by OnDeviceConnected, which reads the found indices by position: 0 is the
    // position, 1 the rotation, and so on.
    const char* const kSuffixes[6] = {"Position", "Rotation", "Velocity", "AngularVelocity", "Acceleration", "AngularAcceleration"};

    struct NodeRow
    {
        int32_t role;
        int32_t node;
        const char* prefix;
    };
    // Row order matters: records are added in this order and the queries use the first record of a
    // node, so CenterEye usages win over Camera usages on the same device. A role without a row,
    // such as 0 or -1, yields no nodes.
    const NodeRow kNodeRows[] = {
        {1, kXRNodeLeftEye, "LeftEye"},
        {1, kXRNodeRightEye, "RightEye"},
        {1, kXRNodeCenterEye, "CenterEye"},
        {1, kXRNodeCenterEye, "Camera"},
        {1, kXRNodeHead, "Device"},
        {2, kXRNodeLeftHand, "Device"},
        {3, kXRNodeRightHand, "Device"},
        {4, kXRNodeGameController, "Device"},
        {5, kXRNodeTrackingReference, "Device"},
        {6, kXRNodeHardwareTracker, "Device"},
    };

    // Indexed by node number, so it must follow kXRNodeLeftEye (0) to kXRNodeHead (3).
    const char* const kSingletonNames[4] = {"Left Eye", "Right Eye", "Center Eye", "Head"};

    constexpr uint32_t kPositionBit = 1;
    constexpr uint32_t kRotationBit = 2;
    constexpr uint32_t kAllTrackingBits = 63;

    int32_t Find(const TrelmXRInputDeviceDefinition& device, const char* usage)
    {
        return int32_t(device.FindFeatureByUsage(usage));
    }

    bool IsTracked(const XRInputTracking::TrackedNode& record)
    {
        // A device that does not report the feature counts as tracked all the time; one that has
        // it but whose value cannot be read counts as untracked.
        if (record.isTrackedIndex < 0)
            return true;
        bool value = false;
        return record.device->state.TryGetBinary(*record.device, uint32_t(record.isTrackedIndex), value) && value;
    }

    bool MayUse(const XRInputTracking::TrackedNode& record, uint32_t mask)
    {
        if (!IsTracked(record))
            return false;
        // Without a TrackingState feature all bits stay set and nothing is held back; a failed
        // read clears them and holds everything back.
        uint32_t state = kAllTrackingBits;
        if (record.trackingStateIndex >= 0 && !record.device->state.TryGetDiscreteState(*record.device, uint32_t(record.trackingStateIndex), state))
            state = 0;
        // Every bit of the mask must be present in the state. With state 2, the position mask
        // gives 1 & ~2 = 1 and is refused, while the rotation mask gives 2 & ~2 = 0 and is
        // allowed.
        return (mask & ~state) == 0;
    }

    void OnScriptsLoaded()
    {
        XRInputTracking::MarkScriptClassesStale();
    }

    void OnSceneLoaded(TrelmScene*)
    {
        XRInputTracking::SetTrackingEventsReady();
    }
}

XRInputTracking& XRInputTracking::Get()
{
    if (s_Tracking == nullptr)
        s_Tracking = TRELM_NEW(XRInputTracking, kMemVR)();
    return *s_Tracking;
}

XRInputTracking* XRInputTracking::GetIfCreated()
{
    return s_Tracking;
}

void XRInputTracking::Destroy()
{
    XRInputTracking* tracking = s_Tracking;
    // Cleared before the delete, so GetIfCreated already answers null while the destructor runs.
    s_Tracking = nullptr;
    TRELM_DELETE(tracking, kMemVR);
}

void XRInputTracking::MarkScriptClassesStale()
{
    s_ScriptClassesStale = true;
}

void XRInputTracking::SetTrackingEventsReady()
{
    s_TrackingEventsReady = true;
}

bool XRInputTracking::AreTrackingEventsReady()
{
    return s_TrackingEventsReady;
}

void XRInputTracking::ClearTrackingEventsReady()
{
    s_TrackingEventsReady = false;
}

XRInputTracking::XRInputTracking()
    : nodes(kMemVR), pendingEvents(kMemVR)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.ScriptsLoaded().Register(&OnScriptsLoaded);
    callbacks.SceneLoaded().Register(&OnSceneLoaded);
    // Devices connected before this object existed are reported now, and get their nodes through
    // OnDeviceConnected. It comes last because that call fills both arrays.
    ReplayConnectedDevices();
}

XRInputTracking::~XRInputTracking()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.ScriptsLoaded().Unregister(&OnScriptsLoaded);
    callbacks.SceneLoaded().Unregister(&OnSceneLoaded);
}

// One device can add several records: a headset with role 1 gets one for each row whose rotation
// usage it has.
void XRInputTracking::OnDeviceConnected(TrelmXRInputDeviceDefinition* definition)
{
    if (definition == nullptr)
        return;
    for (const NodeRow& row : kNodeRows)
    {
        if (row.role != definition->deviceRole)
            continue;
        int32_t indices[6];
        for (int i = 0; i < 6; ++i)
        {
            // The longest usage, "CenterEyeAngularAcceleration", takes 28 characters and the
            // terminator; longer prefixes in the table must still fit.
            char usage[64];
            snprintf(usage, sizeof(usage), "%s%s", row.prefix, kSuffixes[i]);
            indices[i] = Find(*definition, usage);
        }
        // A node needs a rotation.
        if (indices[1] < 0)
            continue;
        TrackedNode& record = nodes.emplace_back();
        record.node = row.node;
        record.uniqueId = definition->deviceId;
        record.device = definition;
        record.positionIndex = indices[0];
        record.rotationIndex = indices[1];
        record.velocityIndex = indices[2];
        record.angularVelocityIndex = indices[3];
        record.accelerationIndex = indices[4];
        record.angularAccelerationIndex = indices[5];
        // These two usages have no prefix, so all nodes of one device share the same tracking
        // features.
        record.trackingStateIndex = Find(*definition, "TrackingState");
        record.isTrackedIndex = Find(*definition, "IsTracked");
        // Nodes up to the head can come from one device, so the node name is added to tell them
        // apart: "Visor - Center Eye". The others carry the device name alone.
        if (row.node <= kXRNodeHead)
        {
            record.name.assign(definition->deviceName.c_str(), definition->deviceName.size());
            record.name.append(" - ");
            record.name.append(kSingletonNames[row.node]);
        }
        else
            record.name.assign(definition->deviceName.c_str(), definition->deviceName.size());
        // The record starts untracked even if the device is tracking already; the acquired event
        // follows from the next OnUpdate that gets past the ready check.
        pendingEvents.push_back({kXRTrackingEventNodeAdded, row.node, definition->deviceId, false});
    }
}

void XRInputTracking::OnDeviceDisconnected(TrelmXRInputDeviceDefinition* definition)
{
    if (definition == nullptr)
        return;
    for (size_t i = 0; i < nodes.size();)
    {
        const TrackedNode& record = nodes[i];
        if (record.uniqueId != definition->deviceId)
        {
            ++i;
            continue;
        }
        // Lost goes before removed, and both are queued before the erase below because record
        // refers into the array. Both carry the flag as it was before the loss.
        if (record.tracked)
            pendingEvents.push_back({kXRTrackingEventTrackingLost, record.node, record.uniqueId, true});
        pendingEvents.push_back({kXRTrackingEventNodeRemoved, record.node, record.uniqueId, record.tracked});
        // The index stays, as the next record has moved into this slot.
        nodes.erase(nodes.begin() + i);
    }
}

void XRInputTracking::OnUpdate(uint32_t)
{
    // Until then the tracked flags are left alone too, so connection events pile up and the first
    // update after the scene load also reports nodes that have been tracked for a while.
    if (!s_TrackingEventsReady)
        return;
    for (TrackedNode& record : nodes)
    {
        const bool tracked = IsTracked(record);
        if (tracked == record.tracked)
            continue;
        pendingEvents.push_back({tracked ? kXRTrackingEventTrackingAcquired : kXRTrackingEventTrackingLost, record.node, record.uniqueId, tracked});
        record.tracked = tracked;
    }
    DeliverEvents();
}

void XRInputTracking::DeliverEvents()
{
    // Events queued while delivering (a script's call) wait for the next update.
    dynamic_array<TrackingEvent> events(kMemVR);
    // From here the queue is empty again, so an early return below drops these events rather than
    // keeping them for later.
    events.swap(pendingEvents);
    if (events.empty())
        return;
    // A missing class is looked up again at every delivery; a found one only after a reload.
    if (s_ScriptClassesStale || !m_ClassFound)
    {
        m_ClassFound = HasInputTrackingClass();
        m_HasMethod = m_ClassFound && HasInputTrackingEventMethod();
        s_ScriptClassesStale = false;
    }
    if (!m_HasMethod)
        return;
    // A script may destroy this listener (the XR module's unload): the events are local.
    for (const TrackingEvent& event : events)
        Invoke_InputTracking_InvokeTrackingEvent(event.type, event.node, event.uniqueId, event.tracked);
}

// Only the first record of the node counts: if it may not be used, a later record of the same node
// is not tried.
bool XRInputTracking::TryGetNodePosition(int32_t node, Vector3f& out) const
{
    for (const TrackedNode& record : nodes)
        if (record.node == node)
        {
            // The position index needs its own check, since a node is created on the strength of
            // its rotation alone.
            if (!MayUse(record, kPositionBit) || record.positionIndex < 0)
                return false;
            return record.device->state.TryGetAxis3D(*record.device, uint32_t(record.positionIndex), out);
        }
    return false;
}

bool XRInputTracking::TryGetNodeRotation(int32_t node, Quaternionf& out) const
{
    for (const TrackedNode& record : nodes)
        if (record.node == node)
        {
            Quaternionf q(0, 0, 0, 1);
            if (!MayUse(record, kRotationBit) || !record.device->state.TryGetRotation(*record.device, uint32_t(record.rotationIndex), q))
                return false;
            const float s = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
            // Too small, infinite or NaN sums take the identity and still count as success.
            // Otherwise (0, 0, 2, 0) has s = 4 and scale = 0.5, and comes out as (0, 0, 1, 0).
            if (s > 1e-30f && std::isfinite(s))
            {
                const float scale = 1.0f / std::sqrt(s);
                out = Quaternionf(q.x * scale, q.y * scale, q.z * scale, q.w * scale);
            }
            else
                out = Quaternionf(0, 0, 0, 1);
            return true;
        }
    return false;
}
