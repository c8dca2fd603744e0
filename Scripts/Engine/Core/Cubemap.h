#pragma once
// TrelmEngine.Cubemap, the six-faced texture; the reflection probe's default-reflection notice
// hands one on. Its constructors are not built yet.
#include "Scripts/Engine/Core/Texture.h"

namespace TrelmEngine
{
class Cubemap : public Texture
{
    TARNIX_CLASS(Cubemap, Texture)
};

void RegisterCubemap(Tarnix::Image* coreModule);
} // namespace TrelmEngine
