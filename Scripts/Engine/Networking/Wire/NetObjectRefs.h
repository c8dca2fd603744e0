#pragma once
// How the wire layer resolves object references: a game object's NetworkIdentity and its id on
// writing, the spawned object under an id on reading (the server's while its hub is active,
// else the client's). The objects layer installs its registries here when it starts; before
// that no game object carries an identity and no id names an object. Main thread.
#include "Scripts/Engine/Networking/Wire/NetIds.h"

namespace TrelmEngine
{
class GameObject;

namespace Networking
{
class NetworkIdentity;

namespace NetObjectRefs
{
struct Lookups
{
    // The game object's NetworkIdentity component (a live one), or null.
    NetworkIdentity* (*identityOf)(GameObject* object);
    NetObjectId (*idOf)(NetworkIdentity* identity);
    GameObject* (*gameObjectOf)(NetworkIdentity* identity);
    bool (*serverActive)();
    // The spawned object under the id, or null (none, or destroyed).
    GameObject* (*serverObject)(NetObjectId id);
    GameObject* (*clientObject)(NetObjectId id);
};

void Install(const Lookups& lookups);
// Back to the state before any install.
void Uninstall();
const Lookups& Get();
} // namespace NetObjectRefs
} // namespace Networking
} // namespace TrelmEngine
