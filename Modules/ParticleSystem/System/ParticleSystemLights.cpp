// The particle lights light culling gathers for a view.
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/System/ParticleSystemManager.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/Culling/LightCulling.h"

void ParticleSystem::AddParticleLights(LightCullingJobHeader& header, CullResults& results, CustomActiveLights& list, size_t& count, int kind)
{
    // Main thread, after the frame's updates: every playing system's records are built. Each
    // record is culled against the view itself, so a system whose own bounds are out of view
    // still lights what its lights reach.
    const ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (results.lightCullingCamera == nullptr || manager == nullptr)
        return;
    for (const ParticleSystem* system : manager->playing)
        if (system->m_Modules->lights.enabled)
            system->m_Modules->lights.AddVisibleLights(header.view, *results.lightCullingCamera, list, count, kind);
}
