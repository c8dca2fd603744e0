#include "Scripts/Engine/VR/XRDevice.h"

#include "Platform/Tarnix/ActionImpl.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine::XR
{
namespace
{
Tarnix::InternalCallSite<bool()> s_GetEnabled("TrelmEngine.XR.XRSettings::get_enabled()");
} // namespace

XRDevice::Handler* XRDevice::s_DeviceLoaded = nullptr;

void XRDevice::Cctor()
{
    s_DeviceLoaded = nullptr;
}

// The type initialiser first: it would clear a handler added before it ran.
void XRDevice::AddDeviceLoaded(Handler* handler)
{
    StaticClass()->EnsureInitialized();
    AddEventHandler(s_DeviceLoaded, handler);
}

void XRDevice::RemoveDeviceLoaded(Handler* handler)
{
    StaticClass()->EnsureInitialized();
    RemoveEventHandler(s_DeviceLoaded, handler);
}

void XRDevice::InvokeDeviceLoaded(Tarnix::String* loadedDeviceName)
{
    StaticClass()->EnsureInitialized();
    if (Handler* handler = ReadEventHandler(s_DeviceLoaded))
        handler->Invoke(loadedDeviceName);
}

bool XRSettings::GetEnabled()
{
    return s_GetEnabled();
}

void RegisterVRModule(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    XRDevice::Handler::StaticClass();
    ClassBuilder<XRDevice>(module, "TrelmEngine.XR", "XRDevice", kStaticClass)
        .StaticField("DeviceLoaded", &XRDevice::s_DeviceLoaded, kPrivateStatic)
        .Method("add_DeviceLoaded", &XRDevice::AddDeviceLoaded, kAccessor)
        .Method("remove_DeviceLoaded", &XRDevice::RemoveDeviceLoaded, kAccessor)
        .Method("InvokeDeviceLoaded", &XRDevice::InvokeDeviceLoaded, kInternal)
        .TypeInitializer<&XRDevice::Cctor>();
    ClassBuilder<XRSettings>(module, "TrelmEngine.XR", "XRSettings", kStaticClass)
        .Method("get_enabled", &XRSettings::GetEnabled, kAccessor);
}
} // namespace TrelmEngine::XR
