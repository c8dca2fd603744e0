#pragma once
// Light probes as the data builder writes them: the probe positions cut into tetrahedra by a 3-D
// Delaunay triangulation (Qhull), the space outside their hull into outer cells over the hull
// triangles, extruded along per-probe hull rays (the mean of the adjacent hull normals); each
// inner cell with the matrix of its corner weights, each outer cell with the coefficients of
// its extrusion condition (a monic cubic in the extrusion distance, or a quadratic when the
// cubic term vanishes). Main thread.

#include "Runtime/Rendering/Probes/LightProbes.h"

#include <string>
#include <vector>

// False (with the reason) for fewer than four probes, probes all in one plane, or a
// triangulation Qhull refuses.
bool TetrahedralizeLightProbes(const std::vector<Vector3f>& positions, LightProbeData& out, std::string& error);

// A light-probes asset over the positions with their baked harmonics (one per probe) and light
// occlusion (one per probe, or none); null with the reason when the probes cannot be cut.
LightProbes* CreateLightProbes(const char* name, const std::vector<Vector3f>& positions, const dynamic_array<SphericalHarmonicsL2>& coefficients,
                               const dynamic_array<LightProbeOcclusion>& occlusion, std::string& error);
