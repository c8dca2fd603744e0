// The dispatcher against a loopback server with clocks the test sets: batches by count, bytes,
// session and group; the bodies and headers as sent; responses that end a batch and those that
// retry it (the waits, redirects that took no events); bad lines; the stop; statistics.
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsClock.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsTestSupport.h"
#include "Modules/TrelmAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Modules/TrelmAnalytics/Dispatcher/DataContainer.h"
#include "Modules/TrelmAnalytics/Dispatcher/DataDispatcher.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchConfig.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Atomic because the test's thread, and in one test a helper thread, moves it while the
// dispatcher's jobs read it through StartupClock. Nothing else advances it, so a wait ends only
// when a test says so.
std::atomic<double> s_Seconds{1000.0};
constexpr uint64_t kWallMs = 1700000000000;
// Separate from s_Seconds: moving this one ages the archived containers without ending a retry
// wait. It stands still unless a test moves it, so a time stamp can be compared exactly.
std::atomic<uint64_t> s_WallMs{kWallMs};

double StartupClock()
{
    return s_Seconds.load();
}

uint64_t WallClock()
{
    return s_WallMs.load();
}

std::string Header(const std::string& request, const std::string& name)
{
    // The leading line break keeps a name from matching the tail of a longer header name. The
    // match is case-sensitive, and an absent header gives "-", which differs from a header present
    // with an empty value.
    const size_t at = request.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return "-";
    // The 4 covers the two characters of the line break and the two of the colon and space around
    // the name.
    const size_t start = at + 4 + name.size();
    return request.substr(start, request.find("\r\n", start) - start);
}

