#pragma once
// The tween tests' member ("OxbelTests"): a tweener that records every shaped factor it is
// given and whether it was the finished one, and plays itself again when a finish list asks.
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"

#include <utility>
#include <vector>

namespace OxbelTest
{
class FactorTween : public Oxbel::UITweener
{
    TARNIX_CLASS(FactorTween, Oxbel::UITweener)
public:
    void Ctor() { UITweener::Ctor(); }
    void ApplyFactor(float factor, bool isFinished) override;
    void PlayAgain() { PlayForward(); }

    static inline std::vector<std::pair<float, bool>> samples;
    // The finished samples so far.
    static inline int finishes = 0;
};

void RegisterTweenTestScripts(Tarnix::Image* game);
} // namespace OxbelTest
