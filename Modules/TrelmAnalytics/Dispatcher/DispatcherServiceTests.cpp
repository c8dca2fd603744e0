// The dispatcher service: its folder and the reset flags, a base folder that is missing, file
// reads and writes, a late asynchronous read, events posted through to a loopback server, the
// configuration download's ETag report, and the statistics' order.
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsClock.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsFolder.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsTestSupport.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatcherService.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Writes each notice down as a short string or a count. Notices arrive on the worker and on
// completion threads, so the lists are guarded by the lock. A test can also set the gate to hold
// the worker inside the first file notice.
class RecordingServiceListener : public IDispatcherServiceListener
{
public:
    void OnConfigDownloaded(const core::string& fileName, const core::string& etag, bool changed, uint32_t code) override
    {
        std::lock_guard hold(lock);
        downloads.push_back(std::string(fileName.c_str()) + "|" + etag.c_str() + "|" + (changed ? "changed" : "same") + "|" + std::to_string(code));
        changedSignal.notify_all();
    }
    void OnFileRead(const core::string& fileName, const core::string& text, bool success) override
    {
        // Just the first read stops here, since a promise can be set once and a second set_value
        // would throw. The wait comes before the lock is taken, so other notices are not blocked
        // by it.
        if (gate.valid() && reads.empty())
        {
            entered.set_value();
            gate.wait();
        }
        std::lock_guard hold(lock);
        reads.push_back(std::string(fileName.c_str()) + "=" + text.c_str() + (success ? "" : "(failed)"));
    }
    bool OnDispatcherStopped() override { return false; }
    void OnRequestSending(const core::string&, const core::string&, uint32_t) override {}
    void OnResponseReceived(const core::string&, const core::string&, uint32_t, uint32_t) override { ++responses; }
    void OnContainerReady(const core::string&, const std::vector<core::string>& events, const dynamic_array<uint32_t>&) override
    {
        std::lock_guard hold(lock);
        readyEvents += events.size();
    }

    // The count is a total since the listener was made, not a number of new downloads. The
    // predicate also catches a notice that came before the wait began; after 30 seconds without
    // enough of them the result is false.
    bool WaitForDownloads(size_t count)
    {
        std::unique_lock hold(lock);
        return changedSignal.wait_for(hold, std::chrono::seconds(30), [&] { return downloads.size() >= count; });
    }

    std::mutex lock;
    std::condition_variable changedSignal;
    std::vector<std::string> downloads;
    std::vector<std::string> reads;
    size_t readyEvents = 0;
    // Atomic because a test polls it while the completion thread may be adding to it.
    std::atomic<int> responses{0};
    std::shared_future<void> gate;
    std::promise<void> entered;
};

// Gives each test a service of type 1 whose base folder lies in the scratch directory. Tests call
// Initialize themselves, so they can choose the reset flags or work with a service that has not
// started.
class DispatcherServiceTests : public AnalyticsWebTest
{
protected:
    void SetUp() override
    {
        AnalyticsWebTest::SetUp();
        m_Base = m_Scratch / "Documents";
        std::filesystem::create_directories(m_Base);
        // Must come before Initialize, which reads the base folder once and builds its paths from
        // it.
        SetAnalyticsBaseFolderForTests(m_Base.c_str());
        m_Service.SetServiceType(1);
        m_Service.SetListener(&m_Listener);
    }
    void TearDown() override
    {
        // The service ends while its folder and listener still exist. A test that has already shut
        // it down just gets false here.
        m_Service.Shutdown();
        SetAnalyticsBaseFolderForTests(nullptr);
        AnalyticsWebTest::TearDown();
    }

    // Matches the project "proj" that the tests pass and the type set in SetUp; changing either
    // breaks these paths.
    std::string Folder() const { return m_Base + "/Trelm/proj/Analytics"; }

    std::string m_Base;
    // Declared before the service so that it is destroyed after it: the service's destructor may
    // still send notices to the listener.
    RecordingServiceListener m_Listener;
    DispatcherService m_Service;
};
} // namespace

