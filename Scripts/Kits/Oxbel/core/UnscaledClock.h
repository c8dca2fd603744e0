#pragma once
// UnscaledClock: the clock of the kit's animations, tweens, springs and drag momentum, which go
// on while the game's time scale is 0. The engine's unscaled time and frame step, unchanged (no
// clamping or smoothing): both fixed for the frame. A behaviour without fields; main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
class UnscaledClock : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(UnscaledClock, TrelmEngine::MonoBehaviour)
public:
    static float GetTime();
    static float GetDeltaTime();
};

void RegisterUnscaledClock(Tarnix::Image* game);
} // namespace Oxbel
