/*
 * Passes the script-side animator calls on to the engine, gives controller parameters their
 * construction and equality, and registers the animator types with the Tarnix image. An Animator
 * method here keeps no state: it hands `this` and its arguments to a call site bound by signature
 * text, and what comes back is the engine's answer. State and transition queries give the engine a
 * zeroed local to fill and return it by value. Playback by name first turns the name into a hash
 * and then joins the hash overload. The signature texts, the C++ types beside them and the
 * registered names describe the same calls, so they have to change together.
 */
#include "Scripts/Engine/Animation/Animator.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Animation/AnimationTexts.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace AnimatorScriptCalls
{
using Tarnix::InternalCallSite;
using Tarnix::String;
// The text names the native by class, method and managed parameter types; the template argument
// gives the C++ side of the same call. System.Int32 pairs with int32_t and System.Single with
// float. The animator of an instance method is the first C++ argument but does not appear in the
// text.
InternalCallSite<float(Animator*, int32_t)> s_GetFloatID("TrelmEngine.Animator::GetFloatID(System.Int32)");
InternalCallSite<void(Animator*, int32_t, float)> s_SetFloatID("TrelmEngine.Animator::SetFloatID(System.Int32,System.Single)");
InternalCallSite<bool(Animator*, int32_t)> s_GetBoolID("TrelmEngine.Animator::GetBoolID(System.Int32)");
InternalCallSite<void(Animator*, int32_t, bool)> s_SetBoolID("TrelmEngine.Animator::SetBoolID(System.Int32,System.Boolean)");
InternalCallSite<int32_t(Animator*, int32_t)> s_GetIntegerID("TrelmEngine.Animator::GetIntegerID(System.Int32)");
InternalCallSite<void(Animator*, int32_t, int32_t)> s_SetIntegerID("TrelmEngine.Animator::SetIntegerID(System.Int32,System.Int32)");
InternalCallSite<void(Animator*, String*)> s_SetTriggerString("TrelmEngine.Animator::SetTriggerString(System.String)");
InternalCallSite<void(Animator*, int32_t)> s_SetTriggerID("TrelmEngine.Animator::SetTriggerID(System.Int32)");
InternalCallSite<void(Animator*, String*)> s_ResetTriggerString("TrelmEngine.Animator::ResetTriggerString(System.String)");
// The record comes back through the last parameter, written "&" in the text and as a pointer in
// C++, so the call itself returns void. The native shares its method name with the public
// one-argument query but takes three parameters.
InternalCallSite<void(Animator*, int32_t, StateInfoIndex, AnimatorStateInfo*)> s_GetAnimatorStateInfo(
    "TrelmEngine.Animator::GetAnimatorStateInfo(System.Int32,TrelmEngine.StateInfoIndex,TrelmEngine.AnimatorStateInfo&)");
InternalCallSite<void(Animator*, int32_t, AnimatorTransitionInfo*)> s_GetAnimatorTransitionInfo(
    "TrelmEngine.Animator::GetAnimatorTransitionInfo(System.Int32,TrelmEngine.AnimatorTransitionInfo&)");
InternalCallSite<bool(Animator*, int32_t)> s_IsInTransition("TrelmEngine.Animator::IsInTransition(System.Int32)");
InternalCallSite<Tarnix::ArrayOf<AnimatorControllerParameter*>*(Animator*)> s_GetParameters("TrelmEngine.Animator::get_parameters()");
InternalCallSite<void(Animator*, int32_t, int32_t, float)> s_Play("TrelmEngine.Animator::Play(System.Int32,System.Int32,System.Single)");
InternalCallSite<bool(Animator*)> s_GetHasBoundPlayables("TrelmEngine.Animator::get_hasBoundPlayables()");
// A static method: with no animator to pass, the string is the only argument.
InternalCallSite<int32_t(String*)> s_StringToHash("TrelmEngine.Animator::StringToHash(System.String)");
InternalCallSite<void(Animator*, float)> s_Update("TrelmEngine.Animator::Update(System.Single)");
} // namespace AnimatorScriptCalls

// --- AnimatorControllerParameter ---------------------------------------------------------------

