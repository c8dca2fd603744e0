#pragma once
// What connections and clients tell the layers above them: the server hub (showing and hiding
// objects to a connection, taking authority back), networked identities (dropping a watcher) and
// the client world (a lost connection, the local players, its object handlers). Those layers
// install their operations here when they start; before that there are no networked objects and
// no client world, so there is nothing to tell. Identities are passed as the script objects they
// are. Main thread.
#include "Scripts/Engine/Networking/Wire/NetIds.h"

#include <cstdint>

namespace Tarnix
{
class Object;
}

namespace TrelmEngine
{
namespace Networking
{
class ClientPeer;
class PeerConnection;
class ScriptChannelsMessage;

namespace PeerWorldHooks
{
struct Hooks
{
    void (*revealTo)(Tarnix::Object* identity, PeerConnection* connection);
    void (*concealFrom)(Tarnix::Object* identity, PeerConnection* connection);
    void (*dropWatcher)(Tarnix::Object* identity, PeerConnection* connection);
    NetObjectId (*objectIdOf)(Tarnix::Object* identity);
    // The live object under the id among the server's forgets its authority owner.
    void (*releaseAuthority)(NetObjectId id);
    void (*connectionLost)(PeerConnection* connection);
    void (*clearLocalPlayerSlots)();
    void (*installObjectHandlers)(ClientPeer* client, bool local);
    void (*resetClientWorld)();
    // The script channel table's comparison with the server's channels.
    void (*compareScriptChannels)(ScriptChannelsMessage* channels, int32_t channelCount);
};

void Install(const Hooks& hooks);
void Uninstall();
const Hooks& Get();
} // namespace PeerWorldHooks
} // namespace Networking
} // namespace TrelmEngine
