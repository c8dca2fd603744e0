/*
 * Registers the script-visible stack class with a constructor that runs the base stack's own.
 */
#include "Scripts/Engine/Core/ObjectStack.h"

#include "Platform/Tarnix/ClassBuilder.h"

namespace TrelmEngine
{
void RegisterObjectStack(Tarnix::Image* coreModule)
{
    Tarnix::ClassBuilder<ObjectStack>(coreModule, "TrelmEngine", "ObjectStack").Constructor<&ObjectStack::Ctor>();
}
} // namespace TrelmEngine
