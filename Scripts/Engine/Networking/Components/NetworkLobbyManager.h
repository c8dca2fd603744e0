#pragma once
// TrelmEngine.Networking.NetworkLobbyManager: a network manager with a waiting room. Players join
// the lobby scene, each takes a seat with a lobby player object, declares itself ready (kind 43),
// and once enough are ready the server switches everyone to the game scene, where each client's
// report that the scene loaded (kind 44) promotes its lobby player to a game player. Refused
// player requests get kind 45; a client can ask the server back to the lobby (kind 46). Main
// thread only, as the base manager.
//
//   NetworkLobbyManager.cpp        settings, seats, the server side, promotion, the return
//   NetworkLobbyManagerClient.cpp  the client side, its handlers and the lobby window
#include "Scripts/Engine/Networking/Components/NetworkManager.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class List;
}

namespace TrelmEngine
{
class GameObject;

namespace Networking
{
class LobbyReadyMessage;
class NetworkLobbyPlayer;
class NumberMessage;
class PeerConnection;
class ReceivedMessage;

// A lobby player waiting for its connection's game scene.
struct PendingGamePlayer
{
    TARNIX_VALUE_TYPE(PendingGamePlayer)
    PeerConnection* connection;
    GameObject* lobbyPlayer;
};

class NetworkLobbyManager : public NetworkManager
{
    TARNIX_CLASS(NetworkLobbyManager, NetworkManager)
public:
    typedef Tarnix::ArrayOf<NetworkLobbyPlayer*> Seats;
    // FindFreeSeat's answer for a full lobby; seat indices are bytes.
    static constexpr uint8_t kNoSeat = 255;

    void Ctor();
    // Replaces the base validation.
    void OnValidate();
    // The lobby window, in the lobby scene.
    void OnGUI();
    Tarnix::String* GetLobbySceneName() { return lobbySceneName; }
    // Also the disconnected scene.
    void SetLobbySceneName(Tarnix::String* name);

    uint8_t FindFreeSeat();
    void PromoteToGamePlayer(PeerConnection* connection, GameObject* lobbyPlayer);
    static int32_t CountReadyPlayers(PeerConnection* connection);
    void CheckAllReady();
    void ReturnServerToLobby();
    bool RequestReturnToLobby();
    void EnterLobbyOnClient();
    void LeaveLobbyOnClient();
    void RequestAnotherPlayer();
    // Handlers: the server's of kinds 43, 44 and 46, the client's of 43 and 45.
    void HandleReadyRequest(ReceivedMessage* message);
    void HandleSceneLoadedReport(ReceivedMessage* message);
    void HandleReturnRequest(ReceivedMessage* message);
    void HandleReadyBroadcast(ReceivedMessage* message);
    void HandlePlayerRefused(ReceivedMessage* message);
    // Whether the scene loaded at index 0 is the lobby scene.
    bool InLobbyScene();

    // --- the base manager's operations it overrides --------------------------------------------
    void SwitchServerScene(Tarnix::String* sceneName) override;
    void OnServerPeerConnected(PeerConnection* connection) override;
    void OnServerPeerDisconnected(PeerConnection* connection) override;
    void OnServerPlayerRequested(PeerConnection* connection, int16_t playerNumber) override;
    void OnServerPlayerRemoval(PeerConnection* connection, PlayerSlot slot) override;
    void OnServerSceneSwitched(Tarnix::String* sceneName) override;
    void OnHostBegun() override { OnLobbyHostBegun(); }
    void OnServerBegun() override;
    void OnClientBegun(ClientPeer* client) override;
    void OnClientLinked(PeerConnection* connection) override;
    void OnClientUnlinked(PeerConnection* connection) override;
    void OnClientEnded() override;
    void OnHostEnded() override { OnLobbyHostEnded(); }
    void OnClientSceneSwitched(PeerConnection* connection) override;

    // --- the lobby's callbacks: the virtual operations, in their slot order --------------------
    virtual void OnLobbyHostBegun() {}
    virtual void OnLobbyHostEnded() {}
    virtual void OnLobbyServerBegun() {}
    virtual void OnLobbyPeerJoined(PeerConnection* /*connection*/) {}
    virtual void OnLobbyPeerLeft(PeerConnection* /*connection*/) {}
    virtual void OnLobbySceneSwitched(Tarnix::String* /*sceneName*/) {}
    // None: the lobby player template's clone.
    virtual GameObject* MakeLobbyPlayerObject(PeerConnection* /*connection*/, int16_t /*playerNumber*/) { return nullptr; }
    // None: the game player template's clone at a start point.
    virtual GameObject* MakeGamePlayerObject(PeerConnection* /*connection*/, int16_t /*playerNumber*/) { return nullptr; }
    virtual void OnLobbyPlayerRemoved(PeerConnection* /*connection*/, int16_t /*playerNumber*/) {}
    // False keeps the lobby player as the connection's player.
    virtual bool OnGamePlayerArrived(GameObject* /*lobbyPlayer*/, GameObject* /*gamePlayer*/) { return true; }
    // Switches the server to the game scene.
    virtual void OnAllPlayersReady();
    virtual void OnLobbyEntered() {}
    virtual void OnLobbyLeft() {}
    virtual void OnLobbyClientLinked(PeerConnection* /*connection*/) {}
    virtual void OnLobbyClientUnlinked(PeerConnection* /*connection*/) {}
    virtual void OnLobbyClientBegun(ClientPeer* /*client*/) {}
    virtual void OnLobbyClientEnded() {}
    virtual void OnLobbyClientSceneSwitched(PeerConnection* /*connection*/) {}
    virtual void OnPlayerRequestRefused() {}

    // --- settings ------------------------------------------------------------------------------
    bool showLobbyWindow;
    int32_t playerCapacity;
    int32_t playersPerConnection;
    int32_t playersNeededToStart;
    NetworkLobbyPlayer* lobbyPlayerTemplate;
    GameObject* gamePlayerTemplate;
    Tarnix::String* lobbySceneName;
    Tarnix::String* gameSceneName;

    // --- run-time state ------------------------------------------------------------------------
    Tarnix::List<PendingGamePlayer>* playersAwaitingScene;
    Seats* seats;

    static inline LobbyReadyMessage* s_ReadyRequestBody = nullptr;
    static inline NumberMessage* s_SceneLoadedBody = nullptr;
    static inline LobbyReadyMessage* s_ReadyBroadcastBody = nullptr;

private:
    // A seat array of playerCapacity free seats when there is none yet.
    void EnsureSeats();
    // The seat's player when the seat exists and holds a live one.
    NetworkLobbyPlayer* SeatedAt(int32_t seat);
    void BroadcastReady(uint8_t seat, bool ready);
    static int32_t CountValidSlots(PeerConnection* connection);
    static LobbyReadyMessage* ReadyRequestBody();
    static LobbyReadyMessage* ReadyBroadcastBody();
    static NumberMessage* SceneLoadedBody();
};

void RegisterNetworkLobbyManager(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
