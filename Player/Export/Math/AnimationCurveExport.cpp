/*
 * Connects the script curve class to the native AnimationCurve through a table of signatures and
 * functions. Internal_Create hands out a bare native pointer, and the instance calls get it back
 * from the receiver through CurveOf, which raises before a curve is touched. Keys cross in both
 * directions as whole AnimationCurve::Key records, so that layout and the script key struct must
 * stay identical.
 */
#include "Player/Export/Math/AnimationCurveExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <climits>
#include <cmath>

using Marshalling::CopyInjectedResult;
using Marshalling::ReadInjectedArgument;

namespace
{
    // The cast from void* is unchecked: the receiver's field must hold a pointer that
    // Internal_Create returned. The reference is good only until Internal_Destroy gets that
    // pointer.
    AnimationCurve& CurveOf(ScriptingObjectPtr self) { return *static_cast<AnimationCurve*>(Marshalling::GetHandleBackedPtrOrRaise(self)); }

    // A null or empty array gives a curve without keys; the keys are copied and sorted by time.
    void* Bind_AnimationCurve_Internal_Create(ScriptingArrayPtr keys)
    {
        dynamic_array<AnimationCurve::Key> borrowed(kMemTempAlloc);
        Marshalling::BorrowBlittableArray(keys, borrowed);
        // Create takes an int count, so a larger size would be narrowed to a wrong, possibly
        // negative number.
        if (borrowed.size() > size_t(INT_MAX))
            Scripting::RaiseArgumentException("too many keys for one curve");
        return AnimationCurve::Create(borrowed.data(), int(borrowed.size()));
    }

    void Bind_AnimationCurve_Internal_Destroy(void* curve)
    {
        // Only the bare pointer arrives, so the script object's field cannot be cleared here. The
        // caller must drop its copy, since a second call with the same non-null value would
        // destroy the curve twice.
        if (curve != nullptr)
            AnimationCurve::Destroy(static_cast<AnimationCurve*>(curve));
    }

    bool Bind_AnimationCurve_Internal_Equals(ScriptingObjectPtr self, void* other)
    {
        // The receiver is checked and may raise; other is passed on as it came, null included.
        return AnimationCurve::Equals(&CurveOf(self), static_cast<const AnimationCurve*>(other));
    }

    float Bind_AnimationCurve_Evaluate(ScriptingObjectPtr self, float time) { return CurveOf(self).Evaluate(time); }

    // A key at a time that is not finite is refused (-1) as the constructor drops it: it would
    // break the time order every later search and evaluation relies on.
    int32_t Bind_AnimationCurve_AddKey_Internal_Injected(ScriptingObjectPtr self, const void* key)
    {
        // Resolved before the key is looked at, so a receiver without a curve raises even when the
        // key would be refused.
        AnimationCurve& curve = CurveOf(self);
        const AnimationCurve::Key added = ReadInjectedArgument<AnimationCurve::Key>(key);
        if (!std::isfinite(added.time))
            return -1;
        // Gives the new key's index, or -1 if a key at that time exists. With keys at 0, 1 and 2,
        // adding 0.5 gives 1 and adding 1 gives -1, leaving the old key unchanged.
        return curve.AddKey(added);
    }

    int32_t Bind_AnimationCurve_get_length(ScriptingObjectPtr self) { return CurveOf(self).GetKeyCount(); }

    void Bind_AnimationCurve_GetKey_Injected(ScriptingObjectPtr self, int32_t index, void* result)
    {
        const AnimationCurve& curve = CurveOf(self);
        bool indexValid = false;
        const AnimationCurve::Key key = curve.GetKey(index, indexValid);
        // Written before the index is judged, so the caller's struct is overwritten even when the
        // exception follows. With five keys, 0 to 4 pass and -1 or 5 raise.
        CopyInjectedResult(key, result);
        if (!indexValid)
            Scripting::RaiseSystemException("IndexOutOfRangeException", "GetKey");
    }

