/*
 * Exposes the engine's animation component and its states to scripts, and lets a script loop over
 * the states. Animation and AnimationState hold no logic of their own: their methods pass the
 * object to an engine call and return its answer. The enumerator is built on top of them, keeping
 * the component and an index and asking GetStateCount and GetStateAtIndex as it goes. A loop calls
 * MoveNext before each GetCurrent, since the index starts in front of the first state.
 */
#include "Scripts/Engine/Animation/Animation.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace AnimationScriptCalls
{
using Tarnix::InternalCallSite;
using Tarnix::String;
// This call declares the component as a parameter in its text. The instance calls below leave it
// out of the text, though the C++ signature still takes it first.
InternalCallSite<void(Animation*)> s_Sample("TrelmEngine.Animation::INTERNAL_CALL_Sample(TrelmEngine.Animation)");
InternalCallSite<bool(Animation*)> s_GetIsPlaying("TrelmEngine.Animation::get_isPlaying()");
InternalCallSite<bool(Animation*, String*)> s_IsPlaying("TrelmEngine.Animation::IsPlaying(System.String)");
// PlayMode crosses to the engine as an int32_t, here and in Play, so the wrappers cast it.
InternalCallSite<bool(Animation*, int32_t)> s_PlayDefault("TrelmEngine.Animation::PlayDefaultAnimation(TrelmEngine.PlayMode)");
InternalCallSite<bool(Animation*, String*, int32_t)> s_Play("TrelmEngine.Animation::Play(System.String,TrelmEngine.PlayMode)");
InternalCallSite<AnimationState*(Animation*, int32_t)> s_GetStateAtIndex("TrelmEngine.Animation::GetStateAtIndex(System.Int32)");
InternalCallSite<int32_t(Animation*)> s_GetStateCount("TrelmEngine.Animation::GetStateCount()");

InternalCallSite<float(AnimationState*)> s_GetTime("TrelmEngine.AnimationState::get_time()");
InternalCallSite<void(AnimationState*, float)> s_SetTime("TrelmEngine.AnimationState::set_time(System.Single)");
InternalCallSite<float(AnimationState*)> s_GetSpeed("TrelmEngine.AnimationState::get_speed()");
InternalCallSite<void(AnimationState*, float)> s_SetSpeed("TrelmEngine.AnimationState::set_speed(System.Single)");
InternalCallSite<float(AnimationState*)> s_GetLength("TrelmEngine.AnimationState::get_length()");
InternalCallSite<String*(AnimationState*)> s_GetName("TrelmEngine.AnimationState::get_name()");
} // namespace AnimationScriptCalls

// --- AnimationState ----------------------------------------------------------------------------

float AnimationState::GetTime() { return AnimationScriptCalls::s_GetTime(this); }
// The value is passed on as given, with no clamping against GetLength here.
void AnimationState::SetTime(float value) { AnimationScriptCalls::s_SetTime(this, value); }
float AnimationState::GetSpeed() { return AnimationScriptCalls::s_GetSpeed(this); }
void AnimationState::SetSpeed(float value) { AnimationScriptCalls::s_SetSpeed(this, value); }
float AnimationState::GetLength() { return AnimationScriptCalls::s_GetLength(this); }
Tarnix::String* AnimationState::GetName() { return AnimationScriptCalls::s_GetName(this); }

// --- Animation ---------------------------------------------------------------------------------

void Animation::Sample() { AnimationScriptCalls::s_Sample(this); }
bool Animation::GetIsPlaying() { return AnimationScriptCalls::s_GetIsPlaying(this); }
bool Animation::IsPlaying(Tarnix::String* name) { return AnimationScriptCalls::s_IsPlaying(this, name); }
// Without a clip name this goes to a separate engine call that plays the default animation, rather
// than to Play with a null name.
bool Animation::Play(PlayMode mode) { return AnimationScriptCalls::s_PlayDefault(this, int32_t(mode)); }
bool Animation::Play(Tarnix::String* animation, PlayMode mode) { return AnimationScriptCalls::s_Play(this, animation, int32_t(mode)); }
// Each call makes a new enumerator with its own index, so nested loops over one component do not
// disturb each other.
Animation::Enumerator* Animation::GetEnumerator() { return Enumerator::New(this); }
// The index is passed on unchecked; the enumerator relies on MoveNext to keep it between 0 and
// GetStateCount() - 1.
AnimationState* Animation::GetStateAtIndex(int32_t index) { return AnimationScriptCalls::s_GetStateAtIndex(this, index); }
int32_t Animation::GetStateCount() { return AnimationScriptCalls::s_GetStateCount(this); }