AnimatorControllerParameter* AnimatorControllerParameter::New()
{
    auto* parameter = static_cast<AnimatorControllerParameter*>(StaticClass()->NewObject());
    // Turns a failed allocation into std::bad_alloc before Ctor can write through the null
    // pointer.
    if (parameter == nullptr)
        throw std::bad_alloc();
    parameter->Ctor();
    return parameter;
}

// Sets nothing but the name and so relies on the new object's memory being zeroed. The type of a
// fresh parameter is therefore 0, which is none of the AnimatorControllerParameterType values; the
// lowest is Float = 1.
void AnimatorControllerParameter::Ctor()
{
    // m_Name is a managed reference inside a managed object, so it is written through the
    // collector, not by plain assignment. Any later write to the field has to go the same way.
    Tarnix::Collector::StoreReference(&m_Name, Tarnix::String::New(AnimationTexts::kDefaultParameterName));
}

// Computed on each call and not cached, so it follows a changed m_Name. A null name gives 0 here,
// whereas GetHashCode raises for it; the two hashes are different functions of the same name.
int32_t AnimatorControllerParameter::GetNameHash() { return Animator::StringToHash(m_Name); }

// Floats are compared with ==, so 0.0 equals -0.0, and a parameter whose default float is NaN is
// unequal even to itself, as there is no shortcut for the same object.
bool AnimatorControllerParameter::Equals(Tarnix::Object* other)
{
    // The null test has to come first because the class test reads the other object. The class
    // test in turn guards the cast below: a string, for example, gives false here and is never
    // read as a parameter.
    if (other == nullptr || !StaticClass()->IsAssignableFrom(other->GetClass()))
        return false;
    auto* parameter = static_cast<AnimatorControllerParameter*>(other);
    // A null name matches only another null name. The test on this side's name also keeps Equals
    // from being called through a null pointer.
    const bool sameName = m_Name == nullptr ? parameter->m_Name == nullptr : m_Name->Equals(parameter->m_Name);
    return sameName && m_Type == parameter->m_Type && m_DefaultFloat == parameter->m_DefaultFloat && m_DefaultInt == parameter->m_DefaultInt &&
           m_DefaultBool == parameter->m_DefaultBool;
}

// Uses the name alone. Equal parameters have equal names and so equal hashes, as hashed containers
// need; two parameters named "Speed" that differ in type share a hash and are told apart by
// Equals.
int32_t AnimatorControllerParameter::GetHashCode()
{
    // Raised explicitly so that script code gets a managed exception; the line after it reads
    // m_Name and counts on RaiseNew not returning.
    if (m_Name == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    return m_Name->GetHashCode();
}

// --- Animator ----------------------------------------------------------------------------------

float Animator::GetFloatID(int32_t id) { return AnimatorScriptCalls::s_GetFloatID(this, id); }
// Neither the id nor the parameter's type is checked on this side, and nothing is returned, so a
// caller learns whether a write took effect only by reading the value back.
void Animator::SetFloatID(int32_t id, float value) { AnimatorScriptCalls::s_SetFloatID(this, id, value); }
bool Animator::GetBoolID(int32_t id) { return AnimatorScriptCalls::s_GetBoolID(this, id); }
void Animator::SetBoolID(int32_t id, bool value) { AnimatorScriptCalls::s_SetBoolID(this, id, value); }
int32_t Animator::GetIntegerID(int32_t id) { return AnimatorScriptCalls::s_GetIntegerID(this, id); }
void Animator::SetIntegerID(int32_t id, int32_t value) { AnimatorScriptCalls::s_SetIntegerID(this, id, value); }
// The trigger's name goes to the engine as a string; unlike Play, this form does no hashing here
// and does not pass through SetTriggerID.
void Animator::SetTriggerString(Tarnix::String* name) { AnimatorScriptCalls::s_SetTriggerString(this, name); }
void Animator::SetTriggerID(int32_t id) { AnimatorScriptCalls::s_SetTriggerID(this, id); }
void Animator::ResetTriggerString(Tarnix::String* name) { AnimatorScriptCalls::s_ResetTriggerString(this, name); }

// Shared by the current and next state queries, which differ only in the index they send: 0 for
// the current state, 1 for the next.
AnimatorStateInfo Animator::GetStateInfo(int32_t layerIndex, StateInfoIndex index)
{
    // The braces matter: the engine may leave the record untouched, and the caller then gets
    // zeros, such as a state hash of 0. Without them it would get whatever was on the stack.
    AnimatorStateInfo info{};
    AnimatorScriptCalls::s_GetAnimatorStateInfo(this, layerIndex, index, &info);
    return info;
}

AnimatorStateInfo Animator::GetAnimatorStateInfo(int32_t layerIndex) { return GetStateInfo(layerIndex, StateInfoIndex::CurrentState); }
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int32_t layerIndex) { return GetStateInfo(layerIndex, StateInfoIndex::NextState); }

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int32_t layerIndex)
{
    // Zeroed for the same reason as the state record: a query the engine does not answer has to
    // yield a transition hash of 0.
    AnimatorTransitionInfo info{};
    AnimatorScriptCalls::s_GetAnimatorTransitionInfo(this, layerIndex, &info);
    return info;
}

