// The online screens on the scripted clock, against the in-process test server where a send
// matters: rooms made, drawn and listed, the two end screens and the statistics, the match
// widgets (counts, results, quick messages and their cool-down), invitations and the chat panel.
#include "Scripts/Game/Online/RoomScreens.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/GameTestScripts.h"
#include "Scripts/Game/Online/ChatPanel.h"
#include "Scripts/Game/Online/MatchWidgets.h"
#include "Scripts/Game/Online/OnlineRecords.h"
#include "Scripts/Game/Online/OnlineRoomState.h"
#include "Scripts/Game/Online/OnlineTestSupport.h"
#include "Scripts/Game/Screens/EndScreens.h"
#include "Scripts/Game/Screens/PopupPanel.h"
#include "Scripts/Game/Screens/ScreenCounters.h"
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Online/OnlineClient.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Shell/TextureCache.h"
#include "Scripts/Kits/Oxbel/interaction/UIInput.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OnlineScreensTest
{
using namespace GameTest;
using Game::OnlineRoomState;
using Tarnix::Collector;
using Tarnix::String;

// Screens are built from bare objects with the fields a test needs wired by hand; the rest stay
// unset. A component passed to its class's Store is the one other screens and server events then
// act on, so tests store it before the action that must reach it. Room keys, players and pending
// flags are static and outlive the objects.
class OnlineScreensTests : public OnlineFixture
{
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        // The pictures cached already: no download in a test without the web.
        Game::TextureCache::TypeInitializer();
        // Covers u1 to u3; a further player whose picture a screen shows would need an entry too.
        for (const char* id : {"u1", "u2", "u3"})
            Game::TextureCache::Add(String::New(id), TE::Texture2D::New(2, 2));
    }
    // Sets the key in this process alone; the server learns nothing of such a room.
    static void SetKey(const std::string& key) { Collector::StoreReference(&OnlineRoomState::roomKey, String::New(key.c_str())); }
    // The id doubles as the name. The socket id is what ties the player to a connection, and by it
    // match events find their panel.
    static Game::PlayerInfo* Player(const char* id, const char* socket)
    {
        auto* info = Game::NewRecord<Game::PlayerInfo>();
        Collector::StoreReference(&info->id, String::New(id));
        Collector::StoreReference(&info->name, String::New(id));
        Collector::StoreReference(&info->country, String::New("fr"));
        Collector::StoreReference(&info->socketId, String::New(socket));
        return info;
    }
    static void SetPlayers(std::initializer_list<Game::PlayerInfo*> players)
    {
        auto* list = Tarnix::List<Game::PlayerInfo*>::New();
        for (Game::PlayerInfo* player : players)
            list->Add(player);
        Collector::StoreReference(&OnlineRoomState::players, list);
    }
    Game::MessagePopup* Message()
    {
        auto* message = NewObject("Message")->AddComponent<Game::MessagePopup>();
        Collector::StoreReference(&message->popup, Popup("MessagePanel"));
        Collector::StoreReference(&message->titleLabel, Label("Title"));
        Collector::StoreReference(&message->messageLabel, Label("Text"));
        Collector::StoreReference(&message->yesButton, NewObject("Yes"));
        Collector::StoreReference(&message->noButton, NewObject("No"));
        // From here on the messages of other screens land in this popup's labels, where a test
        // reads them.
        Game::MessagePopup::Store(message);
        return message;
    }
    Game::RoomPlayerRow* PlayerRow(const char* name)
    {
        auto* row = NewObject(name)->AddComponent<Game::RoomPlayerRow>();
        Collector::StoreReference(&row->nameLabel, Label("Name"));
        Collector::StoreReference(&row->resultLabel, Label("Result"));
        return row;
    }
    Game::MatchPlayerPanel* Panel(const char* name, Game::PlayerInfo* info)
    {
        auto* panel = NewObject(name)->AddComponent<Game::MatchPlayerPanel>();
        Collector::StoreReference(&panel->monstersLabel, Label("Monsters"));
        Collector::StoreReference(&panel->bubbleLabel, Label("BubbleText"));
        TE::GameObject* bubble = NewObject("Bubble");
        // Hidden at the start, so an active bubble later on means that a quick message was shown.
        bubble->SetActive(false);
        Collector::StoreReference(&panel->bubble, bubble);
        panel->Setup(info);
        return panel;
    }
    // A match controller over an own panel (socket "1", the first connection's) and the
    // opponent's ("9").
    Game::MatchController* Match(int own, int opponent)
    {
        // The panels' counts are set after Setup and need not match the 7 of this key. Connect
        // comes first in the tests that use this: the own panel has socket 1, which the session
        // gets by connecting.
        SetKey(Key("u1", 7, 1, "123456"));
        auto* match = NewObject("Match")->AddComponent<Game::MatchController>();
        Collector::StoreReference(&match->panels, Tarnix::List<Game::MatchPlayerPanel*>::New());
        match->panels->Add(Panel("Own", Player("u1", "1")));
        match->panels->Add(Panel("Opponent", Player("u2", "9")));
        (*match->panels)[0]->SetMonsters(own);
        (*match->panels)[1]->SetMonsters(opponent);
        Game::MatchController::Store(match);
        return match;
    }
    // The frames the first connection sent whose text begins `42["<event>"`.
    int Sent(const char* event) { return static_cast<int>(ServerLines(std::string("1 in 42[\"") + event + "\"").size()); }
    // The server saw the connection's marker event: everything sent before it has arrived.
    void Settle()
    {
        // Counted beforehand, because an earlier Settle in the same test left its own refusal in
        // the log; waiting for one more picks out this marker.
        const int before = static_cast<int>(ServerLines("game refused unknown event marker").size());
        // The server does not know this event and logs the refusal that is awaited below. Without
        // an open connection it does not get there and the wait fails.
        Game::OnlineSession::Emit(String::New("marker"), nullptr, nullptr);
        ASSERT_TRUE(Pump([&] { return static_cast<int>(ServerLines("game refused unknown event marker").size()) > before; }, "the marker"));
    }
    // The clock runs 30 frames a second and the added half rounds to the nearest frame: 1.1 s is
    // 33 frames, even if the product falls just short of 33.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 30.0 + 0.5)); }
};

