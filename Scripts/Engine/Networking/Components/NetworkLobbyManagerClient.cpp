// The lobby manager's client side: seats and templates at the client's start, the lobby entered
// and left with the scenes, the ready broadcasts and refusals, another local player, the request
// back to the lobby, and the lobby window.
#include "Scripts/Engine/Networking/Components/NetworkLobbyManager.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Networking/Components/LobbyTexts.h"
#include "Scripts/Engine/Networking/Components/NetworkLobbyPlayer.h"
#include "Scripts/Engine/Networking/Components/PanelWidgets.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Transport/NetLog.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Keeps a client's copy of the lobby in step with its connection, its scene and the server.
// OnClientBegun comes first: it makes the seat array that the later steps walk and registers the
// two message handlers. Linking to the server or arriving in the lobby scene leads to
// EnterLobbyOnClient, another scene or the client's end to LeaveLobbyOnClient, and ready
// broadcasts write to the same seats. The virtual callbacks may destroy the manager, so code that
// goes on after one checks Gone() first. Requests to the server go out from RequestAnotherPlayer
// and RequestReturnToLobby, and the registration at the end supplies the method names by which
// handlers are found.
NetMessageHandler* Bound(NetworkLobbyManager* manager, const char* method)
{
    // The lookup goes by registered name, with 1 for the single message parameter the handlers
    // take. Renaming a handler's entry in RegisterNetworkLobbyManager therefore needs the same
    // change in the string passed here, which the C++ compiler does not check.
    return static_cast<NetMessageHandler*>(
        Tarnix::Delegate::Create(NetMessageHandler::StaticClass(), manager, NetworkLobbyManager::StaticClass()->FindOwnMethod(method, 1)));
}
} // namespace

// A missing template is logged and the start goes on, so the seats and handlers exist either way.
void NetworkLobbyManager::OnClientBegun(ClientPeer* client)
{
    // Must come before anything that walks the seats: EnterLobbyOnClient and LeaveLobbyOnClient
    // read the array's length without a null check.
    EnsureSeats();
    // op_Implicit asks whether the engine object is alive, which a plain pointer test would not
    // tell for a destroyed one. The lobby template is a component, so its game object is what gets
    // registered as a prefab.
    if (Object::op_Implicit(lobbyPlayerTemplate))
        ClientWorld::AddPrefab(lobbyPlayerTemplate->GetGameObject());
    else
        NetLog::Error(LobbyTexts::kNoLobbyTemplate);
    if (Object::op_Implicit(gamePlayerTemplate))
        ClientWorld::AddPrefab(gamePlayerTemplate);
    else
        NetLog::Error(LobbyTexts::kNoGameTemplate);
    // Both handlers are in place before the callback below, so an override of OnLobbyClientBegun
    // finds the client fully set up. That callback is the last step, hence no Gone() check after
    // it.
    client->AddHandler(NetMessageKind::LobbyReadyFlag, Bound(this, "HandleReadyBroadcast"));
    client->AddHandler(NetMessageKind::LobbyPlayerRefused, Bound(this, "HandlePlayerRefused"));
    OnLobbyClientBegun(client);
}

// The order is the lobby's callback, then the lobby entry, then the base manager. The entry
// happens here without a scene check, unlike in OnClientSceneSwitched.
void NetworkLobbyManager::OnClientLinked(PeerConnection* connection)
{
    OnLobbyClientLinked(connection);
    // The override just called may have destroyed this manager; going on would run the lobby entry
    // and the base code on a dead object.
    if (Gone())
        return;
    EnterLobbyOnClient();
    if (Gone())
        return;
    NetworkManager::OnClientLinked(connection);
}

void NetworkLobbyManager::OnClientUnlinked(PeerConnection* connection)
{
    OnLobbyClientUnlinked(connection);
    if (Gone())
        return;
    NetworkManager::OnClientUnlinked(connection);
}

// The callback runs before the seated players are told that they leave, so an override still sees
// the lobby as it was.
void NetworkLobbyManager::OnClientEnded()
{
    OnLobbyClientEnded();
    if (Gone())
        return;
    LeaveLobbyOnClient();
}

