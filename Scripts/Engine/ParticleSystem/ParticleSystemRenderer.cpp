/*
 * Exposes a particle system renderer's mesh list to scripts: the one method hands its arguments to
 * an internal call, and the register function publishes the class under its script name.
 */
#include "Scripts/Engine/ParticleSystem/ParticleSystemRenderer.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/Mesh.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace ParticleSystemRendererCalls
{
Tarnix::InternalCallSite<int32_t(ParticleSystemRenderer*, Tarnix::ArrayOf<Mesh*>*)> s_GetMeshes(
    "TrelmEngine.ParticleSystemRenderer::GetMeshes(TrelmEngine.Mesh[])");
} // namespace ParticleSystemRendererCalls

// Neither the renderer nor the array is checked here; the exceptions the header names come out of
// the call.
int32_t ParticleSystemRenderer::GetMeshes(Tarnix::ArrayOf<Mesh*>* meshes) { return ParticleSystemRendererCalls::s_GetMeshes(this, meshes); }

void RegisterParticleSystemRendererClass(Tarnix::Image* module)
{
    Tarnix::ClassBuilder<ParticleSystemRenderer>(module, "TrelmEngine", "ParticleSystemRenderer", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Sealed)
        .Method("GetMeshes", &ParticleSystemRenderer::GetMeshes);
}
} // namespace TrelmEngine
