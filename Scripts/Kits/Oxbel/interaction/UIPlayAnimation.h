#pragma once
// UIPlayAnimation ("Oxbel/Interaction/Play Animation"): plays a clip of a legacy Animation, or a
// state of an Animator, through ActiveAnimation when its object gets the event of `playOn`
// (clicks, hovers, presses, selection, its toggle's changes, drags). The dual triggers play only
// when their state differs from the last one. A play's end runs onFinished once (this component
// standing in `current`) and the older message. Presses and clicks of the right and middle
// mouse buttons are ignored. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/interaction/PlayTrigger.h"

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
namespace TE = TrelmEngine;

class UIPlayAnimation : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIPlayAnimation, TE::MonoBehaviour)
public:
    void Ctor();
    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnHover(bool isOver);
    void OnPress(bool isPressed);
    void OnClick();
    void OnDoubleClick();
    void OnSelect(bool isSelected);
    void OnToggle();
    void OnDragOver();
    void OnDragOut();
    void OnDrop(TE::GameObject* dropped);
    // Plays only when the state differs from the last play's.
    void Play(bool forward) { Play(forward, true); }
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forward, bool onlyIfDifferent);
    // The end of a play, reached through ActiveAnimation's finish list.
    void OnFinished();

    static inline UIPlayAnimation* current = nullptr;

    TE::Animation* animationTarget;
    TE::Animator* animatorTarget;
    Tarnix::String* clipToPlay;
    int32_t playOn;
    int32_t direction;
    bool restartOnPlay;
    bool deselectOnPlay;
    int32_t whenInactive;
    int32_t deactivateAfter;
    EventDelegate::EntryList* onFinished;
    TE::GameObject* legacyReceiver;
    Tarnix::String* legacyCallback;
    bool started;
    bool activated;
    bool highlightOnDrag;

private:
    bool IsDual() const { return IsDualTrigger(playOn); }
    bool IgnoredButton() const;
};

void RegisterUIPlayAnimation(Tarnix::Image* game);
} // namespace Oxbel
