#include "Scripts/Engine/Core/Texture.h"

#include "Platform/Tarnix/ClassBuilder.h"

namespace TrelmEngine
{
void RegisterTexture(Tarnix::Image* core)
{
    Tarnix::ClassBuilder<Texture>(core, "TrelmEngine", "Texture");
}
} // namespace TrelmEngine
