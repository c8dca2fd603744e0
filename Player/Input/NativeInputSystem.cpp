#include "Player/Input/NativeInputSystem.h"

#include "Player/Input/InputEventHeader.h"
#include "Player/Input/NativeInputSystemState.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/TickClock.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cstring>

namespace
{
    RuntimeStatic<NativeInputSystemState> s_State(kMemInput, "Input", "NativeInputSystemState");

    uint32_t AlignUp4(uint32_t value) { return (value + 3u) & ~3u; }

    bool QueueOnThread(NativeInputSystemState& state, const void* event, uint32_t size)
    {
        void* record = state.m_ThreadedEvents.Reserve(size);
        if (record == nullptr)
            return false;
        state.m_ThreadedEvents.Commit(record, event, 0, size);
        state.m_ThreadedEventCount.fetch_add(1, std::memory_order_release);
        return true;
    }

    // A large state event as consecutive delta events of at most 1,024 bytes, each with its own id.
    bool QueueAsDeltas(const uint8_t* stateEvent, uint32_t size)
    {
        InputEventHeader header;
        std::memcpy(&header, stateEvent, sizeof(header));
        uint32_t format;
        std::memcpy(&format, stateEvent + sizeof(InputEventHeader), sizeof(format));

        const uint32_t stateBytes = size - kInputStateEventHeaderSize;
        const uint8_t* stateData = stateEvent + kInputStateEventHeaderSize;
        bool allQueued = true;
        alignas(8) uint8_t part[kMaxInputEventSize];
        for (uint32_t offset = 0; offset < stateBytes; offset += kMaxInputDeltaPayload)
        {
            const uint32_t payload = std::min(kMaxInputDeltaPayload, stateBytes - offset);
            InputEventHeader partHeader = header;
            partHeader.type = kInputEventDeltaState;
            partHeader.sizeInBytes = uint16_t(kInputDeltaEventHeaderSize + payload);
            partHeader.eventId = 0;
            const int32_t stateOffset = int32_t(offset);
            std::memcpy(part, &partHeader, sizeof(partHeader));
            PutInputEventField(part, 20, format);
            PutInputEventField(part, 24, stateOffset);
            std::memcpy(part + kInputDeltaEventHeaderSize, stateData + offset, payload);
            // A part refused (the ring full) makes the whole event a failure.
            allQueued = NativeInputSystem::QueueEvent(part) && allQueued;
        }
        return allQueued;
    }

    core::string DescriptionFromFields(const char* const* values, const char* const* names, int count)
    {
        JSONWrite writer(0);
        for (int i = 0; i < count; ++i)
        {
            core::string value(values[i] != nullptr ? values[i] : "", kMemTempAlloc);
            writer.Transfer(value, names[i]);
        }
        core::string text(kMemInput);
        writer.OutputToString(text, false);
        return text;
    }

    const char* const kDescriptionMembers[] = { "interface", "type", "product", "manufacturer", "serial", "version", "capabilities" };

    // Set on a thread while it calls a device under the device lock (OnPoll, NeedsPolling): the
    // lock is not recursive, so registering or removing a device from there would never return.
    thread_local bool t_InDeviceCall = false;

    bool RefusedInDeviceCall(const char* what)
    {
        if (!t_InDeviceCall)
            return false;
        printf_console("An input device cannot be %s from its own callback\n", what);
        return true;
    }

    void* PollingThreadMain(void* userData)
    {
        NativeInputSystemState& state = *static_cast<NativeInputSystemState*>(userData);
        const double period = 1.0 / 60.0;
        while (!state.m_PollingThread.IsQuitSignaled())
        {
            const uint64_t start = GetTimeSinceStartupTicks();
            {
                ReadWriteLock::AutoReadLock lock(state.m_DeviceLock);
                t_InDeviceCall = true;
                for (size_t i = 0; i < state.m_Devices.size(); ++i)
                    if (state.m_Devices[i].needsPolling)
                        state.m_Devices[i].callbacks->OnPoll();
                t_InDeviceCall = false;
            }
            const double remaining = period - TicksToSeconds(GetTimeSinceStartupTicks() - start);
            if (remaining > 0.0)
                Thread::Sleep(remaining);
        }
        return nullptr;
    }

