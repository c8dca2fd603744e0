#pragma once
// TrelmEngine.Animation, in "TrelmEngine.AnimationModule.dll": the legacy animation component
// (sampling, play requests with their default mode, the state list and its enumerator) and
// TrelmEngine.AnimationState, the handle on one of its states. A null or destroyed component,
// and a state whose record went, raise NullReferenceException in the engine. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/TrackedReference.h"

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
// Passed to the engine unchanged.
enum class PlayMode : int32_t
{
    StopSameLayer = 0,
    StopAll = 4,
};
TARNIX_ENUM(PlayMode)

class AnimationState : public TrackedReference
{
    TARNIX_CLASS(AnimationState, TrackedReference)
public:
    float GetTime();
    void SetTime(float value);
    float GetSpeed();
    void SetSpeed(float value);
    float GetLength();
    Tarnix::String* GetName();
};

class Animation : public Behaviour
{
    TARNIX_CLASS(Animation, Behaviour)
public:
    class Enumerator;

    // Samples every enabled state at its current time.
    void Sample();
    // Whether any state plays.
    bool GetIsPlaying();
    bool IsPlaying(Tarnix::String* name);
    // The default clip; false when there is none.
    bool Play() { return Play(PlayMode::StopSameLayer); }
    bool Play(PlayMode mode);
    // False when no state has the name.
    bool Play(Tarnix::String* animation) { return Play(animation, PlayMode::StopSameLayer); }
    bool Play(Tarnix::String* animation, PlayMode mode);
    // A new enumerator over the states, before the first.
    Enumerator* GetEnumerator();
    // An index outside the states raises "Animation State out of bounds!".
    AnimationState* GetStateAtIndex(int32_t index);
    int32_t GetStateCount();
};

// Reads the state count on every move, so states added during a walk lengthen it; each move
// past the end keeps counting.
class Animation::Enumerator : public Tarnix::Object
{
    TARNIX_CLASS(Enumerator, Tarnix::Object)
public:
    static Enumerator* New(Animation* component);
    Tarnix::Object* GetCurrent();
    bool MoveNext();
    void Reset() { m_StateIndex = -1; }

    Animation* m_Component;
    int32_t m_StateIndex;
};

void RegisterAnimation(Tarnix::Image* module);
} // namespace TrelmEngine
