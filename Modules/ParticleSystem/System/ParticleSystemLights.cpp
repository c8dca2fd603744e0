// The particle lights light culling gathers for a view.
#include "Modules/ParticleSystem/System/ParticleSystem.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"

void ParticleSystem::AddParticleLights(LightCullingJobHeader& header, CullResults& results, CustomActiveLights& list, size_t& count, int kind)
{
    if (results.lightCullingCamera == nullptr)
        return;
    for (BaseRenderer* visible : results.renderersByType[kRendererParticleSystem])
    {
        const ParticleSystemRenderer& renderer = static_cast<ParticleSystemRenderer&>(static_cast<Renderer&>(*visible));
        const GameObject* gameObject = renderer.GetGameObjectPtr();
        const auto* system = gameObject != nullptr ? static_cast<const ParticleSystem*>(gameObject->FindComponentByTypeIndex(GetTypeStatic())) : nullptr;
        if (system != nullptr && system->m_Modules->lights.enabled)
            system->m_Modules->lights.AddVisibleLights(header.view, *results.lightCullingCamera, list, count, kind);
    }
}
