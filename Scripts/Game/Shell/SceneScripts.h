#pragma once
// Small scene scripts: the two layout adjusters that move and scale objects on tablets and on
// notched phones as they wake, a script that activates its object's children, and a pooled
// object that returns itself to the effects pool after a delay. Main thread.
#include "Scripts/Game/Shell/Singletons.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
template<class T>
class List;
}

namespace Game
{
// One object's alternative layout: a local position of (0, 0, 0) keeps the current one, a scale
// of 0 or less keeps the current scale.
class LayoutOverride : public Tarnix::Object
{
    TARNIX_CLASS(LayoutOverride, Tarnix::Object)
public:
    void Apply();

    TrelmEngine::Transform* target;
    TrelmEngine::Vector3 localPosition;
    float scale;
};

// Applies every override in list order (an empty or missing list: nothing).
void ApplyOverrides(Tarnix::List<LayoutOverride*>* overrides);

class TabletLayoutAdjuster : public SingletonBase
{
    TARNIX_CLASS(TabletLayoutAdjuster, SingletonBase)
public:
    void Awake() override;

    Tarnix::List<LayoutOverride*>* overrides;
};

class NotchLayoutAdjuster : public SingletonBase
{
    TARNIX_CLASS(NotchLayoutAdjuster, SingletonBase)
public:
    void Awake() override;

    Tarnix::List<LayoutOverride*>* overrides;
};

class ChildActivator : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(ChildActivator, TrelmEngine::MonoBehaviour)
public:
    // Activates the game object of every direct child, in index order.
    void Start();
};

class DespawnAfterDelay : public SingletonBase
{
    TARNIX_CLASS(DespawnAfterDelay, SingletonBase)
public:
    void OnEnable() override;
    void OnDisable() override;
    // Waits `delay` seconds of game time, then hands the object back to the effects pool.
    Tarnix::IEnumerator* DespawnLater();

    float delay;
};

void RegisterSceneScripts(Tarnix::Image* game);
} // namespace Game
