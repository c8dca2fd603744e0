#pragma once
// pnroSpriteAnimator: plays one clip of its library at a time on the sprite beside it. Its clock
// counts frames; each engine frame advances it by the rate times the frame's delta time, maps it
// to a frame by the clip's wrap kind, swaps the sprite only when the frame changes, raises the
// frame event of every frame passed (skipped ones too, in order) and the completion of a
// play-once clip. A class-wide switch pauses every animator. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroAnimationClip;
class pnroBaseSprite;
class pnroSpriteAnimation;
class pnroSpriteCollectionData;

// (pnroSpriteAnimator animator, pnroAnimationClip clip) -> nothing.
class pnroClipFinishedSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroClipFinishedSignal, Tarnix::MulticastDelegate)
};
// (pnroSpriteAnimator animator, pnroAnimationClip clip, int frame) -> nothing.
class pnroFrameEventSignal : public Tarnix::MulticastDelegate
{
    TARNIX_CLASS(pnroFrameEventSignal, Tarnix::MulticastDelegate)
};

class pnroSpriteAnimator : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroSpriteAnimator, TE::MonoBehaviour)
public:
    enum : int32_t
    {
        Running = 1,
        Paused = 2,
    };

    void Ctor();

    // The slots, in slot order. The sprite on this object, found once (one error when none).
    virtual pnroBaseSprite* get_Sprite();
    // The per-frame step: Advance by the frame's delta time.
    virtual void Update();
    virtual void ApplyFrameSprite(pnroSpriteCollectionData* collection, int32_t index);

    static bool get_AllPaused() { return (globalStateBits & Paused) != 0; }
    static void set_AllPaused(bool paused) { globalStateBits = paused ? Paused : 0; }
    bool get_IsPaused() { return (stateBits & Paused) != 0; }
    void set_IsPaused(bool paused);
    void Suspend() { set_IsPaused(true); }
    void Continue() { set_IsPaused(false); }
    bool get_IsRunning() { return (stateBits & Running) != 0; }
    bool IsRunning(pnroAnimationClip* clip);
    bool IsRunning(Tarnix::String* name);

    pnroSpriteAnimation* get_animationLibrary() { return animationLibrary; }
    void set_animationLibrary(pnroSpriteAnimation* library);
    int32_t get_startClipIndex() { return startClipIndex; }
    void set_startClipIndex(int32_t index) { startClipIndex = index; }
    pnroAnimationClip* get_activeClip() { return activeClip; }
    pnroAnimationClip* get_StartClip();
    pnroAnimationClip* ClipById(int32_t id);
    pnroAnimationClip* ClipByName(Tarnix::String* name);
    int32_t IndexOfClipName(Tarnix::String* name);
    // One error without a library or a clip of that name; null then.
    pnroAnimationClip* LookUpClipReporting(Tarnix::String* name);

    // The active clip (the start clip when none) from its start, unless it is running.
    void Run();
    // A name the library lacks logs one error and leaves the running clip, the clock and the
    // callbacks as they are.
    void Run(Tarnix::String* name);
    void Run(pnroAnimationClip* clip);
    void RunAt(pnroAnimationClip* clip, float seconds);
    void RunAt(float seconds);
    void RunAt(Tarnix::String* name, float seconds);
    void RunFromFrame(pnroAnimationClip* clip, int32_t frame);
    void RunFromFrame(int32_t frame);
    void RunFromFrame(Tarnix::String* name, int32_t frame);
    // Every play operation ends here: the clip from startSeconds at the rate (the clip's own
    // when fpsOverride is not positive); the running clip again from 0 only refreshes the rate.
    void StartClip(pnroAnimationClip* clip, float startSeconds, float fpsOverride);
    void Halt();
    // Frame 0 of the active clip shown, then halted.
    void HaltAndRewind();

    float get_ClockSeconds();
    float get_activeFps() { return activeFps; }
    void set_activeFps(float fps);
    void ShowFrame(int32_t frame) { ShowFrame(frame, true); }
    void ShowFrame(int32_t frame, bool fireEvent);
    // The frame the clock maps to.
    int32_t get_FrameNow();

    // The animator added to the object with the library, showing the clip's frame 0; an id
    // outside the library's clips logs ReportBadIndex and answers null.
    static pnroSpriteAnimator* AttachTo(TE::GameObject* gameObject, pnroSpriteAnimation* library, int32_t clipId);
    static void ReportMissingClip(Tarnix::String* name);
    static void ReportBadIndex(int32_t value);
    static float get_ZeroValue() { return 0.0f; }

    // The clock in frames moved by the active rate times dt; frames shown and events raised by
    // the wrap kind.
    void Advance(float dt);

    // Disables the component when there is no sprite to drive (before Start).
    void Awake();
    void Start();

    pnroSpriteAnimation* animationLibrary;
    int32_t startClipIndex;
    bool playOnStart;
    pnroAnimationClip* activeClip;
    float clipClock;
    float activeFps;
    int32_t shownFrame;
    pnroClipFinishedSignal* onClipFinished;
    pnroFrameEventSignal* onFrameEvent;
    int32_t stateBits;
    pnroBaseSprite* spriteCache;

    static inline int32_t globalStateBits = 0;

private:
    // Shows frame trunc(t) mod n of the clip (always) and raises its event.
    void PlaceAtTime(pnroAnimationClip* clip, float t);
    // Shows frame i of the active clip when it is not the one shown; no event.
    void PlaceFrame(int32_t i);
    // The events of the frames after from up to and including to, in steps of step.
    void FireFrameEvents(int32_t from, int32_t to, int32_t step);
    void FinishClip();
    void RaiseFrameEvent(pnroAnimationClip* clip, int32_t frame);
    // The active clip, made the start clip when there is none; null when neither exists.
    pnroAnimationClip* ActiveOrStartClip();
};

void RegisterSpriteAnimator(Tarnix::Image* game);
} // namespace Pennaro