    ScriptingArrayPtr Bind_AnimationCurve_GetKeys(ScriptingObjectPtr self)
    {
        const AnimationCurve& curve = CurveOf(self);
        ScriptingClassPtr keyframeClass = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kKeyframe);
        // The managed array needs its element class, so a missing class raises before an array is
        // made.
        if (keyframeClass == nullptr)
            Scripting::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
        const AnimationCurve::KeyArray& keys = curve.GetKeys();
        // A curve without keys gives an array of length 0, not null.
        return Marshalling::BlittableArrayResult(keyframeClass, keys.data(), sizeof(AnimationCurve::Key), keys.size());
    }

    // Wrap modes cross as plain integers, and a mode need not read back as it was set: Once is
    // stored as clamp and returns as ClampForever.
    int32_t Bind_AnimationCurve_get_preWrapMode(ScriptingObjectPtr self) { return CurveOf(self).GetPreInfinity(); }
    void Bind_AnimationCurve_set_preWrapMode(ScriptingObjectPtr self, int32_t mode) { CurveOf(self).SetPreInfinity(mode); }
    int32_t Bind_AnimationCurve_get_postWrapMode(ScriptingObjectPtr self) { return CurveOf(self).GetPostInfinity(); }
    void Bind_AnimationCurve_set_postWrapMode(ScriptingObjectPtr self, int32_t mode) { CurveOf(self).SetPostInfinity(mode); }

    // The strings list script parameters only. An instance function takes the receiver as an extra
    // first parameter, as in Evaluate(System.Single) with self and time, while Internal_Create and
    // Internal_Destroy have none.
    const InternalCallBinding kAnimationCurveBindings[] = {
        {"TrelmEngine.AnimationCurve::Internal_Create(TrelmEngine.Keyframe[])", BindingFunction(&Bind_AnimationCurve_Internal_Create)},
        {"TrelmEngine.AnimationCurve::Internal_Destroy(System.IntPtr)", BindingFunction(&Bind_AnimationCurve_Internal_Destroy)},
        {"TrelmEngine.AnimationCurve::Internal_Equals(System.IntPtr)", BindingFunction(&Bind_AnimationCurve_Internal_Equals)},
        {"TrelmEngine.AnimationCurve::Evaluate(System.Single)", BindingFunction(&Bind_AnimationCurve_Evaluate)},
        {"TrelmEngine.AnimationCurve::AddKey_Internal_Injected(TrelmEngine.Keyframe&)", BindingFunction(&Bind_AnimationCurve_AddKey_Internal_Injected)},
        {"TrelmEngine.AnimationCurve::get_length()", BindingFunction(&Bind_AnimationCurve_get_length)},
        {"TrelmEngine.AnimationCurve::GetKey_Injected(System.Int32,TrelmEngine.Keyframe&)", BindingFunction(&Bind_AnimationCurve_GetKey_Injected)},
        {"TrelmEngine.AnimationCurve::GetKeys()", BindingFunction(&Bind_AnimationCurve_GetKeys)},
        {"TrelmEngine.AnimationCurve::get_preWrapMode()", BindingFunction(&Bind_AnimationCurve_get_preWrapMode)},
        {"TrelmEngine.AnimationCurve::set_preWrapMode(TrelmEngine.WrapMode)", BindingFunction(&Bind_AnimationCurve_set_preWrapMode)},
        {"TrelmEngine.AnimationCurve::get_postWrapMode()", BindingFunction(&Bind_AnimationCurve_get_postWrapMode)},
        {"TrelmEngine.AnimationCurve::set_postWrapMode(TrelmEngine.WrapMode)", BindingFunction(&Bind_AnimationCurve_set_postWrapMode)},
    };

    const InternalCallBindingTable kAnimationCurveTable = {"Runtime/Export/Math/AnimationCurveExport", kAnimationCurveBindings,
                                                           sizeof(kAnimationCurveBindings) / sizeof(kAnimationCurveBindings[0])};
}

const InternalCallBindingTable& GetAnimationCurveBindings()
{
    return kAnimationCurveTable;
}
