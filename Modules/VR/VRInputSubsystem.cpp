/*
 * Turns the node and controller records of a legacy plug-in into devices of the XR input registry.
 * Setup registers the subsystem and creates the headset's record; UpdateNodes and
 * UpdateControllers then add records for devices not seen before, write the new values and mark
 * what they touched, and the controller pass after a node pass removes the unmarked ones. Plug-in
 * callbacks and registry listeners can shut the subsystem down in the middle of a step, which
 * frees the records. Shutdown therefore bumps a counter, which the update passes compare after
 * such calls before they go on.
 */
#include "Modules/VR/VRInputSubsystem.h"

#include "Modules/VR/HapticChannelMap.h"
#include "Modules/VR/VRDeviceRecords.h"
#include "Modules/VR/VRInputRecords.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceRegistry.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cstdio>
#include <cstring>

namespace
{
    // Created by the first Get and freed by Destroy, which the cleanup registration below calls.
    VRInputSubsystem* s_Subsystem = nullptr;

    void CleanupSubsystem(void*)
    {
        VRInputSubsystem::Destroy();
    }

    RegisterRuntimeInitializeAndCleanup s_SubsystemCleanup(nullptr, &CleanupSubsystem);

    // The order is tied to the availableFields bits: kVelocity is 2 and kVRNodeVelocity is 1 << 2,
    // which is how WriteNode tests them. It also indexes kQuantityNames, so a moved or added entry
    // has to change in all three places.
    enum Quantity
    {
        kPosition,
        kRotation,
        kVelocity,
        kAngularVelocity,
        kAcceleration,
        kAngularAcceleration,
        kQuantityCount,
    };
    const char* const kQuantityNames[kQuantityCount] = {"Position", "Rotation", "Velocity", "AngularVelocity", "Acceleration", "AngularAcceleration"};

    // Indexes kGroupUsagePrefixes and the rows of Record::groups. These are not node types: the
    // left eye is node type 0 but group 1, so WriteNode maps one to the other.
    enum Group
    {
        kDeviceGroup,
        kLeftEyeGroup,
        kRightEyeGroup,
        kCenterEyeGroup,
        kGroupCount,
    };
    const char* const kGroupUsagePrefixes[kGroupCount] = {"Device", "LeftEye", "RightEye", "CenterEye"};

    int32_t QuantityType(int quantity)
    {
        return quantity == kRotation ? kTrelmXRInputFeatureTypeRotation : kTrelmXRInputFeatureTypeAxis3D;
    }

    void AddFeature(TrelmXRInputDeviceDefinition& definition, const char* name, int32_t type, const char* usage)
    {
        const uint32_t index = definition.AddFeature(name, type);
        // Without a valid index there is no feature to attach the usage to.
        if (usage != nullptr && index != kXRInputInvalidIndex)
            definition.AddUsage(index, usage);
    }

    // "<prefix> - <Quantity>" features with the "<usage><Quantity>" usages.
    void AddGroup(TrelmXRInputDeviceDefinition& definition, const char* namePrefix, const char* usagePrefix)
    {
        // Prefix "LeftEye" gives the feature "LeftEye - Position" with the usage
        // "LeftEyePosition". Controllers pass no name prefix and get plain "Position" with the
        // usage "DevicePosition". The usage text has to match what FindIndices composes, or the
        // feature gets no values from WriteNode.
        char name[64];
        char usage[64];
        for (int q = 0; q < kQuantityCount; ++q)
        {
            if (namePrefix != nullptr)
                snprintf(name, sizeof(name), "%s - %s", namePrefix, kQuantityNames[q]);
            else
                snprintf(name, sizeof(name), "%s", kQuantityNames[q]);
            snprintf(usage, sizeof(usage), "%s%s", usagePrefix, kQuantityNames[q]);
            AddFeature(definition, name, QuantityType(q), usage);
        }
    }

    void AddTrackingState(TrelmXRInputDeviceDefinition& definition)
    {
        AddFeature(definition, "TrackingState", kTrelmXRInputFeatureTypeDiscreteStates, "TrackingState");
        AddFeature(definition, "IsTracked", kTrelmXRInputFeatureTypeBinary, "IsTracked");
    }

