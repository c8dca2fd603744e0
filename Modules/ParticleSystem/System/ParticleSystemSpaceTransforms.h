#pragma once
// The matrices that carry a module's vectors from the space its settings are given in into the
// system's simulation space. Columns are 4-float vectors (the fourth component 0 for directions)
// copied from the system's local-to-world and world-to-local matrices.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

// Three rotation columns: diag(scale) when both are in world space, the identity when both are
// local, localToWorld's unscaled columns for a local module in a world simulation, and
// worldToLocal's columns times scale for a world module in a local simulation.
void GetModuleToSimulationRotation(Vector4f out[3], bool simulationInWorld, bool moduleInWorld, const Matrix4x4f& localToWorld,
                                   const Matrix4x4f& worldToLocal, const Vector3f& scale);

// Forward and inverse rotation columns; false (both the identity) when the spaces match.
bool GetModuleSpaceRotations(Vector4f forward[3], Vector4f inverse[3], bool simulationInWorld, bool moduleInWorld,
                             const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal);

// The same with the translation as a fourth column, for positions; matching spaces give the
// identity columns and a zero translation.
bool GetModuleSpaceTransforms(Vector4f forward[4], Vector4f inverse[4], bool simulationInWorld, bool moduleInWorld,
                              const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal);

// The box boundsMin..boundsMax turned by matrix's rotation and scale (its translation left out),
// for a world-space module's offsets in a system's own space.
void RotateBoundsOffset(Vector3f& boundsMin, Vector3f& boundsMax, const Matrix4x4f& matrix);
