/*
 * Adds the object's transform to NetworkManager's start points when it awakes and removes the same
 * transform when it is destroyed.
 */
#include "Scripts/Engine/Networking/Components/NetworkStartPosition.h"

#include "Scripts/Engine/Networking/Components/NetworkManager.h"

namespace TrelmEngine
{
namespace Networking
{
void NetworkStartPosition::Awake()
{
    NetworkManager::AddStartPoint(GetTransform());
}

void NetworkStartPosition::OnDestroy()
{
    NetworkManager::RemoveStartPoint(GetTransform());
}
} // namespace Networking
} // namespace TrelmEngine
