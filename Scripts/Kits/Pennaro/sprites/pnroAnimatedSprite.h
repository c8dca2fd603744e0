#pragma once
// pnroAnimatedSprite: the kit's older animated sprite. A plain sprite that no longer animates by
// itself: every animation operation goes to the pnroSpriteAnimator on its object, found or added
// (and then configured from the older fields) on first use, and the animator's two callbacks can
// be turned into the older callback forms. Main thread.
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"

namespace Pennaro
{
class pnroAnimationClip;
class pnroAnimationFrame;
class pnroSpriteAnimation;
class pnroSpriteAnimator;

// (pnroAnimatedSprite sprite, int clipIndex) -> nothing; -1 for a clip outside the library.
class pnroAnimatedSpriteCompleted : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroAnimatedSpriteCompleted, Tarnix::MulticastDelegate)
};
// (pnroAnimatedSprite sprite, pnroAnimationClip clip, pnroAnimationFrame frame, int frameIndex)
// -> nothing.
class pnroAnimatedSpriteFrameEvent : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroAnimatedSpriteFrameEvent, Tarnix::MulticastDelegate)
};

class pnroAnimatedSprite : public pnroSprite
{
    TARNIX_CLASS(pnroAnimatedSprite, pnroSprite)
public:
    // The object's animator; one added when it has none, given legacyLibrary, legacyClipIndex and
    // legacyPlayOnStart. An animator found is taken as it is.
    void EnsureAnimator();
    pnroSpriteAnimator* get_animator();
    void PrepareAnimator() { EnsureAnimator(); }
    bool RequiresBoxCollider() override { return wantsBoxCollider; }

    // Forwarded to the animator (each runs EnsureAnimator first).
    pnroSpriteAnimation* get_library();
    void set_library(pnroSpriteAnimation* library);
    int32_t get_startClipIndex();
    void set_startClipIndex(int32_t index);
    static bool get_AllPaused();
    static void set_AllPaused(bool paused);
    bool get_IsPaused();
    void set_IsPaused(bool paused);
    // The start clip, when the library has one; nothing otherwise.
    void Run();
    void RunAt(float seconds);
    void RunFromFrame(int32_t frame);
    void Run(Tarnix::String* name);
    void RunFromFrame(Tarnix::String* name, int32_t frame);
    void RunAt(Tarnix::String* name, float seconds);
    void RunAt(pnroAnimationClip* clip, float seconds);
    void StartClip(pnroAnimationClip* clip, float seconds, float fps);
    pnroAnimationClip* get_activeClip();
    float get_ClockSeconds();
    float get_activeFps();
    void set_activeFps(float fps);
    void Halt();
    void HaltAndRewind();
    bool get_IsRunning();
    bool IsRunning() { return get_IsRunning(); }
    bool IsRunning(Tarnix::String* name);
    bool IsRunning(pnroAnimationClip* clip);
    int32_t IndexOfClipName(Tarnix::String* name);
    pnroAnimationClip* ClipByName(Tarnix::String* name);
    void Suspend();
    void Continue();
    void ShowFrame(int32_t frame);
    void ShowFrame(int32_t frame, bool fireEvent);
    void Advance(float deltaTime);
    static float get_ZeroValue() { return 0.0f; }

    // The animator's callbacks replaced by this wrapper's handlers; Unhook clears both.
    void HookAnimator();
    void UnhookAnimator();
    // clipCompletedHandler with the clip's index in the reporting animator's library (-1 when
    // it is not there or there is no library).
    void OnAnimatorClipFinished(pnroSpriteAnimator* animator, pnroAnimationClip* clip);
    // frameEventHandler with the clip's frame at the index (IndexOutOfRangeException outside).
    void OnAnimatorFrameEvent(pnroSpriteAnimator* animator, pnroAnimationClip* clip, int32_t frameIndex);

    // A new wrapper (with what it draws through) showing the clip's first frame, the library kept
    // for the animator it adds later. A library that is none raises NullReferenceException, a
    // clip outside it or without frames IndexOutOfRangeException.
    static pnroAnimatedSprite* AddTo(TE::GameObject* gameObject, pnroSpriteAnimation* library, int32_t clipIndex);

    pnroSpriteAnimator* animatorRef;
    pnroSpriteAnimation* legacyLibrary;
    int32_t legacyClipIndex;
    bool legacyPlayOnStart;
    bool wantsBoxCollider;
    pnroAnimatedSpriteCompleted* clipCompletedHandler;
    pnroAnimatedSpriteFrameEvent* frameEventHandler;

private:
    // EnsureAnimator, then the animator; NullReferenceException when an engine callback of the
    // add destroyed it.
    pnroSpriteAnimator& Animator();
};

void RegisterAnimatedSprite(Tarnix::Image* game);
} // namespace Pennaro
