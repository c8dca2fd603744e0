#pragma once
// The game's script image, "Game.dll", compiled in: the player registers it after the engine's
// script images, before the script manager opens the assemblies. Main thread, once.
namespace Tarnix
{
class Image;
}

// Creates "Game.dll" with the kits' script classes, then the game's.
void RegisterGameScriptImage();
// The game's script classes into an image that exists (the test programs make their own).
void RegisterGameScripts(Tarnix::Image* game);
