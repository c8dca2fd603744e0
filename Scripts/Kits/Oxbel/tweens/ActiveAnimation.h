#pragma once
// ActiveAnimation ("Oxbel/Internal/Active Animation"): plays a legacy Animation clip, or an
// Animator state, forwards or backwards on the unscaled clock (so it runs while the game's time
// scale is 0), and reports the end of each play once: its finish list, a message to a receiver
// and, by its rule, the object's deactivation. The static Play forms add it on demand and clear
// its finish list, so callers add their callbacks after Play. `current` is the animation whose
// finish callbacks run; an animation ending meanwhile reports nothing. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Animation;
class Animator;
} // namespace TrelmEngine

namespace Oxbel
{
// What a static Play does with an inactive object.
enum class ActivationRule : int32_t
{
    DoNothing = 0,
    ActivateThenPlay = 1,
    // Animator form only: play without looking.
    IgnoreInactive = 2,
};
TARNIX_ENUM(ActivationRule)

// Deactivate the object when a play in this direction ends (compared with the direction).
enum class DeactivationRule : int32_t
{
    DeactivateAfterReverse = -1,
    DoNotDeactivate = 0,
    DeactivateAfterForward = 1,
};
TARNIX_ENUM(DeactivationRule)

class ActiveAnimation : public TE::MonoBehaviour
{
    TARNIX_CLASS(ActiveAnimation, TE::MonoBehaviour)
public:
    void Ctor();

    // The animator's normalised time of its layer-0 state, in [0, 1]; 0 without an animator.
    float GetPlaybackTime();
    bool GetIsPlaying();
    // Jumps to the end of the last direction (legacy: sampled once).
    void Finish();
    // Back to the start of the last direction (legacy: not sampled).
    void Rewind();
    void Start();
    void Update();
    // An empty or null name plays the default clip (legacy form).
    void Play(Tarnix::String* clipName, PlayDirection direction);

    static ActiveAnimation* Play(TE::Animation* animation, Tarnix::String* clipName, PlayDirection direction, ActivationRule enableBeforePlay,
                                 DeactivationRule disableCondition);
    static ActiveAnimation* Play(TE::Animation* animation, Tarnix::String* clipName, PlayDirection direction);
    static ActiveAnimation* Play(TE::Animation* animation, PlayDirection direction);
    static ActiveAnimation* Play(TE::Animator* animator, Tarnix::String* clipName, PlayDirection direction, ActivationRule enableBeforePlay,
                                 DeactivationRule disableCondition);

    static inline ActiveAnimation* current = nullptr;

    EventDelegate::EntryList* onFinished;
    TE::GameObject* finishReceiver;
    Tarnix::String* finishMessage;
    TE::Animation* legacyAnimation;
    int32_t lastDirection;
    int32_t deactivationRule;
    bool notifyPending;
    TE::Animator* animator;
    Tarnix::String* stateName;

private:
    void PlayLegacy(Tarnix::String* clipName, PlayDirection direction);
    void PlayAnimator(Tarnix::String* clipName, PlayDirection direction);
    // False when a legacy state still has room in the last direction.
    bool StepLegacy(float dt);
    // The end of a play: reported once, then the deactivation rule.
    void RunFinished();
    static ActiveAnimation* Prepare(TE::GameObject* gameObject, DeactivationRule disableCondition);
};

void RegisterActiveAnimation(Tarnix::Image* game);
} // namespace Oxbel
