#pragma once
// TrelmEngine.Networking.NetworkLobbyPlayer: the lobby player prefab's script. It holds its seat
// and ready flag (synchronised as a packed 1, the seat byte and the ready byte), takes its seat on
// a client when it starts there, reports ready or not ready (kind 43) and, once its own client has
// loaded a scene other than the lobby, that the scene loaded (kind 44). Main thread only.
#include "Scripts/Engine/Core/SceneManager.h"
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
namespace Networking
{
class NetworkLobbyManager;

class NetworkLobbyPlayer : public NetworkScript
{
    TARNIX_CLASS(NetworkLobbyPlayer, NetworkScript)
public:
    // The player panel's column: x = kPanelX + kPanelStep × seat.
    static constexpr float kPanelX = 100.0f;
    static constexpr float kPanelStep = 100.0f;
    static constexpr float kPanelY = 200.0f;
    static constexpr float kPanelWidth = 90.0f;
    static constexpr float kRowHeight = 20.0f;
    static constexpr float kRowStep = 25.0f;

    void Ctor();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnGUI();

    // --- the virtual operations, in their slot order, after the base's ------------------------
    virtual void OnEnteredLobby() {}
    virtual void OnLeftLobby() {}
    virtual void OnReadyChanged(bool /*ready*/) {}

    void OnClientStarted() override;
    bool WriteState(PackedIntWriter* writer, bool initial) override;
    void ReadState(PackedIntReader* reader, bool initial) override;

    void ReportReady();
    void ReportNotReady();
    void ReportSceneLoaded();
    void LeaveLobby();
    // The engine's scene-loaded event.
    void HandleSceneLoaded(SceneManagement::Scene scene, SceneManagement::LoadSceneMode mode);
    // What the event does with the loaded scene's name.
    void OnSceneLoaded(Tarnix::String* sceneName);
    // NetworkManager::current when it is a lobby manager; else none.
    static NetworkLobbyManager* FindLobbyManager();

    bool showPlayerPanel;
    uint8_t seatIndex;
    bool isReadyToStart;
    SceneManagement::SceneLoadedHandler* sceneLoadedHandler;

private:
    void SendReady(bool ready);
};

void RegisterNetworkLobbyPlayer(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
