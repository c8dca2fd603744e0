/*
 * Wraps a native animation curve in a collected script object. New allocates the object and Ctor
 * creates the native curve and keeps its address in m_Ptr; after that the members hand the object
 * itself to internal calls, until Finalize releases the curve. Equality is decided on the native
 * side, while the hash is computed here from the wrap modes and keys, so the two have to agree on
 * what counts as content. RegisterAnimationCurve publishes the members under their script names.
 */
#include "Scripts/Engine/Core/AnimationCurve.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/NativeRecordEquals.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>

namespace TrelmEngine
{
namespace
{
// Each call site pairs a C++ signature with the script signature it is bound by. The compiler
// can't check one against the other, so a change to either side must be made in both.
Tarnix::InternalCallSite<void*(Tarnix::ArrayOf<Keyframe>*)> s_Create("TrelmEngine.AnimationCurve::Internal_Create(TrelmEngine.Keyframe[])");
Tarnix::InternalCallSite<void(void*)> s_Destroy("TrelmEngine.AnimationCurve::Internal_Destroy(System.IntPtr)");
Tarnix::InternalCallSite<bool(AnimationCurve*, void*)> s_Equals("TrelmEngine.AnimationCurve::Internal_Equals(System.IntPtr)");
Tarnix::InternalCallSite<float(AnimationCurve*, float)> s_Evaluate("TrelmEngine.AnimationCurve::Evaluate(System.Single)");
Tarnix::InternalCallSite<Tarnix::ArrayOf<Keyframe>*(AnimationCurve*)> s_GetKeys("TrelmEngine.AnimationCurve::GetKeys()");
// The "_Injected" forms pass the Keyframe struct by address, shown by the "&" in the name, hence
// Keyframe* here where the public members take or return a value.
Tarnix::InternalCallSite<int32_t(AnimationCurve*, Keyframe*)> s_AddKey(
    "TrelmEngine.AnimationCurve::AddKey_Internal_Injected(TrelmEngine.Keyframe&)");
Tarnix::InternalCallSite<void(AnimationCurve*, int32_t, Keyframe*)> s_GetKey(
    "TrelmEngine.AnimationCurve::GetKey_Injected(System.Int32,TrelmEngine.Keyframe&)");
Tarnix::InternalCallSite<int32_t(AnimationCurve*)> s_GetLength("TrelmEngine.AnimationCurve::get_length()");
Tarnix::InternalCallSite<WrapMode(AnimationCurve*)> s_GetPreWrapMode("TrelmEngine.AnimationCurve::get_preWrapMode()");
Tarnix::InternalCallSite<void(AnimationCurve*, WrapMode)> s_SetPreWrapMode("TrelmEngine.AnimationCurve::set_preWrapMode(TrelmEngine.WrapMode)");
Tarnix::InternalCallSite<WrapMode(AnimationCurve*)> s_GetPostWrapMode("TrelmEngine.AnimationCurve::get_postWrapMode()");
Tarnix::InternalCallSite<void(AnimationCurve*, WrapMode)> s_SetPostWrapMode("TrelmEngine.AnimationCurve::set_postWrapMode(TrelmEngine.WrapMode)");
} // namespace

// The result is native memory and not a collected object, so a plain assignment does. It should
// run once per object: a second run would overwrite the address of the first curve without
// releasing it.
void AnimationCurve::Ctor(Tarnix::ArrayOf<Keyframe>* keys) { m_Ptr = Internal_Create(keys); }

AnimationCurve* AnimationCurve::New(Tarnix::ArrayOf<Keyframe>* keys)
{
    auto* curve = static_cast<AnimationCurve*>(StaticClass()->NewObject());
    // A failed allocation is reported here, before Ctor could write through a null object.
    if (curve == nullptr)
        throw std::bad_alloc();
    curve->Ctor(keys);
    return curve;
}

// The field is emptied before the native curve goes, so the object at no point holds the address
// of a freed curve, and a repeated run would pass null instead of the old address.
void AnimationCurve::Finalize()
{
    void* curve = m_Ptr;
    m_Ptr = nullptr;
    Internal_Destroy(curve);
}

void* AnimationCurve::Internal_Create(Tarnix::ArrayOf<Keyframe>* keys) { return s_Create(keys); }
void AnimationCurve::Internal_Destroy(void* curve) { s_Destroy(curve); }
// Takes the other curve's native address, not its script object, unlike the calls that pass this.
bool AnimationCurve::Internal_Equals(void* other) { return s_Equals(this, other); }

float AnimationCurve::Evaluate(float time) { return s_Evaluate(this, time); }
Tarnix::ArrayOf<Keyframe>* AnimationCurve::GetKeys() { return s_GetKeys(this); }
// The key is a by-value copy, so the engine gets the address of a local that lives until the call
// returns, and the caller's key is untouched.
int32_t AnimationCurve::AddKey(Keyframe key) { return s_AddKey(this, &key); }

Keyframe AnimationCurve::GetKey(int32_t index)
{
    // Zeroed first so that no field is left indeterminate; the engine then fills it through the
    // pointer.
    Keyframe key{};
    s_GetKey(this, index, &key);
    return key;
}

int32_t AnimationCurve::GetLength() { return s_GetLength(this); }
WrapMode AnimationCurve::GetPreWrapMode() { return s_GetPreWrapMode(this); }
void AnimationCurve::SetPreWrapMode(WrapMode mode) { s_SetPreWrapMode(this, mode); }
WrapMode AnimationCurve::GetPostWrapMode() { return s_GetPostWrapMode(this); }
void AnimationCurve::SetPostWrapMode(WrapMode mode) { s_SetPostWrapMode(this, mode); }

// The first overload is the virtual one that containers reach with any object; the second saves
// the type test when the argument is known to be a curve.
bool AnimationCurve::Equals(Tarnix::Object* other) { return EqualsNativeRecordObject(*this, other); }
bool AnimationCurve::Equals(AnimationCurve* other) { return EqualsNativeRecord(*this, other); }

// Over what Equals compares, so equal curves hash equal; both zeros of a float hash alike.
int32_t AnimationCurve::GetHashCode()
{
    // Uses the modes as the engine reports them: a curve set to Clamp (1) reads back as
    // ClampForever (8), so it hashes like one set to 8 directly. The hash follows the content, so
    // changing a curve while it is a key in a hash container makes it unfindable there.
    int32_t hash = FoldHash(static_cast<int32_t>(GetPreWrapMode()), static_cast<int32_t>(GetPostWrapMode()));
    // This allocates a fresh array on each call, so hashing costs time and garbage in proportion
    // to the number of keys.
    Tarnix::ArrayOf<Keyframe>* keys = GetKeys();
    for (const Keyframe& key : *keys)
    {
        // Every value folded in must be one that Equals compares; adding anything else could give
        // equal curves different hashes. The weighted mode is an integer and needs no float
        // treatment.
        hash = FoldHash(hash, HashOfFloat(key.m_Time));
        hash = FoldHash(hash, HashOfFloat(key.m_Value));
        hash = FoldHash(hash, HashOfFloat(key.m_InTangent));
        hash = FoldHash(hash, HashOfFloat(key.m_OutTangent));
        hash = FoldHash(hash, key.m_WeightedMode);
        hash = FoldHash(hash, HashOfFloat(key.m_InWeight));
        hash = FoldHash(hash, HashOfFloat(key.m_OutWeight));
    }
    return hash;
}

void RegisterAnimationCurve(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    ClassBuilder<WrapMode>(coreModule, "TrelmEngine", "WrapMode");
    // Member<...> picks one overload by its signature where a name such as AddKey or Equals has
    // two. m_Ptr is void* in C++, so FieldAs states its script type, IntPtr. GetKey is registered
    // twice, as a method and as the indexer get_Item.
    ClassBuilder<AnimationCurve>(coreModule, "TrelmEngine", "AnimationCurve", TypeAttributes::Public | TypeAttributes::Serializable | TypeAttributes::Sealed)
        .FieldAs("m_Ptr", &AnimationCurve::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Method(".ctor", Member<AnimationCurve, void(ArrayOf<Keyframe>*)>(&AnimationCurve::Ctor), kConstructor)
        .Method(".ctor", Member<AnimationCurve, void()>(&AnimationCurve::Ctor), kConstructor)
        .Method("Internal_Create", &AnimationCurve::Internal_Create, kInternal)
        .Method("Internal_Destroy", &AnimationCurve::Internal_Destroy, kInternal)
        .Method("Internal_Equals", &AnimationCurve::Internal_Equals, kInternal)
        .Method("Evaluate", &AnimationCurve::Evaluate)
        .Method("get_keys", &AnimationCurve::GetKeys)
        .Method("AddKey", Member<AnimationCurve, int32_t(Keyframe)>(&AnimationCurve::AddKey))
        .Method("AddKey", Member<AnimationCurve, int32_t(float, float)>(&AnimationCurve::AddKey))
        .Method("GetKey", &AnimationCurve::GetKey)
        .Method("get_Item", &AnimationCurve::GetKey)
        .Method("get_length", &AnimationCurve::GetLength)
        .Method("get_preWrapMode", &AnimationCurve::GetPreWrapMode)
        .Method("set_preWrapMode", &AnimationCurve::SetPreWrapMode)
        .Method("get_postWrapMode", &AnimationCurve::GetPostWrapMode)
        .Method("set_postWrapMode", &AnimationCurve::SetPostWrapMode)
        .Method("Equals", Member<AnimationCurve, bool(Tarnix::Object*)>(&AnimationCurve::Equals), kOverride)
        .Method("Equals", Member<AnimationCurve, bool(AnimationCurve*)>(&AnimationCurve::Equals))
        .Method("GetHashCode", &AnimationCurve::GetHashCode, kOverride)
        .Finalizer<&AnimationCurve::Finalize>();
}
} // namespace TrelmEngine
