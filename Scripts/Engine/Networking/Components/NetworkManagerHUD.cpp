/*
 * Draws an immediate-mode control panel for a NetworkManager on the same object and maps four keys
 * to its session calls. Awake finds the manager; after that Update reads the keys, while OnGUI
 * lays the panel out from top to bottom, handing a running y position from section to section. No
 * session state is kept here: what to show is asked of the manager, ServerHub and ClientWorld
 * during the drawing itself, so a button press can change what the later sections of the same pass
 * draw. Starting or ending a session may run callbacks that destroy the manager, hence the
 * repeated liveness tests.
 */
#include "Scripts/Engine/Networking/Components/NetworkManagerHUD.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Uri.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Networking/Components/ComponentTexts.h"
#include "Scripts/Engine/Networking/Components/NetworkManager.h"
#include "Scripts/Engine/Networking/Components/PanelWidgets.h"
#include "Scripts/Engine/Networking/Match/MatchTypes.h"
#include "Scripts/Engine/Networking/Match/MatchmakerClient.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Lower-case ASCII codes of the letters, 115 being 's'; KeyDown casts them to KeyCode.
constexpr int32_t kKeyS = 115;
constexpr int32_t kKeyH = 104;
constexpr int32_t kKeyC = 99;
constexpr int32_t kKeyX = 120;
constexpr int32_t kServicePickerPort = 1337;

Tarnix::String* Text(const std::string& text)
{
    return Tarnix::String::New(text.c_str());
}

bool KeyDown(int32_t code)
{
    return Input::GetKeyDownInt(static_cast<KeyCode>(code));
}

// On this one platform the panel offers only the client: the host and server keys and buttons are
// left out, and the room section shrinks to a notice.
bool OnNoServerPlatform()
{
    return Application::GetPlatform() == NetworkManagerHUD::kNoServerPlatform;
}

bool Online(NetworkManager* manager)
{
    return manager->clientPeer != nullptr && manager->clientPeer->IsOnline();
}

// No client, or one that has not started connecting.
bool Idle(NetworkManager* manager)
{
    // An id of -1 counts as not yet connecting. A client that is neither idle nor online is
    // therefore one still connecting, and DrawStartSection relies on that to choose its label and
    // Cancel button.
    ClientPeer* client = manager->clientPeer;
    return client == nullptr || client->peerConnection == nullptr || client->peerConnection->transportConnectionId == -1;
}

// Binds a room service reply to a manager method found by name and argument count among
// NetworkManager's own methods. The compiler checks neither the name nor the match between
// Callback and the method's parameters, so renaming a callback or changing its parameters means
// changing the calls here too.
template<class Callback>
Callback* Answer(NetworkManager* manager, const char* method, int32_t arguments)
{
    return static_cast<Callback*>(
        Tarnix::Delegate::Create(Callback::StaticClass(), manager, NetworkManager::StaticClass()->FindOwnMethod(method, arguments)));
}
} // namespace

void NetworkManagerHUD::Ctor()
{
    panelVisible = true;
}

void NetworkManagerHUD::Awake()
{
    // Object references kept in fields are written through Collector::Store throughout this code,
    // not by plain assignment; new fields of this kind should follow.
    Tarnix::Collector::Store(&targetManager, GetComponent<NetworkManager>());
}

// A pointer that is not null is not enough: the engine object's own bool conversion must also
// hold. Callers repeat this test after a call that may have run a game's callbacks, before
// touching the manager again.
bool NetworkManagerHUD::ManagerAlive()
{
    return targetManager != nullptr && Object::op_Implicit(targetManager);
}

void NetworkManagerHUD::Update()
{
    if (!panelVisible || !ManagerAlive())
        return;
    NetworkManager* manager = targetManager;
    // The start keys work only with no online client, no active server and no room service; once
    // the room service is on, sessions are started from the panel.
    if (!Online(manager) && !ServerHub::IsActive() && manager->roomService == nullptr)
    {
        if (!OnNoServerPlatform())
        {
            if (KeyDown(kKeyS))
                manager->BeginServer();
            // The manager is tested again from here on because the key handled before may have
            // begun a session whose callbacks destroyed it.
            if (KeyDown(kKeyH) && ManagerAlive())
                manager->BeginHost();
        }
        if (KeyDown(kKeyC) && ManagerAlive())
            manager->BeginClient();
    }
    // Stands outside the block above, so X also works while the room service is on. It needs an
    // active server; a client without one is ended with the panel's button. The liveness test
    // comes first so that a destroyed manager is not used.
    if (ManagerAlive() && ServerHub::IsActive() && KeyDown(kKeyX))
    {
        // An online client beside the active server means a host, so both sides are ended
        // together.
        if (Online(manager))
            manager->EndHost();
        else
            manager->EndServer();
    }
}

