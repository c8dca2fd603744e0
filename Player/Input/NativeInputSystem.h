#pragma once
// NativeInputSystem: the native side of the new input system. A process-wide registry of input
// devices, an event buffer that any thread may queue into (the main thread directly, others
// through a lock-free ring moved over at the next update), an optional polling thread, and the
// per-frame hand-over of the events to script code ("TrelmEngineInternal.Input.NativeInputSystem").
//
// Other names of these operations: Init is Initialize, RegisterDeviceFromStrings is
// RegisterDeviceFromFields, QueueTextEvent is QueueIntEvent.
//
//   Devices ........ RegisterDevice, RegisterDeviceFromFields, RemoveDevice, InputDeviceCallbacks
//   Events ......... QueueEvent, QueueDeviceEvent, QueueIntEvent, GetHighPrecisionTime
//   Frame .......... Update, ShouldUpdateFallback, NativeInputUpdateType
//   Life cycle ..... Initialize, Shutdown, StartPollingThread

#include <cstdint>

// What a device may supply when it registers. Called on the polling thread (OnPoll) or by the
// script side through the engine (IOCTL).
class InputDeviceCallbacks
{
public:
    // 1 handled, -1 not.
    virtual int64_t IOCTL(uint32_t code, void* buffer, int32_t bufferSize) = 0;
    // Called about 60 times a second on the polling thread while the device needs polling.
    virtual void OnPoll() {}
    virtual bool NeedsPolling() { return false; }
    virtual ~InputDeviceCallbacks() {}
};

enum NativeInputUpdateType : uint32_t
{
    kNativeInputUpdateDynamic = 1,      // "PreUpdate/NewInputUpdate"
    kNativeInputUpdateFixed = 2,        // "FixedUpdate/NewInputFixedUpdate"
    kNativeInputUpdateBeforeRender = 4, // the second frame-started hook
    kNativeInputUpdateIgnoreFocus = 0x80000000u,
};

// What script code receives in "NotifyUpdate" and may change: it reports the bytes and events
// that remain, and may hand back a buffer of its own (the engine then uses, never frees, it).
struct NativeInputEventBuffer
{
    void* eventBuffer; // the first event; null when there is none
    int32_t eventCount;
    int32_t sizeInBytes;
    int32_t capacityInBytes;
};

struct NativeInputSystemState;

namespace NativeInputSystem
{
    constexpr int32_t kMaxDeviceRegistrations = 65535;

    // Device id from 1 up, 0 when the 65,535 registrations are used up (printed to the console).
    // callbacks may be null; they are not owned and must outlive the device's removal. Any thread.
    int32_t RegisterDevice(const char* description, InputDeviceCallbacks* callbacks = nullptr);
    // The description as a JSON object of the six (or seven) string members.
    int32_t RegisterDeviceFromFields(const char* interfaceName, const char* type, const char* product, const char* manufacturer,
                                     const char* serial, const char* version, InputDeviceCallbacks* callbacks = nullptr);
    int32_t RegisterDeviceFromFields(const char* interfaceName, const char* type, const char* product, const char* manufacturer,
                                     const char* serial, const char* version, const char* capabilities,
                                     InputDeviceCallbacks* callbacks = nullptr);
    // Queues a "DREM" event and stops polling the device. time: seconds, negative for now.
    void RemoveDevice(int32_t deviceId, double time);

    // event: a record of its header's size (20 to 1,024 bytes; a larger "STAT" event goes as
    // "DLTA" parts). Its event id is written. False when refused or, off the main thread, when
    // the ring is full; nothing is queued then. Any thread.
    bool QueueEvent(void* event);
    // A 20-byte event for a registered device (ids outside 1..registrations are ignored).
    void QueueDeviceEvent(uint32_t type, int32_t deviceId, double time);
    // A 24-byte event with value at offset 20.
    bool QueueIntEvent(uint32_t type, int32_t deviceId, int32_t value, double time);
    // Seconds since start-up: the clock of every event time.
    double GetHighPrecisionTime();

    // The per-frame hand-over to script code; main thread.
    void Update(uint32_t updateType);
    // The player's focus as the module's cells last saw it in the frame (true before the first):
    // what the default focus query answers.
    void SetPlayerFocused(bool focused);
    bool ShouldUpdateFallback(uint32_t updateType);
    NativeInputSystemState& GetState();

    // Prints "New input system (experimental) initialized". Main thread.
    void Initialize();
    // Stops the polling thread when it runs. Main thread.
    void Shutdown();
    // Starts the polling thread once (later calls do nothing while it runs).
    void StartPollingThread();
    bool IsPollingThreadRunning();
}
