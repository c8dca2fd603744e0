// The control panel over recorded widgets and the input manager's keys: hidden, it neither
// draws nor acts; the offline section's widgets at their positions; S, H, C and X; the
// connecting state; the room list's rows.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Uri.h"
#include "Scripts/Engine/Networking/Components/NetworkManagerHUD.h"
#include "Scripts/Engine/Networking/Components/PanelTestSupport.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Match/MatchTypes.h"
#include "Scripts/Engine/Networking/Match/MatchmakerClient.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NetworkManagerHUDTest
{
using NetworkingTest::Panel;
using NetworkingTest::RecordingManager;
using TrelmEngine::Networking::ClientPeer;
using TrelmEngine::Networking::NetworkManagerHUD;
using TrelmEngine::Networking::ServerHub;

// Drives the panel through both of its inputs and compares what it draws as text. Press feeds one
// key through Update; Draw runs one OnGUI pass and returns a line per recorded widget, giving
// kind, x, y, width, height and caption. A click is arranged by pushing a caption to
// Panel().clicks ahead of the pass that should take it. SetUp adds the manager to the game object
// before the panel, which has to find it there by itself. The tests then look at the manager, the
// hub and the client for the effect.
class ControlPanel : public NetworkingTest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        NetworkingTest::UseRecordedPanel();
        TrelmEngine::GameObject* holder = NewWrapped("session");
        manager = holder->AddComponent<RecordingManager>();
        Tarnix::Collector::Store(&manager->hostAddress, Tarnix::String::New("127.0.0.1"));
        panel = holder->AddComponent<NetworkManagerHUD>();
    }
    void TearDown() override
    {
        // The choice of panel is global, so the GUI one is put back here; otherwise later tests
        // would go on drawing into the recorder.
        NetworkingTest::UseGuiPanel();
        SessionTest::TearDown();
    }
    // The key down for one frame of Update.
    void Press(int32_t code)
    {
        // Two input frames are closed, one for the press and one for the release, so a second
        // Press of the same key counts as newly down.
        ScriptKitTest::SetKey(*input, code, true);
        panel->Update();
        ScriptKitTest::EndInputFrame(*input);
        ScriptKitTest::SetKey(*input, code, false);
        ScriptKitTest::EndInputFrame(*input);
    }
    std::vector<std::string> Draw()
    {
        // Cleared first, so the result holds the widgets of this one pass.
        Panel().drawn.clear();
        panel->OnGUI();
        return Panel().drawn;
    }
    RecordingManager* manager = nullptr;
    NetworkManagerHUD* panel = nullptr;
};

TEST_F(ControlPanel, AHiddenPanelNeitherDrawsNorActs)
{
    EXPECT_EQ(manager, panel->targetManager);
    panel->panelVisible = false;
    EXPECT_TRUE(Draw().empty());
    // With the panel visible either key would start a server, as TheKeysStartAndStop shows, so an
    // inactive hub proves that the keys were ignored.
    Press('s');
    Press('h');
    EXPECT_FALSE(ServerHub::IsActive());
}

TEST_F(ControlPanel, TheOfflineSectionAndTheRoomServiceButton)
{
    // The offset is added to the normal left edge, 10 + 5 = 15. Rows are 24 apart (40, 64, 88),
    // and the room section leaves 10 more: 88 + 24 + 10 = 122.
    panel->panelOffsetX = 5;
    EXPECT_EQ((std::vector<std::string>{"button 15 40 200 20 Host (H)", "button 15 64 105 20 Client (C)", "field 115 64 95 20 127.0.0.1",
                                        "button 15 88 200 20 Server only (S)", "button 15 122 200 20 Room service"}),
              Draw());
    Panel().clicks.push_back("Room service");
    Draw();
    EXPECT_NE(nullptr, manager->roomService) << "the click acts within the pass";
}

