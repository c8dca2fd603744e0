#include "Scripts/Engine/Animation/AnimationTestSupport.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/ScriptingBackend/RegisterInternalCalls.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <deque>

using TrelmEngine::Animation;
using TrelmEngine::AnimationState;

namespace AnimationTest
{
namespace
{
// A state handle points at its component and carries its index.
struct FakeState
{
    FakeAnimation* owner;
    int32_t index;
};
// Stable addresses for the handles made during the run.
std::deque<FakeState> s_States;

FakeAnimation& Self(Animation* self)
{
    if (self == nullptr || self->m_CachedPtr == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "");
    return *static_cast<FakeAnimation*>(self->m_CachedPtr);
}

FakeState& StateOf(AnimationState* self)
{
    if (self == nullptr || self->m_Ptr == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "GetRef");
    return *static_cast<FakeState*>(self->m_Ptr);
}

void Record(FakeAnimation& fake, const std::string& call) { fake.calls.push_back(call); }
bool Plays(const FakeAnimation& fake, const std::string& name)
{
    for (const std::string& clip : fake.clips)
        if (clip == name)
            return true;
    return false;
}

void Sample(Animation* self) { Record(Self(self), "Sample"); }
bool GetIsPlaying(Animation* self)
{
    FakeAnimation& fake = Self(self);
    Record(fake, "get_isPlaying");
    return !fake.clips.empty();
}
bool IsPlaying(Animation* self, Tarnix::String* name)
{
    FakeAnimation& fake = Self(self);
    Record(fake, "IsPlaying " + ScriptingTest::Utf8(name));
    return Plays(fake, ScriptingTest::Utf8(name));
}
bool PlayDefault(Animation* self, int32_t mode)
{
    FakeAnimation& fake = Self(self);
    Record(fake, "PlayDefaultAnimation " + std::to_string(mode));
    return fake.hasDefaultClip;
}
bool Play(Animation* self, Tarnix::String* name, int32_t mode)
{
    FakeAnimation& fake = Self(self);
    Record(fake, "Play " + ScriptingTest::Utf8(name) + " " + std::to_string(mode));
    return Plays(fake, ScriptingTest::Utf8(name));
}
int32_t GetStateCount(Animation* self)
{
    FakeAnimation& fake = Self(self);
    Record(fake, "GetStateCount");
    return fake.stateCount;
}
AnimationState* GetStateAtIndex(Animation* self, int32_t index)
{
    FakeAnimation& fake = Self(self);
    Record(fake, "GetStateAtIndex " + std::to_string(index));
    if (index < 0 || index >= fake.stateCount)
        Tarnix::RaiseNew(TrelmEngine::TrelmException::StaticClass(), "Animation State out of bounds!");
    // A new handle each call, over the one record of the state: handles compare by record.
    auto* state = static_cast<AnimationState*>(AnimationState::StaticClass()->NewObject());
    for (FakeState& record : s_States)
        if (record.owner == &fake && record.index == index)
            state->m_Ptr = &record;
    if (state->m_Ptr == nullptr)
    {
        s_States.push_back(FakeState{&fake, index});
        state->m_Ptr = &s_States.back();
    }
    return state;
}

float GetTime(AnimationState* self)
{
    FakeState& state = StateOf(self);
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
float GetLength(AnimationState* self) { return 1.5f + float(StateOf(self).index); }
Tarnix::String* GetName(AnimationState* self) { return Tarnix::String::New(("state " + std::to_string(StateOf(self).index)).c_str()); }

template<class F>
void Bind(const char* name, F* function)
{
    BindInternalCall(name, reinterpret_cast<const void*>(function));
}
} // namespace

TrelmEngine::Animation* NewAnimation(FakeAnimation* fake)
{
    auto* animation = static_cast<Animation*>(Animation::StaticClass()->NewObject());
    animation->m_CachedPtr = fake;
    return animation;
}

std::string Raised(const std::function<void()>& call)
{
    Tarnix::Exception* exception = ScriptingTest::RaisedException(call);
    if (exception == nullptr)
        return "";
    return std::string(exception->GetClass()->GetName()) + ": " + ScriptingTest::Utf8(exception->GetMessage());
}

void BindAnimationTestCalls()
{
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
}
} // namespace AnimationTest
