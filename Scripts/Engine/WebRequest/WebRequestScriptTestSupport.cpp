/*
 * Sets up and takes down what a web script test needs, and pumps main-thread jobs while it waits.
 * Begin records the request count and the platform hooks before changing them, and End uses both
 * to wait for leftovers and to restore the hooks. Two helpers cut a recorded request's text into
 * parts.
 */
#include "Scripts/Engine/WebRequest/WebRequestScriptTestSupport.h"

#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "Modules/TrelmWebRequest/TrelmWebRequestModule.h"
#include "PlatformDependent/iPhonePlayer/TrelmWebRequest.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace WebScriptTest
{
void Environment::Begin()
{
    // The test programs start no job system of their own: each web test runs in one it stops after.
    m_StartedJobs = GetJobQueue() == nullptr;
    if (m_StartedJobs)
        InitializeJobSystem();
    RegisterTrelmWebRequestModule();
    m_LiveRequests = GetTrelmWebRequestManager().GetRequestCount();
    m_Saved = GetPlatformHooks();
    PlatformHooks calls = m_Saved;
    // Only the web calls of the copy are replaced, so the other hooks keep working as before.
    FillWebRequestCalls(calls.webRequests);
    SetPlatformHooks(calls);
}

void Environment::End()
{
    // What still sends is aborted; every request's steps and completions run out before the
    // queue stops.
    CleanupTrelmWebRequestModule();
    const size_t before = m_LiveRequests;
    // An expectation, not an assertion: on a timeout the test fails, yet the hooks are still
    // restored and the job system still stops.
    EXPECT_TRUE(Fixture::PumpUntil([before] { return GetTrelmWebRequestManager().GetRequestCount() <= before; })) << "requests left";
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    SetPlatformHooks(m_Saved);
    if (m_StartedJobs)
    {
        ShutdownJobSystem();
        CleanupJobSystem();
    }
}

void Fixture::SetUp()
{
    ExportTest::Fixture::SetUp();
    m_Web.Begin();
}

void Fixture::TearDown()
{
    // Reverse order of SetUp, as the web environment was begun inside the base fixture.
    m_Web.End();
    ExportTest::Fixture::TearDown();
}

std::string Fixture::Url(const LoopbackHttpServer& server, const char* path)
{
    return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
}

bool Fixture::PumpUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 30000; ++i)
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        // Checked after the jobs ran and before the sleep, so a condition that already holds costs
        // no wait.
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::string RequestLine(const std::string& request)
{
    // Without a line break find gives npos, and the whole text is returned.
    return request.substr(0, request.find("\r\n"));
}

std::string RequestBody(const std::string& request)
{
    // The blank line ends the headers, and 4 skips its characters: "POST / HTTP/1.1\r\n\r\nab"
    // gives "ab".
    size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}
} // namespace WebScriptTest