    // Skipped unless the index is a feature whose slot holds the value (the writers check).
    bool Valid(const TrelmXRInputDeviceDefinition& device, int32_t index)
    {
        // The default of -1 fails the first test, an index past the feature list the second.
        return index >= 0 && uint32_t(index) < device.GetFeatureCount();
    }
}

// Held by pointer, because the registry is given the address of device and that must not move when
// the list grows or shrinks. The groups table has no initial value, so FindIndices has to run
// before WriteNode reads it.
struct VRInputSubsystem::Record
{
    uint32_t deviceId = 0;
    TrelmXRInputDeviceDefinition device;
    bool updated = false;
    int32_t groups[kGroupCount][kQuantityCount];
    int32_t trackingStateIndex = -1;
    int32_t isTrackedIndex = -1;

    // Finds features by usage instead of position, so it also serves devices that a plug-in
    // described with features in its own order. Running once per record keeps string lookups out
    // of the frame updates.
    void FindIndices()
    {
        char usage[64];
        for (int g = 0; g < kGroupCount; ++g)
            for (int q = 0; q < kQuantityCount; ++q)
            {
                snprintf(usage, sizeof(usage), "%s%s", kGroupUsagePrefixes[g], kQuantityNames[q]);
                groups[g][q] = int32_t(device.FindFeatureByUsage(usage));
            }
        trackingStateIndex = int32_t(device.FindFeatureByUsage("TrackingState"));
        isTrackedIndex = int32_t(device.FindFeatureByUsage("IsTracked"));
    }
};

VRInputSubsystem& VRInputSubsystem::Get()
{
    if (s_Subsystem == nullptr)
        s_Subsystem = TRELM_NEW(VRInputSubsystem, kMemVR)();
    return *s_Subsystem;
}

VRInputSubsystem* VRInputSubsystem::GetIfCreated()
{
    return s_Subsystem;
}

void VRInputSubsystem::Destroy()
{
    // The global is cleared before the delete: the destructor runs Shutdown, which may call
    // listeners, and GetIfCreated then gives them null instead of an object half torn down.
    VRInputSubsystem* subsystem = s_Subsystem;
    s_Subsystem = nullptr;
    TRELM_DELETE(subsystem, kMemVR);
}

VRInputSubsystem::VRInputSubsystem()
    : devices(kMemVR)
{
}

VRInputSubsystem::~VRInputSubsystem()
{
    Shutdown();
}

// Matches the plug-in's 32-bit ID alone. UpdateControllers also compares names, so the list can
// hold two records with one ID; the first in the list is found here.
VRInputSubsystem::Record* VRInputSubsystem::FindRecord(uint32_t deviceId) const
{
    for (Record* record : devices)
        if (record->deviceId == deviceId)
            return record;
    return nullptr;
}

// Listeners run inside this call and may shut the subsystem down, which deletes the records still
// in the list. Callers that go on with such a record compare m_Shutdowns first.
void VRInputSubsystem::Announce(Record& record, bool isConnected)
{
    XRInputDeviceRegistry& registry = XRInputDeviceRegistry::Get();
    if (isConnected)
        registry.DeviceConnected(&record.device);
    else
        registry.DeviceDisconnected(&record.device);
}

void VRInputSubsystem::SyncConnection()
{
    const bool active = XRInputDeviceRegistry::Get().legacyInputEnabled;
    if (active == connected)
        return;
    // Stored before the announcements, so a nested call sees no further change and a shutdown from
    // a listener decides by the new state whether to send disconnects.
    connected = active;
    // By index: a listener's shutdown empties the list.
    const uint32_t shutdowns = m_Shutdowns;
    for (size_t i = 0; i < devices.size() && m_Shutdowns == shutdowns; ++i)
        Announce(*devices[i], active);
}

