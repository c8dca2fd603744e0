/*
 * Runs the server's side of a lobby: it admits connections, seats their lobby players, gathers
 * ready flags and moves everyone to the game scene and back. When enough players are ready,
 * CheckAllReady starts the scene switch. Each client's scene-loaded report then makes
 * PromoteToGamePlayer put a game player in the connection's slot, while the lobby player keeps its
 * seat for the return. Reports that come while the server is still in the lobby wait in
 * playersAwaitingScene until OnServerSceneSwitched drains it. OnServerBegun must have made the
 * seats before players can be seated.
 */
#include "Scripts/Engine/Networking/Components/NetworkLobbyManager.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/LobbyTexts.h"
#include "Scripts/Engine/Networking/Components/NetworkLobbyPlayer.h"
#include "Scripts/Engine/Networking/Components/SessionScenes.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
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
// Compares by content. Null is tested first because the comparison is called on a; two nulls count
// as the same text.
bool SameText(Tarnix::String* a, Tarnix::String* b)
{
    return a == nullptr ? b == nullptr : a->Equals(b);
}

// Turns every unusable case (no object, no lobby script, or one that op_Implicit rejects) into a
// plain nullptr, so callers need only one null test.
NetworkLobbyPlayer* LobbyPlayerOf(GameObject* object)
{
    if (!Object::op_Implicit(object))
        return nullptr;
    NetworkLobbyPlayer* player = object->GetComponent<NetworkLobbyPlayer>();
    return Object::op_Implicit(player) ? player : nullptr;
}

// Finds the handler by its name at run time. Renaming a handler method means changing the string
// in OnServerBegun too, and the compiler will not point it out.
NetMessageHandler* Bound(NetworkLobbyManager* manager, const char* method)
{
    return static_cast<NetMessageHandler*>(
        Tarnix::Delegate::Create(NetMessageHandler::StaticClass(), manager, NetworkLobbyManager::StaticClass()->FindOwnMethod(method, 1)));
}
} // namespace

void NetworkLobbyManager::Ctor()
{
    NetworkManager::Ctor();
    showLobbyWindow = true;
    playerCapacity = 4;
    playersPerConnection = 1;
    Tarnix::Collector::Store(&lobbySceneName, Tarnix::String::Empty());
    Tarnix::Collector::Store(&gameSceneName, Tarnix::String::Empty());
    Tarnix::Collector::Store(&playersAwaitingScene, Tarnix::List<PendingGamePlayer>::New());
    // Length 0 means "not made yet" to EnsureSeats, so the capacity can still be changed until the
    // server begins.
    Tarnix::Collector::Store(&seats, Seats::New(0));
}

// Sets two fields that belong together: the lobby is also the scene used after a disconnect.
// Writing lobbySceneName alone would leave disconnectedScene on the old name.
void NetworkLobbyManager::SetLobbySceneName(Tarnix::String* name)
{
    Tarnix::Collector::Store(&lobbySceneName, name);
    Tarnix::Collector::Store(&disconnectedScene, name);
}

void NetworkLobbyManager::OnValidate()
{
    // The capacity is corrected first because the other two limits are clamped against it. With
    // capacity 0, 3 players per connection and 5 needed, all three become 1. A
    // playersNeededToStart of 0 is allowed and means no minimum.
    if (playerCapacity <= 0)
        playerCapacity = 1;
    if (playersPerConnection < 1)
        playersPerConnection = 1;
    else if (playersPerConnection > playerCapacity)
        playersPerConnection = playerCapacity;
    if (playersNeededToStart < 0)
        playersNeededToStart = 0;
    else if (playersNeededToStart > playerCapacity)
        playersNeededToStart = playerCapacity;
    // A template without a NetworkIdentity is dropped here with a warning, before a player could
    // be made from it.
    if (Object::op_Implicit(lobbyPlayerTemplate) && !Object::op_Implicit(lobbyPlayerTemplate->GetGameObject()->GetComponent<NetworkIdentity>()))
    {
        Tarnix::Collector::Store(&lobbyPlayerTemplate, static_cast<NetworkLobbyPlayer*>(nullptr));
        Debug::LogWarning(Tarnix::String::New(LobbyTexts::kTemplateWithoutIdentity));
    }
    if (Object::op_Implicit(gamePlayerTemplate) && !Object::op_Implicit(gamePlayerTemplate->GetComponent<NetworkIdentity>()))
    {
        Tarnix::Collector::Store(&gamePlayerTemplate, static_cast<GameObject*>(nullptr));
        Debug::LogWarning(Tarnix::String::New(LobbyTexts::kGameTemplateWithoutIdentity));
    }
}

