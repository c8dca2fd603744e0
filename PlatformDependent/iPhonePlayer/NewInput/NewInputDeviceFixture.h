#pragma once
// What the new-input device tests share: a new-input state started and shut down around each
// test, the events and registrations of each update, and field reads.

#include "Player/Input/NativeInputSystemTestSupport.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputState.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/GUIEventManager.h"

#include <cstring>
#include <string>
#include <vector>

template<class T>
T NewInputFieldAt(const RecordedEvent& event, size_t offset)
{
    T value;
    std::memcpy(&value, event.bytes.data() + offset, sizeof(value));
    return value;
}

class NewInputDeviceFixture : public NativeInputSystemFixture
{
protected:
    void SetUp() override
    {
        NativeInputSystemFixture::SetUp();
        NativeInputSystem::GetState().m_HasDeviceDiscoveredCallback = true;
    }

    void TearDown() override
    {
        Stop();
        NSRunLoop::mainRunLoop().reset();
        GetGUIEventManager().Clear();
        NativeInputSystemFixture::TearDown();
    }

    NewInputState& Start()
    {
        m_State = TRELM_NEW(NewInputState, kMemInput)(kMemInput);
        SetNewInputState(m_State);
        NewInputInit(*m_State);
        return *m_State;
    }

    // Shut-down as input shut-down does it: the devices, then the state.
    void Stop()
    {
        if (m_State == nullptr)
            return;
        NewInputShutdown(*m_State);
        SetNewInputState(nullptr);
        TRELM_DELETE(m_State, kMemInput);
        m_State = nullptr;
    }

    // The events queued since the last call (the main queue's blocks run first).
    std::vector<RecordedEvent> Events()
    {
        NSRunLoop::mainRunLoop().runTurn();
        script.delivered.clear();
        NativeInputSystem::Update(kNativeInputUpdateDynamic);
        return script.delivered;
    }

    // The ids of the registered devices whose description holds text.
    std::vector<int32_t> DevicesWith(const std::string& text) const
    {
        std::vector<int32_t> ids;
        for (const auto& device : script.discovered)
            if (device.second.find(text) != std::string::npos)
                ids.push_back(device.first);
        return ids;
    }

    static uint32_t Format(const RecordedEvent& event) { return NewInputFieldAt<uint32_t>(event, 20); }

    NewInputState* m_State = nullptr;
};