// --- rooms --------------------------------------------------------------------------------------

TEST_F(OnlineScreensTests, ATypedMonsterCountMakesARoomOnlyFrom5To50)
{
    // The id u1 becomes the key's creator part, and socket 1, the first connection, marks the
    // room's first player.
    SignIn();
    Connect();
    auto* create = NewObject("Create")->AddComponent<Game::RoomCreatePopup>();
    Game::RoomCreatePopup::Store(create);
    Collector::StoreReference(&create->monstersInput, NewObject("Input")->AddComponent<Oxbel::UIInput>());
    Collector::StoreReference(&create->optionsPanel, NewObject("Options"));
    Collector::StoreReference(&create->createPanel, NewObject("CreateForm"));
    auto* created = NewObject("Created")->AddComponent<Game::RoomCreatedPanel>();
    Game::RoomCreatedPanel::Store(created);
    Collector::StoreReference(&created->panel, NewObject("CreatedPanel"));
    created->panel->SetActive(false);
    Collector::StoreReference(&created->codeLabel, Label("Code"));
    struct Case
    {
        const char* typed;
        int monsters; // -1: no room
    };
    // 4 and 51 lie just outside the bounds, 5 and 50 on them. A sign is refused even before a
    // number in range, as in +7, while leading zeros are accepted: 007 makes a room of 7.
    for (const Case c : {Case{"4", -1}, Case{"51", -1}, Case{"", -1}, Case{"x", -1}, Case{"+7", -1}, Case{"-5", -1}, Case{"5", 5}, Case{"50", 50},
                         Case{"007", 7}})
    {
        // Starts the round with an empty key, so that a key still empty after Create shows that a
        // refused input made no room.
        OnlineRoomState::Reset();
        create->stake = 2;
        create->optionsPanel->SetActive(true);
        create->monstersInput->SetValue(String::New(c.typed));
        create->Create();
        Settle();
        if (c.monsters < 0)
        {
            EXPECT_TRUE(create->optionsPanel->GetActiveSelf()) << c.typed;
            EXPECT_EQ("", Utf8(OnlineRoomState::roomKey)) << c.typed;
            continue;
        }
        ASSERT_TRUE(Pump([] { return OnlineRoomState::IsInRoom(); }, "the room's reply")) << c.typed;
        EXPECT_EQ(c.monsters, OnlineRoomState::GetMonsterCount()) << c.typed;
        EXPECT_EQ(2, OnlineRoomState::GetStakeLevel());
        EXPECT_EQ("u1", Utf8(OnlineRoomState::GetCreatorId()));
        EXPECT_TRUE(OnlineRoomState::joined);
        ASSERT_EQ(1, OnlineRoomState::players->Count());
        EXPECT_EQ("1", Utf8((*OnlineRoomState::players)[0]->socketId));
        EXPECT_TRUE(created->panel->GetActiveSelf());
        EXPECT_EQ(std::string(GameNames::kLabelRoomCodePrefix) + Utf8(OnlineRoomState::GetRoomCode()), Text(created->codeLabel));
        // Leaving tells the server, which lists the room no more.
        auto* popup = NewObject("RoomPopup")->AddComponent<Game::RoomPopup>();
        Collector::StoreReference(&popup->popup, Popup("RoomPanel"));
        // Copied before leaving, because the log line is awaited after the stored key may have
        // been cleared.
        const std::string key = Utf8(OnlineRoomState::roomKey);
        popup->CloseAndLeave();
        ASSERT_TRUE(WaitForLine("1 game left " + key));
        EXPECT_EQ(0, OnlineRoomState::roomStatus);
        TE::Object::Destroy(popup->GetGameObject());
    }
    // The three accepted inputs, 5, 50 and 007; the six refused ones made no room on the server.
    EXPECT_EQ(3u, ServerLines("1 game room room_u1_").size());
}

TEST_F(OnlineScreensTests, AQuickMatchDrawsFrom5To49MonstersAndStakes0To2)
{
    // No connection is made: the key is drawn and stored before anything depends on the server, so
    // 10000 matches need no replies.
    SignIn();
    auto* play = NewObject("Play")->AddComponent<Game::OnlinePlayPopup>();
    // Indexed by the monster count itself, up to 49. The ASSERT on the range comes before the
    // write, so a wrong count ends the test instead of going past the array.
    bool seen[50] = {};
    bool stakes[3] = {};
    for (int i = 0; i < 10000; ++i)
    {
        play->QuickMatch();
        const int monsters = OnlineRoomState::GetMonsterCount();
        const int stake = OnlineRoomState::GetStakeLevel();
        // A drawn count stops at 49, while a typed one may be 50.
        ASSERT_TRUE(monsters >= 5 && monsters <= 49) << Utf8(OnlineRoomState::roomKey);
        ASSERT_TRUE(stake >= 0 && stake <= 2) << Utf8(OnlineRoomState::roomKey);
        ASSERT_EQ(6, OnlineRoomState::GetRoomCode()->GetLength());
        seen[monsters] = true;
        stakes[stake] = true;
    }
    // With 45 possible counts each comes up about 222 times in 10000 draws, so one missing means a
    // wrong range, not bad luck.
    for (int n = 5; n <= 49; ++n)
        EXPECT_TRUE(seen[n]) << n;
    EXPECT_TRUE(stakes[0] && stakes[1] && stakes[2]);
}

