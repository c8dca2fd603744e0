/*
 * Runs the input system with real threads: a background thread polls registered devices while the
 * test thread registers, removes, updates and shuts down. The device classes count their polls in
 * atomics, and the tests wait on those counters instead of on fixed delays. After the threads are
 * quiet, an Update moves the queued events into script.delivered, where they are checked. Devices
 * are locals of the tests, so polling has to be stopped before they are destroyed.
 */
#include "Player/Input/NativeInputSystemTestSupport.h"

#include "TestSupport/Core/TestWatchdog.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace NativeInputSystem;

namespace
{
    // A device that must be polled; each poll queues a small state event from the polling thread.
    class PolledDevice : public InputDeviceCallbacks
    {
    public:
        explicit PolledDevice(bool polled) : m_Polled(polled) {}
        int64_t IOCTL(uint32_t, void*, int32_t) override { return -1; }
        bool NeedsPolling() override { return m_Polled; }
        void OnPoll() override
        {
            // Counted before the event is queued, so the number of events from a device cannot
            // exceed its poll count.
            polls.fetch_add(1);
            // 28 bytes are the 20-byte header, the 4-byte state format at 20 and 4 bytes of state
            // from 24, the last two left zero.
            alignas(8) uint8_t event[28] = {};
            // The event id stays 0 because it is written when the event is queued.
            InputEventHeader header = { kInputEventState, uint16_t(sizeof(event)), uint16_t(deviceId.load()), 0, 0.0 };
            std::memcpy(event, &header, sizeof(header));
            QueueEvent(event);
        }

        std::atomic<int> polls{ 0 };
        // Set by the test thread after RegisterDevice returns, when polling may already have
        // begun; an early poll can still read 0, hence the atomic.
        std::atomic<int32_t> deviceId{ 0 };

    private:
        bool m_Polled;
    };

