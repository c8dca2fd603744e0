#pragma once
// Game.TapCounter, the behaviour of the canvas-button canvas scene: its Increment (named by the
// button's stored click listener) counts a tap and shows the count on its text as "Taps: <n>".
#include "Scripts/Engine/Core/EngineObjects.h"

namespace CanvasUI
{
class Text;
}

namespace Game
{
class TapCounter : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(TapCounter, TrelmEngine::MonoBehaviour)
public:
    void Increment();

    CanvasUI::Text* text;
    int32_t taps;
};

void RegisterTapCounter(Tarnix::Image* game);
} // namespace Game
