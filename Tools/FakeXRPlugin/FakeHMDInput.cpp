/*
 * Fills the input entries of a legacy VR device context and answers the calls made through them
 * from state shared across the file. Attach comes first: it stores the trace and input interfaces,
 * restarts the frame count and hands over the callbacks. OnEvent then moves the frame count, and
 * the node and controller callbacks work out their values from it at the moment they are called.
 * The describe callback names each known device's features through the input interface. A second
 * Attach takes the state over from the first.
 */
#include "Tools/FakeXRPlugin/FakeHMDInput.h"

#include "Modules/VR/VRDeviceRecords.h"
#include "Modules/VR/VRInputRecords.h"
#include "Modules/XR/Subsystems/Input/XRInputInterface.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Tools/FakeXRPlugin/FakeHMDHeadPath.h"

#include <cstring>

namespace
{
    const char* const kControllerName = "FakeHMD Controller - Right";
    constexpr float kEyeHeight = 1.6f;
    constexpr float kHalfEyeDistance = 0.032f;

    // The XR input interface's feature types.
    enum : int32_t
    {
        kBinary = 1,
        kDiscreteStates = 2,
        kAxis1D = 3,
        kAxis2D = 4,
        kAxis3D = 5,
        kRotation = 6,
    };

    const XRInputInterface* s_Input = nullptr;
    const XRTraceInterface* s_Trace = nullptr;
    // The frame under way, as the device's frame events count it.
    uint64_t s_Frame = 0;
    // Keeps the trigger's trace line to one print per Attach, however often the controller states
    // are read.
    bool s_TriggerTold = false;
    // The headset follows its head path (FakeHMDHeadPath.h); else it stands still.
    bool s_Moving = false;

    void SetNode(VRNodeState& state, const char* name, uint32_t device, int32_t type, float x, float y, float z)
    {
        // Zeroing first also terminates the name, because strncpy below never writes the field's
        // last byte.
        memset(&state, 0, sizeof(state));
        strncpy(state.name, name, sizeof(state.name) - 1);
        state.uniqueID = device;
        state.nodeType = type;
        state.availableFields = kVRNodePosition | kVRNodeRotation;
        state.position[0] = x;
        state.position[1] = y;
        state.position[2] = z;
        // With x, y and z zeroed above, w = 1 makes this the identity rotation.
        state.rotation[3] = 1.0f;
        state.tracked = 1;
    }

    void GetNodeStates(VRNodeState* states, uint32_t count)
    {
        if (states == nullptr)
            return;
        // Built in full on the stack, so that a caller asking for fewer than five nodes still gets
        // the right first ones.
        VRNodeState nodes[5];
        SetNode(nodes[0], "Left Eye", FakeHMDInput::kHMDDevice, kVRNodeLeftEye, -kHalfEyeDistance, kEyeHeight, 0.0f);
        SetNode(nodes[1], "Right Eye", FakeHMDInput::kHMDDevice, kVRNodeRightEye, kHalfEyeDistance, kEyeHeight, 0.0f);
        SetNode(nodes[2], "Center Eye", FakeHMDInput::kHMDDevice, kVRNodeCenterEye, 0.0f, kEyeHeight, 0.0f);
        SetNode(nodes[3], "Head", FakeHMDInput::kHMDDevice, kVRNodeHead, 0.0f, kEyeHeight, 0.0f);
        SetNode(nodes[4], kControllerName, FakeHMDInput::kControllerDevice, kVRNodeRightHand, 0.2f, 1.0f, -0.3f);
        if (s_Moving)
            for (int node = 0; node < 4; ++node)
            {
                // The node index doubles as the eye argument: 0 is left, 1 is right, and 2 and 3
                // both fall to the centre eye. The order of the first four nodes must therefore
                // stay as it is. The controller, node 4, is outside the loop and keeps its fixed
                // place.
                const FakeHMDHeadPath::Pose pose = FakeHMDHeadPath::At(s_Frame, node);
                memcpy(nodes[node].position, pose.position, sizeof(pose.position));
                memcpy(nodes[node].rotation, pose.rotation, sizeof(pose.rotation));
            }
        // Stops at the smaller of count and five; entries after the fifth are left as the caller
        // passed them.
        for (uint32_t i = 0; i < count && i < sizeof(nodes) / sizeof(nodes[0]); ++i)
            states[i] = nodes[i];
    }

