/*
 * Records each shaped factor with its finished flag in static lists that outlive a tweener, and
 * registers the class so that a finish list can call PlayAgain by name.
 */
#include "Scripts/Kits/Oxbel/tweens/TweenTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"

namespace OxbelTest
{
void FactorTween::ApplyFactor(float factor, bool isFinished)
{
    samples.emplace_back(factor, isFinished);
    if (isFinished)
        ++finishes;
}

void RegisterTweenTestScripts(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<FactorTween>(game, "OxbelTests", "FactorTween").Constructor<&FactorTween::Ctor>().Method("PlayAgain", &FactorTween::PlayAgain);
}
} // namespace OxbelTest
