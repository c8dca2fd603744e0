#pragma once
// Mesh particles: each particle, in drawing order, as a copy of its mesh (every vertex through
// its matrices, with the particle's colour and its sheet frame, then the mesh's triangles offset
// to the new vertices), or, for GPU instancing, as one instance record per particle, grouped by
// mesh. The run never writes past the set's vertex and index totals.

#include "Modules/ParticleSystem/Geometry/ParticleGeometryJob.h"

#include <cstdint>

// The job's particles into vertices and indices, or into instance records (indices null) when
// the job's mesh set is instanced.
void GenerateMeshParticleGeometry(const ParticleSystemGeometryJob& job, const ParticleGeometryScratch& scratch, uint8_t* vertices, uint8_t* indices);

// The highest vertex count a copy run may reach: 2^32 - 1 with 32-bit index buffers, else 65,535.
uint32_t GetMeshParticleVertexLimit();
