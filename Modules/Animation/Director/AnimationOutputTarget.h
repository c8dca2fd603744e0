#pragma once
// What an animation output needs of the animator it drives: registration of the output, the
// notice that its source tree changed, the update mode that picks its director stages and the
// instance ID its destruction is reported by. The animator implements it; main thread.

#include <cstdint>

class AnimationPlayableOutput;
class Animator;

class AnimationOutputTarget
{
public:
    // The physics-synchronised update mode.
    static constexpr int32_t kUpdateModePhysics = 1;

    virtual void AddPlayableOutput(AnimationPlayableOutput& output) = 0;
    virtual void RemovePlayableOutput(AnimationPlayableOutput& output) = 0;
    virtual void OnOutputSourceChanged(AnimationPlayableOutput& output, int32_t sourceOutputPort) = 0;
    virtual int32_t GetUpdateMode() const = 0;
    virtual int32_t GetTargetInstanceID() const = 0;
    // The animator behind the target, or null: the animator's passes ask it once an output.
    virtual Animator* GetTargetAnimator() { return nullptr; }

protected:
    ~AnimationOutputTarget() = default;
};
