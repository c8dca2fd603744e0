/*
 * Backs the canvas UI tween tests: every RecordingTween adds its fractions to one process-wide
 * list, and RegisterTestScripts puts the tween and its host component into the game image.
 */
#include "Scripts/Engine/UI/CanvasUITestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace CanvasUITest
{
std::vector<float>& AdvancedFractions()
{
    // Entries outlive the tween that added them, so fractions from an earlier tween stay until a
    // caller clears the list.
    static std::vector<float> s_Fractions;
    return s_Fractions;
}

void RecordingTween::AdvanceTween(float fraction)
{
    AdvancedFractions().push_back(fraction);
}

void RegisterTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<RecordingTween>(game, "CanvasUITests", "RecordingTween", TrelmEngine::RegistrationHelpers::kValueType)
        .Field("duration", &RecordingTween::duration)
        .Field("hasTarget", &RecordingTween::hasTarget)
        .Field("ignoreTimeScale", &RecordingTween::ignoreTimeScale);
    ClassBuilder<TweenHost>(game, "CanvasUITests", "TweenHost");
}
} // namespace CanvasUITest