bool NetworkLobbyManager::InLobbyScene()
{
    return SameText(SessionScenes::LoadedSceneName(), lobbySceneName);
}

// Makes the array only if it is missing or empty, so a second call keeps the players already
// seated. For the same reason, a capacity changed afterwards does not resize it.
void NetworkLobbyManager::EnsureSeats()
{
    if (seats == nullptr || seats->GetLength() == 0)
        Tarnix::Collector::Store(&seats, Seats::New(playerCapacity > 0 ? playerCapacity : 0));
}

// Accepts any index. A seat whose player or object no longer passes op_Implicit reads as empty, so
// loops over the seats can use the result directly.
NetworkLobbyPlayer* NetworkLobbyManager::SeatedAt(int32_t seat)
{
    if (seats == nullptr || seat < 0 || seat >= seats->GetLength())
        return nullptr;
    NetworkLobbyPlayer* player = (*seats)[seat];
    return Object::op_Implicit(player) && Object::op_Implicit(player->GetGameObject()) ? player : nullptr;
}

// Stops below kNoSeat, so a real seat fits the byte and cannot be mistaken for "none". With 4
// seats made and the capacity raised to 6 later, seats 4 and 5 are passed over, and four seated
// players give kNoSeat.
uint8_t NetworkLobbyManager::FindFreeSeat()
{
    const int32_t length = seats != nullptr ? seats->GetLength() : 0;
    for (int32_t seat = 0; seat < playerCapacity && seat < kNoSeat; ++seat)
        // A seat beyond the array (the capacity grew after the start) cannot be taken.
        if (seat < length && !Object::op_Implicit((*seats)[seat]))
            return static_cast<uint8_t>(seat);
    return kNoSeat;
}

// The slot list can hold invalid entries, so its length is not the number of players.
int32_t NetworkLobbyManager::CountValidSlots(PeerConnection* connection)
{
    int32_t count = 0;
    for (PlayerSlot& slot : *connection->playerSlots)
        if (PlayerSlot::IsValid(slot))
            ++count;
    return count;
}

int32_t NetworkLobbyManager::CountReadyPlayers(PeerConnection* connection)
{
    int32_t ready = 0;
    for (PlayerSlot& slot : *connection->playerSlots)
        if (PlayerSlot::IsValid(slot))
            if (NetworkLobbyPlayer* player = LobbyPlayerOf(slot.gameObject); player != nullptr && player->isReadyToStart)
                ++ready;
    return ready;
}

// One body is made at first use and then kept. Each read overwrites it, so its values must be used
// before the next request is read.
LobbyReadyMessage* NetworkLobbyManager::ReadyRequestBody()
{
    if (s_ReadyRequestBody == nullptr)
        Tarnix::Collector::Store(&s_ReadyRequestBody, WireObjects::NewOf<LobbyReadyMessage>());
    return s_ReadyRequestBody;
}

// Kept apart from the request body, so a broadcast sent while a request is being handled cannot
// overwrite what was read.
LobbyReadyMessage* NetworkLobbyManager::ReadyBroadcastBody()
{
    if (s_ReadyBroadcastBody == nullptr)
        Tarnix::Collector::Store(&s_ReadyBroadcastBody, WireObjects::NewOf<LobbyReadyMessage>());
    return s_ReadyBroadcastBody;
}

NumberMessage* NetworkLobbyManager::SceneLoadedBody()
{
    if (s_SceneLoadedBody == nullptr)
        Tarnix::Collector::Store(&s_SceneLoadedBody, WireObjects::NewOf<NumberMessage>());
    return s_SceneLoadedBody;
}

void NetworkLobbyManager::BroadcastReady(uint8_t seat, bool ready)
{
    LobbyReadyMessage* body = ReadyBroadcastBody();
    // Both fields are set on every call because the shared body still holds the values of the last
    // broadcast.
    body->slot = seat;
    body->isReady = ready;
    ServerHub::SendToReadyPeers(nullptr, NetMessageKind::LobbyReadyFlag, body);
}

// --- the server side -----------------------------------------------------------------------------

