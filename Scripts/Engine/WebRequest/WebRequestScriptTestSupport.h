#pragma once
// The web script tests' environment: the binding tests' fixture with the job system, the web
// request module's row and the platform's web calls over the URL-session stand-in, so script
// requests reach a loopback server. Every request is gone by the end of each test.
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Interfaces/PlatformCalls.h"

#include <cstddef>
#include <functional>
#include <string>

class LoopbackHttpServer;

namespace WebScriptTest
{
class Fixture : public ExportTest::Fixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // "http://127.0.0.1:<port><path>".
    static std::string Url(const LoopbackHttpServer& server, const char* path = "/");
    // Runs the main thread's jobs until the condition holds (30 s at most).
    static bool PumpUntil(const std::function<bool()>& condition);

private:
    PlatformHooks m_Saved;
    bool m_StartedJobs = false;
    size_t m_LiveRequests = 0; // at the start: a test that fails leaves its own behind
};

// The request line and the body of one recorded request.
std::string RequestLine(const std::string& request);
std::string RequestBody(const std::string& request);
} // namespace WebScriptTest
