// The producer on the cloud job worker with a clock the test sets: which events share a
// container (formats, limits, the closing flag, session headers, the timer), which states take
// events, and the drop when the dispatcher holds both slots.
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsClock.h"
#include "Modules/TrelmAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Modules/TrelmAnalytics/Dispatcher/DataProducer.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchEventData.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace
{
// Atomic because the test thread sets it while appends read it on the worker.
std::atomic<double> s_Now{100.0};

double TestClock()
{
    return s_Now.load();
}

// Holds its own strings, since the producer clears a container that is not held as soon as the
// callback returns.
struct Finished
{
    std::string name;
    std::string group;
    std::string session;
    std::vector<std::string> items;
};

// Records each finished container (on the worker); can hold them as the dispatcher does.
class RecordingProducerListener : public IDataProducerListener
{
public:
    void OnContainerStarted(DataContainer& container) override { started.push_back(container.GetName().c_str()); }
    void OnContainerFinished(DataContainer& container) override
    {
        Finished record{container.GetName().c_str(), container.GetGroupHeader().c_str(), container.GetSessionHeader().c_str(), {}};
        for (size_t i = 0; i < container.GetItemCount(); ++i)
            record.items.push_back(container.GetItem(i).c_str());
        finished.push_back(record);
        // Set within the callback, so FinishContainer sees the hold right afterwards and skips the
        // clearing.
        if (hold)
            container.SetHeldByDispatcher(true);
    }

    // Filled on the worker without a lock; the tests read these lists after Sync, whose promise
    // orders the worker's writes before the reads.
    std::vector<Finished> finished;
    std::vector<std::string> started;
    bool hold = false;
};

class DataProducerTests : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        s_Now = 100.0;
        SetAnalyticsClockForTests({&TestClock, nullptr});
        m_Archive = m_Scratch / "ArchivedEvents";
        std::filesystem::create_directories(m_Archive);
        ASSERT_TRUE(m_Scheduler.Start());
        ASSERT_TRUE(m_Producer.Initialize(m_Archive.c_str(), &m_Scheduler));
        // Set before any event is posted, so no job can be reading the listener pointer while it
        // changes.
        m_Producer.SetListener(&m_Listener);
    }
    void TearDown() override
    {
        // The worker goes first: its jobs read the test clock and write to the archive folder,
        // which are given up after it.
        m_Scheduler.Shutdown();
        SetAnalyticsClockForTests({});
        FileSystemTest::TearDown();
    }

    // Posts one event (freed by the test's list at the end).
    bool Post(const char* type, const char* text, uint32_t format = 0, uint32_t flags = 0, const char* url = "")
    {
        m_Events.emplace_back();
        DispatchEventData& event = m_Events.back();
        event.typeName = type;
        event.text = text;
        event.groupUrl = url;
        event.format = format;
        event.flags = flags;
        return m_Producer.PostEvent(event);
    }

    // Every job scheduled so far has run.
    void Sync()
    {
        // Relies on jobs running in the order they were scheduled: once this last one has set the
        // promise, the earlier ones are done. The time limit turns a stuck worker into a failure
        // instead of a hang.
        std::promise<void> done;
        ASSERT_TRUE(m_Scheduler.Schedule([](void* data) { static_cast<std::promise<void>*>(data)->set_value(); }, &done));
        ASSERT_EQ(std::future_status::ready, done.get_future().wait_for(std::chrono::seconds(30)));
    }

    std::string m_Archive;
    CloudJobScheduler m_Scheduler;
    DataProducer m_Producer;
    RecordingProducerListener m_Listener;
    // A deque, because emplace_back leaves its existing elements where they are; queued jobs hold
    // the addresses of earlier events, which a growing vector would move.
    std::deque<DispatchEventData> m_Events;
};
} // namespace

