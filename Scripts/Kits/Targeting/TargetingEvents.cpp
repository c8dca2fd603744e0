/*
 * Declares the kit's four delegate types to the given image as public sealed classes; only the
 * types are built here, with no fields or methods chained on to them.
 */
#include "Scripts/Kits/Targeting/TargetingEvents.h"

#include "Platform/Tarnix/ClassBuilder.h"

namespace Targeting
{
void RegisterTargetingEvents(Tarnix::Image* game)
{
    using namespace Tarnix;
    constexpr uint32_t kSealed = TypeAttributes::Public | TypeAttributes::Sealed;
    ClassBuilder<NotifyHandler>(game, "", "NotifyHandler", kSealed);
    ClassBuilder<ProgressHandler>(game, "", "ProgressHandler", kSealed);
    ClassBuilder<TargetListHandler>(game, "", "TargetListHandler", kSealed);
    ClassBuilder<TargetListFilter>(game, "", "TargetListFilter", kSealed);
}
} // namespace Targeting
