#pragma once
// The online screens' tests: the screens' fixture with the in-process test server playing the
// game's protocol, and the online object (OnlineClient and OnlineSession on one game object).
// Waits pump frames with short real sleeps and give up at a watchdog.
#include "Scripts/Game/Screens/ScreenTestSupport.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "Tools/OnlineTestServer/OnlineTestServer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Game
{
class OnlineClient;
class OnlineSession;
} // namespace Game

namespace GameTest
{
class OnlineFixture : public ScreenFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The online object; connected to the test server and seen connected by the main thread.
    void Connect();
    bool Pump(const std::function<bool()>& done, const char* what);
    bool WaitForLine(const std::string& line);
    // The server's log lines of the connection that hold `part`.
    std::vector<std::string> ServerLines(const std::string& part) const;
    // The signed-in profile.
    void SignIn(const char* userId = "u1", const char* userName = "Ann", const char* country = "fr");
    // "room_<creator>_<monsters>_<stake>_2_<code>".
    static std::string Key(const char* creator, int monsters, int stake, const char* code);

    std::unique_ptr<TestWatchdog> watchdog;
    OnlineTestServer::TestServer server{OnlineTestServer::Options{0, 0, true}};
    Game::OnlineClient* client = nullptr;
    Game::OnlineSession* session = nullptr;
};
} // namespace GameTest
