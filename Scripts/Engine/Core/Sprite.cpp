#include "Scripts/Engine/Core/Sprite.h"

#include "Platform/Tarnix/ClassBuilder.h"

namespace TrelmEngine
{
void RegisterSprite(Tarnix::Image* core)
{
    Tarnix::ClassBuilder<Sprite>(core, "TrelmEngine", "Sprite");
}
} // namespace TrelmEngine
