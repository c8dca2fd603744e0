#pragma once
// TrelmEngine.Animator, in "TrelmEngine.AnimationModule.dll": the animator's parameters by name
// hash (StringToHash), triggers, state and transition queries, playback by state name or hash,
// and the manual update; with the values it reports (AnimatorStateInfo, AnimatorTransitionInfo,
// AnimatorClipInfo) and AnimatorControllerParameter. The engine ignores, without a word, a
// parameter that does not exist, has another type or is driven by a curve, and leaves a queried
// value zeroed when the layer has no such state. A null or destroyed animator raises
// NullReferenceException in the engine. Main thread.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
// Which state a query reports: the current one, or the next one while a transition runs.
enum class StateInfoIndex : int32_t
{
    CurrentState = 0,
    NextState = 1,
};
TARNIX_ENUM(StateInfoIndex)

enum class AnimatorControllerParameterType : int32_t
{
    Float = 1,
    Int = 3,
    Bool = 4,
    Trigger = 9,
};
TARNIX_ENUM(AnimatorControllerParameterType)

// Filled by the engine, in the layout of the native record.
struct AnimatorStateInfo
{
    TARNIX_VALUE_TYPE(AnimatorStateInfo)
    int32_t m_Name;
    int32_t m_Path;
    int32_t m_FullPath;
    float m_NormalizedTime;
    float m_Length;
    float m_Speed;
    float m_SpeedMultiplier;
    int32_t m_Tag;
    int32_t m_Loop;

    int32_t GetStateHash() const { return m_FullPath; }
    float GetNormalizedTime() const { return m_NormalizedTime; }
};
static_assert(sizeof(AnimatorStateInfo) == 36);

// Filled by the engine.
struct AnimatorTransitionInfo
{
    TARNIX_VALUE_TYPE(AnimatorTransitionInfo)
    int32_t m_FullPath;
    int32_t m_UserName;
    int32_t m_Name;
    int32_t m_HasFixedDuration;
    float m_Duration;
    float m_NormalizedTime;
    int32_t m_AnyState;
    int32_t m_TransitionType;

    int32_t GetTransitionHash() const { return m_FullPath; }
};
static_assert(sizeof(AnimatorTransitionInfo) == 32);

// A clip playing in a state and its weight, as the engine reports it.
struct AnimatorClipInfo
{
    TARNIX_VALUE_TYPE(AnimatorClipInfo)
    int32_t m_ClipInstanceID;
    float m_Weight;
};

class AnimatorControllerParameter : public Tarnix::Object
{
    TARNIX_CLASS(AnimatorControllerParameter, Tarnix::Object)
public:
    static AnimatorControllerParameter* New();
    // The default name; every other field 0.
    void Ctor();
    Tarnix::String* GetName() { return m_Name; }
    // StringToHash of the name.
    int32_t GetNameHash();
    AnimatorControllerParameterType GetType() { return m_Type; }
    // Another parameter with the same name (ordinal) and defaults; a NaN default float is
    // never equal.
    bool Equals(Tarnix::Object* other) override;
    // The name's hash; a null name raises NullReferenceException.
    int32_t GetHashCode() override;

    Tarnix::String* m_Name;
    AnimatorControllerParameterType m_Type;
    float m_DefaultFloat;
    int32_t m_DefaultInt;
    bool m_DefaultBool;
};

class Animator : public Behaviour
{
    TARNIX_CLASS(Animator, Behaviour)
public:
    float GetFloatID(int32_t id);
    void SetFloatID(int32_t id, float value);
    bool GetBoolID(int32_t id);
    void SetBoolID(int32_t id, bool value);
    int32_t GetIntegerID(int32_t id);
    void SetIntegerID(int32_t id, int32_t value);
    void SetTriggerString(Tarnix::String* name);
    void SetTriggerID(int32_t id);
    void ResetTriggerString(Tarnix::String* name);
    // The layer's current state; zero when it has none.
    AnimatorStateInfo GetAnimatorStateInfo(int32_t layerIndex);
    // The state a running transition leads to; zero outside a transition.
    AnimatorStateInfo GetNextAnimatorStateInfo(int32_t layerIndex);
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int32_t layerIndex);
    bool IsInTransition(int32_t layerIndex);
    Tarnix::ArrayOf<AnimatorControllerParameter*>* GetParameters();
    // The name's hash, then the hash form.
    void Play(Tarnix::String* stateName, int32_t layer, float normalizedTime);
    void Play(int32_t stateNameHash, int32_t layer, float normalizedTime);
    bool GetHasBoundPlayables();
    // CRC-32 of the name's UTF-8 bytes; 0 for null.
    static int32_t StringToHash(Tarnix::String* name);
    // Advances the animator by the time step now.
    void Update(float deltaTime);

private:
    AnimatorStateInfo GetStateInfo(int32_t layerIndex, StateInfoIndex index);
};

void RegisterAnimator(Tarnix::Image* module);
} // namespace TrelmEngine