// --- Enumerator --------------------------------------------------------------------------------

Animation::Enumerator* Animation::Enumerator::New(Animation* component)
{
    auto* enumerator = static_cast<Enumerator*>(StaticClass()->NewObject());
    if (enumerator == nullptr)
        throw std::bad_alloc();
    // The enumerator is a collected object, so its reference to the component is stored through
    // the collector, not by plain assignment.
    Tarnix::Collector::StoreReference(&enumerator->m_Component, component);
    // MoveNext steps before it tests, so the start has to be -1; starting at 0 would skip the
    // first state.
    enumerator->m_StateIndex = -1;
    return enumerator;
}

// Looks the state up again on each call instead of keeping it, so the result follows the
// component's present list. The index is valid only after MoveNext has returned true.
Tarnix::Object* Animation::Enumerator::GetCurrent()
{
    if (m_Component == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    return m_Component->GetStateAtIndex(m_StateIndex);
}

// With two states the index goes from -1 to 0 and 1, both returning true, then to 2, which returns
// false.
bool Animation::Enumerator::MoveNext()
{
    if (m_Component == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    // The count is asked for at every step, so states added or removed during a loop move its end.
    // Reading it before the increment also leaves the index where it was if the engine call
    // raises.
    const int32_t count = m_Component->GetStateCount();
    ++m_StateIndex;
    return m_StateIndex < count;
}

void RegisterAnimation(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // PlayMode and AnimationState are registered ahead of Animation because its Play overloads and
    // GetStateAtIndex use them in their signatures.
    ClassBuilder<PlayMode>(module, "TrelmEngine", "PlayMode");
    ClassBuilder<AnimationState>(module, "TrelmEngine", "AnimationState", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method("get_time", &AnimationState::GetTime, kAccessor)
        .Method("set_time", &AnimationState::SetTime, kAccessor)
        .Method("get_speed", &AnimationState::GetSpeed, kAccessor)
        .Method("set_speed", &AnimationState::SetSpeed, kAccessor)
        .Method("get_length", &AnimationState::GetLength, kAccessor)
        .Method("get_name", &AnimationState::GetName, kAccessor);
    // The enumerator nests in the class and a member returns it: the class, the enumerator, then the members.
    ClassBuilder<Animation>(module, "TrelmEngine", "Animation", TypeAttributes::Public | TypeAttributes::Sealed);
    // NestedPrivate hides the class name from scripts, which use the object through IEnumerator.
    // The member names registered here are the ones that interface calls for.
    ClassBuilder<Animation::Enumerator>(Animation::StaticClass(), "Enumerator", TypeAttributes::NestedPrivate)
        .Field("m_Component", &Animation::Enumerator::m_Component, FieldAttributes::Private)
        .Field("m_StateIndex", &Animation::Enumerator::m_StateIndex, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("get_Current", &Animation::Enumerator::GetCurrent)
        .Method("MoveNext", &Animation::Enumerator::MoveNext)
        .Method("Reset", &Animation::Enumerator::Reset);
    // Extend adds to the class registered above instead of making a second one. Play is
    // overloaded, so its bare address would be ambiguous; Member picks each overload by its
    // signature, and all four share one script name.
    ClassBuilder<Animation>::Extend(Animation::StaticClass())
        .Method("Sample", &Animation::Sample)
        .Method("get_isPlaying", &Animation::GetIsPlaying, kAccessor)
        .Method("IsPlaying", &Animation::IsPlaying)
        .Method("Play", Member<Animation, bool()>(&Animation::Play))
        .Method("Play", Member<Animation, bool(PlayMode)>(&Animation::Play))
        .Method("Play", Member<Animation, bool(Tarnix::String*)>(&Animation::Play))
        .Method("Play", Member<Animation, bool(Tarnix::String*, PlayMode)>(&Animation::Play))
        .Method("GetEnumerator", &Animation::GetEnumerator)
        .Method("GetStateAtIndex", &Animation::GetStateAtIndex)
        .Method("GetStateCount", &Animation::GetStateCount);
}
} // namespace TrelmEngine
