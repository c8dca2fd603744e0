#include "Scripts/Engine/Networking/Wire/NetObjectRefs.h"

namespace TrelmEngine
{
namespace Networking
{
namespace NetObjectRefs
{
namespace
{
NetworkIdentity* NoIdentity(GameObject*)
{
    return nullptr;
}

NetObjectId NoId(NetworkIdentity*)
{
    return NetObjectId::None;
}

GameObject* NoGameObject(NetworkIdentity*)
{
    return nullptr;
}

bool NotActive()
{
    return false;
}

GameObject* NoObject(NetObjectId)
{
    return nullptr;
}

constexpr Lookups kNone{&NoIdentity, &NoId, &NoGameObject, &NotActive, &NoObject, &NoObject};
Lookups s_Lookups = kNone;
} // namespace

void Install(const Lookups& lookups)
{
    s_Lookups = lookups;
}

void Uninstall()
{
    s_Lookups = kNone;
}

const Lookups& Get()
{
    return s_Lookups;
}
} // namespace NetObjectRefs
} // namespace Networking
} // namespace TrelmEngine
