/*
 * Registers the signal classes that the touch UI's event fields hold with the given image, as
 * public sealed types named like their C++ classes.
 */
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"

#include "Platform/Tarnix/ClassBuilder.h"

namespace Pennaro
{
void RegisterUIEvents(Tarnix::Image* game)
{
    using namespace Tarnix;
    constexpr uint32_t kSealed = TypeAttributes::Public | TypeAttributes::Sealed;
    ClassBuilder<pnroUISignal>(game, "", "pnroUISignal", kSealed);
    ClassBuilder<pnroUIItemSignal>(game, "", "pnroUIItemSignal", kSealed);
    ClassBuilder<pnroUIFloatSignal>(game, "", "pnroUIFloatSignal", kSealed);
}
} // namespace Pennaro
