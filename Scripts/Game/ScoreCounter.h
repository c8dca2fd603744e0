#pragma once
// Game.ScoreCounter, the behaviour of the widget-labels kit scene: each Update raises its score by
// step and shows it on its target label as prefix then the number ("Score 30"). The label's text
// setter calls out (its size may change): a label or behaviour gone meanwhile ends the update.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class String;
}

namespace Oxbel
{
class UILabel;
}

namespace Game
{
class ScoreCounter : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ScoreCounter, TrelmEngine::MonoBehaviour)
public:
    void Update();

    Oxbel::UILabel* target;
    Tarnix::String* prefix;
    int32_t step;
    int32_t score;
};

void RegisterScoreCounter(Tarnix::Image* game);
} // namespace Game