void NetworkLobbyManager::OnServerPeerConnected(PeerConnection* connection)
{
    // With capacity 4, a count of 4 is still let in and 5 is refused. When the server is full and
    // also outside the lobby, the log gives "full" as the reason.
    const bool full = GetPlayerCount() > playerCapacity;
    if (full || !InLobbyScene())
    {
        if (LogFilter::ShowsWarnings())
            NetLog::Warning(LobbyTexts::kRefusedConnection + std::to_string(connection->transportConnectionId) +
                            (full ? LobbyTexts::kRefusedFull : LobbyTexts::kRefusedNotInLobby));
        connection->Close();
        return;
    }
    const int32_t length = seats != nullptr ? seats->GetLength() : 0;
    // Marks each seated player as changed so that its state is sent again now that the newcomer is
    // connected.
    for (int32_t seat = 0; seat < length; ++seat)
        if (NetworkLobbyPlayer* player = SeatedAt(seat))
            player->MarkDirty(1u);
    OnLobbyPeerJoined(connection);
}

// Outside the lobby the request is dropped without an answer; a reached limit or a lack of seats
// is answered with a refusal. The object is made only after these checks, so a refusal leaves
// nothing to clean up.
void NetworkLobbyManager::OnServerPlayerRequested(PeerConnection* connection, int16_t playerNumber)
{
    if (!InLobbyScene())
        return;
    if (CountValidSlots(connection) >= playersPerConnection)
    {
        NetLog::Warning(LobbyTexts::kTooManyPlayers);
        connection->Transmit(NetMessageKind::LobbyPlayerRefused, WireObjects::NewOf<BlankMessage>());
        return;
    }
    const uint8_t seat = FindFreeSeat();
    if (seat == kNoSeat)
    {
        NetLog::Warning(LobbyTexts::kNoFreeSeat);
        connection->Transmit(NetMessageKind::LobbyPlayerRefused, WireObjects::NewOf<BlankMessage>());
        return;
    }
    // An override may supply its own object. Only when it gives none is the template instantiated,
    // at the origin and without rotation.
    GameObject* object = MakeLobbyPlayerObject(connection, playerNumber);
    if (Gone())
        return;
    if (!Object::op_Implicit(object) && Object::op_Implicit(lobbyPlayerTemplate))
        object = static_cast<GameObject*>(Object::Instantiate(lobbyPlayerTemplate->GetGameObject(), Vector3{0, 0, 0}, Quaternion::GetIdentity()));
    NetworkLobbyPlayer* player = LobbyPlayerOf(object);
    // An object without the lobby player's script cannot take a seat.
    if (player == nullptr)
        return;
    // seatIndex and the entry in seats must agree, because removal uses seatIndex to find the
    // entry to clear. FindFreeSeat returned a seat inside the array, so the index needs no further
    // check. Both are set before the player is added to the connection.
    player->seatIndex = seat;
    Tarnix::Collector::StoreReference(&(*seats)[seat], player);
    ServerHub::AddPlayerFor(connection, object, playerNumber);
}

void NetworkLobbyManager::OnServerPlayerRemoval(PeerConnection* connection, PlayerSlot slot)
{
    const int16_t number = slot.playerNumber;
    // The seat is freed before the base class handles the removal, while the lobby player can
    // still be reached through the slot. A slot holding an object without the lobby script frees
    // nothing here.
    if (NetworkLobbyPlayer* player = LobbyPlayerOf(slot.gameObject); player != nullptr && player->seatIndex < seats->GetLength())
        Tarnix::Collector::StoreReference(&(*seats)[player->seatIndex], static_cast<NetworkLobbyPlayer*>(nullptr));
    NetworkManager::OnServerPlayerRemoval(connection, slot);
    // One player leaving takes back everyone's ready flag, with a broadcast for each: if three
    // were ready and one leaves, the other two must both confirm again.
    for (int32_t seat = 0; seat < seats->GetLength(); ++seat)
        if (NetworkLobbyPlayer* player = SeatedAt(seat))
        {
            player->isReadyToStart = false;
            BroadcastReady(player->seatIndex, false);
        }
    OnLobbyPlayerRemoved(connection, number);
}

void NetworkLobbyManager::OnServerPeerDisconnected(PeerConnection* connection)
{
    NetworkManager::OnServerPeerDisconnected(connection);
    // After a promotion the connection's slot holds the game player, so the lobby player can no
    // longer be found there. The seats are therefore searched by the player's link, and whatever
    // still belongs to this connection is unseated and destroyed.
    for (int32_t seat = 0; seat < seats->GetLength(); ++seat)
    {
        NetworkLobbyPlayer* player = SeatedAt(seat);
        if (player == nullptr || player->GetPlayerLink() != connection)
            continue;
        Tarnix::Collector::StoreReference(&(*seats)[seat], static_cast<NetworkLobbyPlayer*>(nullptr));
        ServerHub::DestroyNetworked(player->GetGameObject());
    }
    OnLobbyPeerLeft(connection);
}