TEST_F(OnlineScreensTests, TwoQuickMatchesArePairedUnderTheFirstKeyAndBothLoadTheBoard)
{
    SignIn("u2", "Bo", "de");
    // The other player waits already, through its own connection.
    Connect();
    // 12 monsters at stake 0 under another creator, u9: the key can be told from the one
    // QuickMatch makes for u2.
    const std::string waiting = Key("u9", 12, 0, "111111");
    server.SendToAll("42[\"marker\"]");
    auto* play = NewObject("Play")->AddComponent<Game::OnlinePlayPopup>();
    Game::OnlinePlayPopup::Store(play);
    // A second client stands in for the waiting player.
    TE::GameObject* other = NewObject("Other");
    // A client of its own, beside the session's, because the session stands for this device's
    // player. Connecting second, it gets socket 2.
    auto* otherClient = other->AddComponent<Game::OnlineClient>();
    otherClient->Connect(String::New(server.GetServerText().c_str()));
    ASSERT_TRUE(Pump([&] { return otherClient->get_ConnectionId() != nullptr && Game::OnlineClient::Flag(otherClient->socketOpen); }, "the other connection"));
    otherClient->Emit(String::New(GameNames::kEventQuickMatch),
                      Game::JsonObject::FromText(String::New(("{\"roomKey\":\"" + waiting + "\",\"player\":{\"id\":\"u9\",\"name\":\"Cy\"}}").c_str())));
    // The other player must be waiting before this one plays, or the pair would form under this
    // player's key instead.
    ASSERT_TRUE(WaitForLine("2 game quick wait " + waiting));
    // Drops the scene loads so far, so the check below sees those of the match alone.
    TakeLoads();
    play->QuickMatch();
    ASSERT_TRUE(Pump([] { return OnlineRoomState::IsMatchRunning(); }, "the match start"));
    EXPECT_EQ(waiting, Utf8(OnlineRoomState::roomKey));
    EXPECT_EQ(12, OnlineRoomState::GetMonsterCount());
    ASSERT_EQ(2, OnlineRoomState::players->Count());
    // The waiting player comes first, although its connection was the second.
    EXPECT_EQ("2", Utf8((*OnlineRoomState::players)[0]->socketId));
    EXPECT_EQ("1", Utf8((*OnlineRoomState::players)[1]->socketId));
    EXPECT_EQ(std::vector<std::string>{GameNames::kSceneBoard}, TakeLoads());
    EXPECT_TRUE(Game::GameMode::IsMode3());
    // This client is outside the session, so the test stops its threads itself.
    otherClient->StopThreads();
}

TEST_F(OnlineScreensTests, TheRoomListShowsOnlyTheKeysTheReadersAccept)
{
    SignIn();
    Connect();
    // Two keys are good. The others fail on a count far above 50, on too few parts and on a count
    // that is no number.
    for (const std::string& key : {Key("u2", 9, 0, "222222"), std::string("room_u3_1000000000_1_2_333333"), std::string("room_x"),
                                   Key("u3", 20, 2, "444444"), std::string("room_u3_x_1_2_555555")})
        server.AddListedKey(key);
    auto* list = NewObject("List")->AddComponent<Game::RoomListPopup>();
    Game::RoomListPopup::Store(list);
    Collector::StoreReference(&list->grid, NewObject("Grid")->AddComponent<Oxbel::UIGrid>());
    Collector::StoreReference(&list->loadingIndicator, NewObject("Loading"));
    TE::GameObject* prefab = NewObject("RowPrefab");
    // Inactive, so the template itself stays out of sight; the list makes its rows from it.
    prefab->SetActive(false);
    prefab->AddComponent<Game::RoomListRow>();
    Collector::StoreReference(&list->rowPrefab, prefab);
    list->Open();
    TE::Transform* grid = list->grid->GetTransform();
    ASSERT_TRUE(Pump([&] { return grid->GetChildCount() == 2; }, "two rows"));
    // Gives a surplus row two frames to appear before the rows are compared.
    Frames(2);
    EXPECT_FALSE(list->loadingIndicator->GetActiveSelf());
    std::vector<std::string> keys;
    for (int32_t i = 0; i < grid->GetChildCount(); ++i)
        keys.push_back(Utf8(grid->GetChild(i)->GetComponent<Game::RoomListRow>()->roomKey));
    EXPECT_EQ((std::vector<std::string>{Key("u2", 9, 0, "222222"), Key("u3", 20, 2, "444444")}), keys);
    // A row clicked while a room waits shows the message and joins nothing.
    Game::MessagePopup* message = Message();
    Game::RoomWaitingBar::pending = true;
    grid->GetChild(0)->GetComponent<Game::RoomListRow>()->OnClicked();
    EXPECT_EQ(GameNames::kMessageWaitingForRoom, Text(message->messageLabel));
    EXPECT_EQ("", Utf8(OnlineRoomState::roomKey));
}