TEST_F(DataProducerTests, FormatsDecideWhichEventsShareAContainer)
{
    TestWatchdog watchdog("formats");
    // With 300 events, 300 seconds and a clock that stands still, neither the limit nor the timer
    // can close a container here; only the group headers and the stop do.
    ASSERT_TRUE(m_Producer.Start("{\"s\":1}", 300, 300));
    ASSERT_TRUE(Post("a", "{\"a\":1}"));
    ASSERT_TRUE(Post("raw", "{\"raw\":1}", 3, 0, "http://127.0.0.1:9/raw"));
    ASSERT_TRUE(Post("b", "{\"b\":1}"));
    ASSERT_TRUE(Post("two", "{\"two\":1}", 2));
    ASSERT_TRUE(Post("zero", "{\"zero\":1}", 0));
    ASSERT_TRUE(Post("two", "{\"two\":2}", 2));
    // The first five containers are each closed by the event that follows; the sixth has no
    // follower and is closed by the flush check that Stop schedules.
    ASSERT_TRUE(m_Producer.Stop());
    Sync();
    struct Expected
    {
        std::string group;
        std::vector<std::string> items;
    };
    const Expected expected[] = {
        {"", {"{\"a\":1}"}},
        {"3|http://127.0.0.1:9/raw", {"{\"raw\":1}"}},
        {"", {"{\"b\":1}"}},
        {"2", {"{\"two\":1}"}},
        {"", {"{\"zero\":1}"}},
        {"2", {"{\"two\":2}"}},
    };
    ASSERT_EQ(std::size(expected), m_Listener.finished.size());
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(expected[i].group, m_Listener.finished[i].group) << i;
        EXPECT_EQ(expected[i].items, m_Listener.finished[i].items) << i;
        EXPECT_EQ("{\"s\":1}", m_Listener.finished[i].session) << i;
        EXPECT_TRUE(std::filesystem::exists(m_Archive + "/" + m_Listener.finished[i].name + "/e")) << "saved when finished";
    }
    EXPECT_EQ(6u, m_Producer.GetQueuedEvents());
    EXPECT_EQ(6u, m_Producer.GetArchivedRecentContainers());
    // Names are counted per event, not per container: both "two" events count although they were
    // archived apart. The map has no lock, so it is read after Sync.
    EXPECT_EQ(2u, m_Producer.GetQueuedEventNames().at(core::string("two")));
}

TEST_F(DataProducerTests, TheLimitTheClosingFlagAndANewSessionCloseContainers)
{
    TestWatchdog watchdog("closing rules");
    ASSERT_TRUE(m_Producer.Start("{\"s\":1}", 300, 300));
    // One more than the limit: the 300th append brings the count to 300 and flushes, and the 301st
    // opens the second container, which stays open.
    for (int i = 0; i < 301; ++i)
        ASSERT_TRUE(Post("e", "{}"));
    Sync();
    ASSERT_EQ(1u, m_Listener.finished.size()) << "the 300th event closes its container";
    EXPECT_EQ(300u, m_Listener.finished[0].items.size());

    // The flag is looked at after the event is added, so the closing event joins the 301st instead
    // of starting a container of its own.
    ASSERT_TRUE(Post("close", "{\"close\":1}", 0, kDispatchEventCloseContainer));
    Sync();
    ASSERT_EQ(2u, m_Listener.finished.size());
    EXPECT_EQ(2u, m_Listener.finished[1].items.size()) << "the 301st and the closing event";

    ASSERT_TRUE(Post("x", "{\"x\":1}"));
    Sync(); // the header is read when an append selects a container
    m_Producer.SetSessionHeader("{\"s\":2}");
    // This append finds the session marked as changed, flushes the container with "x" and selects
    // another under the second header. Stop then closes that one.
    ASSERT_TRUE(Post("y", "{\"y\":1}"));
    ASSERT_TRUE(m_Producer.Stop());
    Sync();
    ASSERT_EQ(4u, m_Listener.finished.size());
    EXPECT_EQ("{\"s\":1}", m_Listener.finished[2].session);
    EXPECT_EQ("{\"s\":2}", m_Listener.finished[3].session);
    const std::string first = m_Listener.finished[2].name, second = m_Listener.finished[3].name;
    // The part before the first dot is cut off, so a difference there alone would not pass the
    // check.
    EXPECT_NE(first.substr(first.find('.')), second.substr(second.find('.'))) << "different session hashes";
}

