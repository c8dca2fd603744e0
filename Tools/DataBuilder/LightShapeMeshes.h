#pragma once
// The volumes deferred lights and reflection probes draw, as flat-shaded geometry (three
// vertices a face, front faces clockwise from outside): "icosahedron.fbx" and "icosphere.fbx",
// a coarse and a finer sphere whose every face lies at least 1 from the centre, so that a point
// light's range scales them around its whole sphere of light; "pyramid.fbx", the apex at the
// origin and the square base at z = 1 reaching -1..1 on x and y, so that a spot light's cone,
// scaled by range / cotangent across and range along, lies inside. The built-in resources hold
// them with the unit cube ("Cube.fbx") and the unit quad the XR splash shows its image on
// ("Quad.fbx", MakeQuadGeometry) under the built-in table's identifiers. Main thread.

#include "Tools/DataBuilder/PrimitiveMeshes.h"

#include <cstdint>

class SerializedFileWriter;

// The 20 faces of an icosahedron, their planes 1 from the centre.
PrimitiveGeometry MakeIcosahedronGeometry();
// The icosahedron with every face split in four, the new corners pushed out onto its sphere:
// 80 faces, their planes at least 1 from the centre (the nearest at 1).
PrimitiveGeometry MakeIcosphereGeometry();
// Four sides and the base of two triangles.
PrimitiveGeometry MakePyramidGeometry();

// The five meshes into the built-in resources at the table's identifiers; false when one is
// refused.
bool AddLightShapeMeshes(SerializedFileWriter& writer);
