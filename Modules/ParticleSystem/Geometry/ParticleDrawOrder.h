#pragma once
// Before a geometry job writes vertices: the draw order its sort mode asks for, the particles'
// colours, and the camera-space axes and normals of the billboard kernels.

#include "Modules/ParticleSystem/Geometry/ParticleGeometryJob.h"

#include <cstddef>

// The order, the colours and the constants' camera velocity (into camera space), axes, base
// normal and bend.
void PrepareParticles(ParticleGeometryScratch& scratch, const ParticleBuffer& buffer, ParticleGeometryConstants& constants,
                      const ParticleRendererSettings& settings);

// In-place introsorts by key compared as the unsigned bits of the float: larger keys first, or
// smaller keys first. depthBudget starts at the entry count.
void SortParticlesDescending(ParticleSortEntry* first, ParticleSortEntry* last, size_t depthBudget);
void SortParticlesAscending(ParticleSortEntry* first, ParticleSortEntry* last, size_t depthBudget);
