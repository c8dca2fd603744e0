/*
 * Registers the pin enum with the game image, outside any namespace.
 */
#include "Scripts/Kits/Pennaro/core/pnroPin.h"

#include "Platform/Tarnix/ClassBuilder.h"

namespace Pennaro
{
void RegisterPin(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<pnroPin>(game, "", "pnroPin");
}
} // namespace Pennaro
