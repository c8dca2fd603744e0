#pragma once
// SpringPanel: springs a clipped panel's transform towards a local position in whole units and
// shifts the panel's clip offset the opposite way, so the content scrolls under a clip area that
// stays put. Frames whose whole-unit step would not move gather unscaled time until one does;
// at the target it disables itself and runs onFinished once (`current` is it meanwhile).
// "Oxbel/Internal/Spring Panel". Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
namespace TE = TrelmEngine;
class UIPanel;

// () -> nothing.
class SpringFinished : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(SpringFinished, Tarnix::MulticastDelegate)
public:
    void Invoke();
};

class SpringPanel : public TE::MonoBehaviour
{
    TARNIX_CLASS(SpringPanel, TE::MonoBehaviour)
public:
    void Ctor();
    // The object's spring panel (added when missing) towards target; onFinished cleared.
    static SpringPanel* Begin(TE::GameObject* gameObject, TE::Vector3 target, float strength);
    // Runs an enabled one's onFinished, then disables it; the component or none.
    static SpringPanel* Stop(TE::GameObject* gameObject);

    void Start();
    void Update();
    virtual void StepTowardsTarget();

    static inline SpringPanel* current = nullptr;

    TE::Vector3 target;
    float strength;
    SpringFinished* onFinished;
    UIPanel* panel;
    TE::Transform* cachedTransform;
    TE::MonoBehaviour* scrollView;
    float accumulatedDelta;
};

void RegisterSpringPanel(Tarnix::Image* game);
} // namespace Oxbel