TEST_F(OnlineScreensTests, TheWaitingBarShowsAgainAfterASceneLoadWhileARoomIsPending)
{
    SetKey(Key("u1", 7, 1, "654321"));
    auto* bar = NewObject("Bar")->AddComponent<Game::RoomWaitingBar>();
    Collector::StoreReference(&bar->bar, NewObject("BarObject"));
    Collector::StoreReference(&bar->details, NewObject("Details"));
    Collector::StoreReference(&bar->codeLabel, Label("Code"));
    bar->bar->SetActive(false);
    // A key is stored already, yet the bar must stay hidden: the pending flag decides, not the
    // key.
    Frame();
    EXPECT_FALSE(bar->bar->GetActiveSelf()) << "nothing pending";
    bar->Show();
    // Leaving forgets the room and the pending flag.
    bar->LeaveRoom();
    EXPECT_FALSE(Game::RoomWaitingBar::pending);
    EXPECT_FALSE(bar->bar->GetActiveSelf());
    EXPECT_EQ("", Utf8(OnlineRoomState::roomKey));
    // LeaveRoom cleared the key, so the second half needs it again.
    SetKey(Key("u1", 7, 1, "654321"));
    bar->Show();
    // The first bar goes with its scene; the pending flag and the key are static and stay.
    ChangeScene();
    auto* again = NewObject("Bar")->AddComponent<Game::RoomWaitingBar>();
    Collector::StoreReference(&again->bar, NewObject("BarObject"));
    Collector::StoreReference(&again->codeLabel, Label("Code"));
    again->bar->SetActive(false);
    // Show is not called on the new bar: it must find the flag and open by itself in its first
    // frame.
    Frame();
    EXPECT_TRUE(again->bar->GetActiveSelf());
    EXPECT_EQ(std::string(GameNames::kLabelRoomCodePrefix) + "654321", Text(again->codeLabel));
    again->Hide();
    EXPECT_FALSE(Game::RoomWaitingBar::pending);
    EXPECT_FALSE(again->bar->GetActiveSelf());
}

// --- results ------------------------------------------------------------------------------------

TEST_F(OnlineScreensTests, ADefeatCostsTheStakePlusOneClampedAtZeroAndCountsOnce)
{
    struct Case
    {
        std::string key;
        int before;
        int after;
        const char* label;
    };
    // The cost is the stake plus one. Stake 2 costs 3, and 1 - 3 is held at 0 though the label
    // still says -3; stake 0 costs 1. An empty key gives stake -1, so points and label stay, yet
    // the loss counts.
    for (const Case& c : {Case{Key("u1", 7, 2, "123456"), 1, 0, "Points -3"}, Case{Key("u1", 7, 0, "123456"), 5, 4, "Points -1"},
                          Case{"", 5, 5, "unchanged"}})
    {
        // The round before left the match over, so the state goes back to 1 each time.
        Game::PlayState::state = 1;
        SetKey(c.key);
        Game::AppData::get_Current()->onlineStats->matchPoints = c.before;
        Game::AppData::get_Current()->onlineStats->losses = 0;
        SetPlayers({Player("u1", "1"), Player("u2", "9")});
        // Socket 9 belongs to u2, so the own player loses and sits in the first row.
        Collector::StoreReference(&OnlineRoomState::winnerSocketId, String::New("9"));
        auto* defeat = NewObject("Defeat")->AddComponent<Game::OnlineDefeatPopup>();
        Collector::StoreReference(&defeat->popup, Popup("DefeatPanel"));
        Collector::StoreReference(&defeat->pointsLabel, Label("Points"));
        // A text the popup would not write itself, so the third case can see that the label was
        // left alone.
        defeat->pointsLabel->SetText(String::New("unchanged"));
        Collector::StoreReference(&defeat->playerRows, Tarnix::List<Game::RoomPlayerRow*>::New());
        defeat->playerRows->Add(PlayerRow("First"));
        defeat->playerRows->Add(PlayerRow("Second"));
        defeat->playerRows->Add(PlayerRow("Third"));
        // Static and carried over from earlier rounds, so the difference is tested.
        const int games = Game::StoreRatingTrigger::finishedGames;
        defeat->Open();
        // A second Open must count nothing more: one loss, one finished game, the cost taken once.
        defeat->Open();
        EXPECT_EQ(c.label, Text(defeat->pointsLabel)) << c.key;
        EXPECT_EQ(c.after, Game::AppData::get_Current()->onlineStats->matchPoints) << c.key;
        EXPECT_EQ(1, Game::AppData::get_Current()->onlineStats->losses) << c.key;
        EXPECT_EQ(games + 1, Game::StoreRatingTrigger::finishedGames);
        EXPECT_EQ(Game::PlayState::kMatchOver, Game::PlayState::state);
        // The winner in yellow, the other in pink; a row without a player hides.
        EXPECT_EQ(GameNames::kTextOtherPlayer, Text((*defeat->playerRows)[0]->resultLabel));
        EXPECT_EQ(GameNames::kTextWinner, Text((*defeat->playerRows)[1]->resultLabel));
        const TE::Color yellow = (*defeat->playerRows)[1]->resultLabel->GetColor();
        // Green alone tells the two colours apart: 235/255 for the yellow, 135/255 for the pink.
        EXPECT_FLOAT_EQ(0.92156863f, yellow.g);
        EXPECT_FLOAT_EQ(0.5294118f, (*defeat->playerRows)[0]->resultLabel->GetColor().g);
        EXPECT_FALSE((*defeat->playerRows)[2]->GetGameObject()->GetActiveSelf());
        TE::Object::Destroy(defeat->GetGameObject());
        Frame();
    }
}

TEST_F(OnlineScreensTests, AWinAtStake2AddsThreePointsAWinAndThreeMatchPointsOnce)
{
    Game::PlayState::state = 1;
    SetKey(Key("u1", 7, 2, "123456"));
    SetPlayers({Player("u1", "1"), Player("u2", "9")});
    Game::OnlineStats* stats = Game::AppData::get_Current()->onlineStats;
    // Three different starts, so a gain booked on the wrong counter shows. Stake 2 is worth 3: 4 +
    // 3 points, 2 + 1 wins, 10 + 3 match points.
    stats->points = 4;
    stats->wins = 2;
    stats->matchPoints = 10;
    auto* win = NewObject("Win")->AddComponent<Game::OnlineWinPopup>();
    Collector::StoreReference(&win->popup, Popup("WinPanel"));
    Collector::StoreReference(&win->rewardLabel, Label("Reward"));
    win->Open();
    // Opening twice must not pay twice; otherwise the points would be 10.
    win->Open();
    EXPECT_EQ(std::string(GameNames::kLabelRewardPrefix) + "3", Text(win->rewardLabel));
    // Fetched again, so the check reads the profile's present record even if Open replaced the
    // object.
    stats = Game::AppData::get_Current()->onlineStats;
    EXPECT_EQ(7, stats->points);
    EXPECT_EQ(3, stats->wins);
    EXPECT_EQ(13, stats->matchPoints);
    EXPECT_EQ(0, stats->losses);
    // Leaving goes back to the online menu with the room forgotten.
    TakeLoads();
    win->Leave();
    EXPECT_EQ("", Utf8(OnlineRoomState::roomKey));
    EXPECT_EQ(std::vector<std::string>{GameNames::kSceneOnlineMenu}, TakeLoads());
}

