#include "Player/Input/NativeInputSystemTestSupport.h"

#include "TestSupport/Core/ConsoleCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <thread>

using namespace NativeInputSystem;

namespace
{
    uint32_t EventId(const std::vector<uint8_t>& event)
    {
        uint32_t id;
        std::memcpy(&id, event.data() + 8, sizeof(id));
        return id;
    }

    int32_t IntAt(const std::vector<uint8_t>& bytes, size_t offset)
    {
        int32_t value;
        std::memcpy(&value, bytes.data() + offset, sizeof(value));
        return value;
    }
}

// --- Queueing ---

TEST_F(NativeInputSystemFixture, QueueTableIdsSizesAndStateSplit)
{
    struct Case
    {
        uint32_t type;
        uint32_t size;
        bool accepted;
    };
    const Case cases[] = {
        { kInputEventText, 24, true },
        { kInputEventText, 1025, false },
        { kInputEventText, 1024, true },
        { kInputEventText, 19, false }, // no room for the header's id and time
        { kInputEventText, 7, false },
        { kInputEventText, 20, true },
        { kInputEventState, 2048, true },
        { kInputEventState, 60, true },
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> event = MakeEvent(c.type, c.size);
        EXPECT_EQ(c.accepted, QueueEvent(event.data())) << c.size;
    }
    Update(kNativeInputUpdateDynamic);

    // 24, 1024, 20, three parts of the 2,048-byte state, 60.
    ASSERT_EQ(7u, script.delivered.size());
    for (size_t i = 0; i < script.delivered.size(); ++i)
        EXPECT_EQ(i + 1, script.delivered[i].header.eventId) << i;
    const uint32_t partOffsets[] = { 0, 996, 1992 };
    const uint32_t partPayloads[] = { 996, 996, 32 };
    const std::vector<uint8_t> original = MakeEvent(kInputEventState, 2048);
    for (int part = 0; part < 3; ++part)
    {
        const RecordedEvent& delta = script.delivered[3 + part];
        EXPECT_EQ(kInputEventDeltaState, delta.header.type);
        EXPECT_EQ(28 + partPayloads[part], delta.header.sizeInBytes);
        EXPECT_EQ(1, delta.header.deviceId);
        EXPECT_EQ(0.5, +delta.header.time);
        EXPECT_EQ(IntAt(original, 20), IntAt(delta.bytes, 20)) << "the state format";
        EXPECT_EQ(int32_t(partOffsets[part]), IntAt(delta.bytes, 24));
        EXPECT_EQ(0, std::memcmp(original.data() + 24 + partOffsets[part], delta.bytes.data() + 28, partPayloads[part])) << part;
    }
    EXPECT_EQ(kInputEventState, script.delivered[6].header.type);
}

TEST_F(NativeInputSystemFixture, EventsStartAtAlignedOffsetsAndTheIdIsWrittenBack)
{
    std::vector<uint8_t> odd = MakeEvent(kInputEventText, 21);
    std::vector<uint8_t> next = MakeEvent(kInputEventText, 24);
    ASSERT_TRUE(QueueEvent(odd.data()));
    ASSERT_TRUE(QueueEvent(next.data()));
    EXPECT_EQ(1u, EventId(odd));
    EXPECT_EQ(2u, EventId(next));
    EXPECT_EQ(24 + 24, GetState().m_EventBytes);
    EXPECT_EQ(0, std::memcmp(next.data(), GetState().m_Events.data() + 24, 24));
}

TEST_F(NativeInputSystemFixture, WorkerEventsFollowTheMainThreadsAtTheNextUpdate)
{
    TestWatchdog watchdog("worker events");
    std::vector<uint8_t> first = MakeEvent(kInputEventText, 24, 1);
    ASSERT_TRUE(QueueEvent(first.data()));
    std::thread worker([] {
        for (int i = 0; i < 3; ++i)
        {
            std::vector<uint8_t> event = MakeEvent(kInputEventText, 24, 2);
            EXPECT_TRUE(QueueEvent(event.data()));
        }
    });
    worker.join();
    std::vector<uint8_t> last = MakeEvent(kInputEventText, 24, 1);
    ASSERT_TRUE(QueueEvent(last.data()));
    EXPECT_EQ(2, GetState().m_EventCount) << "worker events wait in the ring";

    Update(kNativeInputUpdateDynamic);
    ASSERT_EQ(5u, script.delivered.size());
    const uint16_t devices[] = { 1, 1, 2, 2, 2 };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(devices[i], script.delivered[i].header.deviceId) << i;
    EXPECT_EQ(1u, script.delivered[0].header.eventId);
    EXPECT_EQ(5u, script.delivered[1].header.eventId);
    EXPECT_EQ(0, GetState().m_ThreadedEventCount.load());
}

