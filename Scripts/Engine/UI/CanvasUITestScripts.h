#pragma once
// Script classes of the canvas UI tests, in the namespace "CanvasUITests" of the game image: a
// tween value that records the fractions it is advanced to, and a component to run tweens on.
#include "Scripts/Engine/UI/CanvasBehaviour.h"

#include <string>
#include <vector>

namespace Tarnix
{
class Image;
}

namespace CanvasUITest
{
struct RecordingTween
{
    TARNIX_VALUE_TYPE(RecordingTween)
    bool HasTarget() const { return hasTarget; }
    float GetDuration() const { return duration; }
    bool GetIgnoreTimeScale() const { return ignoreTimeScale; }
    // Records the fraction.
    void AdvanceTween(float fraction);

    float duration;
    bool hasTarget;
    bool ignoreTimeScale;
};
// The fractions tweens were advanced to, in order.
std::vector<float>& AdvancedFractions();

class TweenHost : public CanvasUI::CanvasBehaviour
{
    TARNIX_CLASS(TweenHost, CanvasUI::CanvasBehaviour)
};

void RegisterTestScripts(Tarnix::Image* game);
} // namespace CanvasUITest
