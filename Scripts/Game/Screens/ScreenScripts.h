#pragma once
// The registration of the popups and screens.
namespace Tarnix
{
class Image;
}

namespace Game
{
void RegisterScreenScripts(Tarnix::Image* game);
}
