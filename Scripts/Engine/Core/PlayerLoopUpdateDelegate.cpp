/*
 * Adds the delegate type to the core module's image as a public, sealed class, so that it can be
 * found by namespace and name.
 */
#include "Scripts/Engine/Core/PlayerLoopUpdateDelegate.h"

#include "Platform/Tarnix/ClassBuilder.h"

namespace TrelmEngine
{
void RegisterPlayerLoopUpdateDelegate(Tarnix::Image* coreModule)
{
    Tarnix::ClassBuilder<PlayerLoopUpdateDelegate>(coreModule, "TrelmEngine.Experimental.LowLevel", "PlayerLoopUpdateDelegate",
                                                   Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Sealed);
}
} // namespace TrelmEngine
