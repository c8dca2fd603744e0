/*
 * Runs a plug-in's tracking callbacks and keeps what they report: a table of 20 node entries, the
 * names of the active controllers and the saved local poses of attached cameras. The node and
 * controller steps let the plug-in fill plain records, pass those to VRInputSubsystem and then do
 * their own bookkeeping. A plug-in call can delete the VRInput that made it, so these steps watch
 * a flag on their own stack, which the destructor sets, and return without touching a member once
 * it is set. The queries read the table as last filled and combine it with saved poses or the
 * transform hierarchy.
 */
#include "Modules/VR/VRInput.h"

#include "Modules/VR/VRDeviceRecords.h"
#include "Modules/VR/VRInputSubsystem.h"
#include "Modules/TrelmAnalytics/Public/AnalyticsEventParams.h"
#include "Modules/XR/Subsystems/Input/Public/XRInputTrackingFacade.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>

#define TRELM_LOG_SOURCE "Modules/VR/VRInput"

namespace
{
    // Resolves the instance ID at the time of the call, so no Transform pointer is held between
    // frames. ID 0 stands for no transform and gives null.
    Transform* LiveTransform(int32_t transformId)
    {
        return transformId != 0 ? PPtr<Transform>(transformId).Get() : nullptr;
    }

    Vector3f PositionOf(const VRNodeState& state)
    {
        return Vector3f(state.position[0], state.position[1], state.position[2]);
    }

    Quaternionf RotationOf(const VRNodeState& state)
    {
        return Quaternionf(state.rotation[0], state.rotation[1], state.rotation[2], state.rotation[3]);
    }

    // Zero length (or not a number) reads as the identity.
    Quaternionf NormalizeOrIdentity(const Quaternionf& q)
    {
        // The lower bound keeps 1 / length finite, and the isfinite test catches a length that
        // overflowed, which would scale the components to zero. (0, 0, 0, 2) has length 2 and
        // comes back as (0, 0, 0, 1).
        const float length = Magnitude(q);
        return length > 1e-15f && std::isfinite(length) ? q * (1.0f / length) : Quaternionf::identity;
    }

    VRNodeState EmptyNode()
    {
        VRNodeState state;
        memset(&state, 0, sizeof(state));
        state.nodeType = kVRNodeEmpty;
        // Zeroed memory would leave (0, 0, 0, 0), which is no rotation; w is the last component,
        // so this makes it the identity.
        state.rotation[3] = 1.0f;
        return state;
    }
}

Vector3f VRInputTracking::GetNodePosition(int32_t node)
{
    // Transform ID 0 asks for the pose in tracking space, with no camera's saved pose applied.
    return m_Input.GetNodePosition(node, 0);
}

Quaternionf VRInputTracking::GetNodeRotation(int32_t node)
{
    return m_Input.GetNodeRotation(node, 0);
}

// The table is filled before the facade learns of the provider, so a query that arrives right
// afterwards finds 20 empty entries and gets zero or the identity. The facade keeps a pointer to a
// member, so the object has to stay at its address until the destructor withdraws it.
VRInput::VRInput(const VRDeviceDefinition* deviceDefinition, const VRDeviceContext* deviceContext)
    : definition(deviceDefinition), context(deviceContext), activeControllers(kMemVR), nodeStates(kMemVR), haptics(deviceContext), tracking(*this)
{
    ClearTable();
    XRInputTrackingFacade::Get().SetBackupProvider(&tracking);
}

bool VRInput::Start()
{
    bool destroyed = false;
    // GCC 12 sees the early returns leave the local's address behind; they are taken only when
    // the destructor has run (it sets the flag), so no live object keeps it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    // This points at a local of the running call, so it must be null again before the normal
    // return. After an early return the object is gone and has nothing left to reset.
    m_Destroyed = &destroyed;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    if (context != nullptr && context->onTrackingReset != nullptr)
        context->onTrackingReset();
    if (destroyed)
        return false;
    VRInputSubsystem::Get().Setup(definition, context, &haptics);
    if (destroyed)
        return false;
    m_Destroyed = nullptr;
    return true;
}