// Builds the feature list from the first source that applies: the plug-in's own description, the
// axes and buttons present in a controller record, the fixed headset set, or the plain node set.
// The new record is in the list but not yet announced; that is left to the caller. Null means the
// plug-in shut the subsystem down while describing the device.
VRInputSubsystem::Record* VRInputSubsystem::AddRecord(uint32_t deviceId, const char* name, DefaultFeatures features, const VRControllerState* controller)
{
    Record* record = TRELM_NEW(Record, kMemVR)();
    record->deviceId = deviceId;
    TrelmXRInputDeviceDefinition& device = record->device;
    // The subsystem's ID fills the high half and the plug-in's ID the low half: subsystem 3 with
    // device 5 gives 0x0000000300000005. Setup registers before it adds a record so that the high
    // half is known here.
    device.deviceId = (uint64_t(uint32_t(subsystemId)) << 32) | deviceId;
    if (context != nullptr && context->describeInputDevice != nullptr)
    {
        const uint32_t shutdowns = m_Shutdowns;
        context->describeInputDevice(deviceId, &device);
        // The plug-in shut its device down: the record would outlive it in the emptied list.
        if (m_Shutdowns != shutdowns)
        {
            TRELM_DELETE(record, kMemVR);
            return nullptr;
        }
    }
    else if (controller != nullptr)
    {
        device.SetName(name);
        char feature[16];
        // Absent axes get no feature, but the names keep the original numbers: with axes 0 and 3
        // present the features are "Axis0" and "Axis3". WriteController fills features by
        // position, so axes must come first, then buttons, and the tracking features after both.
        for (int i = 0; i < VRControllerState::kAxisCount; ++i)
            if (controller->axes[i] < VRControllerState::kNoAxis)
            {
                snprintf(feature, sizeof(feature), "Axis%d", i);
                device.AddFeature(feature, kTrelmXRInputFeatureTypeAxis1D);
            }
        for (int i = 0; i < VRControllerState::kButtonCount; ++i)
            if (controller->buttons[i] != VRControllerState::kNoButton)
            {
                snprintf(feature, sizeof(feature), "Button%d", i);
                device.AddFeature(feature, kTrelmXRInputFeatureTypeBinary);
            }
        AddGroup(device, nullptr, "Device");
        AddTrackingState(device);
    }
    else if (features == kHMDFeatures)
    {
        device.SetName("HMD");
        device.SetRole(kTrelmXRInputDeviceRoleGeneric);
        AddTrackingState(device);
        AddGroup(device, "Device", "Device");
        AddGroup(device, "LeftEye", "LeftEye");
        AddGroup(device, "RightEye", "RightEye");
        AddGroup(device, "CenterEye", "CenterEye");
    }
    else
    {
        device.SetName(name);
        AddTrackingState(device);
        AddGroup(device, "Device", "Device");
    }
    // The state is built once the feature list is complete, and the indices are looked up for that
    // same list; features added later would be missing from both.
    device.state.Build(device);
    record->FindIndices();
    devices.push_back(record);
    return record;
}

void VRInputSubsystem::Setup(const VRDeviceDefinition*, const VRDeviceContext* deviceContext, HapticChannelMap* deviceHaptics)
{
    context = deviceContext;
    haptics = deviceHaptics;
    // A repeated Setup without a Shutdown between keeps the ID it has.
    if (subsystemId < 0)
        subsystemId = int32_t(XRInputDeviceRegistry::Get().RegisterSubsystem(this));
    // Brings connected up to date and announces records that already exist; the headset's record,
    // if new, is announced separately below.
    SyncConnection();
    const uint32_t hmd = context != nullptr ? context->hmdDeviceId : 0;
    // Without a context the headset takes ID 0. A record with this ID that is already there is
    // kept, so a repeated Setup adds no second headset.
    Record* record = FindRecord(hmd);
    if (record != nullptr)
        return;
    record = AddRecord(hmd, "HMD", kHMDFeatures, nullptr);
    if (record != nullptr && connected)
        Announce(*record, true);
}

void VRInputSubsystem::Shutdown()
{
    // Counted before anything is freed, so a step further up the call stack can tell that its
    // record pointers are dead.
    ++m_Shutdowns;
    // Both belong to the caller of Setup, which may be about to delete them, so they are dropped
    // before listeners run.
    context = nullptr;
    haptics = nullptr;
    // A node pass the device left without its controller pass must not prune the next device's.
    pruneDue = false;
    // Taken out first: a listener of a disconnect finds the list already empty.
    dynamic_array<Record*> leaving(kMemVR);
    leaving.swap(devices);
    for (Record* record : leaving)
    {
        // The disconnect goes out while the device still exists, since the registry is handed its
        // address; the record is deleted right after.
        if (connected)
            Announce(*record, false);
        TRELM_DELETE(record, kMemVR);
    }
    // GetIfCreated avoids creating a registry just to leave it.
    if (subsystemId >= 0)
        if (XRInputDeviceRegistry* registry = XRInputDeviceRegistry::GetIfCreated())
            registry->UnregisterSubsystem(uint32_t(subsystemId));
    // Makes a second Shutdown harmless, such as the one from the destructor, and lets the next
    // Setup register again.
    subsystemId = -1;
}

