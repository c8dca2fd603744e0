/*
 * Registers the rebuild interface with the game image; the order of the two AbstractMethod calls
 * fixes the slot order.
 */
#include "Scripts/Kits/Pennaro/core/pnroRebuildable.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"

namespace Pennaro
{
void RegisterRebuildable(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<pnroRebuildable>(game, "", "pnroRebuildable")
        .AbstractMethod<bool(pnroSpriteCollectionData*)>("UsesCollection")
        .AbstractMethod<void()>("ForceRebuild");
}
} // namespace Pennaro
