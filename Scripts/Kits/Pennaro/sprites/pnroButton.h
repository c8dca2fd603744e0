#pragma once
// pnroButton: the kit's older, self-contained push button (the touch UI does not use it). On an
// object with a sprite and a 3-D collider, it looks every frame for a new touch or mouse press
// whose ray hits its own collider with nothing in front, then tracks that pointer in a coroutine:
// pressed, normal and clicked looks, real-time scale tweens, one-shot sounds, four events and, on
// a click, a message to a target object. One pointer at a time; the 3-D casts go through
// sprites/ButtonPhysicsCalls.h. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
struct IEnumerator;
} // namespace Tarnix

namespace TrelmEngine
{
class AudioClip;
class Camera;
struct Ray;
} // namespace TrelmEngine

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroBaseSprite;
class pnroButtonPress;

// (pnroButton button) -> nothing.
class pnroButtonHandler : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroButtonHandler, Tarnix::MulticastDelegate)
};

// The default looks' sprite names.
inline constexpr char kButtonPressedSpriteName[] = "button_down";
inline constexpr char kButtonNormalSpriteName[] = "button_up";

class pnroButton : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroButton, TE::MonoBehaviour)
public:
    static constexpr float kPressRayLength = 100000000.0f;
    // How far in front of the button's hit point another collider must be to take the press.
    static constexpr float kInFrontMargin = 0.01f;

    void Ctor();

    // Each step guarded, so running it again changes nothing set up: the camera (the nearest
    // camera up the hierarchy, else the current kit camera's, else the main one), the sprite and
    // its look indices, a box collider 0.2 deep when there is no collider, an audio source (not
    // playing on awake) when a sound is set.
    void SetUp();
    // -1 for an empty name, else the sprite's index of it (0 when its collection lacks it).
    void ResolveSpriteIndices();
    // Once at volume 1 on the object's audio source, when it has one and the clip is alive.
    void PlaySound(TE::AudioClip* clip);
    void ClearBusy() { busy = false; }
    // Unless a press is tracked: the first touch that began this frame (multi-touch input), else
    // a primary mouse press, whose ray hits this collider with nothing in front starts a press.
    void PollInput();
    // The coroutines: tracking the pointer of a press (-1 the mouse), the local scale moving from
    // base x from to base x to, and a wait; each in real time.
    Tarnix::IEnumerator* TrackPress(int32_t fingerId);
    Tarnix::IEnumerator* ScaleTween(TE::Vector3 baseScale, float fromFactor, float toFactor);
    Tarnix::IEnumerator* RealTimeWait(float seconds);

    void add_Clicked(pnroButtonHandler* handler);
    void remove_Clicked(pnroButtonHandler* handler);
    void add_WhileHeld(pnroButtonHandler* handler);
    void remove_WhileHeld(pnroButtonHandler* handler);
    void add_PressStarted(pnroButtonHandler* handler);
    void remove_PressStarted(pnroButtonHandler* handler);
    void add_PressEnded(pnroButtonHandler* handler);
    void remove_PressEnded(pnroButtonHandler* handler);

    void Start() { SetUp(); }
    void Update() { PollInput(); }
    // A press cut off here would leave the button busy for good: it is let go, the normal look
    // and scale come back, and the next press is taken.
    void OnDisable();

    // The look at that index (-1: the sprite is left as it is).
    void ShowLook(int32_t index);
    void Fire(pnroButtonHandler* handler);
    // Whether the ray hits this object's collider within the distance; the distance then.
    bool HitsOwnCollider(const TE::Ray& ray, float maxDistance, float* distance);

    TE::Camera* viewCamera;
    Tarnix::String* pressedSpriteName;
    Tarnix::String* normalSpriteName;
    Tarnix::String* clickedSpriteName;
    int32_t pressedSpriteIndex;
    int32_t normalSpriteIndex;
    int32_t clickedSpriteIndex;
    TE::AudioClip* pressSound;
    TE::AudioClip* leaveSound;
    TE::AudioClip* clickSound;
    TE::GameObject* messageTarget;
    Tarnix::String* messageName;
    pnroButtonHandler* clickedListeners;
    pnroButtonHandler* whileHeldListeners;
    pnroButtonHandler* pressStartedListeners;
    pnroButtonHandler* pressEndedListeners;
    pnroBaseSprite* targetSprite;
    bool busy;
    float pressedScale;
    float scaleTweenTime;
    float clickHoldTime;
    // Run-time: the press being tracked; a press that is no longer this ends at its next step.
    pnroButtonPress* activePress;

private:
    // This collider hit with nothing closer than the margin in front of it.
    bool PressHits(const TE::Ray& ray);
};

void RegisterButton(Tarnix::Image* game);
} // namespace Pennaro
