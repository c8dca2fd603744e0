#pragma once
// The objects layer of the networking image: network scripts, identities, the object registry
// and the client world, registered into the image; what connections and the wire layer ask of
// objects (PeerWorldHooks, NetObjectRefs) is answered from here on.
namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Networking
{
// The layer's classes first (they name one another), then their members.
void RegisterNetworkObjectClasses(Tarnix::Image* image);
void RegisterNetworkObjects(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
