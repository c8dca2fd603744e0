/*
 * Turns polled buttons and on-screen button events into one-cell moves and turns, all sent through
 * CallControl to the control that Awake caches. Update serves the polled buttons with a single
 * timer shared by all five. The on-screen buttons go through Press and Release, which keep one
 * held flag per direction and start or stop a CapsuleRepeatRoutine by method name. A move can
 * destroy the input object, so both paths test that it is alive before they touch it again.
 */
#include "Scripts/Game/Screens/CapsuleInput.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/ClassOf.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Game/Board/CapsuleController.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"
#include "Scripts/Game/Shell/SoundManager.h"

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
constexpr float kRepeatDelay = 0.25f;
constexpr char kLeftRepeat[] = "LeftRepeat";
constexpr char kRightRepeat[] = "RightRepeat";
constexpr char kDownRepeat[] = "DownRepeat";

// The values index kRepeatIntervals, so the order here and the order of the intervals must stay
// the same.
enum RepeatKind : int32_t
{
    kRepeatLeft,
    kRepeatRight,
    kRepeatDown
};

constexpr float kRepeatIntervals[] = {0.2f, 0.2f, 0.1f};

// An on-screen button's repeat: wait its interval, move and sound, forever (until stopped).
class CapsuleRepeatRoutine : public TaskRoutine
{
    TARNIX_CLASS(CapsuleRepeatRoutine, TaskRoutine)
public:
    // The first call only starts the wait, because Press has already made the first move. Each
    // later call finds state 1, moves, sounds and waits again, so a down press moves at 0 s and
    // then about 0.1 s after each step.
    bool MoveNext()
    {
        if (state == 1)
        {
            // The input may have been destroyed during the wait; the routine then ends without
            // moving.
            if (!TE::Object::op_Implicit(owner))
                return Finish();
            if (kind == kRepeatDown)
                owner->MoveDown(-1);
            else
                owner->MoveSideways(kind == kRepeatLeft ? -1 : 1);
            SoundShortcuts::PlayCueB();
        }
        state = 1;
        return WaitSeconds(kRepeatIntervals[kind]);
    }

    CapsuleInput* owner;
    int32_t kind;
};

Tarnix::IEnumerator* NewRepeat(CapsuleInput* owner, int32_t kind)
{
    auto* routine = static_cast<CapsuleRepeatRoutine*>(CapsuleRepeatRoutine::StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&routine->owner, owner);
    routine->kind = kind;
    return routine->AsEnumerator();
}

bool Held(const char* button)
{
    return TE::Input::GetButton(Tarnix::String::New(button));
}

// True when at least one of the five buttons went up in this frame, whichever it was, since they
// share one timer.
bool AnyReleased()
{
    for (const char* button : GameNames::kCapsuleButtons)
        if (TE::Input::GetButtonUp(Tarnix::String::New(button)))
            return true;
    return false;
}

// Finds the one-argument operation by name on the interface and invokes it on the control's
// object. The name must match the interface's spelling, and the argument is passed as a pointer to
// the local value.
void CallControl(Tarnix::Object* control, const char* operation, int32_t value)
{
    if (control == nullptr)
        return;
    const Tarnix::Method* method = ICapsuleControl::StaticClass()->FindOwnMethod(operation, 1);
    void* arguments[] = {&value};
    Tarnix::Invoke(method, control, arguments, nullptr);
}
} // namespace

void CapsuleInput::Ctor()
{
    repeatDelay = kRepeatDelay;
}

void CapsuleInput::Awake()
{
    // Looked up by interface, so whichever component implements it serves as the control. The
    // result is kept, and null makes Update and the moves do nothing.
    Tarnix::Collector::StoreReference(&control, static_cast<Tarnix::Object*>(GetComponentThroughSlot(ICapsuleControl::StaticClass())));
}

void CapsuleInput::Rotate(int32_t direction) { CallControl(control, "Rotate", direction); }
void CapsuleInput::MoveSideways(int32_t dx) { CallControl(control, "MoveSideways", dx); }
void CapsuleInput::MoveDown(int32_t dy) { CallControl(control, "MoveDown", dy); }

void CapsuleInput::Update()
{
    if (control == nullptr)
        return;
    // At 1/30 s a frame, a move in frame 0 sets 0.25; seven frames later about 0.017 is left, so
    // the next move falls in frame 8.
    repeatTimer -= TE::Time::GetDeltaTime();
    if (!AnyReleased() && repeatTimer > 0.0f)
        return;
    // Clearing the rest matters after a release with nothing held: a press one frame later then
    // acts at once instead of waiting out the old delay.
    repeatTimer = 0.0f;
    // Each move may destroy this object: stop once it is gone.
    if (Held(GameNames::kButtonLeft))
    {
        MoveSideways(-1);
        repeatTimer = repeatDelay;
    }
    else if (Held(GameNames::kButtonRight))
    {
        MoveSideways(1);
        repeatTimer = repeatDelay;
    }
    if (!TE::Object::op_Implicit(this))
        return;
    if (Held(GameNames::kButtonDown))
    {
        MoveDown(-1);
        repeatTimer = repeatDelay;
    }
    if (!TE::Object::op_Implicit(this))
        return;
    if (Held(GameNames::kButtonRotateCounterClockwise))
    {
        Rotate(-1);
        repeatTimer = repeatDelay;
    }
    else if (Held(GameNames::kButtonRotateClockwise))
    {
        Rotate(1);
        repeatTimer = repeatDelay;
    }
}