// Draws the start buttons or the status lines and moves y to the next free row. A false result
// means the manager was destroyed by a press: the caller must stop and not use y. With
// panelOffsetY 0, y arrives as 40; Host is drawn at 40, Client at 64 and Server at 88, and y
// leaves as 112. With the room service on and no session running, nothing is drawn and y is
// unchanged.
bool NetworkManagerHUD::DrawStartSection(float& y)
{
    NetworkManager* manager = targetManager;
    const float x = static_cast<float>(panelOffsetX + 10);
    const float top = static_cast<float>(panelOffsetY);
    const std::string port = std::to_string(manager->connectionPort);
    if (!Online(manager) && !ServerHub::IsActive() && manager->roomService == nullptr)
    {
        if (Idle(manager))
        {
            if (!OnNoServerPlatform())
            {
                if (PanelWidgets::Button(Rect{x, y, 200, 20}, Text(ComponentTexts::kHudHost)))
                    manager->BeginHost();
                if (!ManagerAlive())
                    return false;
                y = top + 64;
            }
            if (PanelWidgets::Button(Rect{x, y, 105, 20}, Text(ComponentTexts::kHudClient)))
                manager->BeginClient();
            if (!ManagerAlive())
                return false;
            // The text field returns its current text on each pass, and storing it back is what
            // makes typing stick. BeginClient above has already run by then, so an edit counts for
            // a later press.
            Tarnix::Collector::Store(&manager->hostAddress,
                                     PanelWidgets::TextField(Rect{static_cast<float>(panelOffsetX + 110), y, 95, 20}, manager->hostAddress));
            if (OnNoServerPlatform())
                PanelWidgets::Box(Rect{x, y + 24, 200, 25}, Text(ComponentTexts::kHudNoServer));
            else if (PanelWidgets::Button(Rect{x, y + 24, 200, 20}, Text(ComponentTexts::kHudServer)))
                manager->BeginServer();
            if (!ManagerAlive())
                return false;
            y += 48;
        }
        else
        {
            // While a client is connecting, this label and the Cancel button are the whole panel:
            // the later sections of OnGUI need an online client, an active server or an idle
            // client.
            PanelWidgets::Label(Rect{x, y, 200, 20},
                                Text(ComponentTexts::kHudConnecting + Tarnix::Utf8Of(manager->hostAddress) + ComponentTexts::kHudPort + port + ComponentTexts::kHudEllipsis));
            if (PanelWidgets::Button(Rect{x, top + 64, 200, 20}, Text(ComponentTexts::kHudCancel)))
                manager->EndClient();
            if (!ManagerAlive())
                return false;
            y = top + 64;
        }
        // A session begun by a button above gets its status lines on the next pass, though OnGUI's
        // own sections test the new state in this one.
        return true;
    }
    if (ServerHub::IsActive())
    {
        std::string line = ComponentTexts::kHudServing + port;
        if (manager->serveOverWebSockets)
            line += ComponentTexts::kHudWebSockets;
        PanelWidgets::Label(Rect{x, y, 300, 20}, Text(line));
        // One row below the label, which sits at top + 40. A host shows both lines: with
        // panelOffsetY 0 they are at 40 and 64, and y ends at 88.
        y = top + 64;
    }
    if (Online(manager))
    {
        PanelWidgets::Label(Rect{x, y, 300, 20}, Text(ComponentTexts::kHudOnline + Tarnix::Utf8Of(manager->hostAddress) + ComponentTexts::kHudPort + port));
        y += 24;
    }
    return true;
}

