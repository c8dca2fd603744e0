/*
 * Supplies the boxed equality and the hash of a render context value, both resting on its one
 * stored pointer, and registers the struct with the script runtime.
 */
#include "Scripts/Engine/Core/ScriptableRenderContext.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <cstdint>

namespace TrelmEngine::Rendering
{
bool ScriptableRenderContext::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

int32_t ScriptableRenderContext::GetHashCode() const
{
    // Widened to 64 bits first, so the shift by 32 is valid for any pointer size. For
    // 0x0000000100000003 the halves 3 and 1 give 2.
    const uint64_t bits = reinterpret_cast<uintptr_t>(m_Ptr);
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
}

void RegisterScriptableRenderContext(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef ScriptableRenderContext C;
    // Both Equals share one name, so Member picks each by its signature; only the one taking an
    // object is an override.
    ClassBuilder<C>(core, "TrelmEngine.Rendering", "ScriptableRenderContext", kValueType)
        .FieldAs("m_Ptr", &C::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Method(".ctor", &C::Ctor, kConstructor)
        .Method("Equals", Member<C, bool(const C&) const>(&C::Equals))
        .Method("Equals", Member<C, bool(Tarnix::Object*) const>(&C::Equals), kOverride)
        .Method("GetHashCode", &C::GetHashCode, kOverride);
}
} // namespace TrelmEngine::Rendering
