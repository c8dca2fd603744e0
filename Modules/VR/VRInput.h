#pragma once
// VRInput: one legacy VR device's tracking nodes and controllers. It keeps the 20-entry node
// table the plug-in fills each frame, polls its controllers, publishes both through the
// VRInputSubsystem, owns the controllers' haptics and serves the node queries (positions,
// rotations, node states, eye separation and eye view matrices), also to the XR input facade as
// its backup provider. Cameras attached to tracking have their local pose saved and restored.
// A plug-in call that destroys the device ends the step that made it. Main thread.

#include "Modules/VR/HapticChannelMap.h"
#include "Modules/VR/VRInputRecords.h"
#include "Modules/XR/Subsystems/Input/Public/IXRInputBackupTrackingProvider.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

struct VRDeviceContext;
struct VRDeviceDefinition;
struct VRTrackingValues;
class VRInput;

// The device's answers to the XR input facade when no XR device provides a node.
class VRInputTracking final : public IXRInputBackupTrackingProvider
{
public:
    explicit VRInputTracking(const VRInput& input) : m_Input(input) {}
    Vector3f GetNodePosition(int32_t node) override;
    Quaternionf GetNodeRotation(int32_t node) override;

private:
    const VRInput& m_Input;
};

class VRInput
{
public:
    static constexpr uint32_t kNodeCount = 20;
    static constexpr uint32_t kControllerCount = 12;

    // Makes no plug-in call: Start does, and a plug-in may destroy the device from inside one.
    VRInput(const VRDeviceDefinition* definition, const VRDeviceContext* context);
    ~VRInput();
    // The node table's reset told to the plug-in and the headset published to the XR input
    // registry. False when a plug-in call destroyed the input on the way (nothing touched after).
    bool Start();
    VRInput(const VRInput&) = delete;
    VRInput& operator=(const VRInput&) = delete;

    // Attached cameras back to their saved poses, the node table emptied (20 empty entries).
    void Reset();
    void UpdateNodeStates();
    // The controllers polled and published; when the names of the controllers reported differ
    // from the last poll's, analytics hear them ("deviceStatus", "vr_active_controllers").
    void UpdateControllers();
    // The haptics' streaming step, once a frame.
    void StreamHaptics() { haptics.StreamBuffers(); }

    // Transforms by instance ID: the local pose is saved (once) and restored on detach.
    void AttachCamera(int32_t transformId);
    void DetachCamera(int32_t transformId);
    // The local pose saved when the transform was attached; false when it is not attached.
    bool GetAttachedPose(int32_t transformId, Vector3f& position, Quaternionf& rotation) const;

    // The first entry of the node (0-5), seen from the attached transform when one is given;
    // (0, 0, 0) and the identity otherwise. Nodes 6 and above are refused with a warning.
    Vector3f GetNodePosition(int32_t node, int32_t transformId) const;
    Quaternionf GetNodeRotation(int32_t node, int32_t transformId) const;
    // Every used entry, in table order.
    void GetNodeStates(dynamic_array<VRNodeState>& out) const;
    // The distance of the eyes along their own lateral axes, and the left eye's offset.
    void GetEyeSeparation(float& separation, float& leftLateral) const;
    // The node relative to the center eye (the last entry of each), placed in the transform's
    // world frame when one is given, as a view matrix (looking down negative z).
    Matrix4x4f GetEyeViewMatrix(int32_t node, int32_t transformId) const;

    // The context's three optional values: false and 0 without the value.
    static bool ReadTrackingValueA(const VRTrackingValues* record, float& out);
    static bool ReadTrackingValueB(const VRTrackingValues* record, int32_t& out);
    static bool ReadTrackingValueC(const VRTrackingValues* record, int32_t& out);

    HapticChannelMap& GetHaptics() { return haptics; }
    uint32_t GetUpdateCount() const { return updateCount; }
    const dynamic_array<VRNodeState>& GetNodeTable() const { return nodeStates; }

private:
    struct SavedPose
    {
        Vector3f localPosition;
        Quaternionf localRotation;
    };

    const VRNodeState* FirstOf(int32_t node) const;
    const VRNodeState* LastOf(int32_t node) const;
    SavedPose SavedPoseOf(int32_t transformId) const;
    // Attached cameras back to their poses and 20 empty entries, no plug-in call.
    void ClearTable();
    void ReportActiveControllers(const VRControllerState* records, uint32_t count);

    const VRDeviceDefinition* definition; // not owned
    const VRDeviceContext* context; // not owned
    dynamic_array<core::string> activeControllers;
    std::map<int32_t, SavedPose> attachedCameras;
    dynamic_array<VRNodeState> nodeStates;
    HapticChannelMap haptics;
    VRInputTracking tracking;
    uint32_t updateCount = 0;
    // Set by the destructor for the plug-in call under way (a plug-in may destroy its device).
    bool* m_Destroyed = nullptr;
};
