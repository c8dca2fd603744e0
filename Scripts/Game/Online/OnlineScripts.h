#pragma once
// Registration of online play's script classes (Online/), into the game image.
namespace Tarnix
{
class Image;
}

namespace Game
{
void RegisterOnlineScripts(Tarnix::Image* game);
// The online screens and match widgets, after the screens they use.
void RegisterOnlineScreens(Tarnix::Image* game);
} // namespace Game