void NetworkLobbyManager::HandleReadyRequest(ReceivedMessage* message)
{
    TRELM_NETLOG_DEBUG(LobbyTexts::kReadyRequest);
    auto* connection = static_cast<PeerConnection*>(message->connection);
    LobbyReadyMessage* request = ReadyRequestBody();
    message->ReadBodyInto(request);
    PlayerSlot slot;
    // The player is looked up only among the sender's own slots, so a client cannot change another
    // client's flag.
    NetworkLobbyPlayer* player = connection->TryGetPlayerSlot(static_cast<int16_t>(request->slot), slot) ? LobbyPlayerOf(slot.gameObject) : nullptr;
    if (player == nullptr)
    {
        NetLog::Error(LobbyTexts::kReadyUnknownPlayer + std::to_string(request->slot));
        return;
    }
    player->isReadyToStart = request->isReady;
    LobbyReadyMessage* broadcast = WireObjects::NewOf<LobbyReadyMessage>();
    // The slot field changes meaning here. In the request it is the player's number on its
    // connection; in the broadcast it is the seat. Player 0 of a second connection seated at 1
    // arrives as 0 and goes out as 1.
    broadcast->slot = player->seatIndex;
    broadcast->isReady = request->isReady;
    ServerHub::SendToReadyPeers(nullptr, NetMessageKind::LobbyReadyFlag, broadcast);
    CheckAllReady();
}

// Compares totals. Three connections need three ready players; a playersNeededToStart of 4 raises
// that to four, and 0 adds nothing. Null entries in the connection list are skipped and not
// counted.
void NetworkLobbyManager::CheckAllReady()
{
    if (!InLobbyScene())
        return;
    int32_t connections = 0;
    int32_t ready = 0;
    Tarnix::List<PeerConnection*>* all = ServerHub::GetConnections();
    for (int32_t i = 0; i < all->Count(); ++i)
        if (PeerConnection* connection = (*all)[i])
        {
            ++connections;
            ready += CountReadyPlayers(connection);
        }
    if (ready < connections || (playersNeededToStart > 0 && ready < playersNeededToStart))
        return;
    // Entries left from an earlier round must go before the switch, or OnServerSceneSwitched would
    // promote them into the new game.
    playersAwaitingScene->Clear();
    OnAllPlayersReady();
}

void NetworkLobbyManager::OnAllPlayersReady()
{
    SwitchServerScene(gameSceneName);
}

void NetworkLobbyManager::SwitchServerScene(Tarnix::String* sceneName)
{
    // Only the way back to the lobby needs work first: each slot is handed back to its lobby
    // player before the base class changes the scene.
    if (SameText(sceneName, lobbySceneName))
        for (int32_t seat = 0; seat < seats->GetLength(); ++seat)
        {
            NetworkLobbyPlayer* player = SeatedAt(seat);
            if (player == nullptr)
                continue;
            NetworkIdentity* identity = player->GetIdentity();
            PeerConnection* owner = identity != nullptr ? identity->playerLink : nullptr;
            if (owner == nullptr)
                continue;
            const int16_t number = identity->playerNumber;
            PlayerSlot slot;
            // The slot's object is destroyed only if it is not the lobby player itself. A player
            // that was never promoted still has its lobby object there, and that one has to
            // survive.
            if (owner->TryGetPlayerSlot(number, slot) && Object::op_Implicit(slot.gameObject) && slot.gameObject != player->GetGameObject())
                ServerHub::DestroyNetworked(slot.gameObject);
            if (ServerHub::IsActive())
            {
                // Cleared so that the next round starts with nobody ready.
                player->isReadyToStart = false;
                ServerHub::ReplacePlayerFor(owner, player->GetGameObject(), number);
            }
        }
    NetworkManager::SwitchServerScene(sceneName);
}

void NetworkLobbyManager::OnServerSceneSwitched(Tarnix::String* sceneName)
{
    if (!SameText(sceneName, lobbySceneName))
    {
        // Promotion may add to the list; what waited before the switch is what is drained.
        Tarnix::List<PendingGamePlayer>* waiting = playersAwaitingScene;
        // PromoteToGamePlayer adds to playersAwaitingScene when the lobby is still the loaded
        // scene. With a new list in place, such an entry waits for the next switch instead of
        // lengthening the list being walked.
        Tarnix::Collector::Store(&playersAwaitingScene, Tarnix::List<PendingGamePlayer>::New());
        for (int32_t i = 0; i < waiting->Count(); ++i)
        {
            PendingGamePlayer pending = (*waiting)[i];
            PromoteToGamePlayer(pending.connection, pending.lobbyPlayer);
            if (Gone())
                return;
        }
    }
    OnLobbySceneSwitched(sceneName);
}

