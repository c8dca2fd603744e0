#pragma once
// Small reactions to the event camera's messages on their object: UIButtonOffset,
// UIButtonRotation and UIButtonScale tween a target's local position, rotation or scale to the
// state's (hover, pressed) from the value it had at Start ("Oxbel/Interaction/Button Offset",
// "... Rotation", "... Scale"); UIButtonActivate shows or hides an object on click ("Oxbel/
// Interaction/Button Activate"); UIButtonMessage sends a named message to a target, its children
// too when asked ("Oxbel/Interaction/Button Message (Legacy)"). Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Quaternion.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Oxbel
{
namespace TE = TrelmEngine;

class UIButtonOffset : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIButtonOffset, TE::MonoBehaviour)
public:
    void Ctor();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnPress(bool isPressed);
    void OnHover(bool isOver);
    void OnDragOver();
    void OnDragOut();
    void OnSelect(bool isSelected);

    TE::Transform* tweenTarget;
    TE::Vector3 hover;
    TE::Vector3 pressed;
    float duration;
    TE::Vector3 basePosition;
    bool started;
    bool pressedFlag;

private:
    void Go(TE::Vector3 goal);
};

class UIButtonScale : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIButtonScale, TE::MonoBehaviour)
public:
    void Ctor();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnPress(bool isPressed);
    void OnHover(bool isOver);
    void OnSelect(bool isSelected);

    TE::Transform* tweenTarget;
    TE::Vector3 hover;
    TE::Vector3 pressed;
    float duration;
    TE::Vector3 baseScale;
    bool started;

private:
    void Go(TE::Vector3 factors);
};

class UIButtonRotation : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIButtonRotation, TE::MonoBehaviour)
public:
    void Ctor();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnPress(bool isPressed);
    void OnHover(bool isOver);
    void OnSelect(bool isSelected);

    TE::Transform* tweenTarget;
    TE::Vector3 hover;
    TE::Vector3 pressed;
    float duration;
    TE::Quaternion baseRotation;
    bool started;

private:
    void Go(TE::Vector3 angles);
};

class UIButtonActivate : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIButtonActivate, TE::MonoBehaviour)
public:
    void Ctor() { state = true; }
    void OnClick();

    TE::GameObject* target;
    bool state;
};

class UIButtonMessage : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIButtonMessage, TE::MonoBehaviour)
public:
    enum class Trigger : int32_t
    {
        OnClick = 0,
        OnMouseOver = 1,
        OnMouseOut = 2,
        OnPress = 3,
        OnRelease = 4,
        OnDoubleClick = 5,
    };
    void Start() { started = true; }
    void OnEnable();
    void OnHover(bool isOver);
    void OnPress(bool isPressed);
    void OnSelect(bool isSelected);
    void OnClick();
    void OnDoubleClick();

    TE::GameObject* target;
    Tarnix::String* functionName;
    int32_t trigger;
    bool includeChildren;
    bool started;

private:
    void Send();
};

void RegisterUIButtonReactions(Tarnix::Image* game);
} // namespace Oxbel