void VRInputSubsystem::WriteNode(Record& record, const VRNodeState& state)
{
    // Eye nodes write to their own group. Types 3 to 8 share the device group, and a type outside
    // 0 to 8 is ignored.
    int group;
    switch (state.nodeType)
    {
        case kVRNodeLeftEye: group = kLeftEyeGroup; break;
        case kVRNodeRightEye: group = kRightEyeGroup; break;
        case kVRNodeCenterEye: group = kCenterEyeGroup; break;
        default:
            if (state.nodeType < kVRNodeHead || state.nodeType > 8)
                return;
            group = kDeviceGroup;
            break;
    }
    TrelmXRInputDeviceDefinition& device = record.device;
    XRInputDeviceState& values = device.state;
    // The rotation slot is null because it has four components and takes its own branch in the
    // loop.
    const float* vectors[kQuantityCount] = {state.position, nullptr, state.velocity, state.angularVelocity, state.acceleration, state.angularAcceleration};
    for (int q = 0; q < kQuantityCount; ++q)
    {
        const int32_t index = record.groups[group][q];
        // Fields the plug-in did not report keep their last value. With availableFields 3,
        // position and rotation are written and the four rates are left alone.
        if ((state.availableFields & (1u << q)) == 0 || !Valid(device, index))
            continue;
        if (q == kRotation)
            values.SetRotationValue(uint32_t(index), state.rotation[0], state.rotation[1], state.rotation[2], state.rotation[3]);
        else
            values.SetAxis3DValue(uint32_t(index), vectors[q][0], vectors[q][1], vectors[q][2]);
    }
    // Eye entries leave the tracking features alone, so an eye that shares its record with the
    // head does not overwrite the head's state. TrackingState takes the availableFields bits as
    // they are.
    if (group == kDeviceGroup)
    {
        if (Valid(device, record.isTrackedIndex))
            values.SetBinaryValue(uint32_t(record.isTrackedIndex), state.tracked != 0);
        if (Valid(device, record.trackingStateIndex))
            values.SetDiscreteStateValue(uint32_t(record.trackingStateIndex), state.availableFields);
    }
}

// Returns at once after a shutdown: the records are gone, and the states may lie in a table that
// was destroyed along with the device.
void VRInputSubsystem::UpdateNodes(const VRNodeState* states, uint32_t count)
{
    const uint32_t shutdowns = m_Shutdowns;
    for (uint32_t i = 0; states != nullptr && i < count; ++i)
    {
        const VRNodeState& state = states[i];
        if (state.nodeType == kVRNodeEmpty)
            continue;
        Record* record = FindRecord(state.uniqueID);
        if (record == nullptr)
        {
            // One byte longer than the field, since a name may use all 64 bytes without a
            // terminator.
            char name[sizeof(state.name) + 1];
            memcpy(name, state.name, sizeof(state.name));
            name[sizeof(state.name)] = 0;
            record = AddRecord(state.uniqueID, name, kNodeFeatures, nullptr);
            if (record == nullptr)
                return;
            // Haptics learn of the device before the connect is announced, so a listener that
            // sends a haptic command straight away finds it initialized.
            if (haptics != nullptr)
                haptics->InitDevice(state.uniqueID);
            // The plug-in's capability call may have shut the subsystem down, records and all.
            if (m_Shutdowns != shutdowns)
                return;
            Announce(*record, true);
            if (m_Shutdowns != shutdowns)
                return;
        }
        WriteNode(*record, state);
        // Marks the record as seen; the prune in UpdateControllers keeps it and clears the mark.
        record->updated = true;
    }
    // Reached after a full pass alone, so an interrupted one does not lead to a prune.
    pruneDue = true;
}

