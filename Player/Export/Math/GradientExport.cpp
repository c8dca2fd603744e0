/*
 * Connects the script gradient class to a native Gradient whose pointer is kept in the script
 * object. Init allocates it, the instance calls fetch it through GradientOf, and Cleanup detaches
 * and frees it; both ends must use the same memory label. Colour keys leave as a new managed array
 * with their stored times scaled to floats.
 */
#include "Player/Export/Math/GradientExport.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <algorithm>

namespace
{
    // The stored time that stands for 1.0: 0 gives 0.0, 65535 gives 1.0 and 32768 gives about
    // 0.500008.
    constexpr float kTimeScale = 65535.0f;

    Gradient& GradientOf(ScriptingObjectPtr self) { return *static_cast<Gradient*>(Marshalling::GetHandleBackedPtrOrRaise(self)); }

    void* Bind_Gradient_Init() { return TRELM_NEW(Gradient, kMemNewDelete)(); }

    void Bind_Gradient_Cleanup(ScriptingObjectPtr self)
    {
        // Taken before the field is zeroed, because afterwards GradientOf would raise and the
        // pointer would be lost.
        Gradient* gradient = &GradientOf(self);
        // Cleared first: a second Cleanup refuses instead of freeing twice.
        Marshalling::SetHandleBackedPtr(self, nullptr);
        TRELM_DELETE(gradient, kMemNewDelete);
    }

    bool Bind_Gradient_Internal_Equals(ScriptingObjectPtr self, void* other)
    {
        const Gradient& gradient = GradientOf(self);
        // The same native gradient is equal without a comparison of contents. A null other gives
        // false, whereas a null receiver raises.
        if (other == &gradient)
            return true;
        return other != nullptr && gradient == *static_cast<const Gradient*>(other);
    }

    ScriptingArrayPtr Bind_Gradient_get_colorKeys(ScriptingObjectPtr self)
    {
        const Gradient& gradient = GradientOf(self);
        ScriptingClassPtr keyClass = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kGradientColorKey);
        if (keyClass == nullptr)
            Scripting::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
        GradientColorKey keys[Gradient::kMaxKeys];
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            const ColorRGBAf& slot = gradient.keys[i];
            // The slot's own alpha belongs to an alpha key, so a colour key reports 1 instead.
            keys[i] = GradientColorKey{ColorRGBAf(slot.r, slot.g, slot.b, 1.0f), float(gradient.ctime[i]) / kTimeScale};
        }
        // All slots were converted above, but only the used ones are copied out. The cap keeps a
        // stored count above kMaxKeys from reading past the local array.
        const size_t count = std::min<size_t>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
        return Marshalling::BlittableArrayResult(keyClass, keys, sizeof(GradientColorKey), count);
    }

    const InternalCallBinding kGradientBindings[] = {
        {"TrelmEngine.Gradient::Init()", BindingFunction(&Bind_Gradient_Init)},
        {"TrelmEngine.Gradient::Cleanup()", BindingFunction(&Bind_Gradient_Cleanup)},
        {"TrelmEngine.Gradient::Internal_Equals(System.IntPtr)", BindingFunction(&Bind_Gradient_Internal_Equals)},
        {"TrelmEngine.Gradient::get_colorKeys()", BindingFunction(&Bind_Gradient_get_colorKeys)},
    };

    const InternalCallBindingTable kGradientTable = {"Runtime/Export/Math/GradientExport", kGradientBindings,
                                                     sizeof(kGradientBindings) / sizeof(kGradientBindings[0])};
}

const InternalCallBindingTable& GetGradientBindings()
{
    return kGradientTable;
}
