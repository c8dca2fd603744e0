/*
 * Answers the script classes' internal calls from plain C++ records that the tests own. A call on
 * a script wrapper arrives at the function bound under the native's name, which follows the
 * wrapper's pointer to its fake, notes the call there for components and animators, and answers
 * from the fake's fields. State handles point at records in one list shared by the whole run,
 * which GetStateAtIndex extends. Playable handles point straight at a fake playable and are valid
 * while their versions agree. The fakes are not owned here, so they must live as long as a wrapper
 * or handle over them is used.
 */
#include "Scripts/Engine/Animation/AnimationTestSupport.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/ScriptingBackend/RegisterInternalCalls.h"
#include "Runtime/Utilities/CRC32.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <cstring>

#include <cstdio>
#include <deque>

using TrelmEngine::Animation;
using TrelmEngine::AnimationState;
using TrelmEngine::Animator;
using TrelmEngine::AnimatorStateInfo;
using TrelmEngine::AnimatorTransitionInfo;
using TrelmEngine::Playables::PlayableHandle;

namespace AnimationTest
{
namespace
{
// A state handle points at its component and carries its index.
struct FakeState
{
    // Not owned: the fake must be alive whenever a handle over this record is used, because the
    // time and speed calls read and write through it.
    FakeAnimation* owner;
    int32_t index;
};
// Stable addresses for the handles made during the run.
std::deque<FakeState> s_States;

// A wrapper made over no fake has a null m_CachedPtr and so acts as a destroyed component. The
// empty message makes Raised give "NullReferenceException: ". The dereference below counts on
// RaiseNew not returning.
FakeAnimation& Self(Animation* self)
{
    if (self == nullptr || self->m_CachedPtr == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
    return *static_cast<FakeAnimation*>(self->m_CachedPtr);
}

// The state calls resolve their handle here and not through Called, so reading or setting a time
// or speed adds nothing to the component's call list.
FakeState& StateOf(AnimationState* self)
{
    if (self == nullptr || self->m_Ptr == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "GetRef");
    return *static_cast<FakeState*>(self->m_Ptr);
}

// The fake behind self, with the call noted.
FakeAnimation& Called(Animation* self, const std::string& call)
{
    // Resolved before the push, since a destroyed receiver has no list to write to.
    FakeAnimation& fake = Self(self);
    fake.calls.push_back(call);
    return fake;
}
bool Plays(const FakeAnimation& fake, const std::string& name)
{
    // The name must match an entry exactly, including case; with an empty list no name plays.
    for (const std::string& clip : fake.clips)
        if (clip == name)
            return true;
    return false;
}

void Sample(Animation* self) { Called(self, "Sample"); }
bool GetIsPlaying(Animation* self)
{
    FakeAnimation& fake = Called(self, "get_isPlaying");
    // True as soon as clips has an entry. It depends on no earlier Play, and playing does not
    // change it.
    return !fake.clips.empty();
}
bool IsPlaying(Animation* self, Tarnix::String* name)
{
    FakeAnimation& fake = Called(self, "IsPlaying " + ScriptingTest::Utf8(name));
    return Plays(fake, ScriptingTest::Utf8(name));
}
bool PlayDefault(Animation* self, int32_t mode)
{
    FakeAnimation& fake = Called(self, "PlayDefaultAnimation " + std::to_string(mode));
    // The flag alone decides; clips is not looked at and the mode is just noted, as in
    // "PlayDefaultAnimation 4".
    return fake.hasDefaultClip;
}
bool Play(Animation* self, Tarnix::String* name, int32_t mode)
{
    FakeAnimation& fake = Called(self, "Play " + ScriptingTest::Utf8(name) + " " + std::to_string(mode));
    return Plays(fake, ScriptingTest::Utf8(name));
}
int32_t GetStateCount(Animation* self)
{
    FakeAnimation& fake = Called(self, "GetStateCount");
    return fake.stateCount;
}
AnimationState* GetStateAtIndex(Animation* self, int32_t index)
{
    // Noted before the range check, so a request for an index out of range is in the call list as
    // well as raising.
    FakeAnimation& fake = Called(self, "GetStateAtIndex " + std::to_string(index));
    if (index < 0 || index >= fake.stateCount)
        Tarnix::RaiseNew(TrelmEngine::TrelmException::StaticClass(), "Animation State out of bounds!");
    // A new handle each call, over the one record of the state: handles compare by record.
    auto* state = static_cast<AnimationState*>(AnimationState::StaticClass()->NewObject());
    // The search needs no break: a record is added just when none matched, so at most one has this
    // owner and index.
    for (FakeState& record : s_States)
        if (record.owner == &fake && record.index == index)
            state->m_Ptr = &record;
    if (state->m_Ptr == nullptr)
    {
        // Handles keep the address of their record. A deque's push_back leaves the existing
        // elements where they are, while a vector could move them and leave earlier handles
        // dangling.
        s_States.push_back(FakeState{&fake, index});
        state->m_Ptr = &s_States.back();
    }
    return state;
}

float GetTime(AnimationState* self)
{
    FakeState& state = StateOf(self);
    // The index is not checked against the vector, which starts with eight slots, as speeds does.
    // A test that uses more than eight states has to enlarge both first.
    return state.owner->times[state.index];
}
void SetTime(AnimationState* self, float value)
{
    FakeState& state = StateOf(self);
    state.owner->times[state.index] = value;
}
float GetSpeed(AnimationState* self)
{
    FakeState& state = StateOf(self);
    return state.owner->speeds[state.index];
}
void SetSpeed(AnimationState* self, float value)
{
    FakeState& state = StateOf(self);
    state.owner->speeds[state.index] = value;
}
// The length depends on the index, 1.5 for state 0 and 2.5 for state 1, so a test can tell which
// state answered.
float GetLength(AnimationState* self) { return 1.5f + float(StateOf(self).index); }
Tarnix::String* GetName(AnimationState* self) { return Tarnix::String::New(("state " + std::to_string(StateOf(self).index)).c_str()); }

// --- animator ---

FakeAnimator& Self(Animator* self)
{
    if (self == nullptr || self->m_CachedPtr == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
    // The cast is unchecked. The pointer must have been put there as a FakeAnimator, as
    // NewAnimator does.
    return *static_cast<FakeAnimator*>(self->m_CachedPtr);
}

// The fake behind self, with the call noted.
FakeAnimator& Called(Animator* self, const std::string& call)
{
    FakeAnimator& fake = Self(self);
    fake.calls.push_back(call);
    return fake;
}
// Uses find because operator[] would add the missing parameter, and a later read would then see a
// value that should have been ignored.
template<class M, class V>
void SetIfPresent(M& parameters, int32_t id, V value)
{
    auto found = parameters.find(id);
    if (found != parameters.end())
        found->second = value;
}
// A missing id gives 0, 0.0f or false according to the map. An id that exists in another type's
// map counts as missing here.
template<class M>
typename M::mapped_type GetOrZero(const M& parameters, int32_t id)
{
    auto found = parameters.find(id);
    return found != parameters.end() ? found->second : typename M::mapped_type{};
}
// The member pointer picks the map, so one body serves floats, bools and ints. The call is noted
// whether or not the parameter exists.
template<class M>
typename M::mapped_type GetByID(Animator* self, const char* call, M FakeAnimator::*parameters, int32_t id)
{
    // The inner parentheses build a std::string first, as two character pointers cannot be added.
    // GetFloatID with id 7 is noted as "GetFloatID 7".
    return GetOrZero(Called(self, call + (" " + std::to_string(id))).*parameters, id);
}
template<class M, class V>
void SetByID(Animator* self, const char* call, M FakeAnimator::*parameters, int32_t id, V value)
{
    // The noted text has the id but not the value; a test reads the value from the map.
    SetIfPresent(Called(self, call + (" " + std::to_string(id))).*parameters, id, value);
}
// Compares bytes and not members, so -0.0f or a padding byte that is not zero makes the answer
// false. The reference value is static, so its storage starts out zeroed.
template<class V>
bool IsZero(const V& value)
{
    static const V zero{};
    return std::memcmp(&value, &zero, sizeof(V)) == 0;
}

// A null name hashes to 0 without reaching EngineHash, which needs a real string.
int32_t StringToHash(Tarnix::String* name) { return name != nullptr ? EngineHash(ScriptingTest::Utf8(name).c_str()) : 0; }
float GetFloatID(Animator* self, int32_t id) { return GetByID(self, "GetFloatID", &FakeAnimator::floats, id); }
void SetFloatID(Animator* self, int32_t id, float value) { SetByID(self, "SetFloatID", &FakeAnimator::floats, id, value); }
bool GetBoolID(Animator* self, int32_t id) { return GetByID(self, "GetBoolID", &FakeAnimator::bools, id); }
void SetBoolID(Animator* self, int32_t id, bool value) { SetByID(self, "SetBoolID", &FakeAnimator::bools, id, value); }
int32_t GetIntegerID(Animator* self, int32_t id) { return GetByID(self, "GetIntegerID", &FakeAnimator::ints, id); }
void SetIntegerID(Animator* self, int32_t id, int32_t value) { SetByID(self, "SetIntegerID", &FakeAnimator::ints, id, value); }
void SetTriggerString(Animator* self, Tarnix::String* name)
{
    FakeAnimator& fake = Called(self, "SetTriggerString " + ScriptingTest::Utf8(name));
    // Triggers are keyed by hash: a test adds one under EngineHash of its name, and then the name
    // and id forms reach the same entry. Called directly like this, StringToHash leaves no entry
    // in the call list.
    SetIfPresent(fake.triggers, StringToHash(name), 1);
}
void SetTriggerID(Animator* self, int32_t id)
{
    FakeAnimator& fake = Called(self, "SetTriggerID " + std::to_string(id));
    SetIfPresent(fake.triggers, id, 1);
}
void ResetTriggerString(Animator* self, Tarnix::String* name)
{
    FakeAnimator& fake = Called(self, "ResetTriggerString " + ScriptingTest::Utf8(name));
    // A reset trigger stays in the map with 0, so it still counts as present and can be set again.
    SetIfPresent(fake.triggers, StringToHash(name), 0);
}
void GetAnimatorStateInfo(Animator* self, int32_t layer, int32_t index, AnimatorStateInfo* info)
{
    FakeAnimator& fake = Called(self, "GetAnimatorStateInfo " + std::to_string(layer) + " " + std::to_string(index));
    // Has to come before the assignments below, which overwrite what the caller passed in. The
    // flag describes the latest query, as each one replaces it.
    fake.receivedZeroed = IsZero(*info);
    // Layer 0 only; the next state only during a transition. Otherwise the value stays as given.
    if (layer == 0 && index == 0)
        *info = fake.current;
    else if (layer == 0 && index == 1 && fake.inTransition)
        *info = fake.next;
}
void GetAnimatorTransitionInfo(Animator* self, int32_t layer, AnimatorTransitionInfo* info)
{
    FakeAnimator& fake = Called(self, "GetAnimatorTransitionInfo " + std::to_string(layer));
    fake.receivedZeroed = IsZero(*info);
    // Outside a transition, or on another layer, the caller's value is left as it came, so a
    // caller that passed zeros reads zeros.
    if (layer == 0 && fake.inTransition)
        *info = fake.transition;
}
bool IsInTransition(Animator* self, int32_t layer)
{
    FakeAnimator& fake = Called(self, "IsInTransition " + std::to_string(layer));
    return layer == 0 && fake.inTransition;
}
Tarnix::ArrayOf<TrelmEngine::AnimatorControllerParameter*>* GetParameters(Animator* self)
{
    FakeAnimator& fake = Called(self, "get_parameters");
    // With no parameters the result is an empty array and not null.
    auto* array = Tarnix::ArrayOf<TrelmEngine::AnimatorControllerParameter*>::New(int32_t(fake.parameters.size()));
    for (size_t i = 0; i < fake.parameters.size(); ++i)
    {
        const FakeAnimator::Parameter& from = fake.parameters[i];
        auto* parameter = TrelmEngine::AnimatorControllerParameter::New();
        // References put into script objects, the name here and the array element below, are
        // stored through the collector; the numbers and the bool are plain assignments.
        Tarnix::Collector::StoreReference(&parameter->m_Name, Tarnix::String::New(from.name.c_str()));
        parameter->m_Type = from.type;
        parameter->m_DefaultFloat = from.defaultFloat;
        parameter->m_DefaultInt = from.defaultInt;
        parameter->m_DefaultBool = from.defaultBool;
        Tarnix::Collector::StoreReference(&(*array)[int32_t(i)], parameter);
    }
    return array;
}
void PlayState(Animator* self, int32_t stateHash, int32_t layer, float normalizedTime)
{
        // The longest text is 5 + 11 + 1 + 11 + 1 + 12 = 41 characters for two negative ints and a
        // float, well within the buffer.
        char text[96];
    std::snprintf(text, sizeof(text), "Play %d %d %g", stateHash, layer, normalizedTime);
    // %g drops trailing zeros, so hash 5, layer 0 and time 0.5 give "Play 5 0 0.5", and a time of
    // 1.0 is noted as 1.
    Called(self, text);
}
bool GetHasBoundPlayables(Animator* self)
{
    Called(self, "get_hasBoundPlayables");
    return false;
}
void Update(Animator* self, float deltaTime)
{
        char text[48];
    std::snprintf(text, sizeof(text), "Update %g", deltaTime);
    Called(self, text);
}

// --- playable handles ---

bool IsValid(const PlayableHandle* handle)
{
    const auto* playable = static_cast<const FakePlayable*>(handle->m_Handle);
    // A null handle is answered before the version is read. With a playable at version 2, a handle
    // carrying 1 is stale and therefore not valid.
    return playable != nullptr && playable->version == handle->m_Version;
}
Tarnix::TypeObject* GetPlayableType(const PlayableHandle* handle)
{
    // Null is tested first because IsValid is false for it too; in the other order a null handle
    // would raise the exception meant for stale ones.
    if (handle->m_Handle == nullptr)
        Tarnix::RaiseNew(Tarnix::ArgumentNullException::StaticClass(), "The Playable is null.");
    if (!IsValid(handle))
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "The Playable is invalid.");
    // The type is null in a new FakePlayable, so a test has to set it before this can be asked.
    return static_cast<const FakePlayable*>(handle->m_Handle)->type->GetTypeObject();
}

// The cast drops the function's signature, so the compiler cannot notice a mismatch: parameters
// and return type must be kept equal to what the script side calls.
template<class F>
void Bind(const char* name, F* function)
{
    BindInternalCall(name, reinterpret_cast<const void*>(function));
}
} // namespace

TrelmEngine::Animation* NewAnimation(FakeAnimation* fake)
{
    auto* animation = static_cast<Animation*>(Animation::StaticClass()->NewObject());
    // Set directly, with no engine object made. A null fake is stored the same way, and Self then
    // refuses the wrapper.
    animation->m_CachedPtr = fake;
    return animation;
}

TrelmEngine::Animator* NewAnimator(FakeAnimator* fake)
{
    auto* animator = static_cast<Animator*>(Animator::StaticClass()->NewObject());
    animator->m_CachedPtr = fake;
    return animator;
}

int32_t EngineHash(const char* text)
{
    // The cast keeps the bits, so a hash with its top bit set is a negative id: 0xFFFFFFFF becomes
    // -1.
    return static_cast<int32_t>(CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), text, std::strlen(text))));
}