std::string Body(const std::string& request)
{
    // The first blank line ends the headers, so a later one inside the body stays part of the
    // body. A request without one gives an empty string.
    const size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

std::string Path(const std::string& request)
{
    // The target lies between the first two spaces of the request line: "POST /events HTTP/1.1"
    // gives "/events".
    const size_t start = request.find(' ') + 1;
    return request.substr(start, request.find(' ', start) - start);
}

// The server's answers in order (the last repeats).
LoopbackResponse Status(int code, std::vector<std::pair<std::string, std::string>> headers = {})
{
    LoopbackResponse response;
    response.status = code;
    response.reason = "Status";
    response.headers = std::move(headers);
    return response;
}

// Records what the dispatcher reports from its own threads. Tests read the results from theirs, so
// the vectors are touched under the lock, and the number of codes serves as the signal that a
// response has been handled.
class RecordingDispatcherListener : public IDataDispatcherListener
{
public:
    bool OnDispatcherStopped() override
    {
        stopped = true;
        // False says that nothing more was queued, so the dispatcher can end without another round
        // of sending.
        return false;
    }
    void OnRequestSending(const core::string&, const core::string&, uint32_t sendCount) override
    {
        std::lock_guard hold(lock);
        sends.push_back(sendCount);
        // Runs with the lock held, and std::mutex is not recursive: a callback that called
        // Responses() would deadlock.
        if (onSend)
            onSend();
    }
    void OnResponseReceived(const core::string&, const core::string&, uint32_t, uint32_t code) override
    {
        std::lock_guard hold(lock);
        codes.push_back(code);
    }
    void OnContainerReady(const core::string&, const std::vector<core::string>&, const dynamic_array<uint32_t>&) override {}

    std::mutex lock;
    std::vector<uint32_t> sends;
    std::vector<uint32_t> codes;
    // Set it before Start, since it is read without further synchronisation once requests go out.
    std::function<void()> onSend;
    std::atomic<bool> stopped{false};
};

class DataDispatcherTests : public AnalyticsWebTest
{
protected:
    // Also called by hand in the middle of a test to get a fresh dispatcher on the same fixture
    // object, so everything an earlier round left in the members has to be reset here.
    void SetUp() override
    {
        AnalyticsWebTest::SetUp();
        s_Seconds = 1000.0;
        s_WallMs = kWallMs;
        // Installed before the dispatcher is initialized, so that it never sees the real time.
        SetAnalyticsClockForTests({&StartupClock, &WallClock});
        m_Archive = m_Scratch / "ArchivedEvents";
        std::filesystem::create_directories(m_Archive);
        ASSERT_TRUE(m_Scheduler.Start());
        ASSERT_TRUE(m_Dispatcher.Initialize(m_Archive.c_str(), m_Buffer, sizeof(m_Buffer), &m_Scheduler));
        m_Dispatcher.SetListener(&m_Listener);
        m_Listener.codes.clear();
        m_Listener.sends.clear();
        m_Listener.onSend = nullptr;
        // Without the clear, a second SetUp would append another six waits to the list.
        m_Config.retryWaits.clear();
        for (int32_t wait : {1, 2, 30, 60, 120, 300})
            m_Config.retryWaits.push_back(wait);
        m_Config.eventsPerRequest = 30;
        m_Config.kilobytesPerRequest = 300;
    }
    void TearDown() override
    {
        // The dispatcher goes first: its ending is waited for, and its steps run as jobs on the
        // scheduler. The test clocks are removed once both are down. A test may already have
        // called Shutdown itself.
        m_Dispatcher.Shutdown();
        m_Scheduler.Shutdown();
        SetAnalyticsClockForTests({});
        AnalyticsWebTest::TearDown();
    }

    // An archived container of count events {"i":N} (or the given lines) under a session.
    std::string Archive(const std::string& session, int count, const std::string& group = "", std::vector<std::string> lines = {})
    {
        DataContainer container(m_Archive.c_str());
        container.SetSessionHeader(session.c_str());
        if (!group.empty())
            container.SetGroupHeader(group.c_str());
        // The numbered events come first and the given lines after them, so a count of 1 with two
        // lines makes a container of three lines.
        for (int i = 0; i < count; ++i)
            container.AddEvent(("{\"i\":" + std::to_string(i) + "}").c_str(), 0);
        for (const std::string& line : lines)
            container.AddEvent(line.c_str(), 0);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(container.Save());
        // The bare name, without the folder: callers join it to m_Archive to look at the container
        // on disk.
        return container.GetName().c_str();
    }

    // The port is part of both URLs, so the server must exist first, and limits must be set in
    // m_Config before this call. A failed ASSERT here leaves only this helper; the test itself
    // goes on.
    void Start(uint16_t port)
    {
        m_Config.objectBodyUrl = AnalyticsWebTest::LoopbackUrl(port, "/events").c_str();
        m_Config.lineBodyUrl = AnalyticsWebTest::LoopbackUrl(port, "/lines").c_str();
        ASSERT_TRUE(m_Dispatcher.Start(m_Config, {{core::string("debug_device"), core::string("true")}}));
    }

    // Until the condition holds (30 s): the clock moves a second at a time when asked, and the
    // retry timer is checked as the core's update would.
    bool WaitUntil(const std::function<bool()>& condition, bool moveClock = false)
    {
        // The 30 seconds are real time, 30000 sleeps of at least a millisecond, and don't depend
        // on the test clock.
        for (int i = 0; i < 30000; ++i)
        {
            if (condition())
                return true;
            // One second per five rounds, so a wait of 30 test seconds passes in about 150 ms.
            // This is a separate load and store, not an atomic increment, so just one thread may
            // move the clock at a time.
            if (moveClock && i % 5 == 0)
                s_Seconds = s_Seconds + 1.0;
            m_Dispatcher.CheckRetryTimer();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Runs WriteStats as a job because the statistics belong to the worker's thread. The promise
    // brings the finished text back to the test's thread.
    std::string Stats()
    {
        std::string text;
        std::promise<void> done;
        struct Job
        {
            DataDispatcher* dispatcher;
            std::string* text;
            std::promise<void>* done;
        } job{&m_Dispatcher, &text, &done};
        // The lambda captures nothing; all it needs comes through the data pointer to the local
        // job.
        EXPECT_TRUE(m_Scheduler.Schedule(
            [](void* data) {
                Job& job = *static_cast<Job*>(data);
                JSONWrite writer(0);
                job.dispatcher->WriteStats(writer);
                core::string out(kMemTempAlloc);
                writer.OutputToString(out, false);
                *job.text = out.c_str();
                // Signalled last, so the text is complete when the waiting thread goes on.
                job.done->set_value();
            },
            &job));
        done.get_future().wait_for(std::chrono::seconds(30));
        return text;
    }

    size_t Responses()
    {
        std::lock_guard hold(m_Listener.lock);
        return m_Listener.codes.size();
    }

    std::string m_Archive;
    // Handed to the dispatcher by pointer, so it has to outlive it; members are destroyed in
    // reverse order, which is why it is declared earlier.
    char m_Buffer[2048];
    CloudJobScheduler m_Scheduler;
    DataDispatcher m_Dispatcher;
    // This and m_Config are destroyed before the dispatcher, which holds pointers to both.
    // TearDown must therefore have shut it down by then.
    RecordingDispatcherListener m_Listener;
    DispatchConfig m_Config;
};
} // namespace

TEST_F(DataDispatcherTests, SeventyFiveEventsGoInRequestsOfThirtyThirtyAndFifteen)
{
    TestWatchdog watchdog("75 events");
    const std::string name = Archive("{\"s\":1}", 75);
    std::vector<std::string> positions;
    // Filled on the sending thread under the listener's lock. The test reads it after Responses()
    // has taken the same lock and seen the third response, so the two don't race.
    m_Listener.onSend = [&] { positions.push_back(ReadFileText(m_Archive + "/" + name + "/p")); };
    LoopbackHttpServer server({Status(200)});
    Start(server.Port());
    // Waits for the folder's removal as well, because the response is reported separately from the
    // dropping of the delivered container.
    ASSERT_TRUE(WaitUntil([&] { return Responses() == 3 && !std::filesystem::exists(m_Archive + "/" + name); }));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(3u, requests.size());
    const char* const counts[] = {"30", "30", "15"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ("/events", Path(requests[i]));
        EXPECT_EQ(counts[i], Header(requests[i], "event_count")) << i;
    }
    // The position moves on only after a batch is answered: none before the first request, 30
    // before the second, 60 before the third.
    EXPECT_EQ((std::vector<std::string>{"", "30", "60"}), positions) << "the \"p\" file as each request went out";
}

TEST_F(DataDispatcherTests, TheObjectBodyAndItsHeaders)
{
    TestWatchdog watchdog("bodies");
    Archive("{\"s\":1}", 2);
    LoopbackHttpServer server({Status(200)});
    Start(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Responses() == 1; }));
    const std::string request = server.Requests().at(0);
    const std::string body = Body(request);
    // The events are joined by commas with no brackets around them; the comparison is exact, so a
    // change of spacing or order fails here.
    EXPECT_EQ("{\"header\":{\"s\":1},\"events\":{\"i\":0},{\"i\":1}}", body);
    // Hash128 reads these as its two seeds before it writes the hash into them, so the zeros are
    // part of the expected id.
    uint64_t halves[2] = {0, 0};
    SpookyHash::Hash128(body.data(), body.size(), &halves[0], &halves[1]);
    std::string id;
    for (size_t i = 0; i < 16; ++i)
    {
        char hex[3];
        // Prints the bytes in memory order. On a little-endian machine the lowest byte of the
        // first half comes first, unlike printing the two halves as numbers.
        std::snprintf(hex, sizeof(hex), "%02x", reinterpret_cast<const uint8_t*>(halves)[i]);
        id += hex;
    }
    EXPECT_EQ(id, Header(request, "data_block_id"));
    EXPECT_EQ("2", Header(request, "event_count"));
    EXPECT_EQ("0", Header(request, "expired_session_dropped"));
    // Counts sends, not repeats, so the first try already carries 1.
    EXPECT_EQ("1", Header(request, "data_retry_count"));
    EXPECT_EQ("1", Header(request, "continuous_request"));
    EXPECT_EQ(std::to_string(kWallMs), Header(request, "request_ts"));
    EXPECT_EQ("true", Header(request, "debug_device"));
    EXPECT_EQ("application/json", Header(request, "Content-Type"));
    EXPECT_EQ("*/*", Header(request, "Accept"));
}

