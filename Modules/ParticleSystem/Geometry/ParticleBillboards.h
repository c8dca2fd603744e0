#pragma once
// The billboard kernels: four vertices per particle for the camera-facing, stretched and flat
// render modes, four particles a step (in draw order when there is one), with pivots, size
// limits, random flips and texture-sheet tiles. Eighteen members by mode, alignment, rotation
// kind and whether pivots, 3-D sizes or sprites need the full corner formula.

#include "Modules/ParticleSystem/Geometry/ParticleGeometryJob.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

struct ParticleQuads4;

// Writes the quads of the job's particles (the alive count rounded up to 4) into vertices.
void GenerateBillboards(ParticleSystemGeometryJob& job, const ParticleGeometryScratch& scratch, uint8_t* vertices);

// The camera's roll about its view axis (radians) from its rotation.
float ComputeCameraRoll(const Quaternionf& cameraRotation);
// The corner permutation of a particle's random flip: which UV corner each corner takes.
void ApplyRandomFlip(const Vector3f& flip, uint32_t seed, uint8_t permutation[4]);
// The corner UVs of sheet position f (frame x total frames) on a tilesX x tilesY grid.
void ComputeSheetUVs(float f, uint32_t tilesX, uint32_t tilesY, Vector2f uv[4]);
