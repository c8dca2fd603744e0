#pragma once
// The widget kit's script classes, registered into the game's image ("Game.dll") after the
// sprite kit and before the game's own scripts, wherever that image is made (the player, the
// tests). Main thread, once.
namespace Tarnix
{
class Image;
}

void RegisterOxbelScripts(Tarnix::Image* game);
