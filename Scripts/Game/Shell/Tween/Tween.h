#pragma once
// The game's own tween kit: a local-x move and a uniform scale of a transform over a duration,
// on scaled game time, with a completion callback and an ease from an animation curve (out-quad,
// 1 - (1 - p)^2, by default); and the path plugin TweenPath builds. A hidden driver
// (an AutoSingleton) steps every live tween in its Update: a tween starts at the driver's next
// update, takes its start value then, ends exactly at its end value and leaves the driver; a
// tween whose target was destroyed ends without its callback. Main thread.
#include "Scripts/Game/Shell/DelayedTask.h"
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
template<class T>
class List;
}

namespace TrelmEngine
{
class AnimationCurve;
}

namespace Game
{
class Tween : public Tarnix::Object
{
    TARNIX_CLASS(Tween, Tarnix::Object)
public:
    enum Kind : int32_t
    {
        kMoveLocalX = 0,
        kScale = 1,
    };

    // The callback runs once, when the tween completes. Answers the tween.
    Tween* OnComplete(Callback* callback);
    // Progress mapped through the curve instead of the default ease. Answers the tween.
    Tween* SetEase(TrelmEngine::AnimationCurve* curve);
    // One step of dt seconds; false once the tween has ended.
    bool Step(float dt);

    TrelmEngine::Transform* target;
    int32_t kind;
    float startValue;
    float endValue;
    float duration;
    float elapsed;
    bool started;
    bool snapping;
    TrelmEngine::AnimationCurve* ease;
    Callback* onComplete;

private:
    float Read();
    void Write(float value);
};

class TweenKit : public Tarnix::Object
{
    TARNIX_CLASS(TweenKit, Tarnix::Object)
public:
    // The local x from its value at the start to endX; snapping rounds to whole units.
    static Tween* MoveLocalX(TrelmEngine::Transform* target, float endX, float seconds, bool snapping);
    // The local scale from its x at the start to (end, end, end).
    static Tween* Scale(TrelmEngine::Transform* target, float end, float seconds);
};

class TweenDriver : public AutoSingleton<TweenDriver>
{
    TARNIX_CLASS(TweenDriver, AutoSingleton<TweenDriver>)
public:
    void Add(Tween* tween);
    void Update();
    int32_t Count();

    Tarnix::List<Tween*>* tweens;
};

// The path over the points the path tween follows: relative to the target or absolute, of the
// kit's path type, closed on request (the last point joins the first).
class VectorPathPlugin : public Tarnix::Object
{
    TARNIX_CLASS(VectorPathPlugin, Tarnix::Object)
public:
    static VectorPathPlugin* New(Tarnix::ArrayOf<TrelmEngine::Vector3>* points, bool relative, int32_t pathType);
    VectorPathPlugin* Close();

    Tarnix::ArrayOf<TrelmEngine::Vector3>* points;
    bool relative;
    int32_t pathType;
    bool closed;
};

void RegisterTweenKit(Tarnix::Image* game);
} // namespace Game
