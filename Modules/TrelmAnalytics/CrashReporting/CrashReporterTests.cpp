// The crash reporter: what it uploads for exceptions and their repeats, the report key, the cuts,
// the log buffer's size, the limits that silence it, the address and the empty arrays, eight
// threads logging while exceptions are reported, and one report through the engine's web
// request to a loopback server.
#include "Modules/TrelmAnalytics/CrashReporting/CrashReporter.h"
#include "Modules/TrelmAnalytics/CrashReporting/CrashReportLogBuffer.h"
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsTestSupport.h"
#include "Modules/TrelmConnect/CrashReportingSettings.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace CrashReporterTesting
{
std::mutex s_Lock;
std::vector<std::pair<std::string, std::string>> s_Uploads; // url, body

void Record(const core::string& url, const core::string& body)
{
    std::lock_guard hold(s_Lock);
    s_Uploads.emplace_back(url.c_str(), body.c_str());
}

class CrashReporterTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Uploads.clear();
        CrashReporter::SetUploadForTests(&Record);
        CrashReporter::Create();
        m_Settings.m_Enabled = true;
        m_Settings.m_EventUrl = "http://127.0.0.1:1/crash";
    }
    void TearDown() override
    {
        CrashReporter::Destroy();
        CrashReporter::SetUploadForTests(nullptr);
    }
    CrashReporter& Reporter() { return *GetCrashReporter(); }
    void Exception(const char* type, const char* message, const char* stack) { Reporter().OnLogMessage(type, message, stack, 4); }
    static rapidjson::Document Upload(size_t index)
    {
        rapidjson::Document report;
        report.Parse(s_Uploads.at(index).second.c_str());
        return report;
    }

    CrashReportingSettings m_Settings;
};

TEST_F(CrashReporterTests, DisabledReportsNothing)
{
    m_Settings.m_Enabled = false;
    Reporter().Configure(m_Settings);
    Exception("E", "m", "s");
    EXPECT_EQ(0u, Reporter().FlushExceptionReports());
    EXPECT_TRUE(s_Uploads.empty());
}

// The first occurrence goes at once with "counter" 1; the repeats wait for a flush (a pause),
// which sends one report with their count; after it the next occurrence goes at once again.
TEST_F(CrashReporterTests, AnExceptionGoesAtOnceAndItsRepeatsWithTheFlush)
{
    Reporter().Configure(m_Settings);
    EXPECT_EQ("http://127.0.0.1:1/crash/api/v2/projects//reports", std::string(Reporter().GetUploadUrl().c_str()));
    Exception("System.Exception", "boom", "at A()");
    ASSERT_EQ(1u, s_Uploads.size());
    rapidjson::Document first = Upload(0);
    EXPECT_EQ(1u, first["counter"].GetUint());
    EXPECT_STREQ("System.Exception", first["managed_exception"]["type"].GetString());
    EXPECT_STREQ("boom", first["managed_exception"]["message"].GetString());
    EXPECT_STREQ("at A()", first["managed_exception"]["stack_trace"].GetString());
    EXPECT_STREQ("TARNIX", first["scripting_backend"].GetString());
    EXPECT_STREQ("iPhonePlayer", first["platform"].GetString());
    EXPECT_EQ(32u, std::string(first["client_report_id"].GetString()).size());
    EXPECT_TRUE(first["user_metadata"].IsArray() && first["user_metadata"].Empty());
    EXPECT_TRUE(first["log_messages"].IsArray() && first["log_messages"].Empty());
    EXPECT_FALSE(first.HasMember("native_crash"));

    for (int i = 0; i < 4; ++i)
        Exception("System.Exception", "boom", "at A()");
    EXPECT_EQ(1u, s_Uploads.size());
    EXPECT_EQ(1u, Reporter().FlushExceptionReports());
    ASSERT_EQ(2u, s_Uploads.size());
    EXPECT_EQ(4u, Upload(1)["counter"].GetUint());
    Exception("System.Exception", "boom", "at A()");
    EXPECT_EQ(3u, s_Uploads.size());
    EXPECT_EQ(1u, Upload(2)["counter"].GetUint());
}

TEST_F(CrashReporterTests, TheKeyIsTheTypeAndStackOrTheMessageWithoutAType)
{
    Reporter().Configure(m_Settings);
    Exception("E", "one", "s");
    Exception("E", "two", "s"); // the same report
    EXPECT_EQ(1u, s_Uploads.size());
    EXPECT_EQ(1u, Reporter().GetPendingReportCount());
    Exception("", "one", "s");
    Exception("", "two", "s"); // the message is the key's first part
    EXPECT_EQ(3u, s_Uploads.size());
    EXPECT_EQ(3u, Reporter().GetPendingReportCount());
}

TEST_F(CrashReporterTests, LongTextsAreCutAndTheLogBufferKeepsTheNewest)
{
    m_Settings.m_LogBufferSize = 3;
    Reporter().Configure(m_Settings);
    for (int i = 0; i < 5; ++i)
        Reporter().OnLogMessage("", ("line " + std::to_string(i)).c_str(), "", 3);
    const std::string longMessage(2000, 'm');
    Reporter().OnLogMessage("", longMessage.c_str(), "", 2);
    const std::string longStack(70000, 's');
    Exception("E", longMessage.c_str(), longStack.c_str());
    ASSERT_EQ(1u, s_Uploads.size());
    const rapidjson::Document report = Upload(0);
    EXPECT_EQ(1024u, report["managed_exception"]["message"].GetStringLength());
    EXPECT_EQ(65535u, report["managed_exception"]["stack_trace"].GetStringLength());
    const rapidjson::Value& logs = report["log_messages"];
    ASSERT_EQ(3u, logs.Size());
    EXPECT_STREQ("line 3", logs[0]["message"].GetString());
    EXPECT_STREQ("line 4", logs[1]["message"].GetString());
    EXPECT_EQ(1024u, logs[2]["message"].GetStringLength());
    EXPECT_EQ(2, logs[2]["type"].GetInt());

    core::string error;
    EXPECT_FALSE(Reporter().SetLogBufferSize(60, &error));
    EXPECT_STREQ("logBufferSize must be less than or equal to 50", error.c_str());
    EXPECT_EQ(3u, Reporter().GetLogBufferCapacity());
}

