#pragma once
// The new input system's process-wide state, for its own files and tests. Created on first use
// (label "Input", 16-byte aligned), destroyed with the runtime statics.

#include "Player/Input/NativeInputSystem.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>

struct NativeInputPendingRegistration
{
    int32_t id;
    core::string description;
    InputDeviceCallbacks* callbacks;
};

struct NativeInputDevice
{
    int32_t id;
    InputDeviceCallbacks* callbacks;
    bool needsPolling;
};

struct NativeInputSystemState
{
    static constexpr uint32_t kThreadedEventsSize = 8192;
    static constexpr uint32_t kInitialEventBufferSize = 8192;

    explicit NativeInputSystemState(MemLabelId label);
    ~NativeInputSystemState();

    int32_t m_UpdateMask = kNativeInputUpdateDynamic | kNativeInputUpdateFixed;
    MultiWriterSingleReaderAtomicCircularBuffer m_ThreadedEvents{kThreadedEventsSize};
    std::atomic<int64_t> m_ThreadedEventCount{0};
    std::atomic<int64_t> m_NextEventId{1};
    // The buffer's size is its capacity; it may wrap script-owned memory (never reallocated).
    dynamic_array<uint8_t> m_Events;
    int32_t m_EventBytes = 0;
    int32_t m_EventCount = 0;
    ReadWriteLock m_DeviceLock;
    int32_t m_DeviceCount = 0;
    bool m_HasDeviceDiscoveredCallback = false;
    dynamic_array<NativeInputPendingRegistration> m_PendingRegistrations;
    dynamic_array<NativeInputDevice> m_Devices;
    Thread m_PollingThread;
};

namespace NativeInputSystem
{
    // Main thread: appends event (size bytes, already checked) at the next 4-byte boundary.
    void AppendMainThreadEvent(NativeInputSystemState& state, const void* event, uint32_t size);

    // What ShouldUpdateFallback asks of the player and the platform; tests put their own in place.
    struct FocusQueries
    {
        bool (*playerFocused)();
        bool (*keyboardShown)();
    };
    void SetFocusQueries(const FocusQueries& queries);
    const FocusQueries& GetDefaultFocusQueries();
    // Frees the state (the runtime statics' clean-up does it at shut-down); tests start afresh.
    void DestroyState();
}