// Passing another version than the playable's gives a stale handle, for example 1 while the
// playable is at 2.
PlayableHandle HandleOf(FakePlayable& playable, uint32_t version) { return PlayableHandle{&playable, version}; }
// The version is copied now; changing the playable's version afterwards makes this handle stale.
PlayableHandle HandleOf(FakePlayable& playable) { return HandleOf(playable, playable.version); }

std::string Raised(const std::function<void()>& call)
{
    Tarnix::Exception* exception = ScriptingTest::RaisedException(call);
    // An exception with an empty message still gives its class and a colon, so "" cannot be
    // mistaken for one.
    if (exception == nullptr)
        return "";
    return std::string(exception->GetClass()->GetName()) + ": " + ScriptingTest::Utf8(exception->GetMessage());
}

void BindAnimationTestCalls()
{
    // The string is the key the native is looked up by, so it must match to the letter, including
    // parts such as INTERNAL_CALL_ and get_. The C++ function's own name plays no part.
    Bind("TrelmEngine.Animation::INTERNAL_CALL_Sample", &Sample);
    Bind("TrelmEngine.Animation::get_isPlaying", &GetIsPlaying);
    Bind("TrelmEngine.Animation::IsPlaying", &IsPlaying);
    Bind("TrelmEngine.Animation::PlayDefaultAnimation", &PlayDefault);
    Bind("TrelmEngine.Animation::Play", &Play);
    Bind("TrelmEngine.Animation::GetStateCount", &GetStateCount);
    Bind("TrelmEngine.Animation::GetStateAtIndex", &GetStateAtIndex);
    Bind("TrelmEngine.AnimationState::get_time", &GetTime);
    Bind("TrelmEngine.AnimationState::set_time", &SetTime);
    Bind("TrelmEngine.AnimationState::get_speed", &GetSpeed);
    Bind("TrelmEngine.AnimationState::set_speed", &SetSpeed);
    Bind("TrelmEngine.AnimationState::get_length", &GetLength);
    Bind("TrelmEngine.AnimationState::get_name", &GetName);
    Bind("TrelmEngine.Animator::GetFloatID", &GetFloatID);
    Bind("TrelmEngine.Animator::SetFloatID", &SetFloatID);
    Bind("TrelmEngine.Animator::GetBoolID", &GetBoolID);
    Bind("TrelmEngine.Animator::SetBoolID", &SetBoolID);
    Bind("TrelmEngine.Animator::GetIntegerID", &GetIntegerID);
    Bind("TrelmEngine.Animator::SetIntegerID", &SetIntegerID);
    Bind("TrelmEngine.Animator::SetTriggerString", &SetTriggerString);
    Bind("TrelmEngine.Animator::SetTriggerID", &SetTriggerID);
    Bind("TrelmEngine.Animator::ResetTriggerString", &ResetTriggerString);
    Bind("TrelmEngine.Animator::GetAnimatorStateInfo", &GetAnimatorStateInfo);
    Bind("TrelmEngine.Animator::GetAnimatorTransitionInfo", &GetAnimatorTransitionInfo);
    Bind("TrelmEngine.Animator::IsInTransition", &IsInTransition);
    Bind("TrelmEngine.Animator::get_parameters", &GetParameters);
    // Animator's function is called PlayState because Bind deduces its type from the argument: a
    // second overload of Play would make &Play ambiguous, here and for Animation above.
    Bind("TrelmEngine.Animator::Play", &PlayState);
    Bind("TrelmEngine.Animator::get_hasBoundPlayables", &GetHasBoundPlayables);
    Bind("TrelmEngine.Animator::StringToHash", &StringToHash);
    Bind("TrelmEngine.Animator::Update", &Update);
    // The two _Injected calls get the handle by pointer and not by value, which is why IsValid and
    // GetPlayableType take a const PlayableHandle*.
    Bind("TrelmEngine.Playables.PlayableHandle::IsValid_Injected", &IsValid);
    Bind("TrelmEngine.Playables.PlayableHandle::GetPlayableType_Injected", &GetPlayableType);
}
} // namespace AnimationTest
