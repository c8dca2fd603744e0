#pragma once
// Registration of online play's script classes (Online/), into the game image.
namespace Tarnix
{
class Image;
}

namespace Game
{
void RegisterOnlineScripts(Tarnix::Image* game);
}
