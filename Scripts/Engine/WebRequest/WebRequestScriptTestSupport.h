#pragma once
// The web script tests' environment: the job system, the web request module's row and the
// platform's web calls over the URL-session stand-in, so script requests reach a loopback server.
// Every request is gone by its end. The binding tests' fixture runs in it; a fixture of its own
// (game objects, say) holds an Environment.
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Interfaces/PlatformCalls.h"

#include <cstddef>
#include <functional>
#include <string>

class LoopbackHttpServer;

namespace WebScriptTest
{
class Environment
{
public:
    // After the fixture's own set-up; End before its tear-down.
    void Begin();
    void End();

private:
    PlatformHooks m_Saved;
    bool m_StartedJobs = false;
    size_t m_LiveRequests = 0; // at the start: a test that fails leaves its own behind
};

class Fixture : public ExportTest::Fixture
{
public:
    // "http://127.0.0.1:<port><path>".
    static std::string Url(const LoopbackHttpServer& server, const char* path = "/");
    // Runs the main thread's jobs until the condition holds (30 s at most).
    static bool PumpUntil(const std::function<bool()>& condition);

protected:
    void SetUp() override;
    void TearDown() override;

private:
    Environment m_Web;
};

// The request line and the body of one recorded request.
std::string RequestLine(const std::string& request);
std::string RequestBody(const std::string& request);
} // namespace WebScriptTest