TEST_F(DataDispatcherTests, LineBodiesSessionsAndRawGroupsMakeTheirOwnRequests)
{
    TestWatchdog watchdog("kinds");
    LoopbackHttpServer server({Status(200)});
    Archive("{\"s\":1}", 2, "2");
    Archive("{\"s\":2}", 1, "2");
    // A raw group carries its own URL after the bar. It needs the port, so the server is created
    // before the containers are archived.
    const std::string raw = "3|" + AnalyticsWebTest::LoopbackUrl(server.Port(), "/raw");
    Archive("{\"s\":2}", 2, raw);
    Start(server.Port());
    // Four requests from three containers: the first session's two events together, the second
    // session's one, then the raw container's two one by one.
    ASSERT_TRUE(WaitUntil([&] { return Responses() == 4; }));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ("/lines", Path(requests[0]));
    EXPECT_EQ("{\"common\":{\"s\":1}}\n{\"i\":0}\n{\"i\":1}\n", Body(requests[0]));
    EXPECT_EQ("{\"common\":{\"s\":2}}\n{\"i\":0}\n", Body(requests[1])) << "another session, another request";
    EXPECT_EQ("/raw", Path(requests[2]));
    EXPECT_EQ("{\"i\":0}", Body(requests[2])) << "raw, one event per request";
    EXPECT_EQ("{\"i\":1}", Body(requests[3]));
}

