/*
 * Adapts the IInput virtual interface to the free functions of NativeInputSystem. Arguments and
 * results pass through unchanged; the few methods that differ from their target fill in an event
 * type or leave out an optional argument.
 */
#include "Player/Input/InputModuleInterfaceImpl.h"

#include "Player/Input/InputEventHeader.h"
#include "Player/Input/NativeInputSystem.h"

void InputModuleInterfaceImpl::Initialize() { NativeInputSystem::Initialize(); }
void InputModuleInterfaceImpl::Shutdown() { NativeInputSystem::Shutdown(); }

void InputModuleInterfaceImpl::QueueDeviceConfigurationChanged(int32_t deviceId, double time)
{
    // The type is fixed here, so callers give only device and time; 'DCFG' packs to 0x44434647,
    // first character in the highest byte.
    NativeInputSystem::QueueDeviceEvent(kInputEventDeviceConfigurationChanged, deviceId, time);
}

double InputModuleInterfaceImpl::GetCurrentTime() { return NativeInputSystem::GetHighPrecisionTime(); }
// The one operation that reaches nothing in NativeInputSystem; its argument is ignored.
void InputModuleInterfaceImpl::Unused(uint32_t) {}
// No length is passed: the record has to start with an InputEventHeader, whose sizeInBytes covers
// the whole event.
bool InputModuleInterfaceImpl::QueueEvent(void* event) { return NativeInputSystem::QueueEvent(event); }

bool InputModuleInterfaceImpl::QueueIntEvent(uint32_t type, int32_t deviceId, int32_t value, double time)
{
    return NativeInputSystem::QueueIntEvent(type, deviceId, value, time);
}

void InputModuleInterfaceImpl::RemoveDevice(int32_t deviceId, double time) { NativeInputSystem::RemoveDevice(deviceId, time); }

int32_t InputModuleInterfaceImpl::RegisterDeviceFromFields(const char* interfaceName, const char* type, const char* product, const char* manufacturer,
                                                           const char* serial, const char* version)
{
    // Leaves the capabilities argument out, so the native function's default applies.
    return NativeInputSystem::RegisterDeviceFromFields(interfaceName, type, product, manufacturer, serial, version);
}

// Only the description is passed on; a device that wants to be polled is registered with a
// callbacks object as well, which this interface has no parameter for.
int32_t InputModuleInterfaceImpl::RegisterDevice(const char* description) { return NativeInputSystem::RegisterDevice(description); }

int32_t InputModuleInterfaceImpl::RegisterDeviceFromFieldsWithCapabilities(const char* interfaceName, const char* type, const char* product,
                                                                           const char* manufacturer, const char* serial, const char* version,
                                                                           const char* capabilities)
{
    // Same native function as the plain variant, with the capabilities text added as seventh
    // argument.
    return NativeInputSystem::RegisterDeviceFromFields(interfaceName, type, product, manufacturer, serial, version, capabilities);
}
