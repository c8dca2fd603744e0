#pragma once
// Mesh geometries' bounds, rays and overlaps (PhysicsKitMeshGeometry.cpp), reached through the
// geometry functions of PhysicsKitInternal.h.
#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace PhysicsKit
{
// Exact bounds of the scaled mesh's own bounds box at the pose.
DBounds MeshBounds(const Geometry& mesh, const DPose& pose);
bool OriginInsideHull(const DVec3& origin, const Geometry& hull, const DPose& pose);
bool RayHull(const DVec3& origin, const DVec3& direction, double maxDistance, const Geometry& hull, const DPose& pose, DRayHit& hit);
bool RayTriangleMesh(const DVec3& origin, const DVec3& direction, double maxDistance, const Geometry& mesh, const DPose& pose, bool bothSides,
    DRayHit& hit);
// Either geometry a mesh: convex cores by distance; a triangle mesh triangle by triangle.
bool OverlapMeshGeometry(const Geometry& a, const DPose& poseA, const Geometry& b, const DPose& poseB);
}