TEST_F(OnlineScreensTests, TheStatisticsShowTheWinRateRounded)
{
    auto* stats = NewObject("Stats")->AddComponent<Game::OnlineStatsPopup>();
    Collector::StoreReference(&stats->popup, Popup("StatsPanel"));
    Collector::StoreReference(&stats->winsLabel, Label("Wins"));
    Collector::StoreReference(&stats->lossesLabel, Label("Losses"));
    Collector::StoreReference(&stats->winRateLabel, Label("Rate"));
    Collector::StoreReference(&stats->matchPointsLabel, Label("MatchPoints"));
    Collector::StoreReference(&stats->pointsLabel, Label("Points"));
    struct Case
    {
        int wins, losses;
        const char* rate;
    };
    // No games played gives 0% without dividing by zero. 2 of 3 is 66.7 and rounds to 67; 1 of 8
    // is exactly 12.5 and gives 12, so a half goes to the even neighbour here, not up.
    for (const Case c : {Case{3, 1, "Win rate 75%"}, Case{0, 0, "Win rate 0%"}, Case{2, 1, "Win rate 67%"}, Case{1, 7, "Win rate 12%"}})
    {
        Game::AppData::get_Current()->onlineStats->wins = c.wins;
        Game::AppData::get_Current()->onlineStats->losses = c.losses;
        stats->Open();
        EXPECT_EQ(c.rate, Text(stats->winRateLabel));
        EXPECT_EQ(GameNames::kLabelWinsPrefix + std::to_string(c.wins), Text(stats->winsLabel));
    }
}

TEST_F(OnlineScreensTests, SigningInFromTheOnlineMenuShowsTheLobbyAndAsksForTheRoomsAtOnce)
{
    // Connected but signed out, so the missing room request below is due to the sign-in, not to
    // the connection.
    Connect();
    auto* menu = NewObject("Menu")->AddComponent<Game::OnlineMenuScreen>();
    Collector::StoreReference(&menu->lobby, NewObject("Lobby"));
    Collector::StoreReference(&menu->signInPrompt, NewObject("SignIn"));
    auto* list = NewObject("List")->AddComponent<Game::RoomListPopup>();
    Game::RoomListPopup::Store(list);
    Collector::StoreReference(&list->loadingIndicator, NewObject("Loading"));
    Frame();
    EXPECT_FALSE(menu->lobby->GetActiveSelf());
    EXPECT_TRUE(menu->signInPrompt->GetActiveSelf());
    // Zero requests proves something only after the server has caught up.
    Settle();
    EXPECT_EQ(0, Sent(GameNames::kEventRoomList));
    // Signed out, every online action is the sign-in message only.
    Game::MessagePopup* message = Message();
    menu->CreateRoom();
    EXPECT_EQ(GameNames::kMessageSignInNeeded, Text(message->messageLabel));
    SignIn();
    // The list must be asked for from here, as the test does not open the popup.
    menu->OnSignedIn();
    EXPECT_TRUE(menu->lobby->GetActiveSelf());
    EXPECT_FALSE(menu->signInPrompt->GetActiveSelf());
    EXPECT_TRUE(list->loadingIndicator->GetActiveSelf());
    ASSERT_TRUE(WaitForLine("1 game room list"));
    // One request and one profile in all, so signing in does not send either twice.
    EXPECT_EQ(1, Sent(GameNames::kEventRoomList));
    EXPECT_EQ(1u, ServerLines("1 game profile u1").size());
    // In a room already: the already-in-a-room message.
    OnlineRoomState::roomStatus = 1;
    menu->JoinRoom();
    EXPECT_EQ(GameNames::kMessageAlreadyInRoom, Text(message->messageLabel));
}

// --- the match ----------------------------------------------------------------------------------

TEST_F(OnlineScreensTests, TheOwnLastMonsterSendsTheWinAndTheMatchEndButNoCount)
{
    Connect();
    // Two own monsters left: the first kill sends a count, the second ends the match.
    Game::MatchController* match = Match(2, 5);
    match->OnOwnMonsterKilled();
    Settle();
    EXPECT_EQ(1, Sent(GameNames::kEventCount));
    EXPECT_EQ(1u, ServerLines("1 in 42[\"count\",{\"roomKey\":\"" + Key("u1", 7, 1, "123456") + "\",\"count\":1}]").size());
    match->OnOwnMonsterKilled();
    Settle();
    // Still the one from the first kill: the kill that reaches 0 sends the win in place of a
    // count.
    EXPECT_EQ(1, Sent(GameNames::kEventCount));
    EXPECT_EQ(1, Sent(GameNames::kEventWin));
    EXPECT_EQ(1, Sent(GameNames::kEventMatchEnd));
    EXPECT_EQ("1", Utf8(OnlineRoomState::winnerSocketId));
    EXPECT_EQ("0", Text((*match->panels)[0]->monstersLabel));
    // At 0 another kill keeps 0.
    (*match->panels)[0]->OnMonsterKilled();
    EXPECT_EQ(0, (*match->panels)[0]->get_MonstersLeft());
}