// The scene now loaded decides between entering and leaving; the base manager and then the lobby's
// own callback hear of the switch afterwards.
void NetworkLobbyManager::OnClientSceneSwitched(PeerConnection* connection)
{
    if (InLobbyScene())
    {
        // A client that is not online yet skips the entry here; OnClientLinked makes it once the
        // connection stands.
        if (clientPeer != nullptr && clientPeer->IsOnline())
            EnterLobbyOnClient();
    }
    else
        LeaveLobbyOnClient();
    // One check serves both branches, since entering and leaving each run callbacks that can
    // destroy the manager.
    if (Gone())
        return;
    NetworkManager::OnClientSceneSwitched(connection);
    if (Gone())
        return;
    OnLobbyClientSceneSwitched(connection);
}

// Every seated player starts a lobby visit not ready. The flags are cleared on this client only;
// nothing is sent from here.
void NetworkLobbyManager::EnterLobbyOnClient()
{
    OnLobbyEntered();
    // Gone() is tested before each seat and ahead of the seats access, because OnLobbyEntered or a
    // player's OnEnteredLobby can destroy the manager midway. The remaining seats are then left
    // untouched.
    for (int32_t seat = 0; !Gone() && seat < seats->GetLength(); ++seat)
        if (NetworkLobbyPlayer* player = SeatedAt(seat))
        {
            // Cleared before the player's callback, so that OnEnteredLobby already sees the player
            // as not ready.
            player->isReadyToStart = false;
            player->OnEnteredLobby();
        }
}

// Mirrors the entry but does not itself touch the ready flags; those are reset at the next entry.
void NetworkLobbyManager::LeaveLobbyOnClient()
{
    OnLobbyLeft();
    for (int32_t seat = 0; !Gone() && seat < seats->GetLength(); ++seat)
        if (NetworkLobbyPlayer* player = SeatedAt(seat))
            player->OnLeftLobby();
}

void NetworkLobbyManager::HandleReadyBroadcast(ReceivedMessage* message)
{
    LobbyReadyMessage* body = ReadyBroadcastBody();
    message->ReadBodyInto(body);
    // In a broadcast the slot is a seat index, while in a ready request it is the sender's player
    // number. SeatedAt answers null for an index past the array, an empty seat and a destroyed
    // player alike: with four seats, 200 and an empty seat 0 both end in the error below.
    NetworkLobbyPlayer* player = SeatedAt(body->slot);
    if (player == nullptr)
    {
        NetLog::Error(LobbyTexts::kReadyUnknownSeat + std::to_string(body->slot));
        return;
    }
    // The field is set before the callback, so OnReadyChanged finds it agreeing with its argument.
    player->isReadyToStart = body->isReady;
    player->OnReadyChanged(body->isReady);
}

// The body is not read: the message's arrival is all the client acts on.
void NetworkLobbyManager::HandlePlayerRefused(ReceivedMessage* /*message*/)
{
    TRELM_NETLOG_DEBUG(LobbyTexts::kPlayerRefused);
    OnPlayerRequestRefused();
}

// True means that the request was handed to the connection, not that the server has gone back to
// the lobby.
bool NetworkLobbyManager::RequestReturnToLobby()
{
    if (clientPeer == nullptr || !clientPeer->IsOnline())
        return false;
    clientPeer->Transmit(NetMessageKind::LobbyBackRequest, WireObjects::NewOf<BlankMessage>());
    return true;
}