// The ring read oldest first, by index as a crash handler reads it, before and after it wraps
// and across a resize.
TEST(CrashReportLogBufferTests, EntriesReadOldestFirstByIndex)
{
    struct Case
    {
        size_t capacity;
        int added;
        size_t resizedTo; // 0: not resized
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {3, 0, 0, {}},
        {3, 2, 0, {"m0", "m1"}},
        {3, 3, 0, {"m0", "m1", "m2"}},
        {3, 5, 0, {"m2", "m3", "m4"}},
        {3, 5, 2, {"m3", "m4"}},
        {3, 5, 4, {"m2", "m3", "m4"}},
        {0, 2, 0, {}},
    };
    for (const Case& c : cases)
    {
        CrashReportLogBuffer buffer(c.capacity);
        for (int i = 0; i < c.added; ++i)
            buffer.Add(("m" + std::to_string(i)).c_str(), uint64_t(i), uint32_t(i), 3);
        if (c.resizedTo != 0)
            buffer.Resize(c.resizedTo);
        std::vector<std::string> byIndex;
        for (size_t i = 0; i < buffer.GetEntryCount(); ++i)
            byIndex.emplace_back(buffer.GetEntry(i).message.c_str());
        std::vector<std::string> copied;
        for (const CrashReportLogMessage& entry : buffer.GetEntries())
            copied.emplace_back(entry.message.c_str());
        EXPECT_EQ(c.expected, byIndex) << c.capacity << " slots, " << c.added << " added, resized to " << c.resizedTo;
        EXPECT_EQ(c.expected, copied);
        EXPECT_EQ(0, buffer.GetWriterCount());
    }
}

// The 101st distinct exception is sent, everything pending flushed, later ones ignored.
TEST_F(CrashReporterTests, TooManyExceptionsSilenceTheReporter)
{
    Reporter().Configure(m_Settings);
    Exception("E0", "m", "s");
    Exception("E0", "m", "s"); // a repeat waiting
    for (int i = 1; i <= 100; ++i)
        Exception(("E" + std::to_string(i)).c_str(), "m", "s");
    EXPECT_EQ(102u, s_Uploads.size()); // 101 firsts and E0's repeat
    EXPECT_EQ(1u, Upload(101)["counter"].GetUint());
    EXPECT_FALSE(Reporter().IsInitialized());
    Exception("Later", "m", "s");
    EXPECT_EQ(102u, s_Uploads.size());
}

// Threads logging lines while exceptions are reported: the buffer and the table are shared
// under the reporter's lock.
TEST_F(CrashReporterTests, ThreadsLogWhileExceptionsAreReported)
{
    TestWatchdog watchdog("crash reporter threads");
    Reporter().Configure(m_Settings);
    std::vector<std::thread> threads;
    std::atomic<int> logged{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([this, t, &logged] {
            for (int i = 0; i < 10000; ++i)
            {
                Reporter().OnLogMessage("", ("thread " + std::to_string(t) + " line " + std::to_string(i)).c_str(), "", 3);
                logged.fetch_add(1, std::memory_order_relaxed);
            }
        });
    // The last repeat takes the buffer's lines: on two busy cores the threads may not have run
    // yet when the reports start, so the buffer is first filled.
    while (logged.load(std::memory_order_relaxed) < 10)
        std::this_thread::yield();
    for (int i = 0; i < 50; ++i)
        Exception("E", "m", "s");
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1u, Reporter().FlushExceptionReports());
    ASSERT_EQ(2u, s_Uploads.size());
    EXPECT_EQ(49u, Upload(1)["counter"].GetUint());
    EXPECT_EQ(10u, Upload(1)["log_messages"].Size());
}

class CrashReportUploadTests : public AnalyticsWebTest
{
};

// Through the engine's web request: one POST of the JSON to the crash address.
TEST_F(CrashReportUploadTests, AReportIsPostedAsJson)
{
    TestWatchdog watchdog("a crash report upload");
    LoopbackHttpServer server({LoopbackResponse()});
    CrashReporter::Create();
    CrashReportingSettings settings;
    settings.m_Enabled = true;
    settings.m_EventUrl = LoopbackUrl(server.Port(), "/crash").c_str();
    GetCrashReporter()->Configure(settings);
    GetCrashReporter()->OnLogMessage("System.Exception", "boom", "at A()", 4);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Recorded from the connection's accept on: done once the payload's last member is there.
    auto arrived = [&] { return !server.Requests().empty() && server.Requests()[0].find("\"user_metadata\":[]}") != std::string::npos; };
    while (!arrived() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    CrashReporter::Destroy();
    ASSERT_EQ(1u, server.Requests().size());
    const std::string request = server.Requests()[0];
    EXPECT_EQ(0u, request.find("POST /crash/api/v2/projects//reports HTTP/1.1\r\n"));
    EXPECT_NE(std::string::npos, request.find("\r\nContent-Type: application/json\r\n"));
    rapidjson::Document report;
    report.Parse(request.substr(request.find("\r\n\r\n") + 4).c_str());
    ASSERT_TRUE(report.IsObject());
    EXPECT_STREQ("boom", report["managed_exception"]["message"].GetString());
}
}
