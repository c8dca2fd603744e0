#pragma once
// SpringPosition: springs an object's local or world position towards a target on the scaled
// or the unscaled clock, and stops where the squared distance left falls to a fixed share of the
// one at its first update (0.00001 in local space, 0.001 in world space); then it disables
// itself, runs onFinished and sends finishMessage to finishReceiver (`current` is it meanwhile).
// "Oxbel/Tween/Spring Position". Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Oxbel
{
namespace TE = TrelmEngine;

// () -> nothing.
class SpringPositionFinished : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(SpringPositionFinished, Tarnix::MulticastDelegate)
public:
    void Invoke();
};

class SpringPosition : public TE::MonoBehaviour
{
    TARNIX_CLASS(SpringPosition, TE::MonoBehaviour)
public:
    void Ctor();
    // The object's spring position (added when missing) towards target; onFinished cleared; the
    // stop distance kept.
    static SpringPosition* Begin(TE::GameObject* gameObject, TE::Vector3 target, float strength);

    void Start();
    void Update();

    static inline SpringPosition* current = nullptr;

    TE::Vector3 target;
    float strength;
    bool worldSpace;
    bool useUnscaledTime;
    bool updateScrollView;
    SpringPositionFinished* onFinished;
    TE::GameObject* finishReceiver;
    Tarnix::String* finishMessage;
    TE::Transform* cachedTransform;
    float threshold;
    TE::MonoBehaviour* scrollView;

private:
    void NotifyFinished();
};

void RegisterSpringPosition(Tarnix::Image* game);
} // namespace Oxbel
