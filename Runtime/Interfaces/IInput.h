#pragma once
// IInput: the new input system's back end as other modules reach it (GetIInput; null when the
// input module is left out). Events are records that start with the 20-byte event header; device
// ids come from the registrations. Any thread.

#include <cstdint>

class IInput
{
public:
    virtual void Initialize() = 0;
    virtual void Shutdown() = 0;
    // A "DCFG" event for the device; time in seconds, negative for now.
    virtual void QueueDeviceConfigurationChanged(int32_t deviceId, double time) = 0;
    // Seconds on the clock of every event time.
    virtual double GetCurrentTime() = 0;
    // Kept for the slot order; it has no effect.
    virtual void Unused(uint32_t value) = 0;
    // The event's id is written into it. False when refused (see NativeInputSystem::QueueEvent).
    virtual bool QueueEvent(void* event) = 0;
    virtual bool QueueIntEvent(uint32_t type, int32_t deviceId, int32_t value, double time) = 0;
    virtual void RemoveDevice(int32_t deviceId, double time) = 0;
    // Device id, 0 on failure.
    virtual int32_t RegisterDeviceFromFields(const char* interfaceName, const char* type, const char* product, const char* manufacturer,
                                             const char* serial, const char* version) = 0;
    virtual int32_t RegisterDevice(const char* description) = 0;
    virtual int32_t RegisterDeviceFromFieldsWithCapabilities(const char* interfaceName, const char* type, const char* product,
                                                             const char* manufacturer, const char* serial, const char* version,
                                                             const char* capabilities) = 0;

protected:
    ~IInput() = default;
};