TEST_F(OnlineScreensTests, TheOpponentsResultsAndCountsReachTheirPanelAndScreens)
{
    Connect();
    Game::MatchController* match = Match(5, 5);
    Game::PlayState::state = 1;
    auto* defeat = NewObject("Defeat")->AddComponent<Game::OnlineDefeatPopup>();
    Game::OnlineDefeatPopup::Store(defeat);
    Collector::StoreReference(&defeat->popup, Popup("DefeatPanel"));
    // Counts: the opponent's panel, a negative one shown as 0, an unknown socket nowhere.
    match->OnCountUpdate(String::New("9"), 3);
    EXPECT_EQ("3", Text((*match->panels)[1]->monstersLabel));
    match->OnCountUpdate(String::New("9"), -4);
    EXPECT_EQ("0", Text((*match->panels)[1]->monstersLabel));
    match->OnCountUpdate(String::New("7"), 1);
    EXPECT_EQ("5", Text((*match->panels)[0]->monstersLabel));
    // A win carrying the own id changes nothing.
    Collector::StoreReference(&OnlineRoomState::winnerSocketId, String::New(""));
    // Socket 1 is the own connection, so this is the own win coming back.
    match->OnOpponentWon(String::New("1"));
    EXPECT_EQ("", Utf8(OnlineRoomState::winnerSocketId));
    EXPECT_EQ(1, Game::PlayState::state);
    // The opponent's win through the server opens the defeat screen.
    server.SendToAll("42[\"opponentWon\",{\"socketId\":\"9\"}]");
    ASSERT_TRUE(Pump([] { return Game::PlayState::state == Game::PlayState::kMatchOver; }, "the defeat"));
    EXPECT_EQ("9", Utf8(OnlineRoomState::winnerSocketId));
    // The own game over names the opponent the winner and tells the server.
    match->OnOwnGameOver();
    Settle();
    // One of each in all, although the match was already over when the own game over came.
    EXPECT_EQ(1, Sent(GameNames::kEventLoss));
    EXPECT_EQ(1, Sent(GameNames::kEventMatchEnd));
}

TEST_F(OnlineScreensTests, QuickMessagesCoolDownForThreeSecondsAndEachBubbleHidesAfterItsOwn)
{
    Connect();
    Game::MatchController* match = Match(5, 5);
    auto* quick = NewObject("Quick")->AddComponent<Game::QuickChatPanel>();
    Game::QuickChatPanel::Store(quick);
    Collector::StoreReference(&quick->panel, NewObject("QuickPanel"));
    Collector::StoreReference(&quick->countdownLabel, Label("Countdown"));
    quick->panel->SetActive(false);
    // There are 14 phrases, 0 to 13; an index on either side, which a message from outside may
    // carry, gives null.
    EXPECT_EQ("Hello!", Utf8(Game::QuickChatPanel::PhraseText(0)));
    EXPECT_EQ("Good game!", Utf8(Game::QuickChatPanel::PhraseText(13)));
    EXPECT_EQ(nullptr, Game::QuickChatPanel::PhraseText(14));
    EXPECT_EQ(nullptr, Game::QuickChatPanel::PhraseText(-1));
    quick->Show();
    EXPECT_TRUE(quick->panel->GetActiveSelf());
    auto* button = NewObject("Phrase3")->AddComponent<Game::QuickChatButton>();
    button->index = 3;
    // One click shuts the panel, starts the count at 3, shows the own bubble and sends the
    // message; the times below count from here.
    button->OnClick();
    EXPECT_FALSE(quick->panel->GetActiveSelf());
    EXPECT_EQ("3", Text(quick->countdownLabel));
    Game::MatchPlayerPanel* own = (*match->panels)[0];
    EXPECT_TRUE(own->bubble->GetActiveSelf());
    EXPECT_EQ("Oops!", Text(own->bubbleLabel));
    // Within the 3 s the panel stays shut.
    Seconds(1.1);
    // 33 frames have passed, so one second of the cool-down is gone and the label reads 2.
    quick->Show();
    EXPECT_FALSE(quick->panel->GetActiveSelf());
    EXPECT_EQ("2", Text(quick->countdownLabel));
    // A second message 1 s after the first replaces the text; the first one's hide still
    // comes 2.5 s after it.
    own->ShowQuickMessage(5);
    EXPECT_EQ("Well played!", Text(own->bubbleLabel));
    // 2.4 s after the click: still inside the first bubble's 2.5 s.
    Seconds(1.3);
    EXPECT_TRUE(own->bubble->GetActiveSelf());
    // 2.6 s after the click the first hide has run, although the second message is just 1.5 s old.
    Seconds(0.2);
    EXPECT_FALSE(own->bubble->GetActiveSelf()) << "2.5 s after the first";
    own->ShowQuickMessage(6);
    // 3.1 s after the click. The bubbles shown directly in between did not restart the cool-down.
    Seconds(0.5);
    EXPECT_EQ("", Text(quick->countdownLabel));
    quick->Show();
    EXPECT_TRUE(quick->panel->GetActiveSelf());
    // The message reached the server (waits pump frames: the clock's checks are done).
    ASSERT_TRUE(WaitForLine("1 in 42[\"quickMessage\",{\"roomKey\":\"" + Key("u1", 7, 1, "123456") + "\",\"index\":3}]"));
    // The opponent's quick message through the server shows in its bubble.
    Game::MatchPlayerPanel* opponent = (*match->panels)[1];
    server.SendToAll("42[\"quickMessageRelay\",{\"socketId\":\"9\",\"index\":13}]");
    ASSERT_TRUE(Pump([&] { return opponent->bubble->GetActiveSelf(); }, "the opponent's bubble"));
    EXPECT_EQ("Good game!", Text(opponent->bubbleLabel));
}

