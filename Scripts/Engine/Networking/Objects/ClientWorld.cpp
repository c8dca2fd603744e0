#include "Scripts/Engine/Networking/Objects/ClientWorld.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Objects/NetObjectRegistry.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

namespace TrelmEngine
{
namespace Networking
{
NetObjectRegistry* ClientWorld::ObjectRegistry()
{
    if (s_ObjectRegistry == nullptr)
        Tarnix::Collector::Store(&s_ObjectRegistry, NetObjectRegistry::New());
    return s_ObjectRegistry;
}

void ClientWorld::StoreSpawnedObject(NetObjectId id, GameObject* object)
{
    ObjectRegistry()->StoreObject(id, object, true, false);
}

void RegisterClientWorld(Tarnix::Image* /*image*/)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef ClientWorld W;
    ClassBuilder<W>::Extend(W::StaticClass())
        .ClassAttribute(WireObjects::Deprecated{})
        .StaticField("objectRegistry", &W::s_ObjectRegistry, kPrivateStatic)
        .StaticField("readyConnection", &W::s_ReadyConnection, kPrivateStatic)
        .StaticField("ready", &W::s_Ready, kPrivateStatic)
        .Method("StoreSpawnedObject", &W::StoreSpawnedObject);
}
} // namespace Networking
} // namespace TrelmEngine
