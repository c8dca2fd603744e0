#pragma once
// Game.LineColourSetter, the line-colours scene's behaviour on its line: Start gives the line
// renderer on its object `startColor` at its first point and `endColor` at its last (through
// the script LineRenderer's SetColors), over the white the line was stored with.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class LineColourSetter : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(LineColourSetter, TrelmEngine::MonoBehaviour)
public:
    void Start();

    TrelmEngine::Color startColor;
    TrelmEngine::Color endColor;
};

void RegisterLineColourSetter(Tarnix::Image* game);
} // namespace Game