    std::atomic<int32_t> s_PollingThreadRunning{0};
}

NativeInputSystemState::NativeInputSystemState(MemLabelId label)
    : m_Events(label), m_PendingRegistrations(label), m_Devices(label)
{
    m_Events.resize_zeroed(kInitialEventBufferSize);
    m_PollingThread.SetName("InputPolling");
}

NativeInputSystemState::~NativeInputSystemState()
{
    if (m_PollingThread.IsRunning())
    {
        m_PollingThread.WaitForExit(true);
        s_PollingThreadRunning.store(0);
    }
}

namespace NativeInputSystem
{
    NativeInputSystemState& GetState()
    {
        return *s_State.Get();
    }

    void DestroyState()
    {
        s_State.Destroy();
    }

    // --- Devices ---

    int32_t RegisterDevice(const char* description, InputDeviceCallbacks* callbacks)
    {
        NativeInputSystemState& state = GetState();
        const char* text = description != nullptr ? description : "";
        if (RefusedInDeviceCall("registered"))
            return 0;
        ReadWriteLock::AutoWriteLock lock(state.m_DeviceLock);
        if (state.m_DeviceCount >= kMaxDeviceRegistrations)
        {
            // The counter stays one past the limit, so every later registration fails too.
            state.m_DeviceCount = kMaxDeviceRegistrations + 1;
            printf_console("Couldn't register input device (%s); exceeded maximum number of device registrations (65535)\n", text);
            return 0;
        }
        const int32_t id = ++state.m_DeviceCount;
        state.m_PendingRegistrations.push_back(NativeInputPendingRegistration{ id, core::string(text, kMemInput), callbacks });
        if (callbacks != nullptr)
        {
            t_InDeviceCall = true;
            const bool needsPolling = callbacks->NeedsPolling();
            t_InDeviceCall = false;
            state.m_Devices.push_back(NativeInputDevice{ id, callbacks, needsPolling });
            if (needsPolling)
                StartPollingThread();
        }
        return id;
    }

    int32_t RegisterDeviceFromFields(const char* interfaceName, const char* type, const char* product, const char* manufacturer,
                                     const char* serial, const char* version, InputDeviceCallbacks* callbacks)
    {
        const char* const values[] = { interfaceName, type, product, manufacturer, serial, version };
        return RegisterDevice(DescriptionFromFields(values, kDescriptionMembers, 6).c_str(), callbacks);
    }

    int32_t RegisterDeviceFromFields(const char* interfaceName, const char* type, const char* product, const char* manufacturer,
                                     const char* serial, const char* version, const char* capabilities, InputDeviceCallbacks* callbacks)
    {
        const char* const values[] = { interfaceName, type, product, manufacturer, serial, version, capabilities };
        return RegisterDevice(DescriptionFromFields(values, kDescriptionMembers, 7).c_str(), callbacks);
    }

    void RemoveDevice(int32_t deviceId, double time)
    {
        if (RefusedInDeviceCall("removed"))
            return;
        QueueDeviceEvent(kInputEventDeviceRemoved, deviceId, time);
        NativeInputSystemState& state = GetState();
        ReadWriteLock::AutoWriteLock lock(state.m_DeviceLock);
        for (size_t i = 0; i < state.m_Devices.size(); ++i)
        {
            if (state.m_Devices[i].id == deviceId)
            {
                state.m_Devices.erase(state.m_Devices.begin() + i);
                break;
            }
        }
    }

    // --- Events ---

