#pragma once
// UITweener: the base of the kit's tweens. A normalised progress `factor` runs 0 -> 1 (or back)
// over `duration` seconds after `delay`, on the unscaled clock, the scaled one or the fixed step;
// it is shaped by an easing and an optional curve and handed to the member's ApplyFactor. Once,
// Loop or PingPong; a Once tween disables itself at the end and runs its finish list (entries that
// re-subscribe while it runs are not doubled; one-shot entries go) and finishMessage, `current`
// naming it meanwhile. Begin<T> starts (or restarts) a member on an object. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"

namespace Tarnix
{
class Class;
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class AnimationCurve;
}

namespace Oxbel
{
namespace TE = TrelmEngine;

enum class PlayDirection : int32_t
{
    Reverse = -1,
    Toggle = 0,
    Forward = 1,
};
TARNIX_ENUM(PlayDirection)

class UITweener : public TE::MonoBehaviour
{
    TARNIX_CLASS(UITweener, TE::MonoBehaviour)
public:
    enum class Easing : int32_t
    {
        Linear = 0,
        EaseIn = 1,
        EaseOut = 2,
        EaseInOut = 3,
        BounceIn = 4,
        BounceOut = 5,
    };
    enum class Style : int32_t
    {
        Once = 0,
        Loop = 1,
        PingPong = 2,
    };
    void Ctor();

    // 1000 for a duration of 0; else |1 / duration| keeping the direction's sign.
    float GetStepPerSecond();
    float GetFactor() { return factor; }
    void SetFactor(float value);
    PlayDirection GetDirection() { return GetStepPerSecond() < 0.0f ? PlayDirection::Reverse : PlayDirection::Forward; }

    void Reset();
    void Start();
    void Update();
    void FixedUpdate();
    void OnDisable();

    void SetOnFinished(EventDelegate::Callback* callback);
    void SetOnFinished(EventDelegate* entry);
    void AddOnFinished(EventDelegate::Callback* callback);
    void AddOnFinished(EventDelegate* entry);
    void RemoveOnFinished(EventDelegate* entry);
    // Samples the end of the current direction as finished and disables; nothing while disabled.
    void Finish();
    void Sample(float value, bool isFinished);
    static float Bounce(float x);
    void PlayOld() { Play(true); }
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Rewind();
    void Toggle();
    void UpdateTween();

    // The slots, in order.
    virtual void Play(bool forward);
    // Members write their property here; the base writes nothing.
    virtual void ApplyFactor(float, bool) {}
    virtual void CaptureFrom() {}
    virtual void CaptureTo() {}

    // The object's group-0 tweener of the class (one added when it has none), reset for a run of
    // the duration after the delay and enabled; none, with an error, when none can be added.
    static UITweener* Begin(TE::GameObject* gameObject, Tarnix::Class* klass, float duration, float delay);
    template<class T>
    static T* Begin(TE::GameObject* gameObject, float duration, float delay = 0.0f)
    {
        return static_cast<T*>(Begin(gameObject, T::StaticClass(), duration, delay));
    }
    // A tween's Begin after its target is set: duration 0 or less shows the end at once, with no
    // finish notification.
    void EndAtOnceIfInstant(float duration);

    static inline UITweener* current = nullptr;

    int32_t easing;
    int32_t style;
    TE::AnimationCurve* curve;
    bool useUnscaledTime;
    float delay;
    float duration;
    bool steeper;
    int32_t group;
    bool useFixedUpdate;
    EventDelegate::EntryList* onFinished;
    TE::GameObject* finishReceiver;
    Tarnix::String* finishMessage;
    float timeScale;
    bool started;
    float startTime;
    float cachedDuration;
    float stepPerSecond;
    float factor;
    EventDelegate::EntryList* finishingList;

private:
    void RunFinish();
};

// The default curve: (0, 0) to (1, 1), tangents 1 at the inside ends.
TE::AnimationCurve* NewDefaultTweenCurve();
void RegisterUITweener(Tarnix::Image* game);
} // namespace Oxbel