VRInput::~VRInput()
{
    // Non-null while Start or an update step is inside a call that may delete this object; the
    // flag tells that caller to stop.
    if (m_Destroyed != nullptr)
        *m_Destroyed = true;
    // GetIfCreated keeps a late teardown from creating a new subsystem. The shutdown belongs in
    // this body because the subsystem holds a pointer to the haptics member, which is destroyed
    // after the body ends.
    if (VRInputSubsystem* subsystem = VRInputSubsystem::GetIfCreated())
        subsystem->Shutdown();
    XRInputTrackingFacade::Get().ClearBackupProvider(&tracking);
}

void VRInput::Reset()
{
    // The plug-in hears of the reset last: if it destroys the device from the callback, no member
    // is used afterwards.
    ClearTable();
    if (context != nullptr && context->onTrackingReset != nullptr)
        context->onTrackingReset();
}

// Transforms that no longer resolve are skipped and their saved poses dropped with the rest. The
// table goes back to exactly kNodeCount entries, which GetEyeSeparation relies on when it reads
// entries 0 and 1 without a size check.
void VRInput::ClearTable()
{
    for (const auto& [id, pose] : attachedCameras)
        if (Transform* transform = LiveTransform(id))
        {
            transform->SetLocalPosition(pose.localPosition);
            transform->SetLocalRotation(pose.localRotation);
        }
    attachedCameras.clear();
    nodeStates.clear();
    const VRNodeState empty = EmptyNode();
    for (uint32_t i = 0; i < kNodeCount; ++i)
        nodeStates.push_back(empty);
}

void VRInput::UpdateNodeStates()
{
    if (context == nullptr || context->getNodeStates == nullptr)
        return;
    // Clearing the type is enough to retire an entry: if the plug-in does not fill it this time,
    // FirstOf and LastOf no longer match it to its old node, although its other fields keep the
    // previous values.
    for (VRNodeState& state : nodeStates)
        state.nodeType = kVRNodeEmpty;
    bool destroyed = false;
    m_Destroyed = &destroyed;
    context->getNodeStates(nodeStates.data(), uint32_t(nodeStates.size()));
    // The table was a member and went with the object, so there is nothing left to publish.
    if (destroyed)
        return;
    // The registry's listeners hear new devices from here.
    VRInputSubsystem::Get().UpdateNodes(nodeStates.data(), uint32_t(nodeStates.size()));
    if (destroyed)
        return;
    m_Destroyed = nullptr;
    // Counts completed steps; the early returns above leave it unchanged.
    ++updateCount;
}

void VRInput::UpdateControllers()
{
    if (context == nullptr || context->getControllerStates == nullptr)
        return;
    VRControllerState records[kControllerCount];
    for (VRControllerState& record : records)
    {
        // Presets the record so that whatever the plug-in leaves alone reads as absent. Zero would
        // not do for axes and buttons, since it is a valid axis value and a released button; 255
        // marks both as missing.
        memset(&record, 0, sizeof(record));
        for (float& axis : record.axes)
            axis = VRControllerState::kNoAxis;
        memset(record.buttons, VRControllerState::kNoButton, sizeof(record.buttons));
    }
    bool destroyed = false;
    m_Destroyed = &destroyed;
    context->getControllerStates(records, kControllerCount);
    if (destroyed)
        return;
    VRInputSubsystem::Get().UpdateControllers(records, kControllerCount);
    if (destroyed)
        return;
    m_Destroyed = nullptr;
    ReportActiveControllers(records, kControllerCount);
}

// Compares the non-empty names, in record order, with the stored list. With "L" and "R" stored and
// just "L" reported, the loop ends with same true and named 1, and the count check against 2 finds
// the change. A swapped order counts as a change, and losing the last controller reports an empty
// list.
void VRInput::ReportActiveControllers(const VRControllerState* records, uint32_t count)
{
    // Most frames name the controllers of the last report: compared in place, the list is built
    // only for a change.
    size_t named = 0;
    bool same = true;
    for (uint32_t i = 0; i < count && same; ++i)
    {
        if (records[i].name[0] == 0)
            continue;
        // The name may fill its 64 bytes without a terminator, hence the bounded length.
        const size_t length = strnlen(records[i].name, sizeof(records[i].name));
        // The length test comes before memcmp, so "Pad" and "Pad2" differ at once and the compare
        // stays inside both strings.
        same = named < activeControllers.size() && activeControllers[named].size() == length
            && memcmp(activeControllers[named].c_str(), records[i].name, length) == 0;
        ++named;
    }
    if (same && named == activeControllers.size())
        return;
    dynamic_array<core::string> names(kMemVR);
    for (uint32_t i = 0; i < count; ++i)
        if (records[i].name[0] != 0)
            names.push_back(core::string(records[i].name, strnlen(records[i].name, sizeof(records[i].name))));
    activeControllers = names;
    AnalyticsEventParams payload;
    payload.Add("vr_active_controllers", names);
    IAnalyticsForwardEvent("deviceStatus", payload);
}

