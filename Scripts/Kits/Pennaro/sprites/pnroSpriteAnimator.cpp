/*
 * Drives a sprite from a clock counted in frames, not seconds. The run methods find a clip and
 * meet in StartClip, which sets the active clip, its rate and the Running bit and shows a first
 * frame. From then on Update feeds Advance, which moves the clock, maps it to a frame by wrap
 * kind, swaps the sprite and raises events. Swaps and listeners may destroy the animator or start
 * another clip, so several paths check that it is live, or that its clip is still active, before
 * going on. The shown frame is kept as -1 when no frame counts as shown.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Random.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimation.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"

#include <cmath>
#include <string>

namespace Pennaro
{
using Tarnix::Collector;
using Tarnix::String;

namespace AnimatorParts
{
// Turns a null pointer into a raised null reference error before it is dereferenced, so callers
// can chain with a dot on the result.
template<class T>
T& Required(T* value)
{
    // The check must come first, since dereferencing null is undefined behaviour in C++ and would
    // not reach script code as an error.
    if (value == nullptr)
        RaiseNullReference();
    return *value;
}

// The frame count of a clip whose frames must exist.
int32_t FramesOf(pnroAnimationClip& clip)
{
    return int32_t(Required(clip.frameList).GetLength());
}

// A null clip list and a null entry in it both raise the null reference error, so the result can
// be used without a further check.
pnroAnimationFrame& FrameOf(pnroAnimationClip& clip, int32_t index)
{
    return Required(Required(clip.frameList)[index]);
}

// Remainder with truncation toward zero, as the clock's arithmetic has it; no frames is an
// index error.
int32_t Wrap(int32_t value, int32_t count)
{
    // An integer remainder by zero is undefined in C++, so an empty range has to raise here before
    // the division.
    if (count == 0)
        Tarnix::Array::RaiseIndexOutOfRange();
    // The result has the sign of value: 5 over 4 gives 1, while -1 over 4 gives -1 and not 3.
    return value % count;
}
} // namespace AnimatorParts

namespace AP = AnimatorParts;

void pnroSpriteAnimator::Ctor()
{
    // A rate that is not positive means none has been set; get_ClockSeconds then falls back to the
    // active clip's own rate.
    activeFps = -1.0f;
    // -1 equals no frame index, so the first PlaceFrame is bound to swap the sprite.
    shownFrame = -1;
}

// --- the slots ----------------------------------------------------------------------------------

pnroBaseSprite* pnroSpriteAnimator::get_Sprite()
{
    // A destroyed sprite fails this test as a missing one does, so the search runs again instead
    // of handing out a dead object.
    if (!IsLive(spriteCache))
    {
        pnroBaseSprite* found = GetComponent<pnroBaseSprite>();
        // A component that is found but not live is stored as null, which lets the plain null test
        // below cover both cases.
        Collector::StoreReference(&spriteCache, IsLive(found) ? found : nullptr);
        if (spriteCache == nullptr)
            LogError("pnroSpriteAnimator on '" + Utf8(GetGameObject()->GetName()) + "': no sprite on the object to animate");
    }
    return spriteCache;
}

// Holds no logic of its own, so calling Advance directly with a chosen delta gives the same step.
void pnroSpriteAnimator::Update()
{
    Advance(TE::Time::GetDeltaTime());
}

// PlaceAtTime, PlaceFrame, HaltAndRewind and AttachTo all swap the sprite through this virtual
// method, so an override sees each swap. It raises the null reference error when the object has no
// sprite.
void pnroSpriteAnimator::ApplyFrameSprite(pnroSpriteCollectionData* collection, int32_t index)
{
    AP::Required(get_Sprite()).SetSpriteFrom(collection, index);
}

// --- state --------------------------------------------------------------------------------------

void pnroSpriteAnimator::set_IsPaused(bool paused)
{
    // The Running bit is left alone, so a paused animator still answers as running and goes on
    // from the same clock once the pause ends.
    stateBits = paused ? (stateBits | Paused) : (stateBits & ~Paused);
}

// Compares the clip by identity: a copy with the same name and frames does not count.
bool pnroSpriteAnimator::IsRunning(pnroAnimationClip* clip)
{
    return get_IsRunning() && activeClip == clip;
}

// Compares by name, so a different clip that bears the active clip's name counts as well.
bool pnroSpriteAnimator::IsRunning(String* name)
{
    return get_IsRunning() && activeClip != nullptr && SameText(activeClip->clipName, name);
}

void pnroSpriteAnimator::set_animationLibrary(pnroSpriteAnimation* library)
{
    // Only the library reference changes; an active clip taken from the former library stays
    // active and keeps playing.
    Collector::StoreReference(&animationLibrary, library);
}

pnroAnimationClip* pnroSpriteAnimator::get_StartClip()
{
    return ClipById(startClipIndex);
}

// Null has three sources here: no live library, an id outside its list, or a blank clip.
pnroAnimationClip* pnroSpriteAnimator::ClipById(int32_t id)
{
    return IsLive(animationLibrary) ? animationLibrary->ClipAt(id) : nullptr;
}

pnroAnimationClip* pnroSpriteAnimator::ClipByName(String* name)
{
    return IsLive(animationLibrary) ? animationLibrary->FindClip(name) : nullptr;
}

int32_t pnroSpriteAnimator::IndexOfClipName(String* name)
{
    return IsLive(animationLibrary) ? animationLibrary->IndexOfClipName(name) : -1;
}

// The lookup for callers that must tell the user about a failure. ClipByName is the silent
// counterpart.
pnroAnimationClip* pnroSpriteAnimator::LookUpClipReporting(String* name)
{
    if (!IsLive(animationLibrary))
    {
        LogError("pnroSpriteAnimator on '" + Utf8(GetGameObject()->GetName()) + "': no animation library to play '" + Utf8(name) + "' from");
        return nullptr;
    }
    pnroAnimationClip* clip = animationLibrary->FindClip(name);
    if (clip == nullptr)
        ReportMissingClip(name);
    return clip;
}

pnroAnimationClip* pnroSpriteAnimator::ActiveOrStartClip()
{
    // The start clip becomes active as a side effect but is not set running, which is how
    // ShowFrame can show a frame of it while the animator stays halted.
    if (activeClip == nullptr)
        Collector::StoreReference(&activeClip, get_StartClip());
    return activeClip;
}

// --- playing ------------------------------------------------------------------------------------

void pnroSpriteAnimator::Run()
{
    // With neither an active nor a start clip this passes null, and StartClip reports it.
    Run(ActiveOrStartClip());
}

void pnroSpriteAnimator::Run(String* name)
{
    // A missing clip is reported once; nothing that plays is touched.
    if (pnroAnimationClip* clip = LookUpClipReporting(name))
        Run(clip);
}

void pnroSpriteAnimator::Run(pnroAnimationClip* clip)
{
    StartClip(clip, 0.0f, 0.0f);
}

// A time of 0 on the clip that is already running does not restart it; StartClip then only
// refreshes the rate.
void pnroSpriteAnimator::RunAt(pnroAnimationClip* clip, float seconds)
{
    StartClip(clip, seconds, 0.0f);
}

void pnroSpriteAnimator::RunAt(float seconds)
{
    RunAt(ActiveOrStartClip(), seconds);
}

void pnroSpriteAnimator::RunAt(String* name, float seconds)
{
    // The silent lookup is used because the report follows below, so a missing name and a missing
    // library both end in one error.
    pnroAnimationClip* clip = ClipByName(name);
    if (clip != nullptr)
        RunAt(clip, seconds);
    else
        ReportMissingClip(name);
}

void pnroSpriteAnimator::RunFromFrame(pnroAnimationClip* clip, int32_t frame)
{
    // The extra 0.001 keeps the frame from being lost to rounding when StartClip multiplies by the
    // rate again. Frame 2 at 10 a second gives 0.2001 seconds, then a clock of 2.001, which
    // truncates to 2; a result just under 2 would show frame 1. It also makes the time for frame 0
    // differ from 0, so a running clip restarts.
    RunAt(clip, (float(frame) + 0.001f) / AP::Required(clip).framesPerSecond);
}

void pnroSpriteAnimator::RunFromFrame(int32_t frame)
{
    RunFromFrame(ActiveOrStartClip(), frame);
}

void pnroSpriteAnimator::RunFromFrame(String* name, int32_t frame)
{
    if (pnroAnimationClip* clip = LookUpClipReporting(name))
        RunFromFrame(clip, frame);
}

// Clears Running alone: the active clip, the clock and the pause bit stay, and no completion is
// raised.
void pnroSpriteAnimator::Halt()
{
    stateBits &= ~Running;
}

// Applies the sprite directly, so no frame event is raised and neither the clock nor shownFrame
// moves. The active clip needs at least one frame.
void pnroSpriteAnimator::HaltAndRewind()
{
    if (activeClip != nullptr)
    {
        pnroAnimationFrame& first = AP::FrameOf(*activeClip, 0);
        ApplyFrameSprite(first.frameCollection, first.frameSpriteIndex);
    }
    stateBits &= ~Running;
}

// Handles the special cases first, each with its own return: no clip, the same clip again, a still
// clip, a random clip, and a play-once clip started at its end. What remains is placed at its
// start time and left running.
void pnroSpriteAnimator::StartClip(pnroAnimationClip* clip, float startSeconds, float fpsOverride)
{
    if (clip == nullptr)
    {
        LogError("pnroSpriteAnimator on '" + Utf8(GetGameObject()->GetName()) + "': no clip to play");
        // Listeners are told of a completion even though nothing was started; the clip they
        // receive is the one active before the call, which may be null.
        FinishClip();
        stateBits &= ~Running;
        return;
    }
    // The chosen rate is kept in activeFps and the clip's own field is not written, so an override
    // does not affect others that play the clip.
    const float fps = fpsOverride > 0.0f ? fpsOverride : clip->framesPerSecond;
    // Lets a caller ask for the same clip on every frame without holding it at its first one. A
    // start time other than 0 passes this test and does restart the clip.
    if (startSeconds == 0.0f && get_IsRunning() && activeClip == clip)
    {
        activeFps = fps;
        return;
    }
    // Running and the active clip are set before a frame is shown, so a frame event listener
    // called from PlaceAtTime already sees the new clip as running.
    stateBits |= Running;
    Collector::StoreReference(&activeClip, clip);
    activeFps = fps;
    if (clip->wrapKind == pnroClipWrap::StillFrame || clip->frameList == nullptr)
    {
        PlaceAtTime(clip, 0.0f);
        stateBits &= ~Running;
        return;
    }
    const int32_t count = AP::FramesOf(*clip);
    if (clip->wrapKind == pnroClipWrap::RandomStill || clip->wrapKind == pnroClipWrap::RandomStart)
    {
        // The drawn number is handed over as a clock value, so the random frame also becomes the
        // position from which a RandomStart clip goes on.
        PlaceAtTime(clip, float(TE::Random::RandomRangeInt(0, count)));
        if (clip->wrapKind == pnroClipWrap::RandomStill && IsLive(this))
        {
            // With no frame counted as shown, a later PlaceFrame swaps the sprite even for the
            // index that was drawn.
            shownFrame = -1;
            stateBits &= ~Running;
        }
        return;
    }
    // From here the start is in frames: 0.2 seconds at 10 a second is a clock of 2.
    const float t = fps * startSeconds;
    if (clip->wrapKind == pnroClipWrap::PlayOnce && t >= fps * float(count))
    {
        // The last frame is shown with its event, but FinishClip is not called, so completion
        // listeners hear nothing.
        PlaceAtTime(clip, float(count - 1));
        stateBits &= ~Running;
        return;
    }
    PlaceAtTime(clip, t);
    clipClock = t;
}

// Unlike PlaceFrame it applies the sprite even when the index is the one already shown, and it
// raises just that frame's event, not those of the frames before it. A clock of 5.0 on four frames
// gives index 1.
void pnroSpriteAnimator::PlaceAtTime(pnroAnimationClip* clip, float t)
{
    clipClock = t;
    const int32_t frames = LengthOf(AP::Required(clip).frameList);
    // The remainder is skipped for an empty list, where it would divide by zero; FrameOf then
    // deals with the missing frame.
    const int32_t index = frames == 0 ? int32_t(t) : int32_t(t) % frames;
    pnroAnimationFrame& frame = AP::FrameOf(*clip, index);
    ApplyFrameSprite(frame.frameCollection, frame.frameSpriteIndex);
    // Setting the sprite reaches the engine, which may have destroyed this animator meanwhile.
    if (!IsLive(this))
        return;
    if (frame.raisesEvent)
        RaiseFrameEvent(clip, index);
    shownFrame = index;
}

void pnroSpriteAnimator::PlaceFrame(int32_t i)
{
    // Skips needless sprite swaps, as a clock at 10 frames a second stays on one index over
    // several engine frames.
    if (i == shownFrame)
        return;
    pnroAnimationFrame& frame = AP::FrameOf(AP::Required(activeClip), i);
    ApplyFrameSprite(frame.frameCollection, frame.frameSpriteIndex);
    shownFrame = i;
}

void pnroSpriteAnimator::RaiseFrameEvent(pnroAnimationClip* clip, int32_t frame)
{
    if (pnroFrameEventSignal* handler = onFrameEvent)
    {
        // The invocation takes an array of argument pointers: objects go in as they are, while the
        // integer goes in by its address.
        void* arguments[] = {this, clip, &frame};
        handler->Invoke(arguments, nullptr);
    }
}

// The start is exclusive and the end inclusive: from 1 to 3 in steps of 1 raises 2 and 3, and from
// -1 to 0 raises frame 0. Steps must be 1 or -1 for the loop to meet its end exactly.
void pnroSpriteAnimator::FireFrameEvents(int32_t from, int32_t to, int32_t step)
{
    const auto sign = [](int32_t value) { return value < 0 ? -1 : 1; };
    // Equal ends mean no frame was passed. A step that points away from the end is refused,
    // because the loop would walk off the frame list without meeting it.
    if (to == from || onFrameEvent == nullptr || sign(to - from) != sign(step))
        return;
    // Kept apart from the field so that a listener's change of clip can be noticed after each
    // event.
    pnroAnimationClip* clip = activeClip;
    do
    {
        from += step;
        pnroAnimationFrame& frame = AP::FrameOf(AP::Required(clip), from);
        if (frame.raisesEvent && onFrameEvent != nullptr)
        {
            RaiseFrameEvent(clip, from);
            // A listener may destroy the animator or start another clip: this clip's events stop.
            if (!IsLive(this) || activeClip != clip)
                return;
        }
    } while (from != to);
}

void pnroSpriteAnimator::FinishClip()
{
    // Cleared before the listeners run, so a clip they start sets its own shown frame and is not
    // overwritten afterwards.
    shownFrame = -1;
    if (pnroClipFinishedSignal* handler = onClipFinished)
    {
        void* arguments[] = {this, activeClip};
        handler->Invoke(arguments, nullptr);
    }
}

void pnroSpriteAnimator::Advance(float dt)
{
    // The two sets of bits must add up to Running alone. Running is 1, and a pause on this
    // animator or on all of them makes it 3, so the clock stands still; a halted animator gives 0
    // or 2.
    if ((stateBits | globalStateBits) != Running)
        return;
    pnroAnimationClip& clip = AP::Required(activeClip);
    clipClock += activeFps * dt;
    // Read before PlaceFrame overwrites it, because the events to raise are those between the old
    // frame and the new.
    const int32_t p = shownFrame;
    const int32_t n = AP::FramesOf(clip);
    const int32_t t = int32_t(clipClock);
    switch (clip.wrapKind)
    {
        case pnroClipWrap::Repeat:
        case pnroClipWrap::RandomStart:
        {
            const int32_t f = AP::Wrap(t, n);
            PlaceFrame(f);
            // A smaller index means the loop wrapped. With four frames, going from 2 to 1 raises 3
            // from the first call, then 0 and 1 from the second, which starts at -1 so that frame
            // 0 is included.
            if (f < p)
            {
                FireFrameEvents(p, n - 1, 1);
                // A listener in the first call may have destroyed the animator or started another
                // clip, whose frames must not be reported with this clip's indices.
                if (IsLive(this) && activeClip == &clip)
                    FireFrameEvents(-1, f, 1);
            }
            else
                FireFrameEvents(p, f, 1);
            break;
        }
        case pnroClipWrap::RepeatTail:
        {
            const int32_t s = clip.sectionStart;
            if (t < s)
            {
                PlaceFrame(t);
                FireFrameEvents(p, t, 1);
                break;
            }
            // Only the part from s onward repeats. With five frames and s at 2, clocks 2 to 7 give
            // 2, 3, 4, 2, 3, 4. When s equals the frame count there is no tail, and Wrap raises
            // its index error.
            const int32_t f = s + AP::Wrap(t - s, n - s);
            PlaceFrame(f);
            // The step crossed from the lead-in into the tail, so the rest of the lead-in is
            // reported first and then the tail up to f.
            if (p < s)
            {
                FireFrameEvents(p, s - 1, 1);
                if (IsLive(this) && activeClip == &clip)
                    FireFrameEvents(s - 1, f, 1);
            }
            else if (f >= p)
                FireFrameEvents(p, f, 1);
            else
            {
                FireFrameEvents(p, n - 1, 1);
                // The second part starts just before the section, so frames of the lead-in raise
                // nothing when the tail repeats.
                if (IsLive(this) && activeClip == &clip)
                    FireFrameEvents(s - 1, f, 1);
            }
            break;
        }
        case pnroClipWrap::PlayOnce:
            if (t < n)
            {
                PlaceFrame(t);
                FireFrameEvents(p, t, 1);
            }
            else
            {
                PlaceFrame(n - 1);
                // Cleared before the events go out, so if a listener starts another clip, the
                // Running bit that clip sets is not wiped here.
                stateBits &= ~Running;
                FireFrameEvents(p, n - 1, 1);
                // Completion comes after the last frame's event, and is dropped when that event
                // led to another clip or destroyed the animator.
                if (IsLive(this) && activeClip == &clip)
                    FinishClip();
            }
            break;
        case pnroClipWrap::Bounce:
        {
            int32_t f = 0;
            int32_t direction = 1;
            // A single frame would make the period below 0 and the remainder a division by zero,
            // so it stays on frame 0.
            if (n >= 2)
            {
                // The period leaves out the repeated ends: four frames take 6 steps. Clocks 0 to 3
                // give themselves, 4 gives 2, 5 gives 1, and 6 is frame 0 again.
                f = t % (2 * n - 2);
                if (f >= n)
                {
                    f = 2 * n - f - 2;
                    direction = -1;
                }
            }
            PlaceFrame(f);
            FireFrameEvents(p, f, f >= p ? direction : -1);
            break;
        }
        // StartClip halts the still kinds as soon as their frame is shown, so they have no step of
        // their own here.
        default:
            break;
    }
}

// --- frames shown on demand ---------------------------------------------------------------------

float pnroSpriteAnimator::get_ClockSeconds()
{
    // Dividing by the current rate means a rate change alters the answer without moving the frame:
    // a clock of 2.5 is 0.25 seconds at 10 a second and 0.125 at 20.
    return activeFps > 0.0f ? clipClock / activeFps : clipClock / AP::Required(activeClip).framesPerSecond;
}

void pnroSpriteAnimator::set_activeFps(float fps)
{
    if (activeClip == nullptr)
        return;
    // A value that is not positive restores the clip's own rate. The clock is left alone, so the
    // frame shown does not jump.
    activeFps = fps > 0.0f ? fps : activeClip->framesPerSecond;
}

void pnroSpriteAnimator::ShowFrame(int32_t frame, bool fireEvent)
{
    pnroAnimationClip* clip = ActiveOrStartClip();
    if (clip == nullptr)
        return;
    const int32_t count = AP::FramesOf(*clip);
    const int32_t i = AP::Wrap(frame, count);
    PlaceFrame(i);
    // A range of one step raises exactly the event of frame i, whichever frame was shown before.
    if (fireEvent && frame >= 0 && IsLive(this))
        FireFrameEvents(i - 1, i, 1);
}

// Works from the clock and not from shownFrame, so it still answers after a play-once clip has
// finished and shownFrame is -1. Its mapping must stay in line with the one in Advance.
int32_t pnroSpriteAnimator::get_FrameNow()
{
    pnroAnimationClip& clip = AP::Required(activeClip);
    const int32_t t = int32_t(clipClock);
    const int32_t n = AP::FramesOf(clip);
    const int32_t s = clip.sectionStart;
    switch (clip.wrapKind)
    {
        case pnroClipWrap::Repeat:
        case pnroClipWrap::RandomStart: return AP::Wrap(t, n);
        case pnroClipWrap::RepeatTail: return t < s ? t : s + AP::Wrap(t - s, n - s);
        // The clock of a finished clip may lie past the end, so it is held to the last frame: 6 on
        // three frames gives 2.
        case pnroClipWrap::PlayOnce: return std::min(t, n - 1);
        case pnroClipWrap::Bounce:
        {
            if (n < 2)
                return 0;
            const int32_t r = t % (2 * n - 2);
            return r >= n ? 2 * n - r - 2 : r;
        }
        case pnroClipWrap::StillFrame: return 0;
        default:
            LogError("pnroSpriteAnimator on '" + Utf8(GetGameObject()->GetName()) + "': clip '" + Utf8(clip.clipName) +
                     "' has no frame for its clock (wrap kind " + std::to_string(int32_t(clip.wrapKind)) + ")");
            return AP::Wrap(t, n);
    }
}

// --- class-wide ---------------------------------------------------------------------------------

pnroSpriteAnimator* pnroSpriteAnimator::AttachTo(TE::GameObject* gameObject, pnroSpriteAnimation* library, int32_t clipId)
{
    pnroSpriteAnimation& from = AP::Required(library);
    // Checked before the component is added, so a bad id leaves the object as it was.
    if (clipId < 0 || clipId >= LengthOf(from.clipList))
    {
        ReportBadIndex(clipId);
        return nullptr;
    }
    pnroAnimationClip& clip = AP::Required((*from.clipList)[clipId]);
    pnroSpriteAnimator* animator = AP::Required(gameObject).AddComponent<pnroSpriteAnimator>();
    if (!IsLive(animator))
        return nullptr;
    animator->set_animationLibrary(library);
    pnroAnimationFrame& first = AP::FrameOf(clip, 0);
    // Only the sprite is set: no clip is made active, nothing runs and no event is raised.
    animator->ApplyFrameSprite(first.frameCollection, first.frameSpriteIndex);
    // Setting the sprite may have destroyed the new component, in which case the caller gets null
    // and not a dead object.
    return IsLive(animator) ? animator : nullptr;
}

void pnroSpriteAnimator::ReportMissingClip(String* name)
{
    LogError("pnroSpriteAnimator: no clip named '" + Utf8(name) + "' in the animation library");
}

void pnroSpriteAnimator::ReportBadIndex(int32_t value)
{
    LogError("pnroSpriteAnimator: no clip at index " + std::to_string(value) + " in the animation library");
}

// --- engine messages ----------------------------------------------------------------------------

void pnroSpriteAnimator::Awake()
{
    // The lookup also fills the cache, so later frames need no component search while the sprite
    // lives.
    if (!IsLive(get_Sprite()))
        SetEnabled(false);
}

void pnroSpriteAnimator::Start()
{
    // A start index that gives no clip passes null on, so StartClip logs its error.
    if (playOnStart)
        Run(ClipById(startClipIndex));
}

// Publishes the types, fields and methods to the script runtime by name. The name strings are
// separate from the C++ identifiers, so a rename has to be made in both places.
void RegisterSpriteAnimator(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroSpriteAnimator;
    // Marks the playing state as not serialized; the library, the start index and the
    // play-on-start flag go without it and are stored with the component.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    // Used for the three methods that are virtual in C++, so the runtime treats them as
    // overridable too.
    const uint16_t kSlot = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint32_t kSealed = TypeAttributes::Public | TypeAttributes::Sealed;
    ClassBuilder<pnroClipFinishedSignal>(game, "", "pnroClipFinishedSignal", kSealed);
    ClassBuilder<pnroFrameEventSignal>(game, "", "pnroFrameEventSignal", kSealed);
    ClassBuilder<Self>(game, "", "pnroSpriteAnimator")
        .Field("animationLibrary", &Self::animationLibrary)
        .Field("startClipIndex", &Self::startClipIndex)
        .Field("playOnStart", &Self::playOnStart)
        .Field("activeClip", &Self::activeClip, kRunTime)
        .Field("clipClock", &Self::clipClock, kRunTime)
        .Field("activeFps", &Self::activeFps, kRunTime)
        .Field("shownFrame", &Self::shownFrame, kRunTime)
        .Field("onClipFinished", &Self::onClipFinished, kRunTime)
        .Field("onFrameEvent", &Self::onFrameEvent, kRunTime)
        .Field("stateBits", &Self::stateBits, kRunTime)
        .Field("spriteCache", &Self::spriteCache, kRunTime)
        .StaticField("globalStateBits", &Self::globalStateBits, RH::kPrivateStatic)
        .Constructor<&Self::Ctor>()
        .Method("get_Sprite", &Self::get_Sprite, static_cast<uint16_t>(kSlot | RH::kAccessor))
        .Method("Update", &Self::Update, kSlot)
        .Method("ApplyFrameSprite", &Self::ApplyFrameSprite, kSlot)
        .Method("get_AllPaused", &Self::get_AllPaused, RH::kAccessor)
        .Method("set_AllPaused", &Self::set_AllPaused, RH::kAccessor)
        .Method("get_IsPaused", &Self::get_IsPaused, RH::kAccessor)
        .Method("set_IsPaused", &Self::set_IsPaused, RH::kAccessor)
        .Method("Suspend", &Self::Suspend)
        .Method("Continue", &Self::Continue)
        .Method("get_IsRunning", &Self::get_IsRunning, RH::kAccessor)
        .Method("IsRunning", RH::Member<Self, bool(pnroAnimationClip*)>(&Self::IsRunning))
        .Method("IsRunning", RH::Member<Self, bool(String*)>(&Self::IsRunning))
        .Method("get_animationLibrary", &Self::get_animationLibrary, RH::kAccessor)
        .Method("set_animationLibrary", &Self::set_animationLibrary, RH::kAccessor)
        .Method("get_startClipIndex", &Self::get_startClipIndex, RH::kAccessor)
        .Method("set_startClipIndex", &Self::set_startClipIndex, RH::kAccessor)
        .Method("get_activeClip", &Self::get_activeClip, RH::kAccessor)
        .Method("get_StartClip", &Self::get_StartClip, RH::kAccessor)
        .Method("ClipById", &Self::ClipById)
        .Method("ClipByName", &Self::ClipByName)
        .Method("IndexOfClipName", &Self::IndexOfClipName)
        .Method("LookUpClipReporting", &Self::LookUpClipReporting)
        .Method("Run", RH::Member<Self, void()>(&Self::Run))
        .Method("Run", RH::Member<Self, void(String*)>(&Self::Run))
        .Method("Run", RH::Member<Self, void(pnroAnimationClip*)>(&Self::Run))
        .Method("RunAt", RH::Member<Self, void(pnroAnimationClip*, float)>(&Self::RunAt))
        .Method("RunAt", RH::Member<Self, void(float)>(&Self::RunAt))
        .Method("RunAt", RH::Member<Self, void(String*, float)>(&Self::RunAt))
        .Method("RunFromFrame", RH::Member<Self, void(pnroAnimationClip*, int32_t)>(&Self::RunFromFrame))
        .Method("RunFromFrame", RH::Member<Self, void(int32_t)>(&Self::RunFromFrame))
        .Method("RunFromFrame", RH::Member<Self, void(String*, int32_t)>(&Self::RunFromFrame))
        .Method("StartClip", &Self::StartClip)
        .Method("Halt", &Self::Halt)
        .Method("HaltAndRewind", &Self::HaltAndRewind)
        .Method("get_ClockSeconds", &Self::get_ClockSeconds, RH::kAccessor)
        .Method("get_activeFps", &Self::get_activeFps, RH::kAccessor)
        .Method("set_activeFps", &Self::set_activeFps, RH::kAccessor)
        .Method("ShowFrame", RH::Member<Self, void(int32_t)>(&Self::ShowFrame))
        .Method("ShowFrame", RH::Member<Self, void(int32_t, bool)>(&Self::ShowFrame))
        .Method("get_FrameNow", &Self::get_FrameNow, RH::kAccessor)
        .Method("AttachTo", &Self::AttachTo)
        .Method("ReportMissingClip", &Self::ReportMissingClip)
        .Method("ReportBadIndex", &Self::ReportBadIndex)
        .Method("get_ZeroValue", &Self::get_ZeroValue, RH::kAccessor)
        .Method("Advance", &Self::Advance)
        .Method("Awake", &Self::Awake)
        .Method("Start", &Self::Start);
}
} // namespace Pennaro