TEST_F(OnlineScreensTests, AUserIsInvitedOnceAndOnlyFromARoom)
{
    SignIn();
    Connect();
    Game::MessagePopup* message = Message();
    auto* row = NewObject("Invite")->AddComponent<Game::InviteRow>();
    Collector::StoreReference(&row->inviteButton, NewObject("InviteButton"));
    // The invited user carries socket 1, the test's own connection, so the invitation has a real
    // receiver.
    row->Setup(Player("u2", "1"));
    // No room: the message, nothing sent, the user not counted as invited.
    row->OnInviteClick();
    EXPECT_EQ(GameNames::kMessageInviteNeedsRoom, Text(message->messageLabel));
    // Still offered: a refused click must not use up the user's one invitation.
    EXPECT_TRUE(row->inviteButton->GetActiveSelf());
    SetKey(Key("u1", 7, 1, "123456"));
    row->OnInviteClick();
    // The second click finds the user among the invited ids and sends nothing.
    row->OnInviteClick();
    EXPECT_FALSE(row->inviteButton->GetActiveSelf());
    // Another room: the same user gets no second invitation.
    SetKey(Key("u1", 9, 0, "654321"));
    auto* again = NewObject("Invite2")->AddComponent<Game::InviteRow>();
    Collector::StoreReference(&again->inviteButton, NewObject("InviteButton2"));
    // A new row in a new room, with the same user: the invitation is remembered by user, not by
    // row or room.
    again->Setup(Player("u2", "1"));
    EXPECT_FALSE(again->inviteButton->GetActiveSelf());
    // The hidden button does not stop a direct call, so the click itself has to refuse too.
    again->OnInviteClick();
    Settle();
    // One invitation out of four clicks: the first had no room, and the last two came after the
    // user was invited.
    ASSERT_EQ(1, Sent(GameNames::kEventInvite));
    // The text carries the code of the room the invitation was made in, not of the second one.
    EXPECT_EQ(1u, ServerLines("1 in 42[\"invite\",{\"text\":\"Join my room 123456 - u2 invites you\",\"socketId\":\"1\"}]").size());
}

// --- chat ---------------------------------------------------------------------------------------

class ChatTests : public OnlineScreensTests
{
protected:
    Game::ChatPanel* Chat()
    {
        auto* chat = NewObject("Chat")->AddComponent<Game::ChatPanel>();
        Game::ChatPanel::Store(chat);
        Collector::StoreReference(&chat->messageInput, NewObject("Input")->AddComponent<Oxbel::UIInput>());
        Collector::StoreReference(&chat->sendButton, NewObject("Send"));
        Collector::StoreReference(&chat->sendIcon, NewObject("SendIcon"));
        Collector::StoreReference(&chat->stickers, Tarnix::List<TE::Object*>::New());
        // Named engine objects stand in for the sticker images.
        for (const char* name : {"sticker_1", "sticker_2"})
            chat->stickers->Add(NewObject(name));
        return chat;
    }
};

TEST_F(ChatTests, AMessageSentWhileUnconnectedClearsTheInputAndCoolsDownButReachesNoServer)
{
    // Signed in but unconnected, so the send passes the checks made on this device and is lost
    // afterwards.
    SignIn();
    Game::ChatPanel* chat = Chat();
    chat->messageInput->SetValue(String::New("hello"));
    chat->SendMessage();
    EXPECT_EQ("", Utf8(chat->messageInput->GetValue()));
    EXPECT_FALSE(chat->sendButton->GetActiveSelf());
    // 2.9 s and then 3.1 s enclose the 3 s of the cool-down.
    Seconds(2.9);
    EXPECT_FALSE(chat->sendButton->GetActiveSelf());
    Seconds(0.2);
    EXPECT_TRUE(chat->sendButton->GetActiveSelf());
    EXPECT_TRUE(chat->sendIcon->GetActiveSelf());
    EXPECT_TRUE(ServerLines(" in ").empty());
    // Connected, the line reaches the server, which sends it back to every connection.
    Connect();
    chat->messageInput->SetValue(String::New("hi all"));
    chat->SendMessage();
    // An outgoing line, so the sender gets its own message back from the server. Index -1 and kind
    // 0 mark a text.
    ASSERT_TRUE(WaitForLine("1 out 42[\"chatMessage\",{\"senderId\":\"u1\",\"senderName\":\"Ann\",\"text\":\"hi all\",\"stickerIndex\":-1,\"kind\":0,"
                            "\"country\":\"fr\"}]"));
}

TEST_F(ChatTests, AnEmptyMessageOrNoUserIdSendsNothingAndStartsNoCooldown)
{
    // Connected without a user id: the refusal below is due to the missing id.
    Connect();
    Game::ChatPanel* chat = Chat();
    chat->messageInput->SetValue(String::New("no id"));
    chat->SendMessage();
    EXPECT_TRUE(chat->sendButton->GetActiveSelf());
    // The refused text stays in the input and is not lost.
    EXPECT_EQ("no id", Utf8(chat->messageInput->GetValue()));
    SignIn();
    chat->messageInput->SetValue(String::New(""));
    chat->SendMessage();
    EXPECT_TRUE(chat->sendButton->GetActiveSelf());
    Settle();
    EXPECT_EQ(0, Sent(GameNames::kEventChatSend));
    // Stickers by name: a missing index is null.
    EXPECT_NE(nullptr, chat->FindSticker(2));
    // Two stickers exist, numbered from 1, so 3 and 0 lie just outside.
    EXPECT_EQ(nullptr, chat->FindSticker(3));
    EXPECT_EQ(nullptr, chat->FindSticker(0));
}

