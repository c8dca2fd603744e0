#pragma once
// TrelmEngine.ParticleSystemRenderer, in the image "TrelmEngine.ParticleSystemModule.dll": the
// renderer of a particle system, with the meshes its mesh mode draws. Members forward to internal
// calls, which raise NullReferenceException for a null or destroyed renderer. Main thread.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Mesh;

class ParticleSystemRenderer : public Renderer
{
    TARNIX_CLASS(ParticleSystemRenderer, Renderer)
public:
    // Writes the renderer's live meshes, in slot order, into the first elements of meshes, as
    // many as both hold; the others keep what they held. Returns how many it wrote.
    // ArgumentNullException "meshes" for a null array.
    int32_t GetMeshes(Tarnix::ArrayOf<Mesh*>* meshes);
};

// After the core module's Renderer.
void RegisterParticleSystemRendererClass(Tarnix::Image* module);
} // namespace TrelmEngine
