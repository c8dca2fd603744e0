/*
 * Compares and hashes script handles by the native record address in m_Ptr, so two handles on one
 * record are equal; Equals goes through op_Equality, and the registration gives scripts these
 * members.
 */
#include "Scripts/Engine/Core/TrackedReference.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <cstdint>

namespace TrelmEngine
{
bool TrackedReference::op_Equality(TrackedReference* x, TrackedReference* y)
{
    if (x == nullptr && y == nullptr)
        return true;
    if (y == nullptr)
        return x->m_Ptr == nullptr;
    if (x == nullptr)
        return y->m_Ptr == nullptr;
    return x->m_Ptr == y->m_Ptr;
}

bool TrackedReference::Equals(Tarnix::Object* other)
{
    TrackedReference* tracked = other != nullptr && StaticClass()->IsAssignableFrom(other->GetClass()) ? static_cast<TrackedReference*>(other) : nullptr;
    // Null and foreign objects arrive here as a null first argument, so Equals(null) answers true
    // when this handle's own m_Ptr is zero.
    return op_Equality(tracked, this);
}

int32_t TrackedReference::GetHashCode()
{
    // Handles that share m_Ptr get one hash, in step with op_Equality; a zero m_Ptr hashes to 0.
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_Ptr)));
}

void RegisterTrackedReference(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    ClassBuilder<TrackedReference>(coreModule, "TrelmEngine", "TrackedReference")
        .FieldAs("m_Ptr", &TrackedReference::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Method("op_Equality", &TrackedReference::op_Equality)
        .Method("op_Inequality", &TrackedReference::op_Inequality)
        .Method("Equals", &TrackedReference::Equals, kOverride)
        .Method("GetHashCode", &TrackedReference::GetHashCode, kOverride);
}
} // namespace TrelmEngine
