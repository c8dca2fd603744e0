#pragma once
// "TrelmEngine.VRModule.dll": TrelmEngine.XR.XRDevice, whose DeviceLoaded event the VR module
// raises with the loaded device's name, and TrelmEngine.XR.XRSettings with the enabled state of
// XR rendering. Main thread.
#include "Platform/Tarnix/Action.h"

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine::XR
{
class XRDevice : public Tarnix::Object
{
    TARNIX_CLASS(XRDevice, Tarnix::Object)
public:
    typedef Tarnix::ActionOf<Tarnix::String*> Handler;
    static void Cctor();
    static void AddDeviceLoaded(Handler* handler);
    static void RemoveDeviceLoaded(Handler* handler);
    // The VR module's entry: raises DeviceLoaded, nothing without a handler.
    static void InvokeDeviceLoaded(Tarnix::String* loadedDeviceName);

    static Handler* s_DeviceLoaded;
};

class XRSettings : public Tarnix::Object
{
    TARNIX_CLASS(XRSettings, Tarnix::Object)
public:
    // False without a VR device, else the device's enabled state.
    static bool GetEnabled();
};

void RegisterVRModule(Tarnix::Image* module);
} // namespace TrelmEngine::XR
