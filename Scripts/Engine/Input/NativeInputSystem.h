#pragma once
// TrelmEngineInternal.Input.NativeInputSystem, in "TrelmEngine.InputModule.dll": the script end
// of the native input event system. The engine calls its four statics every input update; each
// forwards to a handler script code installed in a static field, or falls back: nothing before
// an update or for a new device, the queued events discarded, the engine's own decision whether
// an update runs. Its type initialiser tells the engine no device listener exists. Main thread.
#include "Platform/Tarnix/Delegate.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngineInternal
{
namespace Input
{
// The kind of an input update, as bits; passed through unchanged.
enum class NativeInputUpdateType : int32_t
{
};
TARNIX_ENUM(NativeInputUpdateType)

class NativeInputSystem : public Tarnix::Object
{
    TARNIX_CLASS(NativeInputSystem, Tarnix::Object)
public:
    // void(NativeInputUpdateType updateType, IntPtr eventBuffer)
    class InputUpdateCallback : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(InputUpdateCallback, Tarnix::MulticastDelegate)
    };
    // void(NativeInputUpdateType updateType)
    class BeforeUpdateCallback : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(BeforeUpdateCallback, Tarnix::MulticastDelegate)
    };
    // bool(NativeInputUpdateType updateType)
    class ShouldRunUpdateCallback : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(ShouldRunUpdateCallback, Tarnix::MulticastDelegate)
    };
    // void(int deviceId, string description)
    class DeviceDiscoveredCallback : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(DeviceDiscoveredCallback, Tarnix::MulticastDelegate)
    };

    static void NotifyBeforeUpdate(NativeInputUpdateType updateType);
    // Without a handler the buffer's event count, then its size, become 0 (a null buffer raises
    // NullReferenceException).
    static void NotifyUpdate(NativeInputUpdateType updateType, void* eventBuffer);
    static void NotifyDeviceDiscovered(int32_t deviceId, Tarnix::String* description);
    static void ShouldRunUpdate(NativeInputUpdateType updateType, bool& result);
    // The hasDeviceDiscoveredCallback property: script code that installed s_OnDeviceDiscovered
    // tells the engine so, and hears the devices registered meanwhile at the next update.
    static void SetHasDeviceDiscoveredCallback(bool value);

    static void Cctor();

    static inline InputUpdateCallback* s_OnUpdate = nullptr;
    static inline BeforeUpdateCallback* s_OnBeforeUpdate = nullptr;
    static inline ShouldRunUpdateCallback* s_OnShouldRunUpdate = nullptr;
    static inline DeviceDiscoveredCallback* s_OnDeviceDiscovered = nullptr;
};

void RegisterInputModule(Tarnix::Image* module);
} // namespace Input
} // namespace TrelmEngineInternal