// Picks a player number for a further local player and asks the server for it. The server can
// still refuse, for instance over playersPerConnection, which is not checked here; the answer then
// arrives at HandlePlayerRefused.
void NetworkLobbyManager::RequestAnotherPlayer()
{
    if (!ClientPeer::IsRunning() || ClientPeer::Instances()->Count() == 0)
    {
        TRELM_NETLOG_DEBUG(LobbyTexts::kNoActiveClient);
        return;
    }
    // The first running client is used, not this manager's clientPeer.
    ClientPeer* client = (*ClientPeer::Instances())[0];
    PeerConnection* connection = client->peerConnection;
    if (connection == nullptr)
    {
        TRELM_NETLOG_DEBUG(LobbyTexts::kNoActiveClient);
        return;
    }
    Tarnix::List<PlayerSlot>* slots = connection->playerSlots;
    int32_t number = -1;
    // While the list is shorter than the capacity, the new number is its length: two slots with a
    // capacity of 4 give number 2. Once the list is full length, the first slot numbered -1 is
    // taken over: numbers 0, -1, 2, 3 give 1. If there is none, the number stays -1 and no request
    // is sent.
    if (slots->Count() < playerCapacity)
        number = slots->Count();
    else
        for (int32_t i = 0; i < playerCapacity && i < slots->Count(); ++i)
            if ((*slots)[i].playerNumber == -1)
            {
                number = i;
                break;
            }
    // The filter is asked first so that the text is put together only when debug output is shown.
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(LobbyTexts::kAnotherPlayer + std::to_string(number) + LobbyTexts::kAnotherPlayerReady + (ClientWorld::IsClientReady() ? "True" : "False"));
    if (number == -1)
    {
        TRELM_NETLOG_DEBUG(LobbyTexts::kNoPlayerNumber);
        return;
    }
    if (ClientWorld::IsClientReady())
        ClientWorld::RequestPlayer(static_cast<int16_t>(number));
    else
        ClientWorld::RequestPlayer(connection, static_cast<int16_t>(number));
}

void NetworkLobbyManager::OnGUI()
{
    // The scene is checked on each call, so the window disappears when the lobby scene is left,
    // without touching showLobbyWindow.
    if (!showLobbyWindow || !InLobbyScene())
        return;
    PanelWidgets::Box(Rect{90, 180, 500, 150}, Tarnix::String::New(LobbyTexts::kWindowTitle));
    // The running check comes first and short-circuits, so without a client the button is not even
    // drawn. It lies in the lower left of the box: the box spans x 90 to 590 and y 180 to 330, the
    // button x 100 to 220 and y 300 to 320.
    if (ClientPeer::IsRunning() && PanelWidgets::Button(Rect{100, 300, 120, 20}, Tarnix::String::New(LobbyTexts::kAddPlayerButton)))
        RequestAnotherPlayer();
}

