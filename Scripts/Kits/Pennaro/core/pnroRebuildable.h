#pragma once
// pnroRebuildable: what a component that draws from a sprite collection or a font answers, so a
// caller holding a changed asset can rebuild every component that uses it. Operations in slot
// order: UsesCollection (collection) -> bool, ForceRebuild (). Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace Pennaro
{
struct pnroRebuildable
{
    TARNIX_INTERFACE(pnroRebuildable)
};

// After the collection class, whose type the first operation takes.
void RegisterRebuildable(Tarnix::Image* game);
} // namespace Pennaro
