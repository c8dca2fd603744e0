/*
 * Turns a touch or mouse press on a sprite into a tracked button press. SetUp gathers the camera,
 * sprite, collider and audio source; PollInput then runs each frame, casts a ray for a new pointer
 * and starts the TrackPress coroutine on a hit. Two fields carry the state between them: busy
 * stops further polling, and activePress names the one press that still counts. OnDisable clears
 * both and restores the resting look. Looks are kept as sprite indices, resolved from names during
 * SetUp.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroButton.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Audio/AudioClip.h"
#include "Scripts/Engine/Audio/AudioSource.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/ButtonPhysicsCalls.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroButtonRoutines.h"

namespace Pennaro
{
using Tarnix::Collector;
using Tarnix::String;

namespace ButtonParts
{
// Every layer but the engine's ignore-ray-cast layer (2).
constexpr int32_t kDefaultRaycastLayers = ~(1 << 2);
constexpr float kBoxDepth = 0.2f;

// -1 for an empty name; a name that is none raises NullReferenceException.
int32_t LookIndex(pnroBaseSprite* sprite, String* name)
{
    if (name == nullptr)
        RaiseNullReference();
    // The -1 is passed on to ShowLook, which then leaves the sprite alone, so an empty name
    // switches that look off.
    return name->GetLength() > 0 ? sprite->LookUpSpriteIndex(name) : -1;
}

// The camera of the transform or the nearest parent with one, or null.
TE::Camera* CameraAbove(TE::Transform* transform)
{
    // Starts at the button's own object and climbs one parent at a time; past the root there is no
    // live transform and the loop ends.
    while (IsLive(transform))
    {
        TE::Camera* camera = transform->GetGameObject()->GetComponent<TE::Camera>();
        if (IsLive(camera))
            return camera;
        transform = transform->GetParent();
    }
    return nullptr;
}
} // namespace ButtonParts

namespace BU = ButtonParts;

void pnroButton::Ctor()
{
    Collector::StoreReference(&pressedSpriteName, Text(kButtonPressedSpriteName));
    Collector::StoreReference(&normalSpriteName, Text(kButtonNormalSpriteName));
    // The clicked look starts out with the normal sprite's name, so by default a click shows no
    // look of its own.
    Collector::StoreReference(&clickedSpriteName, Text(kButtonNormalSpriteName));
    // No look is known until ResolveSpriteIndices has run; ShowLook does nothing before that.
    pressedSpriteIndex = normalSpriteIndex = clickedSpriteIndex = -1;
    Collector::StoreReference(&messageName, String::Empty());
    // A factor on the scale the button had when pressed: a base of 2 grows to 2.2. At exactly 1,
    // OnDisable leaves the scale untouched.
    pressedScale = 1.1f;
    scaleTweenTime = 0.05f;
    clickHoldTime = 0.3f;
}

void pnroButton::SetUp()
{
    // A live camera assigned beforehand is kept; the search runs only when there is none.
    if (!IsLive(viewCamera))
    {
        TE::Camera* camera = BU::CameraAbove(GetTransform());
        if (camera == nullptr)
        {
            pnroCamera* kitCamera = pnroCamera::get_current();
            camera = IsLive(kitCamera) ? kitCamera->GetComponent<TE::Camera>() : nullptr;
        }
        if (!IsLive(camera))
            camera = TE::Camera::GetMain();
        // A destroyed engine object can still have a non-null pointer, so a camera that is not
        // live is stored as a true null.
        Collector::StoreReference(&viewCamera, IsLive(camera) ? camera : nullptr);
    }
    // Unlike the camera, the sprite is looked up afresh on each run. Dead ones become null here,
    // which makes the plain null test below enough.
    pnroBaseSprite* sprite = GetComponent<pnroBaseSprite>();
    Collector::StoreReference(&targetSprite, IsLive(sprite) ? sprite : nullptr);
    if (targetSprite != nullptr)
        ResolveSpriteIndices();
    if (ButtonPhysics::GetCollider(GetGameObject()) == nullptr)
    {
        if (TE::Component* box = ButtonPhysics::AddBox(GetGameObject()))
        {
            // Only the depth is replaced. A box added with size (1, 0.5, 0) becomes (1, 0.5, 0.2),
            // thick enough for a ray to hit from the side as well.
            const TE::Vector3 size = ButtonPhysics::GetBoxSize(box);
            ButtonPhysics::SetBoxSize(box, {size.x, size.y, BU::kBoxDepth});
        }
    }
    // The source is made only if a sound is set by now. A clip assigned later, on an object
    // without a source, stays silent in PlaySound.
    const bool sounds = IsLive(pressSound) || IsLive(clickSound) || IsLive(leaveSound);
    if (sounds && !IsLive(GetComponent<TE::AudioSource>()))
    {
        TE::AudioSource* source = GetGameObject()->AddComponent<TE::AudioSource>();
        if (IsLive(source))
            source->SetPlayOnAwake(false);
    }
}

// Names are read only here, so after changing a sprite name or the target sprite this must run
// again for the new look to show.
void pnroButton::ResolveSpriteIndices()
{
    if (!IsLive(targetSprite))
        RaiseNullReference();
    pressedSpriteIndex = BU::LookIndex(targetSprite, pressedSpriteName);
    normalSpriteIndex = BU::LookIndex(targetSprite, normalSpriteName);
    clickedSpriteIndex = BU::LookIndex(targetSprite, clickedSpriteName);
}

void pnroButton::PlaySound(TE::AudioClip* clip)
{
    TE::AudioSource* source = GetComponent<TE::AudioSource>();
    // One-shot playback lets sounds overlap, so a click sound does not cut off the press sound.
    if (IsLive(source) && IsLive(clip))
        TE::AudioSource::PlayOneShotHelper(source, clip, 1.0f);
}

// Looks at this object's collider alone and ignores whatever lies in front of it. A missing
// collider counts as a miss, where PressHits raises.
bool pnroButton::HitsOwnCollider(const TE::Ray& ray, float maxDistance, float* distance)
{
    TE::Component* collider = ButtonPhysics::GetCollider(GetGameObject());
    return collider != nullptr && ButtonPhysics::ColliderRaycast(collider, ray, maxDistance, distance);
}

bool pnroButton::PressHits(const TE::Ray& ray)
{
    TE::Component* collider = ButtonPhysics::GetCollider(GetGameObject());
    if (collider == nullptr)
        RaiseNullReference();
    float distance = 0.0f;
    if (!ButtonPhysics::ColliderRaycast(collider, ray, kPressRayLength, &distance))
        return false;
    // The second cast stops just short of the hit, so it cannot find the button's own surface. For
    // a hit at distance 10 it reaches 9.99: a collider at 9.5 takes the press, one at 9.995 does
    // not. Objects on layer 2 never block.
    return !ButtonPhysics::Raycast(ray, distance - kInFrontMargin, BU::kDefaultRaycastLayers);
}

void pnroButton::PollInput()
{
    // Without 3-D physics nothing can be hit.
    if (busy || !ButtonPhysics::Installed())
        return;
    if (TE::Input::GetMultiTouchEnabled())
    {
        // Touches that did not begin this frame, or that miss, are passed over and the next is
        // tried. The first hit returns, so one frame starts at most one press. If no touch hits,
        // the mouse test below still runs.
        const int32_t count = TE::Input::GetTouchCount();
        for (int32_t i = 0; i < count; ++i)
        {
            TE::Touch touch = TE::Input::GetTouch(i);
            if (touch.m_Phase != TE::TouchPhase::Began)
                continue;
            // The camera is required only once there is a pointer to test, so a button without one
            // raises at the first press and not on every frame.
            if (!IsLive(viewCamera))
                RaiseNullReference();
            if (!PressHits(viewCamera->ScreenPointToRay(TE::Vector3{touch.m_Position.x, touch.m_Position.y, 0.0f})))
                continue;
            StartCoroutine(TrackPress(touch.m_FingerId));
            return;
        }
    }
    if (!TE::Input::GetMouseButtonDown(0))
        return;
    if (!IsLive(viewCamera))
        RaiseNullReference();
    // -1 marks the mouse, since touch finger ids start at 0.
    if (PressHits(viewCamera->ScreenPointToRay(TE::Input::GetMousePosition())))
        StartCoroutine(TrackPress(-1));
}

Tarnix::IEnumerator* pnroButton::TrackPress(int32_t fingerId)
{
    // The newest press is the one tracked: an older one ends at its next step.
    pnroButtonPress* press = pnroButtonPress::New(this, fingerId);
    // Stored before the enumerator reaches StartCoroutine, which runs it at once up to its first
    // yield; the press must already be the active one by then.
    Collector::StoreReference(&activePress, press);
    return press->AsEnumerator();
}

// Only makes the routine with its own state. Nothing moves until a coroutine steps it.
Tarnix::IEnumerator* pnroButton::ScaleTween(TE::Vector3 baseScale, float fromFactor, float toFactor)
{
    return pnroButtonScaleTween::New(this, baseScale, fromFactor, toFactor)->AsEnumerator();
}

Tarnix::IEnumerator* pnroButton::RealTimeWait(float seconds)
{
    return pnroButtonWait::New(seconds)->AsEnumerator();
}

void pnroButton::ShowLook(int32_t index)
{
    if (index != -1 && IsLive(targetSprite))
        targetSprite->set_spriteIndex(index);
}

void pnroButton::Fire(pnroButtonHandler* handler)
{
    if (handler == nullptr)
        return;
    // The one argument is the button itself, so a handler shared by several buttons can tell which
    // one fired. An event without listeners is a null handler and returns above.
    void* arguments[] = {this};
    handler->Invoke(arguments, nullptr);
}

void pnroButton::OnDisable()
{
    // Both values are copied before the fields are cleared, because the tests and the scale reset
    // below still need them.
    pnroButtonPress* press = activePress;
    const bool wasBusy = busy;
    busy = false;
    Collector::StoreReference(&activePress, static_cast<pnroButtonPress*>(nullptr));
    // An idle button is left alone, so disabling it does not overwrite a sprite or scale set from
    // elsewhere.
    if (!wasBusy && press == nullptr)
        return;
    // The press remembers the scale from before it began. If it is cut off with a base of 2 grown
    // to 2.2, this puts back 2; without it the next press would start from the enlarged scale.
    if (press != nullptr && pressedScale != 1.0f)
        GetTransform()->SetLocalScale(press->baseScale);
    ShowLook(normalSpriteIndex);
}

// Each add and remove pair must name the same listener field, or a handler could never be taken
// off again.
void pnroButton::add_Clicked(pnroButtonHandler* handler) { TE::AddEventHandler(clickedListeners, handler); }
void pnroButton::remove_Clicked(pnroButtonHandler* handler) { TE::RemoveEventHandler(clickedListeners, handler); }
void pnroButton::add_WhileHeld(pnroButtonHandler* handler) { TE::AddEventHandler(whileHeldListeners, handler); }
void pnroButton::remove_WhileHeld(pnroButtonHandler* handler) { TE::RemoveEventHandler(whileHeldListeners, handler); }
void pnroButton::add_PressStarted(pnroButtonHandler* handler) { TE::AddEventHandler(pressStartedListeners, handler); }
void pnroButton::remove_PressStarted(pnroButtonHandler* handler) { TE::RemoveEventHandler(pressStartedListeners, handler); }
void pnroButton::add_PressEnded(pnroButtonHandler* handler) { TE::AddEventHandler(pressEndedListeners, handler); }
void pnroButton::remove_PressEnded(pnroButtonHandler* handler) { TE::RemoveEventHandler(pressEndedListeners, handler); }

void RegisterButton(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // Listeners and the active press belong to the running session, so these fields are kept out
    // of serialized data.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    using Self = pnroButton;
    // The handler and press types are registered ahead of the button class, which has fields of
    // both.
    ClassBuilder<pnroButtonHandler>(game, "", "pnroButtonHandler", TypeAttributes::Public | TypeAttributes::Sealed);
    RegisterButtonPress(game);
    ClassBuilder<Self>(game, "", "pnroButton")
        .Field("viewCamera", &Self::viewCamera)
        .Field("pressedSpriteName", &Self::pressedSpriteName)
        .Field("normalSpriteName", &Self::normalSpriteName)
        .Field("clickedSpriteName", &Self::clickedSpriteName)
        .Field("pressedSpriteIndex", &Self::pressedSpriteIndex)
        .Field("normalSpriteIndex", &Self::normalSpriteIndex)
        .Field("clickedSpriteIndex", &Self::clickedSpriteIndex)
        .Field("pressSound", &Self::pressSound)
        .Field("leaveSound", &Self::leaveSound)
        .Field("clickSound", &Self::clickSound)
        .Field("messageTarget", &Self::messageTarget)
        .Field("messageName", &Self::messageName)
        .Field("clickedListeners", &Self::clickedListeners, kRunTime)
        .Field("whileHeldListeners", &Self::whileHeldListeners, kRunTime)
        .Field("pressStartedListeners", &Self::pressStartedListeners, kRunTime)
        .Field("pressEndedListeners", &Self::pressEndedListeners, kRunTime)
        .Field("targetSprite", &Self::targetSprite)
        .Field("busy", &Self::busy)
        .Field("pressedScale", &Self::pressedScale)
        .Field("scaleTweenTime", &Self::scaleTweenTime)
        .Field("clickHoldTime", &Self::clickHoldTime)
        .Field("activePress", &Self::activePress, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("SetUp", &Self::SetUp)
        .Method("ResolveSpriteIndices", &Self::ResolveSpriteIndices)
        .Method("PlaySound", &Self::PlaySound)
        .Method("ClearBusy", &Self::ClearBusy)
        .Method("PollInput", &Self::PollInput)
        .Method("TrackPress", &Self::TrackPress)
        .Method("ScaleTween", &Self::ScaleTween)
        .Method("RealTimeWait", &Self::RealTimeWait)
        .Method("add_Clicked", &Self::add_Clicked, RH::kAccessor)
        .Method("remove_Clicked", &Self::remove_Clicked, RH::kAccessor)
        .Method("add_WhileHeld", &Self::add_WhileHeld, RH::kAccessor)
        .Method("remove_WhileHeld", &Self::remove_WhileHeld, RH::kAccessor)
        .Method("add_PressStarted", &Self::add_PressStarted, RH::kAccessor)
        .Method("remove_PressStarted", &Self::remove_PressStarted, RH::kAccessor)
        .Method("add_PressEnded", &Self::add_PressEnded, RH::kAccessor)
        .Method("remove_PressEnded", &Self::remove_PressEnded, RH::kAccessor)
        .Method("Start", &Self::Start)
        .Method("Update", &Self::Update)
        .Method("OnDisable", &Self::OnDisable);
    RegisterButtonTimers(game);
}
} // namespace Pennaro
