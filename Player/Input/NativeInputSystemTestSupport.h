#pragma once
// What the new input system's tests share: a fresh state per test, script calls that record
// what the engine hands over, and event builders.

#include "Player/Input/InputEventHeader.h"
#include "Player/Input/NativeInputScriptHooks.h"
#include "Player/Input/NativeInputSystemState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

struct RecordedEvent
{
    InputEventHeader header;
    std::vector<uint8_t> bytes; // the whole event
};

// The script side as a test plays it: answers "ShouldRunUpdate", records the rest.
struct TestScriptSide
{
    bool runUpdate = true;
    std::vector<std::pair<int32_t, std::string>> discovered;
    std::vector<uint32_t> beforeUpdates;
    std::vector<RecordedEvent> delivered;  // every event of every NotifyUpdate, in order
    std::vector<int32_t> deliveredCounts; // events per NotifyUpdate
    // Runs after the events are recorded; by default every event is consumed.
    std::function<void(NativeInputEventBuffer&)> onUpdate;

    static TestScriptSide*& Current()
    {
        static TestScriptSide* s_Current = nullptr;
        return s_Current;
    }
    static bool ShouldRunUpdate(uint32_t) { return Current()->runUpdate; }
    static void NotifyDeviceDiscovered(int32_t id, const char* description) { Current()->discovered.emplace_back(id, description); }
    static void NotifyBeforeUpdate(uint32_t type) { Current()->beforeUpdates.push_back(type); }
    static void NotifyUpdate(uint32_t, NativeInputEventBuffer* buffer)
    {
        TestScriptSide& side = *Current();
        const uint8_t* bytes = static_cast<const uint8_t*>(buffer->eventBuffer);
        int32_t offset = 0;
        for (int32_t i = 0; i < buffer->eventCount && bytes != nullptr; ++i)
        {
            RecordedEvent event;
            std::memcpy(&event.header, bytes + offset, sizeof(event.header));
            event.bytes.assign(bytes + offset, bytes + offset + event.header.sizeInBytes);
            side.delivered.push_back(event);
            offset = (offset + event.header.sizeInBytes + 3) & ~3;
        }
        side.deliveredCounts.push_back(buffer->eventCount);
        if (side.onUpdate)
            side.onUpdate(*buffer);
        else
        {
            buffer->eventCount = 0;
            buffer->sizeInBytes = 0;
        }
    }
};

class NativeInputSystemFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NativeInputSystem::DestroyState();
        TestScriptSide::Current() = &script;
        NativeInputScriptHooks calls;
        calls.shouldRunUpdate = &TestScriptSide::ShouldRunUpdate;
        calls.notifyDeviceDiscovered = &TestScriptSide::NotifyDeviceDiscovered;
        calls.notifyBeforeUpdate = &TestScriptSide::NotifyBeforeUpdate;
        calls.notifyUpdate = &TestScriptSide::NotifyUpdate;
        SetNativeInputScriptHooks(calls);
    }
    void TearDown() override
    {
        NativeInputSystem::Shutdown();
        NativeInputSystem::DestroyState();
        SetNativeInputScriptHooks(GetScriptingNativeInputScriptHooks());
        TestScriptSide::Current() = nullptr;
    }

    // An event of size bytes (at least the 20 of the header are written; the rest counts up).
    static std::vector<uint8_t> MakeEvent(uint32_t type, uint32_t size, uint16_t device = 1, double time = 0.5)
    {
        std::vector<uint8_t> event(std::max<uint32_t>(size, sizeof(InputEventHeader)));
        for (size_t i = sizeof(InputEventHeader); i < event.size(); ++i)
            event[i] = uint8_t(i * 7);
        InputEventHeader header = { type, uint16_t(size), device, 0, time };
        std::memcpy(event.data(), &header, sizeof(header));
        return event;
    }

    TestScriptSide script;
};
