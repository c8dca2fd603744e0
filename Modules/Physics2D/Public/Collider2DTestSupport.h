#pragma once
// Reading the 2-D colliders' fixtures back in tests: polygon and chain vertices in the body's
// frame, compared without regard to their order.

#include "Runtime/Math/Vector2.h"

#include <gtest/gtest.h>

#include <vector>

class b2Fixture;

std::vector<Vector2f> PolygonVerticesOf(const b2Fixture& fixture);
std::vector<Vector2f> ChainVerticesOf(const b2Fixture& fixture);
// The same points in any order, each within tolerance.
::testing::AssertionResult SameVertices(const std::vector<Vector2f>& actual, const std::vector<Vector2f>& expected, float tolerance = 1e-5f);