    // Has no time limit of its own; the tests that call it set up a TestWatchdog first.
    void WaitForPolls(const PolledDevice& device, int atLeast)
    {
        while (device.polls.load() < atLeast)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST_F(NativeInputSystemFixture, PollingThreadPollsTwoDevicesAndStopsForARemovedOne)
{
    TestWatchdog watchdog("polling thread");
    PolledDevice first(true), second(true), quiet(false);
    first.deviceId = RegisterDevice("first", &first);
    // Registering a device that needs polling is enough to start the thread; nothing here starts
    // it explicitly.
    EXPECT_TRUE(IsPollingThreadRunning());
    second.deviceId = RegisterDevice("second", &second);
    quiet.deviceId = RegisterDevice("quiet", &quiet);

    WaitForPolls(first, 3);
    WaitForPolls(second, 3);
    // Removed while the thread polls: once RemoveDevice returns, no poll of it is under way.
    RemoveDevice(first.deviceId, -1.0);
    const int pollsAtRemoval = first.polls.load();
    const int secondAtRemoval = second.polls.load();
    // Three further polls of the second device give the thread time in which it would also have
    // polled the first. With 5 polls at removal, this waits for 8.
    WaitForPolls(second, secondAtRemoval + 3);
    EXPECT_EQ(pollsAtRemoval, first.polls.load());
    // This device answered false to NeedsPolling, so the running thread has to leave it alone.
    EXPECT_EQ(0, quiet.polls.load());

    Shutdown();
    EXPECT_FALSE(IsPollingThreadRunning());
    // The first Update of this test, so the removal and the polled events are all collected here,
    // after Shutdown has ended the thread that added to them.
    Update(kNativeInputUpdateDynamic);
    bool removal = false;
    int fromFirst = 0;
    for (const RecordedEvent& event : script.delivered)
    {
        if (event.header.type == kInputEventDeviceRemoved && event.header.deviceId == first.deviceId)
            removal = true;
        else if (event.header.deviceId == first.deviceId)
            ++fromFirst;
    }
    EXPECT_TRUE(removal);
    // An upper bound, not an equality: polls made before deviceId was stored queued their events
    // under id 0.
    EXPECT_LE(fromFirst, pollsAtRemoval);
}

TEST_F(NativeInputSystemFixture, PollingThreadStartsOnceAndRestartsAfterShutdown)
{
    TestWatchdog watchdog("polling restart");
    PolledDevice device(true);
    // Two threads race to start polling; afterwards a single Shutdown has to leave nothing
    // running.
    std::thread a([] { StartPollingThread(); });
    std::thread b([] { StartPollingThread(); });
    a.join();
    b.join();
    EXPECT_TRUE(IsPollingThreadRunning());
    Shutdown();
    EXPECT_FALSE(IsPollingThreadRunning());
    // Registration alone has to bring the thread back after the shutdown, and the polls waited for
    // next prove that it did.
    device.deviceId = RegisterDevice("again", &device);
    WaitForPolls(device, 2);
    Shutdown();
}

TEST_F(NativeInputSystemFixture, RegistrationsAndEventsFromManyThreads)
{
    TestWatchdog watchdog("many threads");
    std::vector<std::thread> threads;
    std::atomic<int> accepted{ 0 };
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&accepted] {
            for (int i = 0; i < 50; ++i)
            {
                const int32_t id = RegisterDeviceFromFields("iOS", "Test", "", "", "", "");
                alignas(8) uint8_t event[24] = {};
                InputEventHeader header = { kInputEventText, 24, uint16_t(id), 0, 0.0 };
                std::memcpy(event, &header, sizeof(header));
                // The queue may refuse an event, so only accepted ones are counted and later
                // compared with the texts delivered.
                if (QueueEvent(event))
                    accepted.fetch_add(1);
                if (i % 10 == 0)
                    RemoveDevice(id, -1.0);
            }
        });
    // Updates run here while the four threads are still queueing, so delivery and queueing
    // overlap.
    for (int frame = 0; frame < 50; ++frame)
        Update(kNativeInputUpdateDynamic);
    for (std::thread& thread : threads)
        thread.join();
    // With the producers joined, this last update picks up whatever the loop above missed.
    Update(kNativeInputUpdateDynamic);
    // 4 threads times 50 registrations make 200. Each thread also removes 5 devices (i = 0, 10,
    // 20, 30, 40), so the count covers registrations and does not drop on removal.
    EXPECT_EQ(200, GetState().m_DeviceCount);
    // Every accepted event and every removal arrives once, with distinct ids.
    std::vector<uint32_t> ids;
    for (const RecordedEvent& event : script.delivered)
        ids.push_back(event.header.eventId);
    // Sorting puts equal ids side by side, which is all adjacent_find can detect.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end()));
    int texts = 0;
    for (const RecordedEvent& event : script.delivered)
        texts += event.header.type == kInputEventText;
    EXPECT_EQ(accepted.load(), texts);
}

namespace
{
    // A polled device that registers and removes devices from its own poll.
    class ReentrantDevice : public InputDeviceCallbacks
    {
    public:
        int64_t IOCTL(uint32_t, void*, int32_t) override { return -1; }
        bool NeedsPolling() override { return true; }
        void OnPoll() override
        {
            registered.store(RegisterDevice("from a poll", nullptr));
            RemoveDevice(1, -1.0);
            // Counted last, so a poll shows up only once both calls above have returned.
            polls.fetch_add(1);
        }
        std::atomic<int> polls{ 0 };
        // Starts at -1 so that the refusal value 0 can be told from a poll that has not happened
        // yet.
        std::atomic<int32_t> registered{ -1 };
    };
}

// Mended: the device lock is not recursive, so a device that registered or removed a device
// from its poll hung the polling thread and the shut-down waiting for it.
TEST_F(NativeInputSystemFixture, ADeviceCannotRegisterOrRemoveDevicesFromItsOwnPoll)
{
    TestWatchdog watchdog("re-entrant poll");
    ReentrantDevice device;
    const int32_t id = RegisterDevice("re-entrant", &device);
    ASSERT_NE(0, id);
    // A second poll means that the first one returned and the thread went on.
    while (device.polls.load() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(0, device.registered.load()) << "refused";
    // Only the device itself is counted; the refused registration left no entry.
    EXPECT_EQ(1, GetState().m_DeviceCount);
    Shutdown();
    EXPECT_FALSE(IsPollingThreadRunning());
}