TEST_F(NativeInputSystemFixture, AFullRingRefusesWithoutTouchingTheMainBuffer)
{
    TestWatchdog watchdog("full ring");
    std::vector<uint8_t> main = MakeEvent(kInputEventText, 40, 1);
    ASSERT_TRUE(QueueEvent(main.data()));
    int accepted = 0;
    bool refused = false;
    std::thread worker([&] {
        for (int i = 0; i < 64 && !refused; ++i)
        {
            std::vector<uint8_t> event = MakeEvent(kInputEventText, 1024, 2);
            if (QueueEvent(event.data()))
                ++accepted;
            else
                refused = true;
        }
        // A large state event split into parts: one refused part is a failure, not success.
        std::vector<uint8_t> state = MakeEvent(kInputEventState, 3000, 2);
        EXPECT_FALSE(QueueEvent(state.data()));
    });
    worker.join();
    EXPECT_TRUE(refused);
    EXPECT_EQ(7, accepted) << "an 8 KiB ring holds seven 1,028-byte records";
    EXPECT_EQ(1, GetState().m_EventCount);

    Update(kNativeInputUpdateDynamic);
    ASSERT_EQ(size_t(1 + accepted), script.delivered.size());
    EXPECT_EQ(main, script.delivered[0].bytes);
    // Room again after the update.
    std::thread again([] {
        std::vector<uint8_t> event = MakeEvent(kInputEventText, 1024, 2);
        EXPECT_TRUE(QueueEvent(event.data()));
    });
    again.join();
}

// --- Registration ---

TEST_F(NativeInputSystemFixture, RegistrationLimitPrintsAndAnswersZeroForGood)
{
    for (int i = 1; i <= kMaxDeviceRegistrations; ++i)
        ASSERT_EQ(i, RegisterDevice("{}"));
    ConsoleCapture console;
    EXPECT_EQ(0, RegisterDevice("{\"type\":\"Pen\"}"));
    EXPECT_EQ(0, RegisterDevice("later"));
    ASSERT_EQ(2u, console.Lines().size());
    EXPECT_EQ("Couldn't register input device ({\"type\":\"Pen\"}); exceeded maximum number of device registrations (65535)\n",
              console.Lines()[0].text);
    // The ids stay 16 bits: a device event past the limit names nobody.
    QueueDeviceEvent(kInputEventDeviceConfigurationChanged, kMaxDeviceRegistrations + 1, 1.0);
    QueueDeviceEvent(kInputEventDeviceConfigurationChanged, kMaxDeviceRegistrations, 1.0);
    EXPECT_EQ(1, GetState().m_EventCount);
}

TEST_F(NativeInputSystemFixture, DeviceEventsOnlyForRegisteredIds)
{
    const int32_t first = RegisterDevice("a");
    const int32_t second = RegisterDevice("b");
    QueueDeviceEvent(kInputEventDeviceConfigurationChanged, 0, 1.0);
    QueueDeviceEvent(kInputEventDeviceConfigurationChanged, second + 1, 1.0);
    QueueDeviceEvent(kInputEventDeviceConfigurationChanged, -1, 1.0);
    EXPECT_EQ(0, GetState().m_EventCount);
    QueueDeviceEvent(kInputEventDeviceConfigurationChanged, first, 2.0);
    QueueDeviceEvent(kInputEventDeviceConfigurationChanged, second, -1.0);
    EXPECT_TRUE(QueueIntEvent(kInputEventText, first, 'x', 3.0));
    Update(kNativeInputUpdateDynamic);
    ASSERT_EQ(3u, script.delivered.size());
    EXPECT_EQ(20, script.delivered[0].header.sizeInBytes);
    EXPECT_EQ(2.0, +script.delivered[0].header.time);
    EXPECT_GE(+script.delivered[1].header.time, 0.0) << "a negative time is now";
    EXPECT_EQ(24, script.delivered[2].header.sizeInBytes);
    EXPECT_EQ('x', IntAt(script.delivered[2].bytes, 20));
}

