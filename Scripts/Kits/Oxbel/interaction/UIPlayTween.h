#pragma once
// UIPlayTween ("Oxbel/Interaction/Play Tween"): plays the tweeners of one group on a target
// object (and, with withChildren, its active children) when its object gets the event of
// `playOn`. Hovering from the object onto one of its children keeps the forward state until the
// pointer leaves them all. When every tweener it started has finished, onFinished runs once
// (this component standing in `current`) and the older message; by deactivateAfter the target
// is deactivated once its tweeners ended in that direction (checked every frame). Main thread.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/interaction/PlayTrigger.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Oxbel
{
namespace TE = TrelmEngine;

class UITweener;

class UIPlayTween : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIPlayTween, TE::MonoBehaviour)
public:
    void Ctor();
    void Awake();
    void Start();
    void OnEnable();
    void OnDisable();
    void Update();
    void OnHover(bool isOver);
    void OnPress(bool isPressed);
    void OnClick();
    void OnDoubleClick();
    void OnSelect(bool isSelected);
    void OnToggle();
    void OnDragOver();
    void OnDragOut();
    void Play() { Play(true); }
    void Play(bool forward);
    // One started tweener ended.
    void OnFinished();
    // The event camera's later hover reports, while the pointer is over a child.
    void OnHoverElsewhere(TE::GameObject* hovered, bool isOver);

    static inline UIPlayTween* current = nullptr;

    TE::GameObject* tweenObject;
    int32_t group;
    int32_t playOn;
    int32_t direction;
    bool restartOnPlay;
    bool restartIfIdle;
    int32_t whenInactive;
    int32_t deactivateAfter;
    bool withChildren;
    EventDelegate::EntryList* onFinished;
    TE::GameObject* legacyReceiver;
    Tarnix::String* legacyCallback;
    Tarnix::ArrayOf<UITweener*>* tweens;
    bool started;
    int32_t activeCount;
    bool activated;

private:
    bool IsUnder(TE::GameObject* gameObject);
    void ListenToHover(bool listen);
};

void RegisterUIPlayTween(Tarnix::Image* game);
} // namespace Oxbel