    void AppendMainThreadEvent(NativeInputSystemState& state, const void* event, uint32_t size)
    {
        const uint32_t offset = AlignUp4(uint32_t(state.m_EventBytes));
        const size_t needed = size_t(offset) + size;
        if (state.m_Events.size() < needed)
        {
            // At least the room this event needs; adopted script memory is copied, never grown.
            state.m_Events.resize_uninitialized(std::max(state.m_Events.size() + 1024, needed));
            if (state.m_Events.size() < needed)
                return;
        }
        std::memset(state.m_Events.data() + state.m_EventBytes, 0, offset - uint32_t(state.m_EventBytes));
        std::memcpy(state.m_Events.data() + offset, event, size);
        state.m_EventBytes = int32_t(needed);
        ++state.m_EventCount;
    }

    bool QueueEvent(void* event)
    {
        if (event == nullptr)
            return false;
        uint8_t* bytes = static_cast<uint8_t*>(event);
        InputEventHeader header;
        std::memcpy(&header, bytes, sizeof(header));
        const uint32_t size = header.sizeInBytes;
        if (size > kMaxInputEventSize)
            return header.type == kInputEventState ? QueueAsDeltas(bytes, size) : false;
        // Smaller records have no room for the header that the id is written into and readers take.
        if (size < sizeof(InputEventHeader))
            return false;

        NativeInputSystemState& state = GetState();
        const uint32_t eventId = uint32_t(state.m_NextEventId.fetch_add(1));
        std::memcpy(bytes + offsetof(InputEventHeader, eventId), &eventId, sizeof(eventId));

        if (!IsMainThread())
            return QueueOnThread(state, bytes, size);
        const int32_t countBefore = state.m_EventCount;
        AppendMainThreadEvent(state, bytes, size);
        return state.m_EventCount != countBefore;
    }

    void QueueDeviceEvent(uint32_t type, int32_t deviceId, double time)
    {
        NativeInputSystemState& state = GetState();
        int32_t deviceCount;
        {
            ReadWriteLock::AutoReadLock lock(state.m_DeviceLock);
            deviceCount = state.m_DeviceCount;
        }
        // Past the limit the counter names no device: ids stop at 65,535 (the header's 16 bits).
        if (deviceId < 1 || deviceId > std::min(deviceCount, kMaxDeviceRegistrations))
            return;
        InputEventHeader event = { type, uint16_t(sizeof(InputEventHeader)), uint16_t(deviceId), 0, time < 0.0 ? GetHighPrecisionTime() : time };
        QueueEvent(&event);
    }

    bool QueueIntEvent(uint32_t type, int32_t deviceId, int32_t value, double time)
    {
        alignas(8) uint8_t event[24];
        InputEventHeader header = { type, uint16_t(sizeof(event)), uint16_t(deviceId), 0, time < 0.0 ? GetHighPrecisionTime() : time };
        std::memcpy(event, &header, sizeof(header));
        PutInputEventField(event, 20, value);
        return QueueEvent(event);
    }

    double GetHighPrecisionTime()
    {
        return PlatformSecondsSinceStartup();
    }

    // --- Life cycle ---

    void Initialize()
    {
        printf_console("New input system (experimental) initialized\n");
    }

    void Shutdown()
    {
        if (!s_State.IsCreated())
            return;
        NativeInputSystemState& state = GetState();
        if (state.m_PollingThread.IsRunning())
            state.m_PollingThread.WaitForExit(true);
        // Cleared after the join: a start racing the shut-down cannot re-run a thread still joining.
        s_PollingThreadRunning.store(0);
    }

    void StartPollingThread()
    {
        int32_t expected = 0;
        if (!s_PollingThreadRunning.compare_exchange_strong(expected, 1))
            return;
        NativeInputSystemState& state = GetState();
        if (!state.m_PollingThread.Run(&PollingThreadMain, &state))
            s_PollingThreadRunning.store(0);
    }

    bool IsPollingThreadRunning()
    {
        return s_PollingThreadRunning.load() != 0;
    }
}