bool Animator::IsInTransition(int32_t layerIndex) { return AnimatorScriptCalls::s_IsInTransition(this, layerIndex); }
Tarnix::ArrayOf<AnimatorControllerParameter*>* Animator::GetParameters() { return AnimatorScriptCalls::s_GetParameters(this); }
// The int32_t result of StringToHash selects the other overload, so this does not call itself. A
// null name becomes hash 0 and is passed on as such, without an exception for the name.
void Animator::Play(Tarnix::String* stateName, int32_t layer, float normalizedTime) { Play(StringToHash(stateName), layer, normalizedTime); }
// Layer and time are not range-checked here: a layer of -1 or a time of minus infinity reaches the
// engine as given.
void Animator::Play(int32_t stateNameHash, int32_t layer, float normalizedTime) { AnimatorScriptCalls::s_Play(this, stateNameHash, layer, normalizedTime); }
bool Animator::GetHasBoundPlayables() { return AnimatorScriptCalls::s_GetHasBoundPlayables(this); }
int32_t Animator::StringToHash(Tarnix::String* name) { return AnimatorScriptCalls::s_StringToHash(name); }
void Animator::Update(float deltaTime) { AnimatorScriptCalls::s_Update(this, deltaTime); }

// Value types and enums are registered before the classes whose fields and signatures use them:
// AnimatorControllerParameterType before the parameter class, and the records and the parameter
// class before Animator. Keep a new type in that order.
void RegisterAnimator(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    constexpr uint16_t kPrivate = FieldAttributes::Private;
    ClassBuilder<StateInfoIndex>(module, "TrelmEngine", "StateInfoIndex");
    ClassBuilder<AnimatorControllerParameterType>(module, "TrelmEngine", "AnimatorControllerParameterType");
    // Fields appear in the struct's own order, nine of four bytes each, which gives the asserted
    // 36. The state hash reads m_FullPath, the third field, at offset 8.
    ClassBuilder<AnimatorStateInfo>(module, "TrelmEngine", "AnimatorStateInfo", kValueType)
        .Field("m_Name", &AnimatorStateInfo::m_Name, kPrivate)
        .Field("m_Path", &AnimatorStateInfo::m_Path, kPrivate)
        .Field("m_FullPath", &AnimatorStateInfo::m_FullPath, kPrivate)
        .Field("m_NormalizedTime", &AnimatorStateInfo::m_NormalizedTime, kPrivate)
        .Field("m_Length", &AnimatorStateInfo::m_Length, kPrivate)
        .Field("m_Speed", &AnimatorStateInfo::m_Speed, kPrivate)
        .Field("m_SpeedMultiplier", &AnimatorStateInfo::m_SpeedMultiplier, kPrivate)
        .Field("m_Tag", &AnimatorStateInfo::m_Tag, kPrivate)
        .Field("m_Loop", &AnimatorStateInfo::m_Loop, kPrivate)
        .Method("get_stateHash", &AnimatorStateInfo::GetStateHash, kAccessor)
        .Method("get_normalizedTime", &AnimatorStateInfo::GetNormalizedTime, kAccessor);
    // The order differs from the state record: m_FullPath comes first here, so the transition hash
    // is read at offset 0. Eight four-byte fields make the asserted 32 bytes.
    ClassBuilder<AnimatorTransitionInfo>(module, "TrelmEngine", "AnimatorTransitionInfo", kValueType)
        .Field("m_FullPath", &AnimatorTransitionInfo::m_FullPath, kPrivate)
        .Field("m_UserName", &AnimatorTransitionInfo::m_UserName, kPrivate)
        .Field("m_Name", &AnimatorTransitionInfo::m_Name, kPrivate)
        .Field("m_HasFixedDuration", &AnimatorTransitionInfo::m_HasFixedDuration, kPrivate)
        .Field("m_Duration", &AnimatorTransitionInfo::m_Duration, kPrivate)
        .Field("m_NormalizedTime", &AnimatorTransitionInfo::m_NormalizedTime, kPrivate)
        .Field("m_AnyState", &AnimatorTransitionInfo::m_AnyState, kPrivate)
        .Field("m_TransitionType", &AnimatorTransitionInfo::m_TransitionType, kPrivate)
        .Method("get_transitionHash", &AnimatorTransitionInfo::GetTransitionHash, kAccessor);
    ClassBuilder<AnimatorClipInfo>(module, "TrelmEngine", "AnimatorClipInfo", kValueType)
        .Field("m_ClipInstanceID", &AnimatorClipInfo::m_ClipInstanceID, kPrivate)
        .Field("m_Weight", &AnimatorClipInfo::m_Weight, kPrivate);
    // Equals and GetHashCode are registered as a pair of overrides of the base object's methods; a
    // change to what one compares has to keep equal parameters hashing alike in the other.
    ClassBuilder<AnimatorControllerParameter>(module, "TrelmEngine", "AnimatorControllerParameter", TypeAttributes::Public | TypeAttributes::Sealed)
        .Field("m_Name", &AnimatorControllerParameter::m_Name, kPrivate)
        .Field("m_Type", &AnimatorControllerParameter::m_Type, kPrivate)
        .Field("m_DefaultFloat", &AnimatorControllerParameter::m_DefaultFloat, kPrivate)
        .Field("m_DefaultInt", &AnimatorControllerParameter::m_DefaultInt, kPrivate)
        .Field("m_DefaultBool", &AnimatorControllerParameter::m_DefaultBool, kPrivate)
        .Constructor<&AnimatorControllerParameter::Ctor>()
        .Method("get_name", &AnimatorControllerParameter::GetName, kAccessor)
        .Method("get_nameHash", &AnimatorControllerParameter::GetNameHash, kAccessor)
        .Method("get_type", &AnimatorControllerParameter::GetType, kAccessor)
        .Method("Equals", &AnimatorControllerParameter::Equals, kOverride)
        .Method("GetHashCode", &AnimatorControllerParameter::GetHashCode, kOverride);
    // Play has two overloads, so a bare &Animator::Play would be ambiguous; Member picks each by
    // its signature, and both are registered under the one script name. The private GetStateInfo
    // helper is left out because scripts reach it through the two public queries.
    ClassBuilder<Animator>(module, "TrelmEngine", "Animator", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method("GetFloatID", &Animator::GetFloatID)
        .Method("SetFloatID", &Animator::SetFloatID)
        .Method("GetBoolID", &Animator::GetBoolID)
        .Method("SetBoolID", &Animator::SetBoolID)
        .Method("GetIntegerID", &Animator::GetIntegerID)
        .Method("SetIntegerID", &Animator::SetIntegerID)
        .Method("SetTriggerString", &Animator::SetTriggerString)
        .Method("SetTriggerID", &Animator::SetTriggerID)
        .Method("ResetTriggerString", &Animator::ResetTriggerString)
        .Method("GetAnimatorStateInfo", &Animator::GetAnimatorStateInfo)
        .Method("GetNextAnimatorStateInfo", &Animator::GetNextAnimatorStateInfo)
        .Method("GetAnimatorTransitionInfo", &Animator::GetAnimatorTransitionInfo)
        .Method("IsInTransition", &Animator::IsInTransition)
        .Method("get_parameters", &Animator::GetParameters, kAccessor)
        .Method("Play", Member<Animator, void(Tarnix::String*, int32_t, float)>(&Animator::Play))
        .Method("Play", Member<Animator, void(int32_t, int32_t, float)>(&Animator::Play))
        .Method("get_hasBoundPlayables", &Animator::GetHasBoundPlayables, kAccessor)
        .Method("StringToHash", &Animator::StringToHash)
        .Method("Update", &Animator::Update);
}
} // namespace TrelmEngine