TEST_F(ChatTests, AnEmptyUserListKeepsTheLoadingIndicatorAndAsksAgainNextTime)
{
    SignIn();
    Connect();
    auto* users = NewObject("Users")->AddComponent<Game::OnlineUsersPopup>();
    Game::OnlineUsersPopup::Store(users);
    Collector::StoreReference(&users->popup, Popup("UsersPanel"));
    Collector::StoreReference(&users->loadingIndicator, NewObject("Loading"));
    Collector::StoreReference(&users->grid, NewObject("Grid")->AddComponent<Oxbel::UIGrid>());
    TE::GameObject* prefab = NewObject("RowPrefab");
    prefab->SetActive(false);
    prefab->AddComponent<Game::InviteRow>();
    Collector::StoreReference(&users->rowPrefab, prefab);
    users->Open();
    ASSERT_TRUE(WaitForLine("1 game user list 0"));
    // The marker follows the list request, and the two frames after it let the empty reply be
    // handled, so loaded is read at a moment when it could have changed.
    Settle();
    Frames(2);
    // An empty reply does not count as loaded, and that is what makes the next Open ask again.
    EXPECT_FALSE(users->loaded);
    EXPECT_TRUE(users->loadingIndicator->GetActiveSelf());
    // A second player appears: the next open asks again and shows it.
    TE::GameObject* other = NewObject("Other");
    auto* otherClient = other->AddComponent<Game::OnlineClient>();
    otherClient->Connect(String::New(server.GetServerText().c_str()));
    ASSERT_TRUE(Pump([&] { return otherClient->get_ConnectionId() != nullptr && Game::OnlineClient::Flag(otherClient->socketOpen); }, "the other connection"));
    // The profile is what puts the second connection on the user list; a bare connection has no
    // user id.
    otherClient->Emit(String::New(GameNames::kEventProfile),
                      Game::JsonObject::FromText(String::New("{\"userId\":\"u3\",\"userName\":\"Cy\",\"countryCode\":\"de\"}")));
    ASSERT_TRUE(WaitForLine("2 game profile u3"));
    users->Open();
    ASSERT_TRUE(Pump([&] { return users->loaded; }, "the user list"));
    EXPECT_FALSE(users->loadingIndicator->GetActiveSelf());
    ASSERT_EQ(1, users->grid->GetTransform()->GetChildCount());
    // Socket 2 is the second connection, the address an invitation would go to.
    EXPECT_EQ("2", Utf8(users->grid->GetTransform()->GetChild(0)->GetComponent<Game::InviteRow>()->user->socketId));
    otherClient->StopThreads();
}
// A text line's background is the row's width by its label's height and 50: a text the label
// wraps makes it taller by what the label grew. The label draws with a bitmap font of fixed
// glyphs (an advance of 10 on a 16-pixel line), so ten characters fill a line of 100.
TEST_F(ChatTests, AWrappedTextLineIsTallerByTheLabelsExtraHeight)
{
    auto* font = TE::ScriptableObject::CreateInstance<Oxbel::UIFontAsset>();
    Oxbel::BitmapFont* glyphs = font->GetFontData();
    glyphs->charSize = 16;
    glyphs->texWidth = glyphs->texHeight = 256;
    for (int32_t code = 0x20; code < 0x7F; ++code)
    {
        Oxbel::FontGlyph* glyph = glyphs->GetGlyph(code, true);
        // Cells of 10 by 16, sixteen to a row: code 0x41 is 33 places after the space, so column 1
        // and row 2 give x 10 and y 32.
        glyph->x = (code - 0x20) % 16 * 10;
        glyph->y = (code - 0x20) / 16 * 16;
        glyph->width = 8;
        glyph->height = 12;
        glyph->advance = 10;
    }
    Chat();
    auto line = [&](const char* name, const char* text) {
        TE::GameObject* object = NewObject(name);
        auto* row = object->AddComponent<Game::ChatLineRow>();
        Collector::StoreReference(&row->background, static_cast<Oxbel::UIWidget*>(NewObject("Background")->AddComponent<Oxbel::UISprite>()));
        Collector::StoreReference(&row->textGroup, NewObject("Text"));
        auto* label = NewObject("Label")->AddComponent<Oxbel::UILabel>();
        label->SetBitmapFont(font);
        label->width = 100;
        label->height = 16;
        // No limit on the lines, and with ResizeHeight the width stays 100 while the height
        // follows the text.
        label->maxLineCount = 0;
        label->overflowMethod = int32_t(Oxbel::UILabel::Overflow::ResizeHeight);
        Collector::StoreReference(&row->textLabel, label);
        auto* message = Game::NewRecord<Game::ChatMessage>();
        Collector::StoreReference(&message->senderId, String::New("u2"));
        Collector::StoreReference(&message->text, String::New(text));
        message->kind = Game::ChatMessage::kText;
        row->Setup(message);
        return row;
    };
    Game::ChatLineRow* one = line("One", "hello");
    // 27 characters at 10 each make 270, so a width of 100 needs three lines or more.
    Game::ChatLineRow* three = line("Three", "hello there all of you here");
    EXPECT_EQ(Game::ChatLineRow::kWidth, one->background->GetWidth());
    EXPECT_EQ(one->textLabel->GetHeight() + Game::ChatLineRow::kTextPadding, one->background->GetHeight());
    EXPECT_EQ(three->textLabel->GetHeight() + Game::ChatLineRow::kTextPadding, three->background->GetHeight());
    EXPECT_GE(three->textLabel->GetHeight(), 3 * one->textLabel->GetHeight()) << "three lines";
    // The padding is the same in both rows and drops out, so the two differences must be equal.
    EXPECT_EQ(three->textLabel->GetHeight() - one->textLabel->GetHeight(), three->background->GetHeight() - one->background->GetHeight());
    // The font hangs on no game object, so the test destroys it.
    TE::Object::DestroyImmediate(font);
}
} // namespace OnlineScreensTest