    void GetControllerStates(VRControllerState* controllers, uint32_t count)
    {
        if (controllers == nullptr || count == 0)
            return;
        // Frame 9 still gives 0 and frame 10 gives 0.5, which then holds until the frame count
        // restarts.
        const bool risen = s_Frame >= FakeHMDInput::kTriggerFrame;
        if (risen && !s_TriggerTold && s_Trace != nullptr)
            s_Trace->Trace(3, "FakeHMD trigger %.1f on frame %llu\n", double(FakeHMDInput::kTriggerValue), static_cast<unsigned long long>(s_Frame));
        // Latched even when there is no trace to print to. A restart of rendering puts the trigger
        // back to 0 but does not clear this, so the second rise is not printed.
        s_TriggerTold |= risen;
        // Only the first record is filled, whatever the count.
        VRControllerState& controller = controllers[0];
        strncpy(controller.name, kControllerName, sizeof(controller.name) - 1);
        controller.deviceId = FakeHMDInput::kControllerDevice;
        // The trigger, then the stick's two axes; the one button.
        controller.axes[0] = risen ? FakeHMDInput::kTriggerValue : 0.0f;
        controller.axes[1] = 0.0f;
        controller.axes[2] = 0.0f;
        controller.buttons[0] = 0;
    }

    void AddFeature(TrelmXRInputDeviceDefinition* definition, const char* name, int32_t type, const char* usage)
    {
        s_Input->AddFeatureWithUsage(definition, name, type, usage);
    }

    // The controller's features in the order its axes and buttons fill them: the trigger, the
    // stick, the button; then what its node writes.
    void DescribeController(TrelmXRInputDeviceDefinition* definition)
    {
        s_Input->SetName(definition, kControllerName);
        s_Input->SetSerialNumber(definition, "fakehmd-right-1");
        s_Input->SetRole(definition, 3);
        AddFeature(definition, "Trigger", kAxis1D, "Trigger");
        // This one feature stands for two values, axes[1] and axes[2] of the controller state, so
        // an axis feature added before it would shift both.
        AddFeature(definition, "Primary2DAxis", kAxis2D, "Primary2DAxis");
        AddFeature(definition, "PrimaryButton", kBinary, "PrimaryButton");
        AddFeature(definition, "Position", kAxis3D, "DevicePosition");
        AddFeature(definition, "Rotation", kRotation, "DeviceRotation");
        AddFeature(definition, "TrackingState", kDiscreteStates, "TrackingState");
        AddFeature(definition, "IsTracked", kBinary, "IsTracked");
    }

    void DescribeHMD(TrelmXRInputDeviceDefinition* definition)
    {
        s_Input->SetName(definition, "FakeHMD");
        s_Input->SetSerialNumber(definition, "fakehmd-1");
        s_Input->SetRole(definition, 1);
        AddFeature(definition, "TrackingState", kDiscreteStates, "TrackingState");
        AddFeature(definition, "IsTracked", kBinary, "IsTracked");
        AddFeature(definition, "Device - Position", kAxis3D, "DevicePosition");
        AddFeature(definition, "Device - Rotation", kRotation, "DeviceRotation");
        AddFeature(definition, "LeftEye - Position", kAxis3D, "LeftEyePosition");
        AddFeature(definition, "LeftEye - Rotation", kRotation, "LeftEyeRotation");
        AddFeature(definition, "RightEye - Position", kAxis3D, "RightEyePosition");
        AddFeature(definition, "RightEye - Rotation", kRotation, "RightEyeRotation");
        AddFeature(definition, "CenterEye - Position", kAxis3D, "CenterEyePosition");
        AddFeature(definition, "CenterEye - Rotation", kRotation, "CenterEyeRotation");
    }

    void DescribeInputDevice(uint32_t deviceId, TrelmXRInputDeviceDefinition* definition)
    {
        if (s_Input == nullptr || definition == nullptr)
            return;
        // Set before the id is looked at, so an id that is neither device gets a manufacturer and
        // nothing else.
        s_Input->SetManufacturer(definition, "FakeXR");
        if (deviceId == FakeHMDInput::kHMDDevice)
            DescribeHMD(definition);
        else if (deviceId == FakeHMDInput::kControllerDevice)
            DescribeController(definition);
    }
}

namespace FakeHMDInput
{
void Attach(VRDeviceContext* context, const PluginInterfaceRegistryTable* registry, const XRTraceInterface* trace, bool moving)
{
    s_Trace = trace;
    s_Frame = 0;
    s_Moving = moving;
    s_TriggerTold = false;
    // A null registry gives a null interface, and the choice of describeInputDevice below rests on
    // that.
    s_Input = registry != nullptr ? static_cast<const XRInputInterface*>(registry->LookUpInterfaceByHalves(kXRInputInterfaceGUID.high, kXRInputInterfaceGUID.low))
                                  : nullptr;
    context->hmdDeviceId = kHMDDevice;
    context->getNodeStates = &GetNodeStates;
    context->getControllerStates = &GetControllerStates;
    // Without the interface the engine's default feature tables apply.
    context->describeInputDevice = s_Input != nullptr ? &DescribeInputDevice : nullptr;
}

// After a present, data is taken as the number of the frame just shown, so the count moves on to
// the next: data 9 gives frame 10, where the trigger rises. Events other than these two leave the
// count alone.
void OnEvent(int32_t event, uint64_t data)
{
    if (event == kVREventStartRendering)
        s_Frame = 0;
    else if (event == kVREventPostPresent)
        s_Frame = data + 1;
}
}
