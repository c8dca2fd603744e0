#pragma once
// The board's script classes: the pieces and their looks, the bottle, the capsules, the game
// controller and the flow of a level, the level table and the online room state they read, and
// the small components and ray utilities of the scenes around the board.
namespace Tarnix
{
class Image;
}

namespace Game
{
void RegisterBoardScripts(Tarnix::Image* game);
}
