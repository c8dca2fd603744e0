#pragma once
// What the XR script tests hear: a script class whose static handlers record the events they
// get, and subsystem kinds of the tests ("cameras", "sessions") whose instances the script
// camera and session classes mirror. A handler may run a test's action once from inside.
#include "Modules/XR/XRLifecycle.h"
#include "Scripts/Engine/VR/XRDevice.h"
#include "Scripts/Engine/XR/InputTracking.h"
#include "Scripts/Engine/XR/XRSubsystemKinds.h"

#include <functional>
#include <string>
#include <vector>

namespace XRScriptTest
{
struct Heard
{
    std::vector<std::string> events; // "reloadStarted", "TrackingEventA", "FrameReceived" ...
    TrelmEngine::XR::XRNodeState node{};
    Tarnix::Object* subsystem = nullptr;
    int32_t state = 0;
    std::string deviceName;
    std::function<void()> action; // run once, in the next handler called
};
Heard& GetHeard();

// Delegates over the recording handlers.
Tarnix::Action* ReloadStartedHandler();
Tarnix::Action* ReloadCompletedHandler();
TrelmEngine::XR::InputTracking::Handler* TrackingHandler(const char* event);
TrelmEngine::Experimental::XR::XRCameraSubsystem::Handler* FrameHandler();
TrelmEngine::Experimental::XR::XRSessionSubsystem::Handler* SessionHandler();
TrelmEngine::XR::XRDevice::Handler* DeviceLoadedHandler();

// The kinds, into the subsystem manager.
void RegisterTestKinds();
// A provider whose four callbacks succeed.
XRLifecycleProvider SucceedingProvider();
}
