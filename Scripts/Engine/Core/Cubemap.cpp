#include "Scripts/Engine/Core/Cubemap.h"

#include "Platform/Tarnix/ClassBuilder.h"

namespace TrelmEngine
{
void RegisterCubemap(Tarnix::Image* coreModule)
{
    Tarnix::ClassBuilder<Cubemap>(coreModule, "TrelmEngine", "Cubemap", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Sealed);
}
} // namespace TrelmEngine
