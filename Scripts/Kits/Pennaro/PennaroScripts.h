#pragma once
// The sprite kit's script classes, registered into the game's image ("Game.dll") before the
// game's own scripts, wherever that image is made (the player, the tests). Main thread, once.
namespace Tarnix
{
class Image;
}

void RegisterPennaroScripts(Tarnix::Image* game);