void NetworkLobbyManager::HandleSceneLoadedReport(ReceivedMessage* message)
{
    TRELM_NETLOG_DEBUG(LobbyTexts::kSceneLoadedReport);
    auto* connection = static_cast<PeerConnection*>(message->connection);
    NumberMessage* report = SceneLoadedBody();
    message->ReadBodyInto(report);
    PlayerSlot slot;
    // The number is the player's number on this connection, not a seat. After a promotion the slot
    // holds the game player, so a repeated report does nothing unless that object also carries the
    // lobby script.
    if (!connection->TryGetPlayerSlot(static_cast<int16_t>(report->number), slot))
    {
        NetLog::Error(LobbyTexts::kSceneLoadedUnknownPlayer + std::to_string(report->number));
        return;
    }
    PromoteToGamePlayer(connection, slot.gameObject);
}

void NetworkLobbyManager::PromoteToGamePlayer(PeerConnection* connection, GameObject* lobbyPlayer)
{
    NetworkLobbyPlayer* player = LobbyPlayerOf(lobbyPlayer);
    if (player == nullptr)
        return;
    if (LogFilter::ShowsDebug())
        TRELM_NETLOG_DEBUG(LobbyTexts::kPromotion + Tarnix::Utf8Of(SessionScenes::LoadedSceneName()) + LobbyTexts::kPromotionFor +
                      std::to_string(connection->transportConnectionId));
    // A client can finish loading before the server does. Its player is queued with its
    // connection, and this method runs again for it from OnServerSceneSwitched.
    if (InLobbyScene())
    {
        playersAwaitingScene->Add(PendingGamePlayer{connection, lobbyPlayer});
        return;
    }
    const int16_t number = player->GetPlayerNumber();
    GameObject* game = MakeGamePlayerObject(connection, number);
    if (Gone())
        return;
    // The override's object comes first, then the template at a start point, or at the origin if
    // there is none. With neither object nor template, the lobby player stays in the slot.
    if (!Object::op_Implicit(game))
    {
        if (!Object::op_Implicit(gamePlayerTemplate))
            return;
        Transform* point = PickStartPoint();
        game = Object::op_Implicit(point) ? static_cast<GameObject*>(Object::Instantiate(gamePlayerTemplate, point->GetPosition(), point->GetRotation()))
                                          : static_cast<GameObject*>(Object::Instantiate(gamePlayerTemplate, Vector3{0, 0, 0}, Quaternion::GetIdentity()));
    }
    // The hook sees both objects, so it can carry data from the lobby player to the game player.
    // If it returns false, the slot is not replaced. The game player takes over the lobby player's
    // number, which the return to the lobby relies on.
    if (!OnGamePlayerArrived(lobbyPlayer, game) || Gone())
        return;
    ServerHub::ReplacePlayerFor(connection, game, number);
}

// The message's arrival is the whole request, so its body is not read.
void NetworkLobbyManager::HandleReturnRequest(ReceivedMessage* /*message*/)
{
    TRELM_NETLOG_DEBUG(LobbyTexts::kReturnRequest);
    ReturnServerToLobby();
}

void NetworkLobbyManager::ReturnServerToLobby()
{
    if (!ServerHub::IsActive())
    {
        Debug::Log(Tarnix::String::New(LobbyTexts::kReturnWithoutServer));
        return;
    }
    SwitchServerScene(lobbySceneName);
}

void NetworkLobbyManager::OnServerBegun()
{
    // Without both scene names the method stops before seats, handlers and the OnLobbyServerBegun
    // hook. If both are missing, only the lobby scene is reported.
    if (Tarnix::IsNullOrEmpty(lobbySceneName) || Tarnix::IsNullOrEmpty(gameSceneName))
    {
        NetLog::Error(Tarnix::IsNullOrEmpty(lobbySceneName) ? LobbyTexts::kNoLobbyScene : LobbyTexts::kNoGameScene);
        return;
    }
    // The seats are made before the handlers are set, so no lobby message is handled while the
    // array is still empty.
    EnsureSeats();
    ServerHub::SetHandler(NetMessageKind::LobbyReadyFlag, Bound(this, "HandleReadyRequest"));
    ServerHub::SetHandler(NetMessageKind::LobbySceneReady, Bound(this, "HandleSceneLoadedReport"));
    ServerHub::SetHandler(NetMessageKind::LobbyBackRequest, Bound(this, "HandleReturnRequest"));
    OnLobbyServerBegun();
}
} // namespace Networking
} // namespace TrelmEngine
