#pragma once
// UIToggle ("Oxbel/Interaction/Toggle"): an on/off switch that a click flips; toggles sharing a
// non-zero group are radio buttons. A change shows through the state widget's alpha (a 0.15 s
// fade, or at once), an animation or animator played through ActiveAnimation, or a tween, and
// notifies onChange with the toggle standing in `current`; changes made meanwhile by callbacks
// notify nobody. A disabled or inactive toggle jumps to the end of its transitions.
// UIToggledComponents and UIToggledObjects ("Oxbel/Interaction/Toggled Components", "...Toggled
// Objects") enable behaviours or activate objects with the toggle on their object. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"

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
class UITweener;
class UIWidget;

// UIToggle/Validate: bool (bool choice); false refuses the change.
class UIToggleValidator : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(UIToggleValidator, Tarnix::MulticastDelegate)
public:
    bool Invoke(bool choice);
};

class UIToggle : public UIWidgetContainer
{
    TARNIX_CLASS(UIToggle, UIWidgetContainer)
public:
    static constexpr float kFadeSeconds = 0.15f;

    void Ctor();
    static void Cctor();

    bool GetValue();
    void SetValue(bool state);
    bool GetHasEnabledCollider();
    // The first enabled toggle of the group that is on; none otherwise.
    static UIToggle* GetActiveInGroup(int32_t group);

    void OnEnable();
    void OnDisable();
    void Start();
    void OnClick();
    void Set(bool state, bool notify);

    // The enabled toggles.
    static inline ObjectList* list = nullptr;
    static inline UIToggle* current = nullptr;

    int32_t group;
    UIWidget* stateWidget;
    bool invertWidgetAlpha;
    TE::Animation* stateAnimation;
    TE::Animator* stateAnimator;
    UITweener* stateTween;
    bool initialValue;
    bool instantTransition;
    bool allowNoneInGroup;
    EventDelegate::EntryList* onChange;
    UIToggleValidator* validator;
    UIWidget* legacyCheckSprite;
    TE::Animation* legacyCheckAnimation;
    TE::GameObject* legacyEventReceiver;
    Tarnix::String* legacyFunctionName;
    bool legacyStartsChecked;
    bool isActive;
    bool started;

private:
    float ShownAlpha(bool state) const { return state != invertWidgetAlpha ? 1.0f : 0.0f; }
    void TurnOffGroup();
    void Notify(bool state);
    void PlayTransitions(bool state);
};

class UIToggledComponents : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIToggledComponents, TE::MonoBehaviour)
public:
    void Ctor();
    void Awake();
    void Toggle();

    Tarnix::List<TE::MonoBehaviour*>* activate;
    Tarnix::List<TE::MonoBehaviour*>* deactivate;
    TE::MonoBehaviour* legacyTarget;
    bool legacyInverse;
};

class UIToggledObjects : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIToggledObjects, TE::MonoBehaviour)
public:
    void Ctor();
    void Awake();
    void Toggle();
    void Set(TE::GameObject* gameObject, bool state);

    Tarnix::List<TE::GameObject*>* activate;
    Tarnix::List<TE::GameObject*>* deactivate;
    TE::GameObject* legacyTarget;
    bool legacyInverse;
};

// Adds (listen) or removes component's method on the change list of the toggle on its object, if
// it has one.
void ListenToToggle(TE::MonoBehaviour& component, const char* method, bool listen);

void RegisterUIToggle(Tarnix::Image* game);
} // namespace Oxbel