// Lines up the controller's present axes and buttons with the device's features in order, through
// one cursor that the buttons take over where the axes stopped. If the features are an Axis2D and
// an Axis1D and axes 0, 1 and 3 are present, the first takes axes 0 and 1 and the second takes
// axis 3.
void VRInputSubsystem::WriteController(Record& record, const VRControllerState& controller)
{
    TrelmXRInputDeviceDefinition& device = record.device;
    XRInputDeviceState& values = device.state;
    const uint32_t count = device.GetFeatureCount();
    uint32_t cursor = 0;
    auto skipCustom = [&] {
        while (cursor < count && device.GetFeatureType(cursor) == kTrelmXRInputFeatureTypeCustom)
            ++cursor;
    };
    for (int i = 0; i < VRControllerState::kAxisCount; ++i)
    {
        // Written as a negated comparison so that a NaN counts as absent, as it does in AddRecord.
        if (!(controller.axes[i] < VRControllerState::kNoAxis))
            continue;
        skipCustom();
        if (cursor >= count)
            break;
        // The axes a two- or three-component feature takes are the next existing ones.
        auto nextAxis = [&](int& at) {
            // Advances the caller's loop index through the reference, so an axis used as y or z is
            // not visited again. When no axis is left, the component is 0.
            while (++at < VRControllerState::kAxisCount)
                if (controller.axes[at] < VRControllerState::kNoAxis)
                    return controller.axes[at];
            return 0.0f;
        };
        const int32_t type = device.GetFeatureType(cursor);
        if (type == kTrelmXRInputFeatureTypeAxis1D)
            values.SetAxis1DValue(cursor++, controller.axes[i]);
        else if (type == kTrelmXRInputFeatureTypeAxis2D)
        {
            const float x = controller.axes[i];
            const float y = nextAxis(i);
            values.SetAxis2DValue(cursor++, x, y);
        }
        else if (type == kTrelmXRInputFeatureTypeAxis3D)
        {
            const float x = controller.axes[i];
            const float y = nextAxis(i);
            const float z = nextAxis(i);
            values.SetAxis3DValue(cursor++, x, y, z);
        }
        // Any other feature keeps the cursor: the axis is dropped.
    }
    for (int i = 0; i < VRControllerState::kButtonCount; ++i)
    {
        // An absent button leaves the cursor in place, so the next present one takes the next
        // feature.
        if (controller.buttons[i] == VRControllerState::kNoButton)
            continue;
        skipCustom();
        if (cursor >= count)
            break;
        values.SetBinaryValue(cursor++, controller.buttons[i] != 0);
    }
    record.updated = true;
}

// Adds and writes controllers much as UpdateNodes does for nodes, then removes the records that
// neither pass touched. Without a completed node pass since the last prune nothing is removed,
// because node devices would all look stale.
void VRInputSubsystem::UpdateControllers(const VRControllerState* controllers, uint32_t count)
{
    const uint32_t shutdowns = m_Shutdowns;
    for (uint32_t i = 0; controllers != nullptr && i < count; ++i)
    {
        const VRControllerState& controller = controllers[i];
        if (controller.name[0] == 0)
            continue;
        char name[sizeof(controller.name) + 1];
        memcpy(name, controller.name, sizeof(controller.name));
        name[sizeof(controller.name)] = 0;
        Record* record = nullptr;
        // ID and name must both match, so an ID reused by a controller with another name gets a
        // record of its own.
        for (Record* candidate : devices)
            if (candidate->deviceId == controller.deviceId && strncmp(candidate->device.deviceName.c_str(), name, 128) == 0)
            {
                record = candidate;
                break;
            }
        if (record == nullptr)
        {
            // The controller argument takes precedence over kNodeFeatures in AddRecord, so the
            // features follow the axes and buttons of this first record.
            record = AddRecord(controller.deviceId, name, kNodeFeatures, &controller);
            if (record == nullptr)
                return;
            if (haptics != nullptr)
                haptics->InitDevice(controller.deviceId);
            if (m_Shutdowns != shutdowns)
                return;
            Announce(*record, true);
            if (m_Shutdowns != shutdowns)
                return;
        }
        WriteController(*record, controller);
    }
    if (!pruneDue)
        return;
    pruneDue = false;
    // A record marked in this round loses its mark and stays. If the next round does not mark it
    // again, that round's prune finds updated false and removes it.
    for (size_t i = 0; i < devices.size();)
    {
        Record* record = devices[i];
        if (record->updated)
        {
            record->updated = false;
            ++i;
            continue;
        }
        // Taken out of the list before the announcement, so a shutdown from a listener does not
        // delete it as well; it is freed here exactly once. The index stays, since the next record
        // has moved into its place.
        devices.erase(devices.begin() + i);
        if (connected)
            Announce(*record, false);
        TRELM_DELETE(record, kMemVR);
        if (m_Shutdowns != shutdowns)
            return;
    }
}