// A second attach is ignored: the transform may have moved since the first, and saving again would
// replace the original pose that DetachCamera restores.
void VRInput::AttachCamera(int32_t transformId)
{
    Transform* transform = LiveTransform(transformId);
    if (transform == nullptr || attachedCameras.count(transformId) != 0)
        return;
    SavedPose pose = {transform->GetLocalPosition(), transform->GetLocalRotation()};
    attachedCameras[transformId] = pose;
    // The plug-in gets pointers into the local copy, valid for this call alone. The map already
    // holds the pose, and no member is used after the call, so the plug-in may detach the camera
    // or destroy the device from here.
    if (context != nullptr && context->onCameraAttached != nullptr)
        context->onCameraAttached(transformId, &pose.localPosition.x, &pose.localRotation.x);
}

void VRInput::DetachCamera(int32_t transformId)
{
    Transform* transform = LiveTransform(transformId);
    const auto found = attachedCameras.find(transformId);
    if (transform == nullptr || found == attachedCameras.end())
        return;
    transform->SetLocalPosition(found->second.localPosition);
    transform->SetLocalRotation(found->second.localRotation);
    attachedCameras.erase(found);
}

// Several entries can carry the same type. With a node at entries 0 and 7, FirstOf gives entry 0
// and LastOf entry 7; both give null when no entry matches. The pointer leads into nodeStates, so
// it must not be kept past the next update or reset.
const VRNodeState* VRInput::FirstOf(int32_t node) const
{
    for (const VRNodeState& state : nodeStates)
        if (state.nodeType == node)
            return &state;
    return nullptr;
}

const VRNodeState* VRInput::LastOf(int32_t node) const
{
    const VRNodeState* last = nullptr;
    for (const VRNodeState& state : nodeStates)
        if (state.nodeType == node)
            last = &state;
    return last;
}

bool VRInput::GetAttachedPose(int32_t transformId, Vector3f& position, Quaternionf& rotation) const
{
    const auto found = attachedCameras.find(transformId);
    if (found == attachedCameras.end())
        return false;
    position = found->second.localPosition;
    rotation = found->second.localRotation;
    return true;
}

// An unattached transform gets zero and the identity, so composing with the result leaves the
// node's pose unchanged.
VRInput::SavedPose VRInput::SavedPoseOf(int32_t transformId) const
{
    const auto found = attachedCameras.find(transformId);
    return found != attachedCameras.end() ? found->second : SavedPose{Vector3f(0, 0, 0), Quaternionf::identity};
}

Vector3f VRInput::GetNodePosition(int32_t node, int32_t transformId) const
{
    // The bound also refuses kVRNodeEmpty (9), which would otherwise match an unused entry.
    if (node >= 6)
    {
        TRELM_WARNING("Calling InputTracking.GetLocalPosition(XRNode) with a non-singleton node.  Please use InputTracking.GetNodeStates to retrieve variable quantity XRNode types.");
        return Vector3f(0, 0, 0);
    }
    const VRNodeState* state = FirstOf(node);
    if (state == nullptr)
        return Vector3f(0, 0, 0);
    if (LiveTransform(transformId) == nullptr)
        return PositionOf(*state);
    const SavedPose saved = SavedPoseOf(transformId);
    // The frame is the pose saved at attach time, not the transform's current one. A saved
    // position of (0, 1, 0) with the identity rotation and a node at (0, 0.6, 0) give (0, 1.6, 0).
    return saved.localPosition + RotateVectorByQuat(saved.localRotation, PositionOf(*state));
}

