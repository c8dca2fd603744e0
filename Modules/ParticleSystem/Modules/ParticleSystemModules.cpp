/*
 * Places the block of modules in labelled memory, tears it down again, and passes every module
 * through a transfer in the stored order. Create and Destroy belong together and need the same
 * label, since the block does not record it. A checked read ends with an upgrade step that moves
 * an old setting from one module to another.
 */
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <new>
#include <type_traits>

ParticleSystemModules::ParticleSystemModules(MemLabelId label)
    : initial(label), shape(label), emission(label), size(label), rotation(label), color(label), uv(label), velocity(label),
      inheritVelocity(label), force(label), externalForces(label), clampVelocity(label), noise(label), sizeBySpeed(label),
      rotationBySpeed(label), colorBySpeed(label), collision(label), trail(label), trigger(label), sub(label), lights(label),
      customData(label)
{
}

ParticleSystemModules* ParticleSystemModules::Create(MemLabelId label)
{
    void* memory = TRELM_MALLOC_ALIGNED(label, sizeof(ParticleSystemModules), 16);
    if (memory == nullptr)
        return nullptr;
    // Placement new does not free the memory when the constructor throws, so it is returned here
    // before the exception travels on.
    try
    {
        return new (memory) ParticleSystemModules(label);
    }
    catch (...)
    {
        TRELM_FREE(label, memory);
        throw;
    }
}

void ParticleSystemModules::Destroy(ParticleSystemModules* modules, MemLabelId label)
{
    if (modules == nullptr)
        return;
    modules->~ParticleSystemModules();
    TRELM_FREE(label, modules);
}

template<class TransferFunction>
void ParticleSystemModules::Transfer(TransferFunction& transfer)
{
    // The whole walk comes before the upgrade below, which can then override what was read for the
    // inherit-velocity module.
    ForEachInStoredOrder([&](auto& module, const char* name) { transfer.Transfer(module, name); });
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Data of version 1 kept the emitter velocity's birth share in the initial module.
        if (initial.m_LegacyInheritVelocity > 0.0f)
        {
            // A stored share of 0.5 turns the module on with a constant curve of 0.5.
            inheritVelocity.enabled = true;
            inheritVelocity.m_Curve.Reset(kModeScalar, initial.m_LegacyInheritVelocity);
        }
        // Cleared so that a later transfer does not apply the same share again over newer
        // settings.
        initial.m_LegacyInheritVelocity = 0.0f;
    }
}

// The template's body is visible only here, so each transfer kind in use needs its own
// instantiation.
template void ParticleSystemModules::Transfer(SafeBinaryRead&);
template void ParticleSystemModules::Transfer(BinaryStreamRead&);
template void ParticleSystemModules::Transfer(BinaryStreamWrite&);
template void ParticleSystemModules::Transfer(TypeTreeBuilder&);
template void ParticleSystemModules::Transfer(PPtrRemapper&);
