#pragma once
// TrelmEngine.Networking.NetworkProximityChecker: limits who sees a networked object to the
// connections whose player is within visibilityRange of it (strictly closer), found through
// the 3-D or 2-D physics overlap of a sphere or circle around the object. The server rebuilds
// the object's watchers every visibilityUpdateInterval seconds of engine time; hideFromAll
// shows the object to its owner only. On a host, hiding from its own client switches the
// renderers of the whole hierarchy. Main thread only.
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"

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
enum class ProximityMethod : int32_t
{
    Physics3D = 0,
    Physics2D = 1,
};
TARNIX_ENUM(ProximityMethod)

class NetworkProximityChecker : public NetworkScript
{
    TARNIX_CLASS(NetworkProximityChecker, NetworkScript)
public:
    void Ctor();
    void Update();
    // Whether the connection may watch the object: its first live player within range.
    bool AcceptsWatcher(PeerConnection* connection) override;
    // The connections of the players whose colliders overlap the range; the owner only when hidden.
    bool CollectWatchers(Tarnix::List<PeerConnection*>* watchers, bool initial) override;
    void OnHostVisibility(bool visible) override;
    // Every renderer of the object and of its children, in child order.
    static void SetRenderersVisible(GameObject* object, bool visible);

    int32_t visibilityRange;
    float visibilityUpdateInterval;
    ProximityMethod proximityMethod;
    bool hideFromAll;
    float lastVisibilityUpdate;
};

void RegisterNetworkProximityChecker(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