Quaternionf VRInput::GetNodeRotation(int32_t node, int32_t transformId) const
{
    if (node >= 6)
    {
        TRELM_WARNING("Calling InputTracking.GetLocalRotation(XRNode) with a non-singleton node.  Please use InputTracking.GetNodeStates to retrieve variable quantity XRNode types.");
        return Quaternionf::identity;
    }
    const VRNodeState* state = FirstOf(node);
    if (state == nullptr)
        return Quaternionf::identity;
    if (LiveTransform(transformId) == nullptr)
        return RotationOf(*state);
    // The order matters: the node's rotation applies first, then the saved one.
    return SavedPoseOf(transformId).localRotation * RotationOf(*state);
}

// Appends to the list, so entries already in it stay.
void VRInput::GetNodeStates(dynamic_array<VRNodeState>& out) const
{
    for (const VRNodeState& state : nodeStates)
        if (state.nodeType != kVRNodeEmpty)
            out.push_back(state);
}

void VRInput::GetEyeSeparation(float& separation, float& leftLateral) const
{
    const VRNodeState& left = nodeStates[0];
    const VRNodeState& right = nodeStates[1];
    // Rotating by the inverse of the eye's own rotation expresses its position along its own axes,
    // of which x is the lateral one. With unrotated eyes at x = -0.032 and 0.032, leftLateral is
    // -0.032 and separation 0.064. The eyes are taken from entries 0 and 1 by position in the
    // table, not by type.
    leftLateral = RotateVectorByQuat(Conjugate(NormalizeOrIdentity(RotationOf(left))), PositionOf(left)).x;
    const float rightLateral = RotateVectorByQuat(Conjugate(NormalizeOrIdentity(RotationOf(right))), PositionOf(right)).x;
    separation = std::fabs(rightLateral - leftLateral);
}

// Builds the eye's pose relative to the center eye, carries it into world space if a transform
// resolves, and inverts it. If either node is absent the relative pose stays the identity, so the
// view is that of the transform itself.
Matrix4x4f VRInput::GetEyeViewMatrix(int32_t node, int32_t transformId) const
{
    Vector3f position(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity;
    const VRNodeState* eye = LastOf(node);
    const VRNodeState* center = LastOf(kVRNodeCenterEye);
    if (eye != nullptr && center != nullptr)
    {
        const Quaternionf inverseCenter = Conjugate(NormalizeOrIdentity(RotationOf(*center)));
        position = RotateVectorByQuat(inverseCenter, PositionOf(*eye) - PositionOf(*center));
        rotation = NormalizeOrIdentity(inverseCenter * RotationOf(*eye));
    }
    if (Transform* transform = LiveTransform(transformId))
    {
        // The world frame from the local poses of the transform and its ancestors.
        Matrix4x4f world;
        world.SetIdentity();
        Quaternionf worldRotation = Quaternionf::identity;
        for (Transform* at = transform; at != nullptr; at = at->GetParent())
        {
            Matrix4x4f local;
            local.SetTRS(at->GetLocalPosition(), at->GetLocalRotation(), at->GetLocalScale());
            // Walking from the transform up to the root, each parent goes on the left: after two
            // steps world is parent * child.
            local *= world;
            world = local;
            worldRotation = at->GetLocalRotation() * worldRotation;
        }
        position = world.MultiplyPoint3x4(position);
        // The rotation is accumulated apart from the matrix because the matrix also carries scale,
        // which should move the eye's position but not enter its orientation.
        rotation = NormalizeOrIdentity(worldRotation * rotation);
    }
    Matrix4x4f view;
    view.SetTRInverse(position, rotation);
    // Negating the third row flips z: with the identity pose, a point at (0, 0, 5) ends up at z =
    // -5 in view space.
    for (int column = 0; column < 4; ++column)
        view.Get(2, column) = -view.Get(2, column);
    return view;
}

bool VRInput::ReadTrackingValueA(const VRTrackingValues* record, float& out)
{
    // Written before the checks, so a caller that ignores the result still reads 0. The B and C
    // readers below follow the same pattern.
    out = 0;
    if (record == nullptr || record->hasA == 0)
        return false;
    out = record->valueA;
    return true;
}

bool VRInput::ReadTrackingValueB(const VRTrackingValues* record, int32_t& out)
{
    out = 0;
    if (record == nullptr || record->hasB == 0)
        return false;
    out = record->valueB;
    return true;
}

bool VRInput::ReadTrackingValueC(const VRTrackingValues* record, int32_t& out)
{
    out = 0;
    if (record == nullptr || record->hasC == 0)
        return false;
    out = record->valueC;
    return true;
}
