#pragma once
// The session components' classes in the networking image, after everything they use.
namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Networking
{
void RegisterNetworkComponents(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