TEST_F(NativeInputSystemFixture, DescriptionsAreJSONObjectsOfTheFields)
{
    RegisterDeviceFromFields("iOS", "Touchscreen", "", "", "", "");
    RegisterDeviceFromFields("iOS", "Gamepad", "Pad \"1\"", "Maker", "7", "1.0", "{\"controllerType\":1}");
    GetState().m_HasDeviceDiscoveredCallback = true;
    Update(kNativeInputUpdateDynamic);
    ASSERT_EQ(2u, script.discovered.size());
    EXPECT_EQ("{\"interface\":\"iOS\",\"type\":\"Touchscreen\",\"product\":\"\",\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"\"}",
              script.discovered[0].second);
    EXPECT_EQ("{\"interface\":\"iOS\",\"type\":\"Gamepad\",\"product\":\"Pad \\\"1\\\"\",\"manufacturer\":\"Maker\",\"serial\":\"7\",\"version\":\"1.0\","
              "\"capabilities\":\"{\\\"controllerType\\\":1}\"}",
              script.discovered[1].second);
}

// --- Update ---

TEST_F(NativeInputSystemFixture, NoUpdateKeepsEventsAndRegistrationsForLater)
{
    script.runUpdate = false;
    std::vector<uint8_t> event = MakeEvent(kInputEventText, 24);
    ASSERT_TRUE(QueueEvent(event.data()));
    RegisterDevice("one");
    GetState().m_HasDeviceDiscoveredCallback = true;
    Update(kNativeInputUpdateDynamic);
    event = MakeEvent(kInputEventText, 24);
    ASSERT_TRUE(QueueEvent(event.data()));
    Update(kNativeInputUpdateFixed);
    EXPECT_TRUE(script.delivered.empty());
    EXPECT_TRUE(script.discovered.empty());
    EXPECT_TRUE(script.beforeUpdates.empty());

    script.runUpdate = true;
    Update(kNativeInputUpdateDynamic);
    EXPECT_EQ(std::vector<int32_t>{ 2 }, script.deliveredCounts) << "delivered together";
    ASSERT_EQ(1u, script.discovered.size());
    EXPECT_EQ(std::vector<uint32_t>{ kNativeInputUpdateDynamic }, script.beforeUpdates);
}

TEST_F(NativeInputSystemFixture, RegistrationsReportedOnceTheFlagIsSet)
{
    RegisterDevice("one");
    Update(kNativeInputUpdateDynamic);
    RegisterDevice("two");
    Update(kNativeInputUpdateDynamic);
    EXPECT_TRUE(script.discovered.empty());
    GetState().m_HasDeviceDiscoveredCallback = true;
    Update(kNativeInputUpdateDynamic);
    ASSERT_EQ(2u, script.discovered.size());
    EXPECT_EQ(1, script.discovered[0].first);
    EXPECT_EQ("two", script.discovered[1].second);
    Update(kNativeInputUpdateDynamic);
    EXPECT_EQ(2u, script.discovered.size()) << "each once";
}

