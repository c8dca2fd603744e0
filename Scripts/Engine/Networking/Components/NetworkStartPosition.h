#pragma once
// TrelmEngine.Networking.NetworkStartPosition: its game object's transform is a start point of
// the network manager's player spawns from its Awake to its OnDestroy.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace TrelmEngine
{
namespace Networking
{
class NetworkStartPosition : public MonoBehaviour
{
    TARNIX_CLASS(NetworkStartPosition, MonoBehaviour)
public:
    void Awake();
    void OnDestroy();
};
} // namespace Networking
} // namespace TrelmEngine