TEST_F(DataProducerTests, TheTimerClosesAContainerAfterItsWholeSeconds)
{
    TestWatchdog watchdog("the timer");
    ASSERT_TRUE(m_Producer.Start("{}", 300, 5));
    // The start is kept as 100, the whole second. At 104.99 the reading is 104 and 4 seconds are
    // too few; at 105.0 it is 5 and the container closes, though only 4.1 seconds have gone by.
    s_Now = 100.9;
    ASSERT_TRUE(Post("e", "{}", 0, kDispatchEventSaveAtOnce));
    Sync();
    EXPECT_EQ(1u, m_Listener.started.size()) << "saved at once with its first event";
    s_Now = 104.99;
    m_Producer.CheckTimer();
    Sync();
    EXPECT_TRUE(m_Listener.finished.empty());
    s_Now = 105.0;
    m_Producer.CheckTimer();
    Sync();
    ASSERT_EQ(1u, m_Listener.finished.size());

    // Paused, the timer does not run.
    ASSERT_TRUE(Post("e", "{}"));
    Sync();
    ASSERT_TRUE(m_Producer.Pause());
    // This container's timer started at 105, so 95 seconds have passed against a timeout of 5;
    // only the paused state makes CheckTimer return early.
    s_Now = 200.0;
    m_Producer.CheckTimer();
    Sync();
    EXPECT_EQ(1u, m_Listener.finished.size());
}

TEST_F(DataProducerTests, StatesThatTakeEvents)
{
    TestWatchdog watchdog("states");
    DataProducer fresh;
    DispatchEventData always;
    always.flags = kDispatchEventAlwaysAccept;
    // The flag gets past the state test, but without Initialize there is no scheduler, so the
    // event is refused before a reference is taken.
    EXPECT_FALSE(fresh.PostEvent(always)) << "never initialised";
    EXPECT_FALSE(fresh.Start("{}", 1, 1));

    EXPECT_FALSE(Post("e", "{}")) << "stopped";
    EXPECT_TRUE(Post("e", "{}", 0, kDispatchEventAlwaysAccept));
    Sync(); // appended while stopped: the start's new session then closes its container
    ASSERT_TRUE(m_Producer.Start("{}", 300, 300));
    EXPECT_TRUE(m_Producer.Start("{}", 1, 1)) << "running already: nothing changes";
    EXPECT_TRUE(m_Producer.Pause());
    EXPECT_FALSE(m_Producer.Pause());
    EXPECT_TRUE(Post("e", "{}")) << "paused producers take events";
    EXPECT_TRUE(m_Producer.Stop());
    EXPECT_FALSE(m_Producer.Stop());
    Sync();
    // Start's flush check may run while the producer runs or after it has stopped. Either it or
    // the next append closes the first container, so the count is two both ways.
    EXPECT_EQ(2u, m_Listener.finished.size()) << "the stopped one's flush, then the stop's";
    m_Producer.Shutdown();
    EXPECT_TRUE(Post("e", "{}", 0, kDispatchEventAlwaysAccept)) << "after shut-down, once initialised";
    m_Scheduler.Shutdown();
    EXPECT_FALSE(Post("e", "{}", 0, kDispatchEventAlwaysAccept)) << "the worker takes no more jobs";
    // PostEvent raised the count to 2 before scheduling and lowered it again on the refusal,
    // leaving the one reference the event began with.
    EXPECT_EQ(1, m_Events.back().refCount.load()) << "its reference given back";
}

TEST_F(DataProducerTests, AnEventFindsNoSlotWhileTheDispatcherHoldsBoth)
{
    TestWatchdog watchdog("held slots");
    m_Listener.hold = true;
    // A limit of 1 closes a container with each event, so "a" and "b" take up both slots, and the
    // hold keeps them taken.
    ASSERT_TRUE(m_Producer.Start("{}", 1, 300));
    ASSERT_TRUE(Post("a", "{\"a\":1}"));
    ASSERT_TRUE(Post("b", "{\"b\":1}"));
    // Posting still succeeds, as it reports only that the job was scheduled; the drop happens
    // later on the worker, when SelectContainer finds no free slot.
    ASSERT_TRUE(Post("c", "{\"c\":1}"));
    Sync();
    ASSERT_EQ(2u, m_Listener.finished.size());
    EXPECT_EQ(2u, m_Producer.GetQueuedEvents()) << "the third event is dropped";
}
