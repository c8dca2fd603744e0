/*
 * Connects animation curves to particle module settings through one table of entries sorted by
 * path hash. The constructor fills and sorts the table, and every lookup after that is a binary
 * search in it. GenerateBinding turns a path into a hash, BindValue puts that hash and the target
 * object into a BoundCurve, and the float getter and setter look the hash up again to reach the
 * module's own bindings. A single shared instance is created and handed to the animation interface
 * on registration.
 */
#include "Modules/ParticleSystem/Bindings/ParticleSystemAnimationBinding.h"

#include "Modules/Animation/AnimationClipBindingConstant.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/CRC32.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Null until registration succeeds; being non-null also marks registration as done.
    ParticleSystemPropertyBinding* s_Binding = nullptr;

    // targetPtr carries a hash, not an address, and must never be dereferenced. BindValue widens
    // the signed hash to pointer size and this cast cuts it back, so -2 comes out as -2 on 64-bit
    // too.
    int32_t HashOf(const BoundCurve& bound) { return int32_t(reinterpret_cast<intptr_t>(bound.targetPtr)); }
}

ParticleSystemPropertyBinding::ParticleSystemPropertyBinding() : m_Entries(kMemParticles)
{
    // The modules' order; the sort below decides the table's.
    IParticleSystemModulePropertyBindings* const tables[] = {
        &m_ClampVelocity, &m_Collision, &m_ColorBySpeed, &m_Color,    &m_CustomData, &m_ExternalForces, &m_Emission,
        &m_Force,         &m_InheritVelocity, &m_Initial, &m_Lights, &m_Noise,      &m_RotationBySpeed,  &m_Rotation,
        &m_Shape,         &m_SizeBySpeed,     &m_Size,    &m_Trail,  &m_Trigger,    &m_UV,               &m_Velocity};
    for (IParticleSystemModulePropertyBindings* table : tables)
        table->RegisterProperties(m_Entries);
    // Find needs this same signed order: a CRC of 0x80000000 or more is negative and sorts before
    // the others. Stability keeps equal hashes in registration order, so the earlier module's
    // entry is the one found.
    std::stable_sort(m_Entries.begin(), m_Entries.end(), [](const PropertyBindingEntry& a, const PropertyBindingEntry& b) { return a.hash < b.hash; });
}

int32_t ParticleSystemPropertyBinding::HashPath(const char* path)
{
    // The path must not be null, since strlen reads it; the terminator is not hashed.
    return int32_t(CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), path, std::strlen(path))));
}

const PropertyBindingEntry* ParticleSystemPropertyBinding::Find(int32_t hash) const
{
    const auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), hash, [](const PropertyBindingEntry& e, int32_t h) { return e.hash < h; });
    return it != m_Entries.end() && it->hash == hash ? &*it : nullptr;
}

float ParticleSystemPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    const PropertyBindingEntry* entry = Find(HashOf(bound));
    // An unknown hash or a missing target reads as 0, the same result as a setting that really is
    // 0.
    if (entry == nullptr || bound.targetObject == nullptr)
        return 0.0f;
    return entry->bindings->GetValue(*static_cast<ParticleSystem*>(bound.targetObject), entry->propertyIndex);
}

void ParticleSystemPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    const PropertyBindingEntry* entry = Find(HashOf(bound));
    if (entry != nullptr && bound.targetObject != nullptr)
        entry->bindings->SetValue(*static_cast<ParticleSystem*>(bound.targetObject), entry->propertyIndex, value);
}

bool ParticleSystemPropertyBinding::GenerateBinding(const char* attribute, bool, GenericBinding& binding) const
{
    if (attribute == nullptr)
        return false;
    const int32_t hash = HashPath(attribute);
    // Stored before the lookup, so the caller gets the hash even when the result is false.
    binding.attribute = uint32_t(hash);
    const PropertyBindingEntry* entry = Find(hash);
    return entry != nullptr && entry->valueType != nullptr;
}

const TypeRecord* ParticleSystemPropertyBinding::BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const
{
    // Settings are bool or float, so object reference curves are refused and bound stays
    // untouched.
    if (binding.isPPtrCurve != 0)
        return nullptr;
    const PropertyBindingEntry* entry = Find(int32_t(binding.attribute));
    if (entry == nullptr)
        return nullptr;
    bound.targetPtr = reinterpret_cast<void*>(intptr_t(entry->hash));
    bound.targetObject = &target;
    return entry->valueType;
}

void RegisterParticleSystemPropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    // Without the animation interface nothing is created, so a later call can still register; a
    // repeated call after success does nothing.
    if (animation == nullptr || s_Binding != nullptr)
        return;
    s_Binding = TRELM_NEW(ParticleSystemPropertyBinding, kMemParticles)();
    animation->RegisterAnimationBinding(ParticleSystem::GetTypeStatic(), kParticleSystemBindingKind, s_Binding);
}

void DestroyParticleSystemPropertyBinding()
{
    if (s_Binding != nullptr)
        TRELM_DELETE(s_Binding, kMemParticles);
    s_Binding = nullptr;
}

ParticleSystemPropertyBinding* GetParticleSystemPropertyBinding()
{
    return s_Binding;
}
