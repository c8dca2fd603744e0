/*
 * Turns migration callbacks into lines of text in one shared list, so that a test can check which
 * ran, in what order and with which arguments. The reconnect overrides add their line first and
 * then hand the same arguments to NetworkMigrationManager. Take empties the list between steps.
 */
#include "Scripts/Engine/Networking/Components/MigrationTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"

namespace NetworkingTest
{
namespace
{
// An object that is null or fails the engine's own validity test gives "none", so GetName is not
// called on it.
std::string NameOf(TrelmEngine::GameObject* object)
{
    return TrelmEngine::Object::op_Implicit(object) ? Tarnix::Utf8Of(object->GetName()) : std::string("none");
}
} // namespace

void RecordingMigration::OnServerReconnectPlayer(TrelmEngine::Networking::PeerConnection* newConnection, TrelmEngine::GameObject* oldPlayer,
                                                 int32_t oldConnectionId, int16_t playerNumber)
{
    // For an object named Hero, old connection 3 and player number 0 the entry is
    // "OnServerReconnectPlayer Hero 3 0". It is added before the default runs, so anything the
    // default records in turn comes after it.
    Calls().push_back("OnServerReconnectPlayer " + NameOf(oldPlayer) + " " + std::to_string(oldConnectionId) + " " + std::to_string(playerNumber));
    NetworkMigrationManager::OnServerReconnectPlayer(newConnection, oldPlayer, oldConnectionId, playerNumber);
}

void RecordingMigration::OnServerReconnectPlayer(TrelmEngine::Networking::PeerConnection* newConnection, TrelmEngine::GameObject* oldPlayer,
                                                 int32_t oldConnectionId, int16_t playerNumber, TrelmEngine::Networking::PackedIntReader* extra)
{
    // The "+extra" mark tells this overload from the shorter one, whose arguments would otherwise
    // print the same.
    Calls().push_back("OnServerReconnectPlayer+extra " + NameOf(oldPlayer) + " " + std::to_string(oldConnectionId) + " " + std::to_string(playerNumber));
    NetworkMigrationManager::OnServerReconnectPlayer(newConnection, oldPlayer, oldConnectionId, playerNumber, extra);
}

void RecordingMigration::OnServerReconnectObject(TrelmEngine::Networking::PeerConnection* newConnection, TrelmEngine::GameObject* oldObject,
                                                 int32_t oldConnectionId)
{
    Calls().push_back("OnServerReconnectObject " + NameOf(oldObject) + " " + std::to_string(oldConnectionId));
    NetworkMigrationManager::OnServerReconnectObject(newConnection, oldObject, oldConnectionId);
}

void RecordingMigration::OnAuthorityUpdated(TrelmEngine::GameObject* object, int32_t connectionId, bool authority)
{
    // Records without calling the base version, unlike the reconnect callbacks.
    Calls().push_back("OnAuthorityUpdated " + NameOf(object) + " " + std::to_string(connectionId) + (authority ? " true" : " false"));
}

std::vector<std::string>& RecordingMigration::Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

std::vector<std::string> RecordingMigration::Take()
{
    std::vector<std::string> calls;
    // Swapping with an empty vector hands over the entries and clears the shared list in one step,
    // so a second Take with no callback between returns nothing.
    calls.swap(Calls());
    return calls;
}

void RegisterMigrationTestScripts(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<RecordingMigration>(game, "", "NetRecordingMigration");
}
} // namespace NetworkingTest
