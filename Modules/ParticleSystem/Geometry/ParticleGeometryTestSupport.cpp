/*
 * Puts particles straight into a live system's buffer and runs the geometry job on the calling
 * thread, so a test can compare vertices without scheduling anything. A test calls SetParticles
 * first, then Generate, which repeats a pass's set-up for one renderer in order: layout, binding,
 * constants, sprite table. GenerateVertices is that same result read as built-in vertices.
 */
#include "Modules/ParticleSystem/Geometry/ParticleGeometryTestSupport.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <cstring>

namespace
{
    ParticleSystemRenderer& RendererOf(ParticleSystem& system)
    {
        return *static_cast<ParticleSystemRenderer*>(system.GetGameObject().FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()));
    }
}

// The scene is declared before system and renderer, so it exists when they are taken from it.
ParticleGeometryFixture::ParticleGeometryFixture() : system(scene.Add()), renderer(RendererOf(system))
{
    pass.orthographic = true;
    pass.sizeScale = 1000.0f;
    // Depth grows along -z: a particle at z = -2 gets a depth of 2 from this element.
    pass.depthMatrix.Get(2, 2) = -1.0f;
    renderer.GetWritableSettings().maxParticleSize = 1000.0f;
}

void ParticleGeometryFixture::SetParticles(const std::vector<TestParticle>& particles, const std::vector<Vector3f>& sizes3D)
{
    ParticleBuffer& buffer = system.GetParticles();
    buffer.Resize(particles.size());
    // The y and z sizes are written below, so the 3-D size streams are enabled first; sizes3D then
    // needs an entry for every particle.
    if (!sizes3D.empty())
        buffer.EnableSize3D();
    for (size_t i = 0; i < particles.size(); ++i)
    {
        const TestParticle& p = particles[i];
        buffer.position.x[i] = p.position.x;
        buffer.position.y[i] = p.position.y;
        buffer.position.z[i] = p.position.z;
        buffer.velocity.x[i] = p.velocity.x;
        buffer.velocity.y[i] = p.velocity.y;
        buffer.velocity.z[i] = p.velocity.z;
        buffer.animatedVelocity.x[i] = buffer.animatedVelocity.y[i] = buffer.animatedVelocity.z[i] = 0.0f;
        buffer.rotation.z[i] = p.rotation;
        buffer.startSize.x[i] = p.size;
        if (!sizes3D.empty())
        {
            buffer.startSize.x[i] = sizes3D[i].x;
            buffer.startSize.y[i] = sizes3D[i].y;
            buffer.startSize.z[i] = sizes3D[i].z;
        }
        buffer.agePercent[i] = p.age;
        buffer.invStartLifetime[i] = 1.0f / p.lifetime;
        buffer.randomSeed[i] = p.seed;
        buffer.color[i] = p.color;
    }
}

std::vector<uint8_t> ParticleGeometryFixture::Generate()
{
    renderer.UpdateVertexLayout(true);
    ParticleSystemGeometryJob job;
    ParticleSystemGeometryJob::Bind(job, &system);
    renderer.FillGeometryConstants(system, pass, job.constants, job.settings, false);
    ParticleSystemGeometryJob::CopySprites(job, system.GetModules().uv);
    // 5 particles give 8 / 4 * 4 = 8 quads, 13 give 16 and none gives 0.
    const size_t rounded = (system.GetParticles().GetParticleCount() + 3) / 4 * 4;
    std::vector<uint8_t> bytes(rounded * 4 * renderer.GetSettings().layout.stride);
    ParticleSystemGeometryJob::Generate(job, bytes.data(), nullptr);
    // FreeSprites rather than Release: Bind counted no reference, so Release would give back the
    // system's own.
    ParticleSystemGeometryJob::FreeSprites(job);
    return bytes;
}

std::vector<ParticleTestVertex> ParticleGeometryFixture::GenerateVertices()
{
    const std::vector<uint8_t> bytes = Generate();
    // Padding quads count too: 5 particles give 32 vertices. The layout must be the built-in one
    // of 36 bytes.
    std::vector<ParticleTestVertex> vertices(bytes.size() / sizeof(ParticleTestVertex));
    std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(ParticleTestVertex));
    return vertices;
}
