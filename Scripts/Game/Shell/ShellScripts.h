#pragma once
// The game shell's script classes into the game image, bases before the classes on them.
namespace Tarnix
{
class Image;
}

namespace Game
{
void RegisterShellScripts(Tarnix::Image* game);
}