TEST_F(ControlPanel, TheKeysStartAndStop)
{
    Press('s');
    EXPECT_TRUE(ServerHub::IsActive());
    EXPECT_EQ((std::vector<std::string>{"label 10 40 300 20 Serving on port 7777", "button 10 64 200 20 Stop (X)"}), Draw());
    Press('x');
    EXPECT_FALSE(ServerHub::IsActive()) << "no local client: the server stops";

    Press('h');
    ASSERT_TRUE(ServerHub::IsActive());
    // The host's own client comes online in this tick, so X now meets a server with a local client
    // and has to end both.
    manager->clientPeer->Tick();
    ASSERT_TRUE(manager->clientPeer->IsOnline());
    Press('x');
    EXPECT_FALSE(ServerHub::IsActive());
    EXPECT_EQ(nullptr, manager->clientPeer) << "the host stopped";

    manager->StartRoomService();
    Press('s');
    Press('c');
    EXPECT_FALSE(ServerHub::IsActive()) << "keys do nothing while a room service exists";
    EXPECT_EQ(nullptr, manager->clientPeer);
    manager->StopRoomService();
    ClearLog();
}

TEST_F(ControlPanel, AConnectingClientShowsItsAddressAndACancel)
{
    ClientPeer* client = manager->BeginClient();
    ASSERT_NE(nullptr, client);
    // One tick dials but no connect event is pushed, which holds the client between having a
    // connection id and being online.
    client->Tick();
    ASSERT_NE(-1, client->peerConnection->transportConnectionId);
    ASSERT_FALSE(client->IsOnline());
    EXPECT_EQ((std::vector<std::string>{"label 10 40 200 20 Connecting to 127.0.0.1:7777 ...", "button 10 64 200 20 Cancel"}), Draw())
        << "and no room section";
    Panel().clicks.push_back("Cancel");
    Draw();
    EXPECT_EQ(nullptr, manager->clientPeer);
}

TEST_F(ControlPanel, HeldRoomsAreButtons24Apart)
{
    manager->StartRoomService();
    auto* rooms = Tarnix::List<TrelmEngine::Networking::Match::MatchListing*>::New();
    for (const char* name : {"one", "two", "three"})
    {
        auto* room = TrelmEngine::Networking::WireObjects::NewOf<TrelmEngine::Networking::Match::MatchListing>();
        Tarnix::Collector::Store(&room->m_Name, Tarnix::String::New(name));
        rooms->Add(room);
    }
    // The list is stored directly, so no room service has to answer a request.
    Tarnix::Collector::Store(&manager->roomList, rooms);
    const std::string address = Tarnix::Utf8Of(manager->roomService->GetBaseUri()->GetOriginalString());
    // Rooms start at 50 and row i is at 50 + 24 * i, so three rooms put the back button at 122.
    // The address is read from the service to keep its default out of the expected text.
    EXPECT_EQ((std::vector<std::string>{"button 10 50 200 20 Room: one", "button 10 74 200 20 Room: two", "button 10 98 200 20 Room: three",
                                        "button 10 122 200 20 Back to the room menu", "button 10 146 200 20 Room service host",
                                        "label 10 170 300 20 Room service at " + address, "button 10 194 200 20 Stop the room service"}),
              Draw());
    Panel().clicks.push_back("Back to the room menu");
    Draw();
    EXPECT_EQ(nullptr, manager->roomList);

    Panel().clicks.push_back("Room service host");
    const std::vector<std::string> picker = Draw();
    // Five widgets of the room menu come ahead of the picker, so its three rows are entries 5 to 7
    // of the pass.
    EXPECT_EQ((std::vector<std::string>{"button 10 156 100 20 Local", "button 10 180 100 20 Service A", "button 10 204 100 20 Service B"}),
              std::vector<std::string>(picker.begin() + 5, picker.begin() + 8))
        << "the picker opens in the pass of its click";
    Panel().clicks.push_back("Local");
    Draw();
    EXPECT_EQ("http://localhost:1337", Tarnix::Utf8Of(manager->roomService->GetBaseUri()->GetOriginalString()));
    EXPECT_FALSE(panel->hostPickerOpen);
    manager->StopRoomService();
}
} // namespace NetworkManagerHUDTest
