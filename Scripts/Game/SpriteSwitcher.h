#pragma once
// Game.SpriteSwitcher, the behaviour of the sprite-switch kit scene: in its Update after
// switchAfterUpdates updates it switches its target kit sprite to the entry named spriteName
// (pnroBaseSprite::SetSprite by name), once, and writes what it did to standard output
// ("SpriteSwitcher: update 3: switched to \"b\"", or why it did not). The switch raises the
// sprite's GeometryChanged, whose handlers may destroy the sprite or this behaviour.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class String;
}

namespace Pennaro
{
class pnroBaseSprite;
}

namespace Game
{
class SpriteSwitcher : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(SpriteSwitcher, TrelmEngine::MonoBehaviour)
public:
    void Update();

    Pennaro::pnroBaseSprite* target;
    Tarnix::String* spriteName;
    int32_t switchAfterUpdates;
    // Run time: the updates so far.
    int32_t updates;
};

void RegisterSpriteSwitcher(Tarnix::Image* game);
} // namespace Game