TEST_F(DataDispatcherTests, TheByteBudgetLimitsABatchButNotItsFirstEvent)
{
    TestWatchdog watchdog("bytes");
    const std::string big = "{\"big\":\"" + std::string(5000, 'b') + "\"}";
    // 598 characters with the quotes and braces, so one fits a budget of 1 kilobyte and two, 1196,
    // don't. The big line has 5010, more than the budget and the 2048-byte buffer, and must still
    // go out alone.
    const std::string medium = "{\"m\":\"" + std::string(590, 'm') + "\"}";
    Archive("{}", 0, "", {medium, medium, big});
    m_Config.kilobytesPerRequest = 1;
    LoopbackHttpServer server({Status(200)});
    Start(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Responses() == 3; }));
    for (const std::string& request : server.Requests())
        EXPECT_EQ("1", Header(request, "event_count"));
}

TEST_F(DataDispatcherTests, ThreeFailuresWaitOneTwoAndThirtySecondsThenTheBatchGoes)
{
    TestWatchdog watchdog("retry waits");
    const std::string name = Archive("{}", 1);
    LoopbackHttpServer server({Status(503), Status(503), Status(503), Status(200)});
    Start(server.Port());
    std::vector<uint32_t> waits;
    for (size_t failure = 1; failure <= 3; ++failure)
    {
        // The answer can arrive before the retry's step leaves the last wait (whose time is 0 by then).
        ASSERT_TRUE(WaitUntil([&] { return Responses() == failure && m_Dispatcher.GetStep() == DataDispatcher::kWaiting && m_Dispatcher.GetWait() != 0; }));
        waits.push_back(m_Dispatcher.GetWait());
        // Stops half a second short of the wait. For the first failure the clock goes from 1000.0
        // to 1000.5, and the half second below brings it to 1001.0, exactly when the wait ends.
        s_Seconds = s_Seconds + double(waits.back()) - 0.5;
        m_Dispatcher.CheckRetryTimer();
        // Real time for a request sent too early to reach the server; without it the check below
        // could pass before the mistake showed.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(int(failure), server.Connections()) << "not before the wait has passed";
        s_Seconds = s_Seconds + 0.5;
        m_Dispatcher.CheckRetryTimer();
    }
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 30}), waits);
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(m_Archive + "/" + name); }));
    EXPECT_EQ("4", Header(server.Requests().back(), "data_retry_count"));
}

