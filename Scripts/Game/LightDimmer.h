#pragma once
// Game.LightDimmer, the behaviour of the lit scenes: in the Update of frame `frame` (the frame
// count Time.frameCount gives) it sets its light's intensity to 0 through the script light and
// writes, flushed,
//     lit: frame <frame> <name> intensity <intensity>
// with the light's game object's name and the intensity it reads back ("%.9g"); with switchOff
// it disables the light instead and writes "lit: frame <frame> <name> enabled <0 or 1>" as read
// back. A light that is gone writes "lit: frame <frame> no light".
#include "Scripts/Engine/Core/EngineObjects.h"

namespace TrelmEngine
{
class Light;
}

namespace Game
{
class LightDimmer : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(LightDimmer, TrelmEngine::MonoBehaviour)
public:
    void Update();

    TrelmEngine::Light* target;
    int32_t frame;
    bool switchOff;
};

void RegisterLightDimmer(Tarnix::Image* game);
} // namespace Game
