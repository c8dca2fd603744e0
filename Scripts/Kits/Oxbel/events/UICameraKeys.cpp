// The event camera's keys and controller: submit keys press the controller's focus, the
// navigation axes send arrow keys, the pan axes movement, and every other key pressed this frame
// is reported. Keys and axes are read only through the replaceable hooks.
#include "Scripts/Kits/Oxbel/events/UICamera.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/events/EventTexts.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

namespace Oxbel
{
using EventTexts::MessageName;
using Tarnix::Collector;

namespace
{
// Turns key and axis readings into events for the controller's pointer record.
// ProcessKeysAndController makes that record the current pointer, runs a submit through
// ProcessPointer, then navigation, panning and the report of pressed keys, and clears
// currentPointer at both of its exits. Navigation must come before the key report, which skips the
// key that navigation has just sent. Handlers run between the steps and may destroy the camera,
// hence the repeated IsLive(this) tests. The current key and the axis timer are static, so event
// cameras share them.
constexpr int32_t kKeypadEnter = 271;

bool HasText(Tarnix::String* text)
{
    return text != nullptr && text->GetLength() > 0;
}
} // namespace

// ---- Hooks ----

bool UICamera::DefaultGetKeyDown(int32_t key)
{
    // While controllerInputBlocked is set, 330 and above read false without asking the engine; 329
    // and below are still read.
    return !(key >= 330 && controllerInputBlocked) && TE::Input::GetKeyDown(TE::KeyCode(key));
}

bool UICamera::DefaultGetKeyUp(int32_t key)
{
    return !(key >= 330 && controllerInputBlocked) && TE::Input::GetKeyUp(TE::KeyCode(key));
}

bool UICamera::DefaultGetKey(int32_t key)
{
    return !(key >= 330 && controllerInputBlocked) && TE::Input::GetKey(TE::KeyCode(key));
}

// There is no key range to go by here, so controllerInputBlocked zeroes whatever axis is asked
// for.
float UICamera::DefaultGetAxis(Tarnix::String* name)
{
    // An axis the input settings do not define reads 0, as does a missing name.
    return controllerInputBlocked || !HasText(name) ? 0.0f : TE::Input::GetAxis(name);
}

bool UICamera::KeyDown(int32_t key)
{
    return GetKeyDown != nullptr && GetKeyDown->Invoke(key);
}

bool UICamera::KeyUp(int32_t key)
{
    return GetKeyUp != nullptr && GetKeyUp->Invoke(key);
}

bool UICamera::KeyHeld(int32_t key)
{
    return GetKey != nullptr && GetKey->Invoke(key);
}

float UICamera::Axis(Tarnix::String* name)
{
    if (GetAxis == nullptr || !HasText(name))
        return 0.0f;
    const float value = GetAxis->Invoke(name);
    // NaN is the one value unequal to itself; let through, it would pass the pan step's nonzero
    // test and be sent on as movement.
    return value == value ? value : 0.0f;
}

// ---- Directions ----

int32_t UICamera::GetDirection(int32_t upKey, int32_t downKey)
{
    // Up is tested first and wins when both keys went down in the same frame.
    if (KeyDown(upKey))
    {
        SetCurrentKey(upKey);
        return 1;
    }
    if (KeyDown(downKey))
    {
        SetCurrentKey(downKey);
        return -1;
    }
    return 0;
}

int32_t UICamera::GetDirection(int32_t upKeyA, int32_t upKeyB, int32_t downKeyA, int32_t downKeyB)
{
    for (int32_t key : {upKeyA, upKeyB})
        if (KeyDown(key))
        {
            SetCurrentKey(key);
            return 1;
        }
    for (int32_t key : {downKeyA, downKeyB})
        if (KeyDown(key))
        {
            SetCurrentKey(key);
            return -1;
        }
    return 0;
}

int32_t UICamera::GetDirection(Tarnix::String* axis)
{
    const float now = UnscaledClock::GetTime();
    // One timer serves both navigation axes: a step at 10.0 closes this function until the clock
    // is past 10.25, about four steps a second for a held stick.
    if (!(now > nextAxisTime) || !HasText(axis))
        return 0;
    const float value = Axis(axis);
    // The limits are exclusive: 0.75 gives 0 and leaves the timer alone, 0.8 gives 1 and starts
    // it.
    const int32_t direction = value > 0.75f ? 1 : (value < -0.75f ? -1 : 0);
    if (direction != 0)
    {
        SetCurrentKey(330);
        nextAxisTime = now + 0.25f;
    }
    return direction;
}

// ---- One frame ----

void UICamera::ProcessKeysAndController()
{
    currentPointerID = -100;
    PointerState* pointer = controllerPointer;
    Collector::StoreReference(&currentPointer, pointer);

    // Keypad enter standing in for Return reports Return, in the any-key pass too: reported as
    // itself it would leave the controller scheme between its press and its release.
    bool keypadSubmits = false;
    // Run once for presses and once for releases. A submit key of 0 counts as unset, and keypad
    // enter is tried only when one of the two keys is 13.
    auto submit = [this, &keypadSubmits](bool (*test)(int32_t)) {
        if (submitKeyA != 0 && test(submitKeyA))
        {
            SetCurrentKey(submitKeyA);
            return true;
        }
        if (submitKeyB != 0 && test(submitKeyB))
        {
            SetCurrentKey(submitKeyB);
            return true;
        }
        if ((submitKeyA == 13 || submitKeyB == 13) && test(kKeypadEnter))
        {
            keypadSubmits = true;
            SetCurrentKey(submitKeyA);
            return true;
        }
        return false;
    };
    const bool submitDown = submit(&KeyDown);
    const bool submitUp = submit(&KeyUp);
    if (submitDown)
        pointer->pressTime = UnscaledClock::GetTime();
    if ((submitDown || submitUp) && GetCurrentScheme() == InputScheme::Controller)
    {
        // Finding the focus may raise hover events, whose handlers can touch the shared state, so
        // currentPointer is set again before ProcessPointer, which takes no pointer argument.
        Collector::StoreReference(&pointer->currentObject, GetControllerFocus());
        Collector::StoreReference(&currentPointer, pointer);
        ProcessPointer(submitDown, submitUp);
        Collector::StoreReference(&pointer->previousObject, pointer->currentObject);
    }
    // From here on, a handler that ended this camera ends its pass.
    if (!IsLive(this))
    {
        // A null currentPointer is how BorrowController knows that no pointer is being processed,
        // so it must not stay set on this early exit.
        Collector::StoreReference(&currentPointer, static_cast<PointerState*>(nullptr));
        return;
    }

    int32_t lastNavigationKey = 0;
    if (controllerEnabled && !controllerInputBlocked)
    {
        Collector::StoreReference(&currentPointer, pointer);
        // Replaces a dead or inactive current object, so that the key report below has a target
        // even when no axis moved.
        if (!GetControllerSuspended() && GetCurrentScheme() == InputScheme::Controller &&
            !(IsLive(pointer->currentObject) && pointer->currentObject->GetActiveInHierarchy()))
            Collector::StoreReference(&pointer->currentObject, GetControllerFocus());

        auto navigate = [&](Tarnix::String* axis, int32_t upKey, int32_t downKey) {
            if (!HasText(axis))
                return;
            const int32_t direction = GetDirection(axis);
            if (direction == 0)
                return;
            HideTooltip();
            // The scheme must change before the focus is fetched: GetControllerFocus picks a new
            // object only under the controller scheme.
            SetCurrentScheme(InputScheme::Controller);
            TE::GameObject* focus = GetControllerFocus();
            Collector::StoreReference(&pointer->currentObject, focus);
            if (IsLive(focus))
            {
                const int32_t key = direction > 0 ? upKey : downKey;
                if (onNavigate != nullptr)
                    onNavigate->Invoke(focus, key);
                Notify(focus, MessageName(EventTexts::kOnNavigate), Tarnix::Box(TE::KeyCode(key)));
                lastNavigationKey = key;
            }
            else
                lastNavigationKey = 0;
        };
        // On a diagonal push the vertical axis takes the step, and the timer it starts holds the
        // horizontal one back.
        navigate(navigateYAxis, 273, 274);
        if (IsLive(this))
            navigate(navigateXAxis, 275, 276);

        const float x = IsLive(this) ? Axis(panXAxis) : 0.0f;
        const float y = IsLive(this) ? Axis(panYAxis) : 0.0f;
        if (x != 0.0f || y != 0.0f)
        {
            HideTooltip();
            SetCurrentScheme(InputScheme::Controller);
            TE::GameObject* focus = GetControllerFocus();
            Collector::StoreReference(&pointer->currentObject, focus);
            if (IsLive(focus))
            {
                // Panning has no threshold or timer, so it is scaled by frame time: an axis at 0.5
                // over a 0.02 second frame sends 0.01.
                const float dt = TE::Time::GetUnscaledDeltaTime();
                const TE::Vector2 value{x * dt, y * dt};
                if (onPan != nullptr)
                    onPan->Invoke(focus, value);
                Notify(focus, MessageName(EventTexts::kOnPan), Tarnix::Box(value));
            }
        }
    }

    const bool anyKey = GetAnyKeyDown != nullptr ? GetAnyKeyDown->Invoke() : TE::Input::GetAnyKeyDown();
    OxbelTools::StaticClass()->EnsureInitialized();
    Tarnix::ArrayOf<int32_t>* keys = OxbelTools::keys;
    if (anyKey && keys != nullptr)
    {
        for (int32_t i = 0; i < keys->GetLength() && IsLive(this); ++i)
        {
            const int32_t k = (*keys)[i];
            if (k == lastNavigationKey || !KeyDown(k))
                continue;
            if (k <= 322 && !keyboardEnabled)
                continue;
            // KeyDown may go to a replaced hook that ignores controllerInputBlocked, so the block
            // is applied again. With the controller disabled, keys above 329 are dropped
            // altogether.
            if (controllerEnabled ? (k >= 330 && controllerInputBlocked) : k > 329)
                continue;
            if (k >= 323 && k <= 329 && !mouseEnabled)
                continue;
            // Only the current key is mapped to the submit key; the hook and the message still get
            // k, 271 for keypad enter.
            SetCurrentKey(k == kKeypadEnter && keypadSubmits ? submitKeyA : k);
            // Read again for each key, so a handler that moves the focus redirects the keys after
            // it. It may be null: the hook is still called, while Notify drops the message.
            TE::GameObject* target = pointer->currentObject;
            if (onKey != nullptr)
                onKey->Invoke(target, k);
            Notify(target, MessageName(EventTexts::kOnKey), Tarnix::Box(TE::KeyCode(k)));
        }
    }
    Collector::StoreReference(&currentPointer, static_cast<PointerState*>(nullptr));
}
} // namespace Oxbel
