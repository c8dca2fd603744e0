#pragma once
// The lobby's test script in "Game.dll": a lobby manager whose callbacks can destroy its own game
// object (the callback named in s_DestroyIn) and record that they ran.
#include "Scripts/Engine/Networking/Components/NetworkLobbyManager.h"

#include <string>
#include <vector>

namespace NetworkingTest
{
class DestroyingLobby : public TrelmEngine::Networking::NetworkLobbyManager
{
    TARNIX_CLASS(DestroyingLobby, TrelmEngine::Networking::NetworkLobbyManager)
public:
    TrelmEngine::GameObject* MakeLobbyPlayerObject(TrelmEngine::Networking::PeerConnection* connection, int16_t playerNumber) override;
    void OnLobbyEntered() override;
    void OnAllPlayersReady() override;

    static inline std::string s_DestroyIn;
    static std::vector<std::string>& Calls();

private:
    void Run(const char* callback);
};

void RegisterLobbyTestScripts(Tarnix::Image* game);
} // namespace NetworkingTest
