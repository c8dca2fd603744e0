#pragma once
// The stored forms of the script classes that wrap an engine value (AnimationCurve, Gradient,
// RectOffset, the GUI module's GUIStyle) and the moves between a wrapper and a temporary native
// copy, for every kind's wrapped-value functions (here and in the JSON module). Internal to
// those files.
//
// Kind<V> supplies static Single and Array for the stored form V; AppendRows adds the three
// rows with them, AppendRow one row of any wrapper class.

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/KeyframeSerializeTraits.h"
#include "Runtime/Serialize/MathSerializeTraits.h"

#include <algorithm>

namespace WrappedScriptValues
{
inline constexpr int32_t kNativePointerOffset = 16;

// The stored forms: each holds a temporary native value and transfers it.
struct CurveValue
{
    typedef AnimationCurve Native;
    Native value;
    static const char* GetTypeString() { return "AnimationCurve"; }
    template<class T>
    void Transfer(T& transfer) { value.Transfer(transfer); }
};

struct GradientValue
{
    typedef Gradient Native;
    Native value;
    static const char* GetTypeString() { return "Gradient"; }
    template<class T>
    void Transfer(T& transfer) { SerializeTraits<Gradient>::Transfer(value, transfer); }
};

struct RectOffsetValue
{
    typedef RectOffset Native;
    Native value;
    static const char* GetTypeString() { return "RectOffset"; }
    template<class T>
    void Transfer(T& transfer) { value.Transfer(transfer); }
};

// The GUI module's style; its references are stored as each kind's GUIStyleReferenceTransfer
// says (the kind's style functions give one).
struct StyleValue
{
    typedef GUIStyle Native;
    Native value;
    static const char* GetTypeString() { return "GUIStyle"; }
    template<class T>
    void Transfer(T& transfer) { value.Transfer(transfer); }
};

template<class V>
typename V::Native* NativeOf(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? *reinterpret_cast<typename V::Native**>(reinterpret_cast<char*>(wrapper) + kNativePointerOffset) : nullptr;
}

// The wrapper's value into out; null, or a wrapper without a value, leaves a new wrapper's
// value (the field is not changed).
template<class V>
void ManagedToNative(ScriptingClassPtr klass, ScriptingObjectPtr wrapper, V& out)
{
    if (NativeOf<V>(wrapper) == nullptr)
        wrapper = Scripting::InstantiateAndConstructLogged(klass);
    if (const typename V::Native* native = NativeOf<V>(wrapper))
        out.value = *native;
}

// in into the wrapper in *slot, which gets a new wrapper when it holds none or one without
// a value (stored into the array element when array is given).
template<class V>
void NativeToManaged(ScriptingClassPtr klass, const V& in, ScriptingObjectPtr* slot, ScriptingArrayPtr array, int32_t index)
{
    ScriptingObjectPtr wrapper = *slot;
    if (NativeOf<V>(wrapper) == nullptr)
    {
        wrapper = Scripting::InstantiateAndConstructLogged(klass);
        if (NativeOf<V>(wrapper) == nullptr)
            return;
        if (array != nullptr)
            Scripting::SetArrayElement(array, index, wrapper);
        else
            ScriptingReferenceWrapper::Assign(slot, wrapper);
    }
    *NativeOf<V>(wrapper) = in.value;
}

inline ScriptingObjectPtr* ElementSlot(ScriptingArrayPtr array, int32_t index)
{
    return static_cast<ScriptingObjectPtr*>(Scripting::GetArrayElementAddress(array, index, int(sizeof(ScriptingObjectPtr))));
}

template<class V>
void ArrayToNatives(const SerializationCommand& command, const ManagedArraySlot& slot, dynamic_array<V>& values)
{
    const int32_t count = slot.array != nullptr && slot.count > 0 ? slot.count : 0;
    values.resize_initialized(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        if (ScriptingObjectPtr wrapper = *ElementSlot(slot.array, i))
            ManagedToNative(command.valueClass, wrapper, values[i]);
}

template<class V>
void NativesToArray(const SerializationCommand& command, ManagedArraySlot& slot, const dynamic_array<V>& values)
{
    const int32_t count = int32_t(values.size());
    if (slot.array == nullptr || slot.count != count)
    {
        ScriptingArrayPtr array = Scripting::NewArray(command.valueClass, int(sizeof(ScriptingObjectPtr)), count);
        if (array == nullptr)
            return;
        ScriptingReferenceWrapper::Assign(&slot.array, reinterpret_cast<ScriptingObjectPtr>(array));
        slot.count = count;
    }
    for (int32_t i = 0; i < count; ++i)
        NativeToManaged(command.valueClass, values[i], ElementSlot(slot.array, i), slot.array, i);
}

inline ScriptingObjectPtr* FieldSlot(const SerializationCommand& command, const TransferTarget& target)
{
    return static_cast<ScriptingObjectPtr*>(GetFieldAddress(target, command.offset));
}

// A read style is told through its class's "InternalOnAfterDeserialize", when it has one.
inline void NotifyStyle(ScriptingClassPtr styleClass, ScriptingObjectPtr style)
{
    if (style == nullptr)
        return;
    ScriptingInvocation invocation(styleClass, "InternalOnAfterDeserialize");
    if (invocation.method == nullptr)
        return;
    invocation.object = style;
    invocation.Invoke();
}

// Every element is stored before the first is told; a method may change the array.
inline void NotifyStyles(ScriptingClassPtr styleClass, const ManagedArraySlot& slot)
{
    ScriptingArrayPtr array = slot.array;
    const int32_t count = array != nullptr ? Scripting::GetArrayLength(array) : 0;
    for (int32_t i = 0; i < count && i < Scripting::GetArrayLength(array); ++i)
        NotifyStyle(styleClass, *ElementSlot(array, i));
}

inline void AppendRow(TransferScriptingTraits& traits, ScriptingClassPtr klass, SerializationCommandFunction single, SerializationCommandFunction array)
{
    // The native pointer is the wrapper's first field: a class without room for one (not a
    // wrapper of this kind) has no row.
    if (klass == nullptr || Scripting::IsValueType(klass) || Scripting::GetClassInstanceSize(klass) < kNativePointerOffset + int(sizeof(void*)))
        return;
    traits.entries.push_back(TypeTransferEntry { klass, single, array, nullptr, 0, false });
}

template<template<class> class Kind>
void AppendRows(TransferScriptingTraits& traits)
{
    const ScriptingClassTable& core = GetCoreScriptingClasses();
    AppendRow(traits, core.GetClass(CoreScriptingClassSlot::kAnimationCurve), &Kind<CurveValue>::Single, &Kind<CurveValue>::Array);
    AppendRow(traits, core.GetClass(CoreScriptingClassSlot::kGradient), &Kind<GradientValue>::Single, &Kind<GradientValue>::Array);
    AppendRow(traits, core.GetClass(CoreScriptingClassSlot::kRectOffset), &Kind<RectOffsetValue>::Single,
                    &Kind<RectOffsetValue>::Array);
}
} // namespace WrappedScriptValues
