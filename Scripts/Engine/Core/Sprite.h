#pragma once
// TrelmEngine.Sprite: the script wrapper of an engine sprite, without fields of its own. Sprites
// come from the engine; the script API's members are not built yet.

#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Sprite : public Object
{
    TARNIX_CLASS(Sprite, Object)
};

void RegisterSprite(Tarnix::Image* coreModule);
} // namespace TrelmEngine
