#pragma once
// TrelmEngine.Networking.ConnectionTable: connections under signed indices, remote ones at their
// transport connection id (0 up), local in-process ones at -1, -2, ... Refusals warn and change
// nothing. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
template<class T> class List;
}

namespace TrelmEngine
{
class GameObject;

namespace Networking
{
class PeerConnection;

class ConnectionTable : public Tarnix::Object
{
    TARNIX_CLASS(ConnectionTable, Tarnix::Object)
public:
    void Ctor();
    static ConnectionTable* New();

    int32_t GetRemoteCount();
    // Minus the count of local connections.
    int32_t GetLowestIndex();
    // The index, or -1 for a negative index or a taken slot.
    int32_t PutAt(int32_t index, PeerConnection* connection);
    // A negative index is a local connection (-1 the first); past the remote ones: a warning.
    PeerConnection* At(int32_t index);
    // Remote indices only, without warnings.
    PeerConnection* AtQuiet(int32_t index);
    void ClearAt(int32_t index);
    // Files a local connection and gives it its (negative) index as its connection id.
    int32_t AppendLocal(PeerConnection* connection);
    bool FindPlayerOwner(GameObject* gameObject, PeerConnection*& connection);

    Tarnix::List<PeerConnection*>* localList;
    Tarnix::List<PeerConnection*>* remoteList;
};

void RegisterConnectionTable(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