TEST_F(DataDispatcherTests, OnlyTwoHundredsAndFourHundredsEndABatch)
{
    TestWatchdog watchdog("classification");
    struct Case
    {
        const char* name;
        LoopbackResponse response;
        bool kept; // the events are still on disk after two answers
    };
    const Case cases[] = {
        {"a 404 drops the batch", Status(404), false},
        {"a 503 keeps it", Status(503), true},
        {"a 300 without a Location keeps it", Status(300), true},
        {"a 302 to another path keeps it", Status(302, {{"Location", "/elsewhere"}}), true},
        {"a 304 keeps it", Status(304), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh dispatcher. The archive is emptied after the old one has ended
        // and before the new one starts, since a kept batch would otherwise be sent in the next
        // case.
        TearDown();
        std::filesystem::remove_all(m_Archive);
        SetUp();
        const std::string name = Archive("{}", 1);
        LoopbackHttpServer server({c.response});
        Start(server.Port());
        if (c.kept)
        {
            // The clock has to move here, as the second answer comes only after a retry wait. Two
            // responses also prove that the first one didn't end the batch.
            ASSERT_TRUE(WaitUntil([&] { return Responses() >= 2; }, true)) << "retried";
            EXPECT_TRUE(std::filesystem::exists(m_Archive + "/" + name + "/e")) << "nothing was delivered";
            for (const std::string& request : server.Requests())
                EXPECT_EQ("/events", Path(request)) << "no redirect followed";
        }
        else
        {
            ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::exists(m_Archive + "/" + name); }));
            EXPECT_EQ(1, server.Connections());
        }
    }
}

TEST_F(DataDispatcherTests, ALineThatIsNoEventIsCountedAndGoesWithItsContainer)
{
    TestWatchdog watchdog("bad lines");
    // Three lines in all: one numbered event, one that is not JSON and one more event. Hence the 2
    // events sent and the 1 bad one below.
    const std::string name = Archive("{}", 1, "", {"not json", "{\"ok\":1}"});
    LoopbackHttpServer server({Status(200)});
    Start(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Responses() == 1 && !std::filesystem::exists(m_Archive + "/" + name); }));
    EXPECT_EQ("2", Header(server.Requests().at(0), "event_count"));
    const std::string stats = Stats();
    EXPECT_NE(std::string::npos, stats.find("\"bad_events\":1")) << stats;
    EXPECT_NE(std::string::npos, stats.find("\"dropped_bad_events\":1")) << stats;
    EXPECT_NE(std::string::npos, stats.find("\"dispatched_events\":2")) << stats;
    EXPECT_NE(std::string::npos, stats.find("\"response\":{\"200\":1}")) << stats;
}

TEST_F(DataDispatcherTests, AfterAStopAFailureIsNeitherRetriedNorDropped)
{
    TestWatchdog watchdog("a stop");
    const std::string name = Archive("{}", 1);
    std::promise<void> gate;
    LoopbackResponse stalled = Status(500);
    stalled.bodyParts = {"late"};
    // The body is held back until the promise is set, which keeps the request in flight while Stop
    // is called.
    stalled.bodyGate = gate.get_future().share();
    LoopbackHttpServer server({stalled});
    Start(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return server.Connections() == 1; }));
    EXPECT_TRUE(m_Dispatcher.Stop());
    gate.set_value();
    ASSERT_TRUE(WaitUntil([&] { return Responses() == 1; }));
    // Well past the first wait of 1 second, so a retry that had been scheduled would be due at the
    // check below.
    s_Seconds = s_Seconds + 100.0;
    m_Dispatcher.CheckRetryTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(1, server.Connections()) << "not retried";
    EXPECT_TRUE(std::filesystem::exists(m_Archive + "/" + name + "/e")) << "not dropped";
    // Ending the dispatcher must not send the batch still in hand either, so the connection count
    // is checked again afterwards.
    EXPECT_TRUE(m_Dispatcher.Shutdown());
    EXPECT_EQ(1, server.Connections());
    EXPECT_TRUE(m_Listener.stopped.load());
}