void VRInputSubsystem::Update(uint32_t)
{
    // Picks up a switch of legacyInputEnabled made since the last call and connects or disconnects
    // the known devices accordingly.
    SyncConnection();
}

// The command picks the payload layout, and size and pointer are checked before a byte is read.
// False means the command was refused or is unknown.
bool VRInputSubsystem::HandleDeviceCommand(uint32_t command, uint64_t deviceId, void* data, uint32_t size)
{
    const uint32_t id = XRInputPluginDeviceId(deviceId);
    if (command == kRecenter)
    {
        // Handled ahead of the haptics check, so recentering works without haptics. It counts as
        // handled even if the plug-in has no event callback, and it passes on the full 64-bit ID.
        if (context != nullptr && context->onEvent != nullptr)
            context->onEvent(kVREventRecenter, deviceId);
        return true;
    }
    if (haptics == nullptr)
        return false;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    // Copies the bytes because the payload need not be aligned. Neither reader checks bounds, so
    // the cases test the size first.
    auto read32 = [bytes](uint32_t offset) {
        uint32_t value;
        memcpy(&value, bytes + offset, 4);
        return value;
    };
    auto readFloat = [bytes](uint32_t offset) {
        float value;
        memcpy(&value, bytes + offset, 4);
        return value;
    };
    HapticCapabilities capabilities;
    switch (command)
    {
        case kHapticCapabilities:
            if (size != sizeof(HapticCapabilities) || bytes == nullptr || !haptics->GetCapabilities(id, capabilities))
                return false;
            memcpy(bytes, &capabilities, sizeof(capabilities));
            return true;
        case kHapticImpulse:
            if (size != 12 || bytes == nullptr)
                return false;
            // The payload is the channel at offset 0 and two floats at 4 and 8. On a device
            // without impulse support nothing is sent, but the command still counts as handled.
            if (haptics->GetCapabilities(id, capabilities) && capabilities.supportsImpulse != 0)
                haptics->SendImpulse(id, int32_t(read32(0)), readFloat(4), readFloat(8));
            return true;
        case kHapticState:
        {
            if (size != 12 || bytes == nullptr)
                return false;
            // The same 12 bytes carry the question and the answer: the channel is read from offset
            // 0, and length and position are written back at 4 and 8. On failure the payload stays
            // as it was.
            uint32_t length = 0, position = 0;
            if (!haptics->GetChannelState(id, int32_t(read32(0)), length, position))
                return false;
            memcpy(bytes + 4, &length, 4);
            memcpy(bytes + 8, &position, 4);
            return true;
        }
        case kHapticStop:
            haptics->Stop(id);
            return true;
        case kHapticBuffer:
        {
            if (size != kHapticBufferPayload || bytes == nullptr)
                return false;
            // The channel sits at offset 0 and the sample count at 4; the samples start at
            // kHapticBufferSamplesOffset.
            const uint32_t samples = read32(4);
            // The count comes from the command's sender: never past the payload's samples.
            if (samples == 0 || samples > size - kHapticBufferSamplesOffset)
                return false;
            if (!haptics->GetCapabilities(id, capabilities) || capabilities.supportsBuffer == 0)
                return false;
            return haptics->SendBuffer(id, int32_t(read32(0)), bytes + kHapticBufferSamplesOffset, samples);
        }
        default:
            return false;
    }
}

TrelmXRInputDeviceDefinition* VRInputSubsystem::GetDeviceByHandle(uint64_t deviceId)
{
    return GetDevice(XRInputPluginDeviceId(deviceId));
}

dynamic_array<uint64_t> VRInputSubsystem::GetDeviceIds() const
{
    // Lists the plug-in's 32-bit IDs without the subsystem half, which is the form GetDevice
    // takes; GetDeviceByHandle reduces a full ID to it first.
    dynamic_array<uint64_t> ids(kMemVR);
    for (const Record* record : devices)
        ids.push_back(uint64_t(record->deviceId));
    return ids;
}

// The pointer leads into the record, so it is good until the device is pruned or the subsystem
// shuts down.
TrelmXRInputDeviceDefinition* VRInputSubsystem::GetDevice(uint32_t id)
{
    Record* record = FindRecord(id);
    return record != nullptr ? &record->device : nullptr;
}
