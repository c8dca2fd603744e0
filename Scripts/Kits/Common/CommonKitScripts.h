#pragma once
// The common kit's script classes (the ordered and read-only dictionaries the other kits build
// on), registered into the game's image before the other kits. Main thread, once.
namespace Tarnix
{
class Image;
}

void RegisterCommonKitScripts(Tarnix::Image* game);
