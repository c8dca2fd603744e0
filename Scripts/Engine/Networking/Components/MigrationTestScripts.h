/*
 * Declares a migration manager whose overrides write to one static list. The list belongs to the
 * class and not to an instance, so entries from several components mix in call order, and
 * leftovers stay until Take removes them.
 */
#pragma once
// A migration component that records its callbacks ("<callback> <arguments>") and runs their
// defaults.
#include "Scripts/Engine/Networking/Components/NetworkMigrationManager.h"

#include <string>
#include <vector>

namespace NetworkingTest
{
class RecordingMigration : public TrelmEngine::Networking::NetworkMigrationManager
{
    TARNIX_CLASS(RecordingMigration, TrelmEngine::Networking::NetworkMigrationManager)
public:
    void OnServerReconnectPlayer(TrelmEngine::Networking::PeerConnection* newConnection, TrelmEngine::GameObject* oldPlayer, int32_t oldConnectionId,
                                 int16_t playerNumber) override;
    // Both overloads are overridden, since overriding just one would hide the other for calls made
    // through this class.
    void OnServerReconnectPlayer(TrelmEngine::Networking::PeerConnection* newConnection, TrelmEngine::GameObject* oldPlayer, int32_t oldConnectionId,
                                 int16_t playerNumber, TrelmEngine::Networking::PackedIntReader* extra) override;
    void OnServerReconnectObject(TrelmEngine::Networking::PeerConnection* newConnection, TrelmEngine::GameObject* oldObject, int32_t oldConnectionId) override;
    void OnAuthorityUpdated(TrelmEngine::GameObject* object, int32_t connectionId, bool authority) override;

    // Returns the live list by reference; Take returns the entries and leaves the list empty.
    static std::vector<std::string>& Calls();
    static std::vector<std::string> Take();
};

void RegisterMigrationTestScripts(Tarnix::Image* game);
} // namespace NetworkingTest
