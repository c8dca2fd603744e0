/*
 * Empties a mesh set by walking the whole array rather than meshCount entries, dropping rendering
 * references and freeing owned index copies before resetting it.
 */
#include "Modules/ParticleSystem/Geometry/ParticleMeshSet.h"

#include "Runtime/Allocator/MemoryManager.h"

void ParticleMeshSet::Release(ParticleMeshSet& set)
{
    for (ParticleMeshEntry& entry : set.meshes)
    {
        MeshRenderingData::Release(entry.rendering);
        if (entry.ownedIndices != nullptr)
            TRELM_FREE(kMemTempJobAlloc, entry.ownedIndices);
        entry = ParticleMeshEntry();
    }
    set = ParticleMeshSet();
}
