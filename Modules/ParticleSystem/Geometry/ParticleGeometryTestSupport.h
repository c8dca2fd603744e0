#pragma once
// A particle system whose particles a test writes directly, with its renderer and a camera pass
// looking down -z from the origin: the geometry a job generates from them, as bytes.

#include "Modules/ParticleSystem/Geometry/ParticleGeometryJob.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

// What a test sets of one particle.
struct TestParticle
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f);
    float size = 1.0f;
    float rotation = 0.0f;
    float age = 10.0f;       // percent of the lifetime
    float lifetime = 1.0f;   // seconds
    uint32_t seed = 1;
    uint32_t color = 0xFF336699u;
};

// A vertex of the built-in layout.
struct ParticleTestVertex
{
    Vector3f position;
    Vector3f normal;
    uint32_t color;
    float uv[2];
};
static_assert(sizeof(ParticleTestVertex) == 36, "the built-in particle vertex is 36 bytes");

struct ParticleGeometryFixture
{
    ParticleGeometryFixture();

    // The particles into the system's buffer (3-D sizes enabled when asked).
    void SetParticles(const std::vector<TestParticle>& particles, const std::vector<Vector3f>& sizes3D = {});
    // One job's vertices for the renderer's current settings, the layout rebuilt first.
    std::vector<uint8_t> Generate();
    // The same as built-in vertices.
    std::vector<ParticleTestVertex> GenerateVertices();

    ParticleTestScene scene;
    ParticleSystem& system;
    ParticleSystemRenderer& renderer;
    // Orthographic with no size limit unless a test sets one.
    ParticleRenderPassContext pass;
};
