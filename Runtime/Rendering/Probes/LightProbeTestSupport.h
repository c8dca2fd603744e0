#pragma once
// Hand-made light-probe cells for the camera tests: inner cells with their weight matrices over
// given probe positions, neighbours set by the caller.

#include "Runtime/Rendering/Probes/LightProbes.h"

#include <initializer_list>

// An inner cell over four probes of data (the matrix from their positions); neighbours -1.
LightProbeTetrahedron MakeInnerCell(const LightProbeData& data, int i0, int i1, int i2, int i3);
// An outer cell over the hull triangle (i0, i1, i2) whose outside is where
// (p - p0) . ((p2 - p0) x (p1 - p0)) >= 0; its cubic's coefficients from the corners' hull
// rays; neighbours -1.
LightProbeTetrahedron MakeOuterCell(const LightProbeData& data, int i0, int i1, int i2);
