// The online session against the in-process test server: sends only while connected, one reply
// subscription per event and index, the handlers on every new handler map, and the match start
// refused unless it names two distinct players in a well-formed room.
#include "Scripts/Game/Online/OnlineSession.h"

#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/Online/ChatPanel.h"
#include "Scripts/Game/Online/OnlineClient.h"
#include "Scripts/Game/Online/OnlineRoomState.h"
#include "Scripts/Game/Online/OnlineTestSupport.h"
#include "Scripts/Game/Online/RoomScreens.h"
#include "Scripts/Game/Screens/Leaderboards.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Game/Shell/AppData.h"

#include <gtest/gtest.h>

namespace OnlineSessionTest
{
using namespace GameTest;
using Game::OnlineSession;
using Tarnix::String;

class OnlineSessionTests : public OnlineFixture
{
protected:
    OnlineSession::ReplyCallback* Reply(const char* name)
    {
        return Bind<OnlineSession::ReplyCallback>(Recorder::New(name), "Reply", 1);
    }
    int Handlers(const std::string& event)
    {
        Tarnix::List<Game::OnlineClient::Handler*>* list = nullptr;
        return client->handlers->TryGetValue(String::New(event.c_str()), list) ? list->Count() : 0;
    }
    int Sent(const std::string& frame) { return static_cast<int>(ServerLines("1 in " + frame).size()); }
    std::vector<std::string> Warnings()
    {
        std::vector<std::string> warnings;
        for (const std::string& line : Logged())
            if (line.rfind("warning: ", 0) == 0)
                warnings.push_back(line);
        return warnings;
    }
    // A frame from the server, then frames until the client dispatched it (a marker event
    // sent after it has come through).
    void ServerSends(const std::string& frame)
    {
        if (Handlers("marker") == 0)
            client->On(String::New("marker"), Bind<Game::OnlineClient::Handler>(Recorder::New("marker"), "Event", 1));
        const int before = CountEvents("marker marker - main");
        server.SendToAll(frame);
        server.SendToAll("42[\"marker\"]");
        ASSERT_TRUE(Pump([&] { return CountEvents("marker marker - main") > before; }, "the frame"));
    }
};

TEST_F(OnlineSessionTests, SendsWaitForTheOpenEventAndEachReplyIsSubscribedOncePerIndex)
{
    SignIn();
    // Before the open event: nothing is sent or subscribed.
    OnlineSession::Emit(String::New(GameNames::kEventRoomList), nullptr, Reply("early"));
    EXPECT_EQ(0, session->registeredReplies->Count());
    Connect();
    EXPECT_EQ(0, Sent("42[\"roomList\"]"));
    // The first emit with a callback subscribes the reply; the second sends again, and both
    // replies reach the first callback only.
    OnlineSession::Emit(String::New(GameNames::kEventRoomList), nullptr, Reply("first"));
    OnlineSession::Emit(String::New(GameNames::kEventRoomList), nullptr, Reply("second"));
    ASSERT_TRUE(Pump([] { return Recorded().size() == 2; }, "two replies"));
    EXPECT_EQ((std::vector<std::string>{"first {\"rooms\":[]}", "first {\"rooms\":[]}"}), Take());
    EXPECT_EQ(2, Sent("42[\"roomList\"]"));
    EXPECT_EQ(1, Handlers("roomList:reply"));
    // Index 2 is its own subscription, under the second suffix.
    auto* request = Game::NewRecord<Game::LeaderboardRequest>();
    request->mode = 1;
    OnlineSession::EmitWithAck(String::New(GameNames::kEventLeaderboard), request, 2, Reply("ranking"));
    ASSERT_TRUE(Pump([] { return Recorded().size() == 1; }, "the ranking"));
    EXPECT_EQ(std::vector<std::string>{"ranking {\"entries\":[]}"}, Take());
    EXPECT_EQ(1, Handlers("leaderboard:reply:2"));
    EXPECT_EQ((std::vector<std::string>{"roomList:0", "leaderboard:2"}), [&] {
        std::vector<std::string> keys;
        for (String* key : *session->registeredReplies)
            keys.push_back(Utf8(key));
        return keys;
    }());
    // No callback: sent, never subscribed.
    Game::AppData::SendProfile();
    ASSERT_TRUE(WaitForLine("1 game profile u1"));
    EXPECT_EQ(2, session->registeredReplies->Count());
    EXPECT_EQ(0, Handlers("profile:reply"));
    // A reply without data reaches no callback.
    ServerSends("42[\"roomList:reply\"]");
    EXPECT_TRUE(Take().empty());
}

TEST_F(OnlineSessionTests, AConnectWhileConnectedKeepsEveryHandlerAndSubscribesRepliesAgain)
{
    SignIn();
    Connect();
    OnlineSession::Emit(String::New(GameNames::kEventRoomList), nullptr, Reply("before"));
    ASSERT_TRUE(Pump([] { return Recorded().size() == 1; }, "the first reply"));
    Take();
    // The new connection's map gets the handlers although the session is still connected.
    client->Connect(String::New(server.GetServerText().c_str()));
    ASSERT_TRUE(Pump([&] { return Utf8(OnlineSession::get_ConnectionId()) == "2" && OnlineSession::Connected(); }, "the second connection"));
    for (const char* event : {GameNames::kOnlineEventOpen, GameNames::kOnlineEventClose, GameNames::kEventChatHistory, GameNames::kEventChatMessage,
                              GameNames::kEventMatchStart, GameNames::kEventMatchStartKeyed, GameNames::kEventRoomFull, GameNames::kEventRoomGone,
                              GameNames::kEventOpponentWon, GameNames::kEventPlayerUpdate, GameNames::kEventOpponentLost,
                              GameNames::kEventOpponentLeft, GameNames::kEventQuickMessageRelay})
        EXPECT_EQ(1, Handlers(event)) << event;
    // The replies of the old map went with it: the next emit subscribes again.
    OnlineSession::Emit(String::New(GameNames::kEventRoomList), nullptr, Reply("after"));
    ASSERT_TRUE(Pump([] { return Recorded().size() == 1; }, "the reply on the new map"));
    EXPECT_EQ(std::vector<std::string>{"after {\"rooms\":[]}"}, Take());
    // A Connect with the handlers in place adds none twice.
    session->RegisterHandlers();
    EXPECT_EQ(1, Handlers(GameNames::kEventMatchStart));
}

TEST_F(OnlineSessionTests, AMatchStartLoadsTheBoardOnlyForTwoDistinctPlayersInAWellFormedRoom)
{
    Connect();
    TakeLoads();
    const std::string good = Key("u1", 7, 1, "123456");
    const std::string a = "{\"id\":\"u1\",\"name\":\"A\",\"country\":\"fr\",\"socketId\":\"1\"}";
    const std::string b = "{\"id\":\"u2\",\"name\":\"B\",\"country\":\"de\",\"socketId\":\"9\"}";
    const std::string same = "{\"id\":\"u2\",\"name\":\"B\",\"country\":\"de\",\"socketId\":\"1\"}";
    struct Case
    {
        std::string key;
        std::string players;
        bool loads;
    };
    const Case cases[] = {
        {good, "[" + a + "," + b + "]", true},
        {Key("u1", 1000000000, 1, "123456"), "[" + a + "," + b + "]", false},
        {"room_u1_x_1_2_123456", "[" + a + "," + b + "]", false},
        {Key("u1", 7, 3, "123456"), "[" + a + "," + b + "]", false},
        {Key("u1", 7, 1, "12345"), "[" + a + "," + b + "]", false},
        {good, "[" + a + "]", false},
        {good, "[" + a + "," + same + "]", false},
        {good, "[" + a + "," + b + "," + b + "]", false},
    };
    for (const Case& c : cases)
    {
        Game::OnlineRoomState::Reset();
        Game::GameMode::SetMode0();
        ClearLog();
        ServerSends("42[\"matchStartKeyed\",{\"roomKey\":\"" + c.key + "\",\"players\":" + c.players + "}]");
        const size_t warnings = Warnings().size();
        EXPECT_EQ(c.loads ? std::vector<std::string>{GameNames::kSceneBoard} : std::vector<std::string>{}, TakeLoads()) << c.key << " " << c.players;
        if (c.loads)
        {
            EXPECT_EQ(2, Game::OnlineRoomState::roomStatus);
            EXPECT_EQ(c.key, Utf8(Game::OnlineRoomState::roomKey));
            EXPECT_TRUE(Game::GameMode::IsMode3());
            continue;
        }
        EXPECT_EQ(1u, warnings) << c.key << " " << c.players;
        EXPECT_EQ(0, Game::OnlineRoomState::roomStatus);
        EXPECT_EQ("", Utf8(Game::OnlineRoomState::roomKey));
        EXPECT_EQ(0, Game::OnlineRoomState::players ? Game::OnlineRoomState::players->Count() : 0);
        EXPECT_TRUE(Game::GameMode::IsMode0());
    }
    // The first form reads the stored key: with it, each event loads the board once.
    Game::OnlineRoomState::Reset();
    Tarnix::Collector::StoreReference(&Game::OnlineRoomState::roomKey, String::New(good.c_str()));
    Game::RoomWaitingBar::pending = true;
    ServerSends("42[\"matchStart\",{\"players\":[" + a + "," + b + "]}]");
    ServerSends("42[\"matchStart\",{\"players\":[" + a + "," + b + "]}]");
    EXPECT_EQ((std::vector<std::string>{GameNames::kSceneBoard, GameNames::kSceneBoard}), TakeLoads());
    EXPECT_FALSE(Game::RoomWaitingBar::pending);
    // Without a stored key the first form is refused.
    Game::OnlineRoomState::Reset();
    ClearLog();
    ServerSends("42[\"matchStart\",{\"players\":[" + a + "," + b + "]}]");
    EXPECT_TRUE(TakeLoads().empty());
}

TEST_F(OnlineSessionTests, AnEmptyChatHistoryNeverReachesThePanel)
{
    SignIn();
    Connect();
    auto* chat = NewObject("Chat")->AddComponent<Game::ChatPanel>();
    Game::ChatPanel::Store(chat);
    chat->Open();
    ASSERT_TRUE(WaitForLine("1 game chat history 0"));
    Frames(3);
    EXPECT_FALSE(chat->historyLoaded);
    ServerSends("42[\"chatHistory\",{\"messages\":[{\"senderId\":\"u2\",\"senderName\":\"B\",\"text\":\"hi\",\"stickerIndex\":-1,\"kind\":0,\"country\":\"de\"}]}]");
    EXPECT_TRUE(chat->historyLoaded);
    Game::ChatPanel::Store(nullptr);
}
TEST_F(OnlineSessionTests, AReplyOrEventThatIsNoRecordWarnsOnceAndChangesNothing)
{
    SignIn();
    Connect();
    auto* list = NewObject("RoomList")->AddComponent<Game::RoomListPopup>();
    Game::RoomListPopup::Store(list);
    Tarnix::Collector::StoreReference(&list->loadingIndicator, NewObject("Loading"));
    OnlineSession::Emit(String::New(GameNames::kEventRoomList), nullptr, Game::OnlineReplies::To("RoomList"));
    ASSERT_TRUE(WaitForLine("1 in 42[\"roomList\"]"));
    Frames(3);
    for (const char* data : {"5", "[1,2]", "\"rooms\""})
    {
        list->loadingIndicator->SetActive(true);
        ClearLog();
        ServerSends(std::string("42[\"roomList:reply\",") + data + "]");
        EXPECT_EQ(1u, Warnings().size()) << data;
        EXPECT_TRUE(list->loadingIndicator->GetActiveSelf()) << data;
        // An event handler of the session reads its data the same way.
        ClearLog();
        ServerSends(std::string("42[\"playerUpdate\",") + data + "]");
        EXPECT_EQ(1u, Warnings().size()) << data;
    }
    // A readable reply still comes through.
    ServerSends("42[\"roomList:reply\",{\"rooms\":[\"x\"]}]");
    EXPECT_FALSE(list->loadingIndicator->GetActiveSelf());
    Game::RoomListPopup::Store(nullptr);
}
} // namespace OnlineSessionTest
