/*
 * Passes the older animated sprite's calls on to a pnroSpriteAnimator on the same object and turns
 * that animator's two callbacks back into the older delegate forms. Instance calls go through
 * Animator(), which finds or adds the animator on demand and raises when none is left alive.
 * HookAnimator puts delegates bound to this wrapper into the animator's slots; when the animator
 * reports, the handlers build the older argument lists and invoke the wrapper's own delegates. The
 * binding looks methods up by registered name, so RegisterAnimatedSprite has to have run before
 * HookAnimator.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroAnimatedSprite.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimation.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteForms.h"

namespace Pennaro
{
using Tarnix::Collector;
using Tarnix::String;

namespace AnimatedSpriteParts
{
// The handler is found by registered name and parameter count, not by member pointer, so the
// compiler can't catch a mismatch: a renamed or re-parametered handler needs its string and count
// changed in HookAnimator and its name in RegisterAnimatedSprite.
template<class Signal>
Signal* Bound(pnroAnimatedSprite* wrapper, const char* method, int parameters)
{
    // The cast holds because the delegate is created from Signal's own class.
    return static_cast<Signal*>(
        Tarnix::Delegate::Create(Signal::StaticClass(), wrapper, pnroAnimatedSprite::StaticClass()->FindOwnMethod(method, parameters)));
}

// Turns a null into a script NullReferenceException instead of a native null dereference. It tests
// the pointer only and doesn't ask IsLive, so a destroyed object that is still referenced passes.
template<class T>
T& Required(T* value)
{
    if (value == nullptr)
        RaiseNullReference();
    return *value;
}
} // namespace AnimatedSpriteParts

namespace AS = AnimatedSpriteParts;

// Tries the remembered animator, then one already on the object, then adds one. It can return with
// animatorRef still null or dead, so callers have to test it afterwards.
void pnroAnimatedSprite::EnsureAnimator()
{
    // A liveness test, not a null test: a destroyed animator leaves a non-null reference behind
    // and has to be replaced.
    if (IsLive(animatorRef))
        return;
    pnroSpriteAnimator* found = GetComponent<pnroSpriteAnimator>();
    if (IsLive(found))
    {
        Collector::StoreReference(&animatorRef, found);
        return;
    }
    // The older fields are handed over only after this call, so an Awake that runs inside it
    // doesn't see them yet.
    pnroSpriteAnimator* added = GetGameObject()->AddComponent<pnroSpriteAnimator>();
    // The animator's Awake is a call out.
    if (!IsLive(this) || !IsLive(added))
        return;
    // Stored before the setters run, so a call that comes back into this wrapper from them finds
    // this animator and doesn't add a second one.
    Collector::StoreReference(&animatorRef, added);
    added->set_animationLibrary(legacyLibrary);
    // Passed on without a range check. An index outside the library shows up later as a missing
    // start clip.
    added->set_startClipIndex(legacyClipIndex);
    added->playOnStart = legacyPlayOnStart;
}

pnroSpriteAnimator& pnroAnimatedSprite::Animator()
{
    EnsureAnimator();
    // EnsureAnimator returns nothing and may have given up early, so the result is tested again
    // before it is dereferenced.
    if (!IsLive(animatorRef))
        RaiseNullReference();
    return *animatorRef;
}

// Unlike Animator(), this doesn't raise: when the add failed, the caller gets the null or dead
// reference and has to test it.
pnroSpriteAnimator* pnroAnimatedSprite::get_animator()
{
    EnsureAnimator();
    return animatorRef;
}

// --- forwarding ---------------------------------------------------------------------------------

pnroSpriteAnimation* pnroAnimatedSprite::get_library() { return Animator().get_animationLibrary(); }
// Changes the animator only; legacyLibrary keeps its value. If that animator is destroyed, the one
// added in its place starts from legacyLibrary again.
void pnroAnimatedSprite::set_library(pnroSpriteAnimation* library) { Animator().set_animationLibrary(library); }
int32_t pnroAnimatedSprite::get_startClipIndex() { return Animator().get_startClipIndex(); }
// Like set_library, this leaves the older field alone: with legacyClipIndex 1 and 3 set here, a
// replacement animator would start from 1.
void pnroAnimatedSprite::set_startClipIndex(int32_t index) { Animator().set_startClipIndex(index); }
// Static state of the animator class, so these two need no animator and add none.
bool pnroAnimatedSprite::get_AllPaused() { return pnroSpriteAnimator::get_AllPaused(); }
void pnroAnimatedSprite::set_AllPaused(bool paused) { pnroSpriteAnimator::set_AllPaused(paused); }
bool pnroAnimatedSprite::get_IsPaused() { return Animator().get_IsPaused(); }
void pnroAnimatedSprite::set_IsPaused(bool paused) { Animator().set_IsPaused(paused); }

// Without a start clip nothing runs and nothing is reported, for example index 5 in a library of
// one clip. The animator is still added by the call.
void pnroAnimatedSprite::Run()
{
    pnroSpriteAnimator& animator = Animator();
    if (pnroAnimationClip* start = animator.get_StartClip())
        animator.Run(start);
}

void pnroAnimatedSprite::RunAt(float seconds)
{
    pnroSpriteAnimator& animator = Animator();
    if (pnroAnimationClip* start = animator.get_StartClip())
        animator.RunAt(start, seconds);
}

void pnroAnimatedSprite::RunFromFrame(int32_t frame)
{
    pnroSpriteAnimator& animator = Animator();
    if (pnroAnimationClip* start = animator.get_StartClip())
        animator.RunFromFrame(start, frame);
}

// The forms that name or pass a clip don't look at the start clip; a name is resolved by the
// animator in its own library.
void pnroAnimatedSprite::Run(String* name) { Animator().Run(name); }
void pnroAnimatedSprite::RunFromFrame(String* name, int32_t frame) { Animator().RunFromFrame(name, frame); }
void pnroAnimatedSprite::RunAt(String* name, float seconds) { Animator().RunAt(name, seconds); }
void pnroAnimatedSprite::RunAt(pnroAnimationClip* clip, float seconds) { Animator().RunAt(clip, seconds); }
void pnroAnimatedSprite::StartClip(pnroAnimationClip* clip, float seconds, float fps) { Animator().StartClip(clip, seconds, fps); }
pnroAnimationClip* pnroAnimatedSprite::get_activeClip() { return Animator().get_activeClip(); }
float pnroAnimatedSprite::get_ClockSeconds() { return Animator().get_ClockSeconds(); }
float pnroAnimatedSprite::get_activeFps() { return Animator().get_activeFps(); }
void pnroAnimatedSprite::set_activeFps(float fps) { Animator().set_activeFps(fps); }
void pnroAnimatedSprite::Halt() { Animator().Halt(); }
void pnroAnimatedSprite::HaltAndRewind() { Animator().HaltAndRewind(); }
bool pnroAnimatedSprite::get_IsRunning() { return Animator().get_IsRunning(); }
bool pnroAnimatedSprite::IsRunning(String* name) { return Animator().IsRunning(name); }
bool pnroAnimatedSprite::IsRunning(pnroAnimationClip* clip) { return Animator().IsRunning(clip); }
int32_t pnroAnimatedSprite::IndexOfClipName(String* name) { return Animator().IndexOfClipName(name); }
pnroAnimationClip* pnroAnimatedSprite::ClipByName(String* name) { return Animator().ClipByName(name); }
void pnroAnimatedSprite::Suspend() { Animator().Suspend(); }
void pnroAnimatedSprite::Continue() { Animator().Continue(); }
void pnroAnimatedSprite::ShowFrame(int32_t frame) { Animator().ShowFrame(frame); }
void pnroAnimatedSprite::ShowFrame(int32_t frame, bool fireEvent) { Animator().ShowFrame(frame, fireEvent); }
void pnroAnimatedSprite::Advance(float deltaTime) { Animator().Advance(deltaTime); }

// --- the older callbacks ------------------------------------------------------------------------

void pnroAnimatedSprite::HookAnimator()
{
    // Both slots are overwritten, not combined with what they held, so other listeners are dropped
    // and hooking twice still gives one call per event.
    pnroSpriteAnimator& animator = Animator();
    Collector::StoreReference(&animator.onClipFinished, AS::Bound<pnroClipFinishedSignal>(this, "OnAnimatorClipFinished", 2));
    Collector::StoreReference(&animator.onFrameEvent, AS::Bound<pnroFrameEventSignal>(this, "OnAnimatorFrameEvent", 3));
}

// Clears the slots whoever filled them, not just this wrapper's delegates. As it goes through
// Animator(), it adds an animator when the object has none.
void pnroAnimatedSprite::UnhookAnimator()
{
    pnroSpriteAnimator& animator = Animator();
    Collector::StoreReference(&animator.onClipFinished, static_cast<pnroClipFinishedSignal*>(nullptr));
    Collector::StoreReference(&animator.onFrameEvent, static_cast<pnroFrameEventSignal*>(nullptr));
}

// With no older handler set it returns before looking at its arguments, so a null animator raises
// only when somebody listens.
void pnroAnimatedSprite::OnAnimatorClipFinished(pnroSpriteAnimator* animator, pnroAnimationClip* clip)
{
    pnroAnimatedSpriteCompleted* handler = clipCompletedHandler;
    if (handler == nullptr)
        return;
    // The library is taken from the animator that reports, not from animatorRef or legacyLibrary.
    // In a library of idle and jump, jump gives 1 and a clip that isn't listed gives -1.
    pnroSpriteAnimation* library = AS::Required(animator).get_animationLibrary();
    int32_t index = IsLive(library) ? library->IndexOfClip(clip) : -1;
    // Objects are passed as their pointers and values by address, in the order of the delegate's
    // signature. The address of index is good only during Invoke.
    void* arguments[] = {this, &index};
    handler->Invoke(arguments, nullptr);
}

void pnroAnimatedSprite::OnAnimatorFrameEvent(pnroSpriteAnimator*, pnroAnimationClip* clip, int32_t frameIndex)
{
    pnroAnimatedSpriteFrameEvent* handler = frameEventHandler;
    if (handler == nullptr)
        return;
    // A null clip or frame list raises NullReferenceException, and the array checks the index: 2
    // in a clip of two frames raises. A null entry in the list is not caught and reaches the
    // handler as a null frame.
    pnroAnimationFrame* frame = AS::Required(AS::Required(clip).frameList)[frameIndex];
    void* arguments[] = {this, clip, frame, &frameIndex};
    handler->Invoke(arguments, nullptr);
}

pnroAnimatedSprite* pnroAnimatedSprite::AddTo(TE::GameObject* gameObject, pnroSpriteAnimation* library, int32_t clipIndex)
{
    // Both lookups come before anything is added, so a bad library, index or clip leaves the
    // object as it was. A clip without frames fails on the next line, at element 0.
    pnroAnimationClip& clip = AS::Required(AS::Required(AS::Required(library).clipList)[clipIndex]);
    pnroAnimationFrame& frame = AS::Required(AS::Required(clip.frameList)[0]);
    // The draw components go on first, so they are there if the sprite's Awake runs inside
    // AddComponent.
    SpriteForms::AddDrawComponents(gameObject);
    pnroAnimatedSprite* sprite = gameObject->AddComponent<pnroAnimatedSprite>();
    // Adding the component and setting the sprite can both run other code that destroys the
    // wrapper, hence a liveness test after each.
    if (!IsLive(sprite))
        return nullptr;
    sprite->SetSpriteFrom(frame.frameCollection, frame.frameSpriteIndex);
    if (!IsLive(sprite))
        return nullptr;
    // Only the library is kept. clipIndex just picks the frame shown, so after AddTo with index 1
    // legacyClipIndex is still 0.
    Collector::StoreReference(&sprite->legacyLibrary, library);
    return sprite;
}

// The name strings are a contract: HookAnimator finds the two OnAnimator methods through them.
// Overloaded methods go through Member with an explicit signature, because a bare member pointer
// such as &Self::Run would be ambiguous.
void RegisterAnimatedSprite(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    using Self = pnroAnimatedSprite;
    constexpr uint32_t kSealed = TypeAttributes::Public | TypeAttributes::Sealed;
    ClassBuilder<pnroAnimatedSpriteCompleted>(game, "", "pnroAnimatedSpriteCompleted", kSealed);
    ClassBuilder<pnroAnimatedSpriteFrameEvent>(game, "", "pnroAnimatedSpriteFrameEvent", kSealed);
    // The two handler fields are marked NotSerialized, unlike the older settings, so listeners
    // have to be attached again in code.
    ClassBuilder<Self>(game, "", "pnroAnimatedSprite")
        .Field("animatorRef", &Self::animatorRef)
        .Field("legacyLibrary", &Self::legacyLibrary)
        .Field("legacyClipIndex", &Self::legacyClipIndex)
        .Field("legacyPlayOnStart", &Self::legacyPlayOnStart)
        .Field("wantsBoxCollider", &Self::wantsBoxCollider)
        .Field("clipCompletedHandler", &Self::clipCompletedHandler, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("frameEventHandler", &Self::frameEventHandler, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Method("EnsureAnimator", &Self::EnsureAnimator)
        .Method("get_animator", &Self::get_animator, RH::kAccessor)
        .Method("PrepareAnimator", &Self::PrepareAnimator)
        .Method("RequiresBoxCollider", &Self::RequiresBoxCollider, RH::kOverride)
        .Method("get_library", &Self::get_library, RH::kAccessor)
        .Method("set_library", &Self::set_library, RH::kAccessor)
        .Method("get_startClipIndex", &Self::get_startClipIndex, RH::kAccessor)
        .Method("set_startClipIndex", &Self::set_startClipIndex, RH::kAccessor)
        .Method("get_AllPaused", &Self::get_AllPaused, RH::kAccessor)
        .Method("set_AllPaused", &Self::set_AllPaused, RH::kAccessor)
        .Method("get_IsPaused", &Self::get_IsPaused, RH::kAccessor)
        .Method("set_IsPaused", &Self::set_IsPaused, RH::kAccessor)
        .Method("Run", Member<Self, void()>(&Self::Run))
        .Method("RunAt", Member<Self, void(float)>(&Self::RunAt))
        .Method("RunFromFrame", Member<Self, void(int32_t)>(&Self::RunFromFrame))
        .Method("Run", Member<Self, void(String*)>(&Self::Run))
        .Method("RunFromFrame", Member<Self, void(String*, int32_t)>(&Self::RunFromFrame))
        .Method("RunAt", Member<Self, void(String*, float)>(&Self::RunAt))
        .Method("RunAt", Member<Self, void(pnroAnimationClip*, float)>(&Self::RunAt))
        .Method("StartClip", &Self::StartClip)
        .Method("get_activeClip", &Self::get_activeClip, RH::kAccessor)
        .Method("get_ClockSeconds", &Self::get_ClockSeconds, RH::kAccessor)
        .Method("get_activeFps", &Self::get_activeFps, RH::kAccessor)
        .Method("set_activeFps", &Self::set_activeFps, RH::kAccessor)
        .Method("Halt", &Self::Halt)
        .Method("HaltAndRewind", &Self::HaltAndRewind)
        .Method("get_IsRunning", &Self::get_IsRunning, RH::kAccessor)
        .Method("IsRunning", Member<Self, bool()>(&Self::IsRunning))
        .Method("IsRunning", Member<Self, bool(String*)>(&Self::IsRunning))
        .Method("IsRunning", Member<Self, bool(pnroAnimationClip*)>(&Self::IsRunning))
        .Method("IndexOfClipName", &Self::IndexOfClipName)
        .Method("ClipByName", &Self::ClipByName)
        .Method("Suspend", &Self::Suspend)
        .Method("Continue", &Self::Continue)
        .Method("ShowFrame", Member<Self, void(int32_t)>(&Self::ShowFrame))
        .Method("ShowFrame", Member<Self, void(int32_t, bool)>(&Self::ShowFrame))
        .Method("Advance", &Self::Advance)
        .Method("get_ZeroValue", &Self::get_ZeroValue, RH::kAccessor)
        .Method("HookAnimator", &Self::HookAnimator)
        .Method("UnhookAnimator", &Self::UnhookAnimator)
        .Method("OnAnimatorClipFinished", &Self::OnAnimatorClipFinished)
        .Method("OnAnimatorFrameEvent", &Self::OnAnimatorFrameEvent)
        .Method("AddTo", &Self::AddTo);
}
} // namespace Pennaro
