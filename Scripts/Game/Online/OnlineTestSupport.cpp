/*
 * Runs online tests against an in-process server by resetting process-wide session and room state
 * around each test and putting client and session on one object. Socket work happens on other
 * threads, so tests wait by pumping frames until a condition holds or 20 seconds pass. Connect
 * needs SetUp to have started the server, and the log helpers read what that server recorded.
 */
#include "Scripts/Game/Online/OnlineTestSupport.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/Online/OnlineClient.h"
#include "Scripts/Game/Online/OnlineRoomState.h"
#include "Scripts/Game/Online/OnlineSession.h"
#include "Scripts/Game/Online/RoomScreens.h"
#include "Scripts/Game/Shell/AppData.h"

#include <chrono>
#include <thread>

namespace GameTest
{
void OnlineFixture::SetUp()
{
    watchdog = std::make_unique<TestWatchdog>("an online screen test hung", std::chrono::seconds(120));
    ScreenFixture::SetUp();
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    // isSetUp outlives a test and only the first session instance sets itself up, so it must be
    // false before the component is added below.
    Game::OnlineSession::isSetUp = false;
    Game::OnlineSession::SetConnected(false);
    Game::OnlineRoomState::Reset();
    Game::RoomWaitingBar::pending = false;
    TE::GameObject* online = NewObject("Online");
    client = online->AddComponent<Game::OnlineClient>();
    session = online->AddComponent<Game::OnlineSession>();
    Game::OnlineClient::Store(client);
    Game::OnlineSession::Store(session);
    TakeEvents();
    ClearLog();
}

void OnlineFixture::TearDown()
{
    // The close handler runs on the receive thread and writes the connected flag, so the threads
    // stop before the state is reset.
    client->StopThreads();
    server.Stop();
    Game::OnlineClient::Store(nullptr);
    Game::OnlineSession::Store(nullptr);
    Game::OnlineSession::isSetUp = false;
    Game::OnlineSession::SetConnected(false);
    Game::OnlineRoomState::Reset();
    Tarnix::Collector::StoreReference(&Game::OnlineRoomState::roomKey, nullptr);
    if (Game::OnlineRoomState::invited)
        Game::OnlineRoomState::invited->Clear();
    Game::RoomWaitingBar::pending = false;
    TakeEvents();
    ScreenFixture::TearDown();
    watchdog.reset();
}

void OnlineFixture::Connect()
{
    client->Connect(Tarnix::String::New(server.GetServerText().c_str()));
    // The flag is set on the receive thread, so the wait also asks for a connection id.
    ASSERT_TRUE(Pump([&] { return Game::OnlineSession::Connected() && Utf8(Game::OnlineSession::get_ConnectionId()) != ""; }, "the connection"));
}

bool OnlineFixture::Pump(const std::function<bool()>& done, const char* what)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested first, so one that already holds runs no frame.
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ADD_FAILURE() << "watchdog: still waiting for " << what;
            return false;
        }
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool OnlineFixture::WaitForLine(const std::string& line)
{
    return Pump(
        [&] {
            // The log is not consumed: a matching line from earlier in the test ends the wait at
            // once.
            for (const std::string& entry : server.Log())
                if (entry == line)
                    return true;
            return false;
        },
        line.c_str());
}

std::vector<std::string> OnlineFixture::ServerLines(const std::string& part) const
{
    std::vector<std::string> lines;
    for (const std::string& line : server.Log())
        if (line.find(part) != std::string::npos)
            lines.push_back(line);
    return lines;
}

void OnlineFixture::SignIn(const char* userId, const char* userName, const char* country)
{
    Game::AppData::SetUserId(Tarnix::String::New(userId));
    Game::AppData::SetUserName(Tarnix::String::New(userName));
    Game::AppData::SetCountryCode(Tarnix::String::New(country));
}

std::string OnlineFixture::Key(const char* creator, int monsters, int stake, const char* code)
{
    // Key("u1", 7, 1, "123456") gives room_u1_7_1_2_123456. Nothing is range-checked, so tests can
    // build keys the session must refuse.
    return std::string(GameNames::kRoomPrefix) + creator + "_" + std::to_string(monsters) + "_" + std::to_string(stake) + "_2_" + code;
}
} // namespace GameTest
