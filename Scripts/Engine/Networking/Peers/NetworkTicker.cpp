/*
 * Hands each Update call to NetworkIdentity::RunFrame and keeps no state of its own; registration
 * exposes Update by name as a private method, though it is public in C++, and marks the class
 * deprecated.
 */
#include "Scripts/Engine/Networking/Peers/NetworkTicker.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

namespace TrelmEngine
{
namespace Networking
{
void NetworkTicker::Update()
{
    NetworkIdentity::RunFrame();
}

void RegisterNetworkTicker(Tarnix::Image* image)
{
    using namespace Tarnix;
    ClassBuilder<NetworkTicker>(image, WireObjects::kNamespace, "NetworkTicker")
        .ClassAttribute(WireObjects::Deprecated{})
        .Method("Update", &NetworkTicker::Update, MethodAttributes::Private);
}
} // namespace Networking
} // namespace TrelmEngine
