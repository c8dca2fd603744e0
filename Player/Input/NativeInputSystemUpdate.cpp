#include "Player/Input/NativeInputSystem.h"

#include "Player/Input/InputEventHeader.h"
#include "Player/Input/NativeInputScriptHooks.h"
#include "Player/Input/NativeInputSystemState.h"
#include "Runtime/Interfaces/PlatformCalls.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{
    NativeInputScriptHooks s_ScriptHooks = GetScriptingNativeInputScriptHooks();
    bool s_PlayerFocused = true;
    bool PlayerFocused() { return s_PlayerFocused; }
    bool KeyboardShown() { return PlatformKeyboardIsVisible(); }
    NativeInputSystem::FocusQueries s_FocusQueries = NativeInputSystem::GetDefaultFocusQueries();

    void MoveThreadedEvents(NativeInputSystemState& state)
    {
        alignas(8) uint8_t event[kMaxInputEventSize];
        while (state.m_ThreadedEventCount.load(std::memory_order_acquire) > 0)
        {
            const uint32_t length = state.m_ThreadedEvents.PeekLength();
            // Only this system writes the ring, never more than 1,024 bytes a record.
            if (length == 0 || length > sizeof(event) || !state.m_ThreadedEvents.Read(event))
                break;
            state.m_ThreadedEventCount.fetch_sub(1, std::memory_order_acq_rel);
            NativeInputSystem::AppendMainThreadEvent(state, event, length);
        }
    }

    // What script code reports back is outside data: a replaced buffer is used as given, the
    // bytes are held to what it can hold, and the count to the whole events those bytes hold
    // (each at least a header, at the next 4-byte boundary). Bytes past the counted events are
    // dropped: the next event would follow them and be read as those bytes.
    void TakeBackBuffer(NativeInputSystemState& state, void* handedOut, const NativeInputEventBuffer& buffer)
    {
        if (buffer.eventBuffer != handedOut && buffer.eventBuffer != nullptr && buffer.capacityInBytes > 0)
        {
            uint8_t* adopted = static_cast<uint8_t*>(buffer.eventBuffer);
            state.m_Events.assign_external(adopted, adopted + buffer.capacityInBytes);
        }
        const uint32_t capacity = uint32_t(std::min<size_t>(state.m_Events.size(), INT32_MAX));
        const uint32_t bytes = uint32_t(std::clamp<int32_t>(buffer.sizeInBytes, 0, int32_t(capacity)));
        const uint8_t* events = state.m_Events.data();
        int32_t count = 0;
        uint32_t end = 0;
        for (uint32_t at = 0; count < buffer.eventCount && bytes >= sizeof(InputEventHeader) && at <= bytes - sizeof(InputEventHeader);)
        {
            uint16_t size = 0;
            std::memcpy(&size, events + at + offsetof(InputEventHeader, sizeInBytes), sizeof(size));
            if (size < sizeof(InputEventHeader) || size > bytes - at)
                break;
            end = at + size;
            ++count;
            at = (end + 3u) & ~3u;
        }
        state.m_EventCount = count;
        state.m_EventBytes = int32_t(end);
    }
}

void SetNativeInputScriptHooks(const NativeInputScriptHooks& hooks)
{
    s_ScriptHooks = hooks;
}

const NativeInputScriptHooks& GetNativeInputScriptHooks()
{
    return s_ScriptHooks;
}

namespace NativeInputSystem
{
    const FocusQueries& GetDefaultFocusQueries()
    {
        static const FocusQueries queries = { &PlayerFocused, &KeyboardShown };
        return queries;
    }

    void SetFocusQueries(const FocusQueries& queries)
    {
        s_FocusQueries = queries;
    }

    void SetPlayerFocused(bool focused)
    {
        s_PlayerFocused = focused;
    }

    void Update(uint32_t updateType)
    {
        const NativeInputScriptHooks calls = s_ScriptHooks;
        if (calls.shouldRunUpdate == nullptr || !calls.shouldRunUpdate(updateType))
            return;

        NativeInputSystemState& state = GetState();
        if (state.m_HasDeviceDiscoveredCallback)
        {
            dynamic_array<NativeInputPendingRegistration> discovered(kMemTempAlloc);
            {
                // Only this thread takes the list, but registrations may append meanwhile.
                ReadWriteLock::AutoWriteLock lock(state.m_DeviceLock);
                discovered.swap(state.m_PendingRegistrations);
            }
            if (calls.notifyDeviceDiscovered != nullptr)
                for (const NativeInputPendingRegistration& registration : discovered)
                    calls.notifyDeviceDiscovered(registration.id, registration.description.c_str());
        }

        if (calls.notifyBeforeUpdate != nullptr)
            calls.notifyBeforeUpdate(updateType);

        MoveThreadedEvents(state);

        void* const events = state.m_EventCount >= 1 ? state.m_Events.data() : nullptr;
        NativeInputEventBuffer buffer = { events, state.m_EventCount, state.m_EventBytes, int32_t(std::min<size_t>(state.m_Events.size(), INT32_MAX)) };
        if (calls.notifyUpdate != nullptr)
            calls.notifyUpdate(updateType, &buffer);
        TakeBackBuffer(state, events, buffer);
    }

    bool ShouldUpdateFallback(uint32_t updateType)
    {
        if (updateType == kNativeInputUpdateIgnoreFocus)
            return false;
        const uint32_t mask = uint32_t(GetState().m_UpdateMask);
        const bool perFrame = updateType == kNativeInputUpdateDynamic || updateType == kNativeInputUpdateFixed ||
                              updateType == kNativeInputUpdateBeforeRender;
        if (perFrame && (mask & kNativeInputUpdateIgnoreFocus) == 0 && !s_FocusQueries.keyboardShown() && !s_FocusQueries.playerFocused())
            return false;
        return (mask & updateType) != 0;
    }
}
