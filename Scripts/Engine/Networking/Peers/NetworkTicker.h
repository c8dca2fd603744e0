#pragma once
// TrelmEngine.Networking.NetworkTicker: the hidden behaviour that runs the package's frame work
// once per frame: the server hub's update once there is a hub, then every client's Tick.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Networking
{
class NetworkTicker : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(NetworkTicker, TrelmEngine::MonoBehaviour)
public:
    // NetworkIdentity::RunFrame.
    void Update();
};

void RegisterNetworkTicker(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
