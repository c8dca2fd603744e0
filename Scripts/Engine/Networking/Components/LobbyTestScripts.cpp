/*
 * Gives three lobby callbacks one shared body, Run, which notes the callback's name and can then
 * destroy the manager's game object while the code that made the callback is still running. A
 * caller sets s_DestroyIn first, triggers the lobby, then reads Calls.
 */
#include "Scripts/Engine/Networking/Components/LobbyTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"

namespace NetworkingTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;

std::vector<std::string>& DestroyingLobby::Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

void DestroyingLobby::Run(const char* callback)
{
    Calls().push_back(callback);
    // The name is recorded before this test, so a callback that destroys its object still appears
    // in Calls. Run touches no member after DestroyImmediate, as this object may be gone.
    if (s_DestroyIn == callback)
        TrelmEngine::Object::DestroyImmediate(GetGameObject());
}

GameObject* DestroyingLobby::MakeLobbyPlayerObject(PeerConnection* /*connection*/, int16_t /*playerNumber*/)
{
    Run("MakeLobbyPlayerObject");
    return nullptr;
}

void DestroyingLobby::OnLobbyEntered()
{
    Run("OnLobbyEntered");
}

void DestroyingLobby::OnAllPlayersReady()
{
    Run("OnAllPlayersReady");
}

void RegisterLobbyTestScripts(Tarnix::Image* game)
{
    using namespace RegistrationHelpers;
    Tarnix::ClassBuilder<DestroyingLobby>(game, "", "NetDestroyingLobby")
        .Method("MakeLobbyPlayerObject", &DestroyingLobby::MakeLobbyPlayerObject, kOverride)
        .Method("OnLobbyEntered", &DestroyingLobby::OnLobbyEntered, kOverride)
        .Method("OnAllPlayersReady", &DestroyingLobby::OnAllPlayersReady, kOverride);
}
} // namespace NetworkingTest
