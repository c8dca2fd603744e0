#pragma once
// Where a mesh particle's copy of its mesh goes: per particle a vertex matrix (size, random
// flip, rotation, emitter scale, alignment, pivot and position) and a normal matrix (alignment
// and rotation only), and which of the renderer's meshes the particle draws.
//
// A mesh vertex v goes to x v.x + y v.y + z v.z + t; a direction d to n0 d.x + n1 d.y + n2 d.z.

#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystemModules;
struct ParticleGeometryConstants;
struct ParticleRendererSettings;

struct MeshParticleMatrices
{
    Vector3f x, y, z, t;
    Vector3f n0, n1, n2;
};

// How the alignment basis is found: given for the run, from the camera position, or from the
// particle's velocity.
enum class MeshParticleBasisForm
{
    kGiven,
    kFacing,
    kVelocity
};

// What stays fixed for every particle of one run.
struct MeshParticleRun
{
    // The pivot in mesh-bounds sizes, its z negated.
    Vector3f pivotOffset;
    Vector3f flip;
    Vector3f emitterScale;
    // The system matrix's columns (identity in world space).
    Vector3f system[4];
    // The given basis (View, World, Local).
    Vector3f basis[3];
    Vector3f cameraUp;
    Vector3f cameraPosition;
    float roll = 0.0f;
    // 3-D rotations drawn negated (the shape module aligns to the direction).
    bool negateRotation = false;
    MeshParticleBasisForm form = MeshParticleBasisForm::kGiven;
};

// The run's inputs for the settings' alignment (Facing in a shadow-caster pass is View).
MeshParticleRun PrepareMeshParticleRun(const ParticleGeometryConstants& constants, const ParticleRendererSettings& settings,
                                       const ParticleSystemModules* modules);

// Particle i's matrices.
template<MeshParticleBasisForm kForm>
void ComputeMeshParticleMatrices(MeshParticleMatrices& out, const MeshParticleRun& run, const ParticleBuffer& buffer, size_t i);
void ComputeMeshParticleMatrices(MeshParticleMatrices& out, const MeshParticleRun& run, const ParticleBuffer& buffer, size_t i);

// The mesh particle i draws of count (at least 1): its stored index clamped into the meshes
// unless it is -1 or not stored, else the seed's draw.
int32_t PickParticleMesh(int32_t count, const ParticleBuffer& buffer, size_t i);