TEST_F(DispatcherServiceTests, TheResetFlagsEmptyTheArchiveOrTheWholeFolder)
{
    ASSERT_TRUE(m_Service.Initialize("proj", 0));
    EXPECT_FALSE(m_Service.Initialize("proj", 0)) << "once";
    EXPECT_EQ(Folder(), std::string(m_Service.GetFolder().c_str()));
    EXPECT_EQ(Folder() + "/ArchivedEvents", std::string(m_Service.GetArchiveFolder().c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(Folder() + "/ArchivedEvents"));
    // Puts one file beside the archive and one container folder inside it, so that each flag's
    // reach can be told apart.
    auto fill = [&] {
        EXPECT_TRUE(m_Service.WriteFile("config", core::string("{\"connect\":{}}")));
        std::filesystem::create_directories(Folder() + "/ArchivedEvents/1.0badf00d");
    };
    fill();
    ASSERT_TRUE(m_Service.Shutdown());
    EXPECT_FALSE(m_Service.Shutdown());

    // The same object starts again after Shutdown, this time with the container from the first run
    // on disk.
    ASSERT_TRUE(m_Service.Initialize("proj", DispatcherService::kResetArchive));
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/ArchivedEvents/1.0badf00d"));
    EXPECT_EQ("{\"connect\":{}}", ReadFileText(Folder() + "/config")) << "bit 0 keeps the cached configuration";
    fill();
    ASSERT_TRUE(m_Service.Shutdown());

    // Test mode 2 passes these flags at every start: the whole folder goes.
    ASSERT_TRUE(m_Service.Initialize("proj", DispatcherService::kResetFolder));
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/config"));
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/ArchivedEvents/1.0badf00d"));
    // The archive went with its parent folder, and Initialize made it anew.
    EXPECT_TRUE(std::filesystem::is_directory(Folder() + "/ArchivedEvents"));
}

// Mended: with both platform folders empty the folder would be "/Trelm/<project>/Analytics",
// which reset bit 1 would delete.
TEST_F(DispatcherServiceTests, WithoutABaseFolderTheServiceDoesNotStart)
{
    SetAnalyticsBaseFolderForTests("");
    TestLogCapture log;
    // The flag that deletes the whole folder is passed on purpose: the refusal has to come before
    // any deletion.
    EXPECT_FALSE(m_Service.Initialize("proj", DispatcherService::kResetFolder));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(LogMode::kError, log.Modes()[0]);
    EXPECT_FALSE(m_Service.IsInitialized());
    EXPECT_FALSE(m_Service.WriteFile("x", core::string("y")));
    // Returns at the initialised check, so the address is not contacted.
    EXPECT_FALSE(m_Service.DownloadConfig("config", "http://127.0.0.1:1/", {}, ""));
}

TEST_F(DispatcherServiceTests, FilesAreWrittenWholeAndReadBack)
{
    // A marker value: a failed read must leave it in place.
    core::string text("kept");
    EXPECT_FALSE(m_Service.ReadFile("values", text)) << "not initialised";
    ASSERT_TRUE(m_Service.Initialize("proj", 0));
    EXPECT_FALSE(m_Service.ReadFile("values", text));
    EXPECT_EQ("kept", std::string(text.c_str()));
    ASSERT_TRUE(m_Service.WriteFile("sub/values", core::string("{\"userid\":\"u\"}")));
    EXPECT_TRUE(m_Service.ReadFile("sub/values", text));
    EXPECT_EQ("{\"userid\":\"u\"}", std::string(text.c_str()));
    // Shorter than the 14 characters before it, so an overwrite in place would leave a tail of the
    // old text behind.
    ASSERT_TRUE(m_Service.WriteFile("sub/values", core::string("{}")));
    EXPECT_EQ("{}", ReadFileText(Folder() + "/sub/values")) << "old content replaced";
    // Takes the separate truncating path of WriteFile, since no bytes are written.
    ASSERT_TRUE(m_Service.WriteFile("sub/values", core::string()));
    EXPECT_EQ("", ReadFileText(Folder() + "/sub/values"));
    text = "kept";
    EXPECT_FALSE(m_Service.ReadFile("sub/values", text)) << "an empty file reads as none";
    EXPECT_EQ("kept", std::string(text.c_str()));
}

// Holds the one worker inside the first read's notice while a second read waits in the queue, then
// starts Shutdown. The second job therefore runs after the flag has gone down and must stay
// silent.
TEST_F(DispatcherServiceTests, AReadWhoseJobRunsAfterShutdownBeganCallsNoListener)
{
    TestWatchdog watchdog("a late read");
    ASSERT_TRUE(m_Service.Initialize("proj", 0));
    ASSERT_TRUE(m_Service.WriteFile("a", core::string("1")));
    std::promise<void> open;
    m_Listener.gate = open.get_future().share();
    ASSERT_TRUE(m_Service.ReadFileAsync("a")); // its notice waits for the gate
    ASSERT_TRUE(m_Service.ReadFileAsync("missing"));
    // The first job has now passed its initialised check and stands at the gate, so the second
    // cannot have started.
    ASSERT_EQ(std::future_status::ready, m_Listener.entered.get_future().wait_for(std::chrono::seconds(30)));
    // On its own thread, because Shutdown has to wait for the worker, which is held until the gate
    // opens below.
    std::thread shutdown([&] { m_Service.Shutdown(); });
    // Opening the gate before the flag is down could let the second read run as usual and add
    // "missing=(failed)" to the list.
    while (m_Service.IsInitialized())
        std::this_thread::yield();
    open.set_value();
    shutdown.join();
    EXPECT_EQ(std::vector<std::string>{"a=1"}, m_Listener.reads);
    EXPECT_FALSE(m_Service.ReadFileAsync("a"));
}

TEST_F(DispatcherServiceTests, PostedEventsReachTheServerAndTheStatistics)
{
    TestWatchdog watchdog("posting");
    LoopbackHttpServer server({LoopbackResponse()});
    ASSERT_TRUE(m_Service.Initialize("proj", 0));
    // Neither 300 events nor 300 seconds is reached here, so it is the third event's flag that
    // closes the container.
    ASSERT_TRUE(m_Service.StartProducer("{\"sessionid\":\"1\"}", 300, 300));
    DispatchConfig config;
    config.objectBodyUrl = LoopbackUrl(server.Port(), "/events").c_str();
    // Both limits lie far above three short events (300 units of 1,024 bytes are 307,200 bytes),
    // so one request can carry them all.
    config.eventsPerRequest = 30;
    config.kilobytesPerRequest = 300;
    ASSERT_TRUE(m_Service.StartDispatcher(config, {}));
    // The deque owns the events. Their free function stays null, so the last release frees
    // nothing.
    std::deque<DispatchEventData> events(3);
    const char* const texts[] = {"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"};
    for (size_t i = 0; i < events.size(); ++i)
    {
        events[i].typeName = i == 1 ? "custom" : "appStart";
        events[i].text = texts[i];
        events[i].flags = i == 2 ? kDispatchEventCloseContainer : 0;
        ASSERT_TRUE(m_Service.PostEvent(events[i]));
    }
    // Gives up after at least 30 seconds; the check on the request count below then fails.
    for (int i = 0; i < 30000 && m_Listener.responses.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(1u, server.Requests().size());
    const std::string request = server.Requests()[0];
    // Adding 4 skips the blank line that ends the HTTP headers, which leaves the body.
    EXPECT_EQ("{\"header\":{\"sessionid\":\"1\"},\"events\":{\"a\":1},{\"b\":2},{\"c\":3}}", request.substr(request.find("\r\n\r\n") + 4));
    // The count below is read without the lock, which is in order once the service has ended its
    // worker.
    ASSERT_TRUE(m_Service.Shutdown());
    EXPECT_EQ(3u, m_Listener.readyEvents);

    JSONWrite writer(0);
    m_Service.WriteStats(writer);
    core::string text(kMemTempAlloc);
    writer.OutputToString(text, false);
    const std::string stats = text.c_str();
    // Position 0 makes this a check of the start of the text, so the dispatcher's later fields may
    // vary. The two configuration values are 0 because nothing was downloaded, and "appStart"
    // counts 2 because the first and third events share that name.
    EXPECT_EQ(0u, stats.find("{\"config_response\":0,\"config_time_in_ms\":0,\"archived_recent_containers\":1,\"queued_events\":3,"
                            "\"queued_event_names\":{\"appStart\":2,\"custom\":1},\"found_past_containers\":0"))
        << stats;
}

namespace
{
// Atomic because the test moves the time while the worker may be reading it.
std::atomic<double> s_ServiceSeconds{50.0};
double ServiceClock()
{
    return s_ServiceSeconds.load();
}
} // namespace

TEST_F(DispatcherServiceTests, UpdateClosesAContainerOnceItsTimeoutHasPassed)
{
    TestWatchdog watchdog("the timer on update");
    // Set again here because the variable outlives a single run of the test.
    s_ServiceSeconds = 50.0;
    SetAnalyticsClockForTests({&ServiceClock, nullptr});
    ASSERT_TRUE(m_Service.Initialize("proj", 0));
    // The 300 events are out of reach, so the 10 second timeout is what can close the container.
    ASSERT_TRUE(m_Service.StartProducer("{}", 300, 10));
    DispatchEventData event;
    event.typeName = "e";
    event.text = "{\"e\":1}";
    ASSERT_TRUE(m_Service.PostEvent(event));
    // Polls every 2 milliseconds: 100 tries give a wrong close at least 200 milliseconds to show
    // itself, while 15000 tries allow at least 30 seconds for the expected one.
    auto archived = [&](int tries) {
        for (int i = 0; i < tries; ++i)
        {
            if (m_Service.GetProducer().GetArchivedRecentContainers() != 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    };
    // Its append has run and started the timer at 50 (read before the clock moves on).
    for (int i = 0; i < 30000 && !m_Service.GetProducer().IsContainerTimerArmed(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // 59.5 less 50 is 9.5, which counts as 9 whole seconds and stays under the timeout of 10. At
    // 60.0 the difference is exactly 10, and that is enough.
    s_ServiceSeconds = 59.5;
    m_Service.Update();
    EXPECT_FALSE(archived(100)) << "9 whole seconds";
    s_ServiceSeconds = 60.0;
    m_Service.Update();
    EXPECT_TRUE(archived(15000));
    // Shutdown comes before the clock is put back, so the worker does not see the time jump.
    ASSERT_TRUE(m_Service.Shutdown());
    SetAnalyticsClockForTests({});
    // No dispatcher was started in this test, yet the closed container is still reported to the
    // listener.
    EXPECT_EQ(1u, m_Listener.readyEvents);
}

TEST_F(DispatcherServiceTests, TheConfigurationDownloadReportsItsETag)
{
    TestWatchdog watchdog("the configuration download");
    // The body is the same in each answer, so a difference in the reports comes from the headers
    // alone.
    auto answer = [](std::vector<std::pair<std::string, std::string>> headers) {
        LoopbackResponse response;
        response.headers = std::move(headers);
        response.bodyParts = {"{\"connect\":{\"enabled\":true}}"};
        return response;
    };
    LoopbackHttpServer server({answer({{"ETag", "\"v1\""}}), answer({{"ETag", "\"v1\""}}), answer({})});
    ASSERT_TRUE(m_Service.Initialize("proj", 0));
    const std::string url = LoopbackUrl(server.Port(), "/config");
    // No If-None-Match is sent, so the first ETag counts as changed. The body makes this a POST.
    ASSERT_TRUE(m_Service.DownloadConfig("config", url.c_str(), {{core::string("Accept"), core::string("*/*")}}, "{\"common\":{}}\n"));
    // Each download is awaited before the next begins, because DownloadConfig aborts one that is
    // still running and its report would be missing.
    ASSERT_TRUE(m_Listener.WaitForDownloads(1));
    // Sends back the ETag that the server answers with again, so the report says "same" although
    // the code is 200 and a body arrived.
    ASSERT_TRUE(m_Service.DownloadConfig("config", url.c_str(), {{core::string("If-None-Match"), core::string("\"v1\"")}}, ""));
    ASSERT_TRUE(m_Listener.WaitForDownloads(2));
    // The third answer has no ETag: the report shows an empty one, not the "v1" of the download
    // before, and counts as changed.
    ASSERT_TRUE(m_Service.DownloadConfig("config", url.c_str(), {}, ""));
    ASSERT_TRUE(m_Listener.WaitForDownloads(3));
    EXPECT_EQ((std::vector<std::string>{"config|\"v1\"|changed|200", "config|\"v1\"|same|200", "config||changed|200"}), m_Listener.downloads);
    EXPECT_EQ("{\"connect\":{\"enabled\":true}}", ReadFileText(Folder() + "/config"));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(3u, requests.size());
    // Searching backwards from position 0 can match at the start alone, so this checks how the
    // request begins.
    EXPECT_EQ(0u, requests[0].rfind("POST /config HTTP/1.1\r\n", 0));
    EXPECT_EQ(0u, requests[1].rfind("GET /config HTTP/1.1\r\n", 0));
}