void RegisterNetworkLobbyManager(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef NetworkLobbyManager S;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    // Marks the seats and the waiting list as not serialized, since they are rebuilt at run time;
    // the settings carry SerializeField instead.
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // Registered ahead of the manager, whose playersAwaitingScene field is a list of this type.
    ClassBuilder<PendingGamePlayer>(image, WireObjects::kNamespace, "PendingGamePlayer")
        .Field("connection", &PendingGamePlayer::connection)
        .Field("lobbyPlayer", &PendingGamePlayer::lobbyPlayer);
    ClassBuilder<S>(image, WireObjects::kNamespace, "NetworkLobbyManager")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("showLobbyWindow", &S::showLobbyWindow, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("playerCapacity", &S::playerCapacity, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("playersPerConnection", &S::playersPerConnection, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("playersNeededToStart", &S::playersNeededToStart, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("lobbyPlayerTemplate", &S::lobbyPlayerTemplate, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("gamePlayerTemplate", &S::gamePlayerTemplate, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("lobbySceneName", &S::lobbySceneName, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("gameSceneName", &S::gameSceneName, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("playersAwaitingScene", &S::playersAwaitingScene, kRunTime)
        .Field("seats", &S::seats, kRunTime)
        .StaticField("readyRequestBody", &S::s_ReadyRequestBody, kPrivateStatic)
        .StaticField("sceneLoadedBody", &S::s_SceneLoadedBody, kPrivateStatic)
        .StaticField("readyBroadcastBody", &S::s_ReadyBroadcastBody, kPrivateStatic)
        .Constructor<&S::Ctor>()
        .Method("OnValidate", &S::OnValidate, kMessage)
        .Method("OnGUI", &S::OnGUI, kMessage)
        .Method("get_lobbySceneName", &S::GetLobbySceneName, kAccessor)
        .Method("set_lobbySceneName", &S::SetLobbySceneName, kAccessor)
        .Method("SwitchServerScene", &S::SwitchServerScene, kOverride)
        .Method("OnServerPeerConnected", &S::OnServerPeerConnected, kOverride)
        .Method("OnServerPeerDisconnected", &S::OnServerPeerDisconnected, kOverride)
        .Method("OnServerPlayerRequested", Member<S, void(PeerConnection*, int16_t)>(&S::OnServerPlayerRequested), kOverride)
        .Method("OnServerPlayerRemoval", &S::OnServerPlayerRemoval, kOverride)
        .Method("OnServerSceneSwitched", &S::OnServerSceneSwitched, kOverride)
        .Method("OnHostBegun", &S::OnHostBegun, kOverride)
        .Method("OnServerBegun", &S::OnServerBegun, kOverride)
        .Method("OnClientBegun", &S::OnClientBegun, kOverride)
        .Method("OnClientLinked", &S::OnClientLinked, kOverride)
        .Method("OnClientUnlinked", &S::OnClientUnlinked, kOverride)
        .Method("OnClientEnded", &S::OnClientEnded, kOverride)
        .Method("OnHostEnded", &S::OnHostEnded, kOverride)
        .Method("OnClientSceneSwitched", &S::OnClientSceneSwitched, kOverride)
        .Method("OnLobbyHostBegun", &S::OnLobbyHostBegun, kOverride)
        .Method("OnLobbyHostEnded", &S::OnLobbyHostEnded, kOverride)
        .Method("OnLobbyServerBegun", &S::OnLobbyServerBegun, kOverride)
        .Method("OnLobbyPeerJoined", &S::OnLobbyPeerJoined, kOverride)
        .Method("OnLobbyPeerLeft", &S::OnLobbyPeerLeft, kOverride)
        .Method("OnLobbySceneSwitched", &S::OnLobbySceneSwitched, kOverride)
        .Method("MakeLobbyPlayerObject", &S::MakeLobbyPlayerObject, kOverride)
        .Method("MakeGamePlayerObject", &S::MakeGamePlayerObject, kOverride)
        .Method("OnLobbyPlayerRemoved", &S::OnLobbyPlayerRemoved, kOverride)
        .Method("OnGamePlayerArrived", &S::OnGamePlayerArrived, kOverride)
        .Method("OnAllPlayersReady", &S::OnAllPlayersReady, kOverride)
        .Method("OnLobbyEntered", &S::OnLobbyEntered, kOverride)
        .Method("OnLobbyLeft", &S::OnLobbyLeft, kOverride)
        .Method("OnLobbyClientLinked", &S::OnLobbyClientLinked, kOverride)
        .Method("OnLobbyClientUnlinked", &S::OnLobbyClientUnlinked, kOverride)
        .Method("OnLobbyClientBegun", &S::OnLobbyClientBegun, kOverride)
        .Method("OnLobbyClientEnded", &S::OnLobbyClientEnded, kOverride)
        .Method("OnLobbyClientSceneSwitched", &S::OnLobbyClientSceneSwitched, kOverride)
        .Method("OnPlayerRequestRefused", &S::OnPlayerRequestRefused, kOverride)
        .Method("FindFreeSeat", &S::FindFreeSeat)
        .Method("PromoteToGamePlayer", &S::PromoteToGamePlayer)
        .Method("CountReadyPlayers", &S::CountReadyPlayers)
        .Method("CheckAllReady", &S::CheckAllReady)
        .Method("ReturnServerToLobby", &S::ReturnServerToLobby)
        .Method("RequestReturnToLobby", &S::RequestReturnToLobby)
        .Method("EnterLobbyOnClient", &S::EnterLobbyOnClient)
        .Method("LeaveLobbyOnClient", &S::LeaveLobbyOnClient)
        .Method("RequestAnotherPlayer", &S::RequestAnotherPlayer)
        .Method("HandleReadyRequest", &S::HandleReadyRequest, MethodAttributes::Private)
        .Method("HandleSceneLoadedReport", &S::HandleSceneLoadedReport, MethodAttributes::Private)
        .Method("HandleReturnRequest", &S::HandleReturnRequest, MethodAttributes::Private)
        .Method("HandleReadyBroadcast", &S::HandleReadyBroadcast, MethodAttributes::Private)
        .Method("HandlePlayerRefused", &S::HandlePlayerRefused, MethodAttributes::Private);
    // The player's class names the manager's and the manager's the player's: the player's own
    // members first, the manager, then this.
    ClassBuilder<NetworkLobbyPlayer>::Extend(NetworkLobbyPlayer::StaticClass()).Method("FindLobbyManager", &NetworkLobbyPlayer::FindLobbyManager);
}
} // namespace Networking
} // namespace TrelmEngine
