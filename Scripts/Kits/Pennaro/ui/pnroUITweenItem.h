#pragma once
// pnroUITweenItem: scales its UI item's object to an absolute pressed scale while it is pressed
// and back to the rest scale afterwards, through a short linear tween stepped once a frame on
// the UI clock (so it runs while the game is paused). Without holdUntilRelease each press plays
// down and back up by itself. Main thread.
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIBaseItemControl.h"

namespace Pennaro
{
class pnroUITweenItem : public pnroUIBaseItemControl
{
    TARNIX_CLASS(pnroUITweenItem, pnroUIBaseItemControl)
public:
    void Ctor();

    bool get_ReleaseEndsPress() { return releaseEndsPress; }
    void set_ReleaseEndsPress(bool value) { releaseEndsPress = value; }

    void Awake();
    void OnEnable();
    void OnDisable() { Subscribe(false); }
    void OnTweenPressed();
    void OnTweenReleased();
    // One frame of the running tween: false when it ended (a way back may have started).
    bool StepTween(bool first);

    TE::Vector3 restScale;
    TE::Vector3 pressedScale;
    float duration;
    bool holdUntilRelease;
    bool releaseEndsPress;
    bool tweenRunning;
    TE::Vector3 tweenTarget;
    TE::Vector3 tweenStart;
    float tweenElapsed;

private:
    void Subscribe(bool add);
    void StartTween();
};

// The scale tween's coroutine: one StepTween a frame while the item lives.
class pnroUITweenStep : public Tarnix::Object
{
    TARNIX_CLASS(pnroUITweenStep, Tarnix::Object)
public:
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}

    pnroUITweenItem* item;
    bool started;
    bool done;
};

void RegisterUITweenItem(Tarnix::Image* game);
} // namespace Pennaro
