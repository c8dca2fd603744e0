#pragma once
// Game.AnimationApiProbe: the player runs' check of the animation module's script image through
// the whole player. Only test data carries it (WritePlayerData --animation-probe). Start builds
// each typed animation playable from the null handle, compares two of them, and makes an
// animation event and a controller parameter, writing one "AnimationApiProbe: <case>: <values>"
// line per case to standard output, flushed.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class AnimationApiProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(AnimationApiProbe, TrelmEngine::MonoBehaviour)
public:
    void Start();
};

void RegisterAnimationApiProbe(Tarnix::Image* game);
} // namespace Game