TEST_F(NativeInputSystemFixture, ScriptThatConsumesHalfTheEvents)
{
    // The script keeps the second half, moved to the front, and reports what remains.
    script.onUpdate = [](NativeInputEventBuffer& buffer) {
        uint8_t* bytes = static_cast<uint8_t*>(buffer.eventBuffer);
        int32_t offset = 0;
        const int32_t consumed = buffer.eventCount / 2;
        for (int32_t i = 0; i < consumed; ++i)
        {
            InputEventHeader header;
            std::memcpy(&header, bytes + offset, sizeof(header));
            offset = (offset + header.sizeInBytes + 3) & ~3;
        }
        std::memmove(bytes, bytes + offset, size_t(buffer.sizeInBytes - offset));
        buffer.sizeInBytes -= offset;
        buffer.eventCount -= consumed;
    };
    for (int i = 0; i < 4; ++i)
    {
        std::vector<uint8_t> event = MakeEvent(kInputEventText, 24);
        ASSERT_TRUE(QueueEvent(event.data()));
    }
    Update(kNativeInputUpdateDynamic);
    EXPECT_EQ(2, GetState().m_EventCount);
    std::vector<uint8_t> event = MakeEvent(kInputEventText, 24);
    ASSERT_TRUE(QueueEvent(event.data()));
    script.delivered.clear();
    Update(kNativeInputUpdateDynamic);
    ASSERT_EQ(3u, script.delivered.size());
    EXPECT_EQ(3u, script.delivered[0].header.eventId);
    EXPECT_EQ(4u, script.delivered[1].header.eventId);
    EXPECT_EQ(5u, script.delivered[2].header.eventId);
}

TEST_F(NativeInputSystemFixture, ScriptThatReplacesTheBufferOverManyFrames)
{
    // Capacities that are odd, nearly full, or smaller than the next event: the native side
    // must copy out of the script's memory, never grow it in place (AddressSanitizer watches).
    const int32_t capacities[] = { 27, 1023, 1, 4097, 63, 20 };
    std::vector<std::vector<uint8_t>> scriptMemory;
    int frame = 0;
    script.onUpdate = [&](NativeInputEventBuffer& buffer) {
        const int32_t capacity = std::max(capacities[frame % 6], buffer.sizeInBytes);
        std::vector<uint8_t> memory(size_t(capacity) + 0);
        std::memcpy(memory.data(), buffer.eventBuffer, size_t(buffer.sizeInBytes));
        scriptMemory.push_back(std::move(memory));
        buffer.eventBuffer = scriptMemory.back().data();
        buffer.capacityInBytes = capacity;
        // Everything stays queued.
    };
    uint32_t expectedEvents = 0;
    for (frame = 0; frame < 40; ++frame)
    {
        const uint32_t size = frame % 3 == 0 ? 1024 : 21 + uint32_t(frame);
        std::vector<uint8_t> event = MakeEvent(kInputEventText, size);
        ASSERT_TRUE(QueueEvent(event.data())) << frame;
        ++expectedEvents;
        script.delivered.clear();
        Update(kNativeInputUpdateDynamic);
        ASSERT_EQ(expectedEvents, script.delivered.size()) << frame;
        for (uint32_t i = 0; i < expectedEvents; ++i)
            ASSERT_EQ(i + 1, script.delivered[i].header.eventId) << frame;
    }
    EXPECT_FALSE(GetState().m_Events.owns_data());
    // The last adopted block is exactly full: the next event moves the events to owned memory.
    const std::vector<uint8_t>& last = scriptMemory.back();
    std::vector<uint8_t> event = MakeEvent(kInputEventText, 1024);
    ASSERT_TRUE(QueueEvent(event.data()));
    EXPECT_TRUE(GetState().m_Events.owns_data());
    EXPECT_NE(last.data(), GetState().m_Events.data());
}