void NetworkManagerHUD::OnGUI()
{
    if (!panelVisible || !ManagerAlive())
        return;
    NetworkManager* manager = targetManager;
    const float x = static_cast<float>(panelOffsetX + 10);
    float y = static_cast<float>(panelOffsetY + 40);
    if (!DrawStartSection(y))
        return;
    if (Online(manager) && !ClientWorld::IsClientReady())
    {
        if (PanelWidgets::Button(Rect{x, y, 200, 20}, Text(ComponentTexts::kHudReady)))
        {
            ClientWorld::DeclareReady(manager->clientPeer->peerConnection);
            // Player 0 is requested only when this client has no local player yet, and only after
            // the connection was declared ready.
            if (ClientWorld::LocalPlayerSlots()->Count() == 0)
                ClientWorld::RequestPlayer(0);
        }
        if (!ManagerAlive())
            return;
        y += 24;
    }
    if (ServerHub::IsActive() || Online(manager))
    {
        // The same button serves a server alone, a client alone and a host; EndHost is called in
        // all three cases.
        if (PanelWidgets::Button(Rect{x, y, 200, 20}, Text(ComponentTexts::kHudStop)))
            manager->EndHost();
        if (!ManagerAlive())
            return;
        y += 24;
    }
    // Asked afresh after the Stop button, so the room section can appear in the very pass that
    // ended the session.
    if (!ServerHub::IsActive() && !Online(manager) && Idle(manager))
        DrawRoomSection(y);
}

