#pragma once
// The outside clients' script classes (mobile ads, the engine maker's ads, the social client,
// push notifications): registered with the game's scripts.
namespace Tarnix
{
class Image;
}

namespace Game
{
void RegisterVendorScripts(Tarnix::Image* game);
} // namespace Game
