#pragma once
// TrelmEngine.Networking.ClientWorld: the client side's class-wide world: the registry of the
// objects the server spawned here, the connection on which this client declared itself ready,
// and whether it is ready. Main thread only.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Networking/Wire/NetIds.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class GameObject;

namespace Networking
{
class NetObjectRegistry;
class PeerConnection;

class ClientWorld : public Tarnix::Object
{
    TARNIX_CLASS(ClientWorld, Tarnix::Object)
public:
    // Enters the object under the id as a client object (none: an empty entry).
    static void StoreSpawnedObject(NetObjectId id, GameObject* object);
    static NetObjectRegistry* ObjectRegistry();
    static PeerConnection* ReadyConnection() { return s_ReadyConnection; }

    static inline NetObjectRegistry* s_ObjectRegistry = nullptr;
    static inline PeerConnection* s_ReadyConnection = nullptr;
    static inline bool s_Ready = false;
};

void RegisterClientWorld(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
