#pragma once
// Test images of "TrelmEngine.XRModule.dll" and "TrelmEngine.VRModule.dll": every entry of the
// XR table but Internal_SubsystemDescriptors.Internal_AddDescriptor and TrelmEngine.XR.Bone
// (the camera, depth, display, session, plane and reference-point subsystems and the subsystem manager
// with bodies that record their calls, InputTracking.InvokeTrackingEvent recording each event, the rest by name), and
// XRDevice.InvokeDeviceLoaded recording the name.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Tarnix
{
class Object;
}

namespace XRTest
{
struct Record
{
    bool raise = false;
    int calls = 0;
    Tarnix::Object* target = nullptr; // read right after the call
    void* native = nullptr;
    Tarnix::Object* managed = nullptr;
    void* planeAddress = nullptr;
    int32_t trackingState = 0;
    std::string deviceName;
    // XRDisplaySubsystem.InvokeDisplayFocusChanged: each call's argument.
    std::vector<bool> focusChanges;
    // InputTracking.InvokeTrackingEvent: "<type> <node> <id> <tracked>".
    std::vector<std::string> trackingEvents;
    // The subsystems' events in order: "frame", "cloud", "tracking 2",
    // "added <id> in <subsystem number> alignment <a>" (and "updated", "removed"),
    // "point <id> state <s> x <x> from <previous state> x <previous x> w <previous w>".
    std::vector<std::string> events;
    // Runs (once) inside the next recorded call, after it is recorded.
    std::function<void()> action;
};
Record& GetRecord();

// The managed camera subsystem class (slot 23).
Tarnix::Object* NewCameraSubsystem();

void RegisterXRTestImages();
}
