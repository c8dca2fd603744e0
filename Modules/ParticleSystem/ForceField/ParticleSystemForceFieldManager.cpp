/*
 * Frees a force field's settings record with its last reference and gives a holder that wants to
 * change a shared record a copy of its own. A new or copied record starts with one reference,
 * which its maker must hand to Release. MakeUnique uses up the caller's reference, so only the
 * pointer it returns may be used afterwards.
 */
#include "Modules/ParticleSystem/ForceField/ParticleSystemForceFieldManager.h"

#include "Runtime/Allocator/MemoryManager.h"

ForceFieldSettings::ForceFieldSettings(MemLabelId label)
    : m_Label(label), linearForceX(label), linearForceY(label), linearForceZ(label), gravityStrength(label), spinSpeed(label),
      spinAttraction(label), dragStrength(label), vectorSpeed(label), vectorAttraction(label), voxels(label)
{
}

// m_References is not in the list and starts at 1, however many holders the source has.
ForceFieldSettings::ForceFieldSettings(const ForceFieldSettings& other)
    : m_Label(other.m_Label), shape(other.shape), rangeStart(other.rangeStart), rangeEnd(other.rangeEnd),
      cylinderLength(other.cylinderLength), focusFraction(other.focusFraction), tiltRandomness(other.tiltRandomness),
      linearForceX(other.linearForceX), linearForceY(other.linearForceY), linearForceZ(other.linearForceZ),
      gravityStrength(other.gravityStrength), spinSpeed(other.spinSpeed), spinAttraction(other.spinAttraction),
      dragStrength(other.dragStrength), dragBySize(other.dragBySize), dragBySpeed(other.dragBySpeed),
      vectorTexture(other.vectorTexture), vectorSpeed(other.vectorSpeed), vectorAttraction(other.vectorAttraction),
      loadedTexture(other.loadedTexture), voxels(other.voxels), voxelWidth(other.voxelWidth), voxelHeight(other.voxelHeight),
      voxelDepth(other.voxelDepth)
{
}

void ForceFieldSettings::Release(ForceFieldSettings* settings)
{
    if (settings->m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The label lives inside the record, so it is read before the destructor runs.
        const MemLabelId label = settings->m_Label;
        settings->~ForceFieldSettings();
        TRELM_FREE(label, settings);
    }
}

ForceFieldSettings* ForceFieldSettings::MakeUnique(ForceFieldSettings* settings)
{
    if (settings->GetReferenceCount() == 1)
        return settings;
    // Copied while the caller's reference still keeps the record alive; once that is released,
    // another holder may free it.
    ForceFieldSettings* copy = TRELM_NEW(ForceFieldSettings, settings->m_Label)(*settings);
    Release(settings);
    return copy;
}
