#pragma once
// EffectAnimation: plays the sprite animator on its object from the start of its start clip each
// time the object is enabled. A pooled effect (the board's pops) is enabled on every spawn, where
// the sprite kit's animator plays only once, at its Start; this component goes after the animator
// on the effect's prefab, whose animator does not play on start itself. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace Game
{
class EffectAnimation : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(EffectAnimation, TrelmEngine::MonoBehaviour)
public:
    // Nothing without an enabled animator on the object.
    void OnEnable();
};

void RegisterEffectAnimation(Tarnix::Image* game);
} // namespace Game
