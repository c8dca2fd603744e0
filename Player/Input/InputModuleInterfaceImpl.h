/*
 * Declares the object that the input module publishes in the IInput slot; it adds no data members,
 * so devices and queued events live in NativeInputSystem and not in an instance.
 */
#pragma once
// The input module's IInput: each operation forwards to NativeInputSystem.

#include "Runtime/Interfaces/IInput.h"

class InputModuleInterfaceImpl final : public IInput
{
public:
    void Initialize() override;
    void Shutdown() override;
    void QueueDeviceConfigurationChanged(int32_t deviceId, double time) override;
    double GetCurrentTime() override;
    void Unused(uint32_t value) override;
    // The result is the native queue's own: false means that the event was not accepted.
    bool QueueEvent(void* event) override;
    bool QueueIntEvent(uint32_t type, int32_t deviceId, int32_t value, double time) override;
    void RemoveDevice(int32_t deviceId, double time) override;
    // The returned id is what the queueing and removal calls take as deviceId.
    int32_t RegisterDeviceFromFields(const char* interfaceName, const char* type, const char* product, const char* manufacturer,
                                     const char* serial, const char* version) override;
    int32_t RegisterDevice(const char* description) override;
    int32_t RegisterDeviceFromFieldsWithCapabilities(const char* interfaceName, const char* type, const char* product,
                                                     const char* manufacturer, const char* serial, const char* version,
                                                     const char* capabilities) override;
};

