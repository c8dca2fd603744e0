#pragma once
// Flip-book animation data: a frame names a sprite (collection and index) and may carry an event
// payload; a clip is a list of frames with a rate, a wrap kind and a looped section's start; a
// library (pnroSpriteAnimation, a component) holds named clips, a clip's id being its index in
// the list. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroSpriteCollectionData;

enum class pnroClipWrap : int32_t
{
    // All frames in a loop.
    Repeat = 0,
    // Frames before sectionStart once, then the rest in a loop.
    RepeatTail = 1,
    // Once, stopping on the last frame.
    PlayOnce = 2,
    // Forward then back, the ends shown once a pass.
    Bounce = 3,
    // One random frame, then stop.
    RandomStill = 4,
    // A random first frame, then as Repeat.
    RandomStart = 5,
    // Frame 0 only.
    StillFrame = 6,
};
TARNIX_ENUM(pnroClipWrap)

class pnroAnimationFrame : public Tarnix::Object
{
    TARNIX_CLASS(pnroAnimationFrame, Tarnix::Object)
public:
    void Ctor();
    static pnroAnimationFrame* New();

    // All six fields.
    void CopyFrameFrom(pnroAnimationFrame* source);
    // The sprite, and the event fields when withEvent.
    void CopyFrameFrom(pnroAnimationFrame* source, bool withEvent);
    void CopyEventFrom(pnroAnimationFrame* source);
    void ClearEvent();

    pnroSpriteCollectionData* frameCollection;
    // -1: a frame without a sprite.
    int32_t frameSpriteIndex;
    bool raisesEvent;
    Tarnix::String* eventText;
    int32_t eventInt;
    float eventFloat;
};

// The name a new clip has.
inline constexpr char kDefaultClipName[] = "Clip";

class pnroAnimationClip : public Tarnix::Object
{
    TARNIX_CLASS(pnroAnimationClip, Tarnix::Object)
public:
    void Ctor();
    static pnroAnimationClip* New();
    // The defaults, then CopyClipFrom (source).
    static pnroAnimationClip* New(pnroAnimationClip* source);

    // New frames copied from the source's (a missing frame or list stays missing). A StillFrame
    // clip keeps only its first frame, with one error naming it.
    void CopyClipFrom(pnroAnimationClip* source);
    // No name, no frames, 30 frames a second, section 0, Repeat.
    void ResetClip();
    // IndexOutOfRangeException outside the frames.
    pnroAnimationFrame* FrameAt(int32_t index);
    // No name, or no frames.
    bool IsBlank();
    int32_t FrameCount();

    Tarnix::String* clipName;
    Tarnix::ArrayOf<pnroAnimationFrame*>* frameList;
    float framesPerSecond;
    int32_t sectionStart;
    pnroClipWrap wrapKind;
};

class pnroSpriteAnimation : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroSpriteAnimation, TE::MonoBehaviour)
public:
    // The first clip of that name (ordinal), else null.
    pnroAnimationClip* FindClip(Tarnix::String* name);
    // Null outside the list or for a blank clip.
    pnroAnimationClip* ClipAt(int32_t id);
    int32_t IndexOfClipName(Tarnix::String* name);
    // The index of that very clip, else -1.
    int32_t IndexOfClip(pnroAnimationClip* clip);
    // The first clip that is not blank whose first frame names a live collection and a sprite.
    pnroAnimationClip* FirstPlayableClip();

    Tarnix::ArrayOf<pnroAnimationClip*>* clipList;
};

void RegisterSpriteAnimation(Tarnix::Image* game);
} // namespace Pennaro