TEST_F(DataDispatcherTests, ShutdownAbortsAStalledRequestAndKeepsTheBatch)
{
    TestWatchdog watchdog("a stalled shut-down");
    const std::string name = Archive("{}", 1);
    std::promise<void> gate;
    // The status is 200, so a completed response would have delivered and dropped the batch. That
    // the events stay on disk shows that the aborted request didn't count as success.
    LoopbackResponse stalled = Status(200);
    stalled.bodyParts = {"never"};
    stalled.bodyGate = gate.get_future().share();
    LoopbackHttpServer server({stalled});
    Start(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return server.Connections() == 1; }));
    std::atomic<bool> done{false};
    // Shutdown blocks the test's thread, so another one moves the clock meanwhile: four steps of
    // 0.5 make 2 test seconds in about 8 ms of real time.
    std::thread clock([&] {
        while (!done)
        {
            s_Seconds = s_Seconds + 0.5;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    EXPECT_TRUE(m_Dispatcher.Shutdown());
    done = true;
    clock.join();
    // Opened only after Shutdown has returned, so the end of the response can't be what let it
    // finish.
    gate.set_value();
    EXPECT_EQ(DataDispatcher::kFinished, m_Dispatcher.GetStep());
    EXPECT_TRUE(std::filesystem::exists(m_Archive + "/" + name + "/e"));
}

TEST_F(DataDispatcherTests, TheTwentyFirstBackToBackRequestWaitsSixtySeconds)
{
    TestWatchdog watchdog("back to back");
    m_Config.eventsPerRequest = 1;
    Archive("{}", 21);
    LoopbackHttpServer server({Status(200)});
    Start(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Responses() == 20 && m_Dispatcher.GetStep() == DataDispatcher::kWaiting; }));
    // Every answer so far was a 200, so this is the throttle's wait and not the equal 60 among the
    // retry waits.
    EXPECT_EQ(60u, m_Dispatcher.GetWait());
    // 59 seconds must still hold the last event back; the one second added later makes exactly 60
    // and releases it.
    s_Seconds = s_Seconds + 59.0;
    m_Dispatcher.CheckRetryTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(20, server.Connections()) << "held";
    s_Seconds = s_Seconds + 1.0;
    m_Dispatcher.CheckRetryTimer();
    ASSERT_TRUE(WaitUntil([&] { return Responses() == 21; }));
    const std::vector<std::string> requests = server.Requests();
    EXPECT_EQ("20", Header(requests[19], "continuous_request"));
    EXPECT_EQ("1", Header(requests[20], "continuous_request")) << "the count starts again";
    EXPECT_NE(std::string::npos, Stats().find("\"continuous_limit_reached\":1"));
}

TEST_F(DataDispatcherTests, ABatchThatExpiresBeforeItsRetryIsDroppedAndCounted)
{
    TestWatchdog watchdog("expiry");
    // In milliseconds, the unit of the wall clock.
    const uint64_t day = 86400000;
    s_WallMs = kWallMs;
    const std::string old = Archive("{\"s\":1}", 1);
    // A container's age counts from the wall clock at its creation. The old one is 29 days old
    // when first sent, which must not yet be expired; at 30 days it must be, while this fresh one
    // is then 1 day old.
    s_WallMs = kWallMs + 29 * day;
    const std::string fresh = Archive("{\"s\":2}", 1);
    LoopbackHttpServer server({Status(503), Status(200)});
    Start(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return Responses() == 1 && m_Dispatcher.GetStep() == DataDispatcher::kWaiting; }));
    // Moved before the timer check, so the retry's step already finds the batch too old. Both
    // clocks have to move: this one for the expiry, the other to end the wait.
    s_WallMs = kWallMs + 30 * day;
    s_Seconds = s_Seconds + double(m_Dispatcher.GetWait());
    m_Dispatcher.CheckRetryTimer();
    ASSERT_TRUE(WaitUntil([&] { return Responses() == 2 && !std::filesystem::exists(m_Archive + "/" + fresh); }));
    EXPECT_FALSE(std::filesystem::exists(m_Archive + "/" + old)) << "expired at its retry";
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("{\"header\":{\"s\":2},\"events\":{\"i\":0}}", Body(requests[1])) << "the next batch, not the expired one";
    // The drop is reported with the next request that goes out; the first request was sent before
    // anything had expired and carries 0.
    EXPECT_EQ("1", Header(requests[1], "expired_session_dropped"));
    EXPECT_EQ("0", Header(requests[0], "expired_session_dropped"));
}