// The count and length script code hands back hold each other: the count to the whole events of
// the bytes (1,000 over one event was kept and handed out again), the bytes to the counted events
// (24 bytes left with a count of 0 made the next event be read as them), and a count of
// INT32_MAX made the next event overflow it.
TEST_F(NativeInputSystemFixture, ScriptCountsAreHeldToTheBuffer)
{
    for (int i = 0; i < 2; ++i)
    {
        std::vector<uint8_t> event = MakeEvent(kInputEventText, 22);
        ASSERT_TRUE(QueueEvent(event.data()));
    }
    ASSERT_EQ(46, GetState().m_EventBytes) << "the second event at 24";
    struct Case
    {
        int32_t count, bytes;
        int32_t expectedCount, expectedBytes;
    };
    const int32_t capacity = int32_t(GetState().m_Events.size());
    const Case cases[] = {
        { 2, 46, 2, 46 }, { 1000, 46, 2, 46 }, { 1000, 24, 1, 22 }, { INT32_MAX, 46, 2, 46 }, { 1, 46, 1, 22 }, { 0, 24, 0, 0 },
        { -5, 24, 0, 0 }, { 3, -1, 0, 0 }, { 2, capacity + 100, 2, 46 }, { 2, 45, 1, 22 }, { 9, 0, 0, 0 }, { 2, 19, 0, 0 },
    };
    for (const Case& c : cases)
    {
        script.onUpdate = [&](NativeInputEventBuffer& buffer) {
            buffer.eventCount = c.count;
            buffer.sizeInBytes = c.bytes;
        };
        Update(kNativeInputUpdateDynamic);
        EXPECT_EQ(c.expectedCount, GetState().m_EventCount) << c.count << " " << c.bytes;
        EXPECT_EQ(c.expectedBytes, GetState().m_EventBytes) << c.count << " " << c.bytes;
        GetState().m_EventCount = 2;
        GetState().m_EventBytes = 46;
    }

    // A count of INT32_MAX over the two events, then one more event: three, no overflow.
    script.onUpdate = [](NativeInputEventBuffer& buffer) { buffer.eventCount = INT32_MAX; };
    Update(kNativeInputUpdateDynamic);
    script.onUpdate = nullptr;
    std::vector<uint8_t> event = MakeEvent(kInputEventText, 24);
    ASSERT_TRUE(QueueEvent(event.data()));
    EXPECT_EQ(3, GetState().m_EventCount);
    EXPECT_EQ(72, GetState().m_EventBytes);
}

TEST_F(NativeInputSystemFixture, UpdateStepsInOrderWithAnEmptyBuffer)
{
    script.onUpdate = [](NativeInputEventBuffer& buffer) {
        EXPECT_EQ(nullptr, buffer.eventBuffer);
        EXPECT_EQ(0, buffer.eventCount);
        EXPECT_EQ(8192, buffer.capacityInBytes);
    };
    Update(kNativeInputUpdateBeforeRender);
    EXPECT_EQ(std::vector<uint32_t>{ kNativeInputUpdateBeforeRender }, script.beforeUpdates);
    EXPECT_EQ(std::vector<int32_t>{ 0 }, script.deliveredCounts);
}

// --- Fallback ---

namespace
{
    bool s_Focused = true;
    bool s_KeyboardShown = false;
    bool Focused() { return s_Focused; }
    bool KeyboardShown() { return s_KeyboardShown; }
}

TEST_F(NativeInputSystemFixture, ShouldUpdateFallbackTable)
{
    SetFocusQueries({ &Focused, &KeyboardShown });
    struct Case
    {
        uint32_t type;
        bool focused, keyboard;
        bool expected;
    };
    const Case cases[] = {
        { 1, true, false, true },    { 1, false, false, false },  { 1, false, true, true },   { 1, true, true, true },
        { 2, true, false, true },    { 2, false, false, false },  { 2, false, true, true },   { 2, true, true, true },
        { 4, true, false, false },   { 4, false, false, false },  { 4, false, true, false },  { 4, true, true, false },
        { 0x80000000u, true, false, false }, { 0x80000000u, false, false, false }, { 0x80000000u, false, true, false },
        { 0x80000000u, true, true, false },
    };
    for (const Case& c : cases)
    {
        s_Focused = c.focused;
        s_KeyboardShown = c.keyboard;
        EXPECT_EQ(c.expected, ShouldUpdateFallback(c.type)) << c.type << " focus " << c.focused << " keyboard " << c.keyboard;
    }
    // With the ignore-focus bit in the mask, focus no longer matters.
    GetState().m_UpdateMask |= int32_t(kNativeInputUpdateIgnoreFocus);
    s_Focused = false;
    s_KeyboardShown = false;
    EXPECT_TRUE(ShouldUpdateFallback(2));
    SetFocusQueries(GetDefaultFocusQueries());
}

TEST_F(NativeInputSystemFixture, InitializePrintsItsLine)
{
    ConsoleCapture console;
    Initialize();
    EXPECT_EQ("New input system (experimental) initialized\n", console.Text());
}