// Last section of the panel, so y is taken by value and no next row is handed back. The rows
// depend on the room state: the create and find rows, the list of found rooms, or neither once
// there is a current room.
void NetworkManagerHUD::DrawRoomSection(float y)
{
    NetworkManager* manager = targetManager;
    const float x = static_cast<float>(panelOffsetX + 10);
    const float y0 = y + 10;
    if (OnNoServerPlatform())
    {
        PanelWidgets::Box(Rect{static_cast<float>(panelOffsetX + 5), y0, 220, 25}, Text(ComponentTexts::kHudNoRooms));
        return;
    }
    if (manager->roomService == nullptr)
    {
        if (PanelWidgets::Button(Rect{x, y0, 200, 20}, Text(ComponentTexts::kHudEnableRooms)))
            manager->StartRoomService();
        // Everything below needs the room service, so it waits for the next pass even when the
        // button has just started it.
        return;
    }
    float row = y0;
    if (manager->currentRoom == nullptr)
    {
        if (manager->roomList == nullptr)
        {
            if (PanelWidgets::Button(Rect{x, y0, 200, 20}, Text(ComponentTexts::kHudCreateRoom)) && manager->roomService != nullptr)
                manager->roomService->CreateMatch(manager->roomName, manager->roomSize, true, Tarnix::String::Empty(), Tarnix::String::Empty(),
                                                  Tarnix::String::Empty(), 0, 0, Answer<Match::JoinedMatchCallback>(manager, "OnRoomCreated", 3));
            PanelWidgets::Label(Rect{x, y + 34, 100, 20}, Text(ComponentTexts::kHudRoomName));
            Tarnix::Collector::Store(&manager->roomName,
                                     PanelWidgets::TextField(Rect{static_cast<float>(panelOffsetX + 110), y + 34, 100, 20}, manager->roomName));
            if (PanelWidgets::Button(Rect{x, y + 68, 200, 20}, Text(ComponentTexts::kHudFindRooms)) && manager->roomService != nullptr)
                manager->roomService->ListMatches(0, 20, Tarnix::String::Empty(), false, 0, 0, Answer<Match::MatchListCallback>(manager, "OnRoomListReceived", 3));
            // Next row under Find, which is at y + 68. For y = 112 the rows are 122, 146 and 180,
            // and drawing goes on at 204.
            row = y + 92;
        }
        else
        {
            // The list and its count are taken once, so the layout holds even if a reply changes
            // manager->roomList during the loop.
            Tarnix::List<Match::MatchListing*>* rooms = manager->roomList;
            const int32_t count = rooms->Count();
            for (int32_t k = 0; k < count; ++k)
            {
                Match::MatchListing* room = (*rooms)[k];
                if (PanelWidgets::Button(Rect{x, y0 + 24.0f * k, 200, 20}, Text(ComponentTexts::kHudRoom + Tarnix::Utf8Of(room->m_Name))) &&
                    manager->roomService != nullptr)
                {
                    // Stored before the request, so roomName already names the chosen room
                    // whenever OnRoomJoined is called.
                    Tarnix::Collector::Store(&manager->roomName, room->m_Name);
                    manager->roomService->JoinMatch(room->m_NetworkId, Tarnix::String::Empty(), Tarnix::String::Empty(), Tarnix::String::Empty(), 0, 0,
                                                    Answer<Match::JoinedMatchCallback>(manager, "OnRoomJoined", 3));
                }
            }
            // Clearing the list brings the create and find rows back on the next pass. The cast
            // gives the null the field's pointer type.
            if (PanelWidgets::Button(Rect{x, y0 + 24.0f * count, 200, 20}, Text(ComponentTexts::kHudBackToRooms)))
                Tarnix::Collector::Store(&manager->roomList, static_cast<Tarnix::List<Match::MatchListing*>*>(nullptr));
            // The extra row is the Back button's. With three rooms and y0 = 122, the rooms are at
            // 122, 146 and 170, Back is at 194 and row becomes 218.
            row = y0 + 24.0f * (count + 1);
        }
    }
    if (PanelWidgets::Button(Rect{x, row, 200, 20}, Text(ComponentTexts::kHudChangeHost)))
        hostPickerOpen = !hostPickerOpen;
    if (hostPickerOpen)
    {
        struct Choice
        {
            const char* caption;
            const char* host;
            int32_t port;
            bool secure;
        };
        // The loop bound of 3 and the 72 added to row below (three rows of 24) must change
        // together with the number of entries.
        const Choice choices[] = {
            {ComponentTexts::kHudLocalService, ComponentTexts::kLocalHostName, kServicePickerPort, false},
            {ComponentTexts::kHudServiceA, ComponentTexts::kRoomServiceHostA, NetworkManager::kSecureServicePort, true},
            {ComponentTexts::kHudServiceB, ComponentTexts::kRoomServiceHostB, NetworkManager::kSecureServicePort, true},
        };
        for (int32_t k = 0; k < 3; ++k)
            if (PanelWidgets::Button(Rect{x, row + 24.0f * (k + 1), 100, 20}, Text(choices[k].caption)))
            {
                manager->SetRoomServiceHost(Text(choices[k].host), choices[k].port, choices[k].secure);
                hostPickerOpen = false;
            }
        // Added even when a choice has just closed the picker, because its buttons were already
        // drawn in this pass.
        row += 72;
    }
    std::string address = ComponentTexts::kHudServiceAddress;
    // The presses above may have changed the service, so it is tested again; without a service or
    // a base address the caption stands alone.
    if (manager->roomService != nullptr && manager->roomService->GetBaseUri() != nullptr)
        address += Tarnix::Utf8Of(manager->roomService->GetBaseUri()->GetOriginalString());
    PanelWidgets::Label(Rect{x, row + 24, 300, 20}, Text(address));
    // Drawn last, so nothing in this section uses the service after it was stopped.
    if (PanelWidgets::Button(Rect{x, row + 48, 200, 20}, Text(ComponentTexts::kHudDisableRooms)))
        manager->StopRoomService();
}

// Publishes the class to the runtime under these names. Awake, Update and OnGUI are registered as
// private methods; ManagerAlive and the two section-drawing helpers are left out and stay callable
// from C++ only.
void RegisterNetworkManagerHUD(Tarnix::Image* image)
{
    using namespace Tarnix;
    typedef NetworkManagerHUD S;
    ClassBuilder<S>(image, WireObjects::kNamespace, "NetworkManagerHUD")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("targetManager", &S::targetManager)
        .Field("panelVisible", &S::panelVisible)
        .Field("panelOffsetX", &S::panelOffsetX)
        .Field("panelOffsetY", &S::panelOffsetY)
        .Field("hostPickerOpen", &S::hostPickerOpen, FieldAttributes::Private)
        .Constructor<&S::Ctor>()
        .Method("Awake", &S::Awake, MethodAttributes::Private)
        .Method("Update", &S::Update, MethodAttributes::Private)
        .Method("OnGUI", &S::OnGUI, MethodAttributes::Private);
}
} // namespace Networking
} // namespace TrelmEngine