namespace
{
// The sound and the move happen on every press, but the coroutine starts only if the flag was not
// yet set, so a second press without a release adds a move and no second repeat.
void Press(CapsuleInput* input, bool CapsuleInput::*held, const char* routine, int32_t kind)
{
    SoundShortcuts::PlayCueB();
    if (kind == kRepeatDown)
        input->MoveDown(-1);
    else
        input->MoveSideways(kind == kRepeatLeft ? -1 : 1);
    // The alive test comes first, because the move just made may have destroyed the input whose
    // flag is read next.
    if (!TE::Object::op_Implicit(input) || input->*held)
        return;
    input->*held = true;
    input->StartCoroutine(Tarnix::String::New(routine));
}

void Release(CapsuleInput* input, bool CapsuleInput::*held, const char* routine)
{
    input->*held = false;
    // Stopping by name works only with the same name that Press gave to StartCoroutine, hence the
    // shared constants.
    input->StopCoroutine(Tarnix::String::New(routine));
}
} // namespace

void CapsuleInput::LeftPress() { Press(this, &CapsuleInput::leftHeld, kLeftRepeat, kRepeatLeft); }
void CapsuleInput::LeftRelease() { Release(this, &CapsuleInput::leftHeld, kLeftRepeat); }
void CapsuleInput::RightPress() { Press(this, &CapsuleInput::rightHeld, kRightRepeat, kRepeatRight); }
void CapsuleInput::RightRelease() { Release(this, &CapsuleInput::rightHeld, kRightRepeat); }
void CapsuleInput::DownPress() { Press(this, &CapsuleInput::downHeld, kDownRepeat, kRepeatDown); }
void CapsuleInput::DownRelease() { Release(this, &CapsuleInput::downHeld, kDownRepeat); }

// One press is one clockwise turn; rotation has no held flag and no repeat.
void CapsuleInput::RotatePress()
{
    SoundShortcuts::PlayCueB2();
    Rotate(1);
}

Tarnix::IEnumerator* CapsuleInput::LeftRepeat() { return NewRepeat(this, kRepeatLeft); }
Tarnix::IEnumerator* CapsuleInput::RightRepeat() { return NewRepeat(this, kRepeatRight); }
Tarnix::IEnumerator* CapsuleInput::DownRepeat() { return NewRepeat(this, kRepeatDown); }

void RegisterCapsuleInput(Tarnix::Image* game)
{
    using namespace Tarnix;
    using Self = CapsuleInput;
    constexpr auto kPrivate = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // The three repeat methods are registered under the constants that Press passes to
    // StartCoroutine, which finds them by name. The control is declared with its interface type,
    // since its C++ field is a plain object pointer.
    ClassBuilder<Self>(game, GameNames::kNamespace, "CapsuleInput")
        .Field("repeatDelay", &Self::repeatDelay)
        .Field("repeatTimer", &Self::repeatTimer, kPrivate)
        .FieldAs("control", &Self::control, GetClassType(ICapsuleControl::StaticClass()), kPrivate)
        .Field("leftHeld", &Self::leftHeld, kPrivate)
        .Field("rightHeld", &Self::rightHeld, kPrivate)
        .Field("downHeld", &Self::downHeld, kPrivate)
        .Constructor<&Self::Ctor>()
        .Method("Awake", &Self::Awake, MethodAttributes::Private)
        .Method("Update", &Self::Update, MethodAttributes::Private)
        .Method("LeftPress", &Self::LeftPress)
        .Method("LeftRelease", &Self::LeftRelease)
        .Method("RightPress", &Self::RightPress)
        .Method("RightRelease", &Self::RightRelease)
        .Method("DownPress", &Self::DownPress)
        .Method("DownRelease", &Self::DownRelease)
        .Method("RotatePress", &Self::RotatePress)
        .Method(kLeftRepeat, &Self::LeftRepeat, MethodAttributes::Private)
        .Method(kRightRepeat, &Self::RightRepeat, MethodAttributes::Private)
        .Method(kDownRepeat, &Self::DownRepeat, MethodAttributes::Private);
    ClassBuilder<CapsuleRepeatRoutine>(game, GameNames::kNamespace, "CapsuleRepeatRoutine", TypeAttributes::NotPublic)
        .Field("owner", &CapsuleRepeatRoutine::owner, FieldAttributes::Private)
        .Field("kind", &CapsuleRepeatRoutine::kind, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &CapsuleRepeatRoutine::MoveNext);
}
} // namespace Game
