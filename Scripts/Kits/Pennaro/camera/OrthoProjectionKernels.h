#pragma once
// The kit camera's arithmetic on plain values: an override's scale and centred offset, and the
// orthographic matrix with scaled x and y terms. The operations keep their written order in
// 32-bit floats (the tree builds without fused multiply-add), so results match bit for bit.
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Pennaro
{
enum class pnroOverrideScaling : int32_t;

// The scale of the design size (nw x nh) on a W x H screen by the scaling rule; Manual and any
// value outside the rules take manualScale.
TrelmEngine::Vector2 OverrideScale(pnroOverrideScaling scaling, float manualScale, float nw, float nh, float W, float H);
// Contain's factor taken down to a whole number above 1, else to a power of two.
float SnapContainFactor(float x);
// The centred offset of a lower-left origin: half the surplus, ties to even.
TrelmEngine::Vector2 CentredOffset(float sx, float sy, float nw, float nh, float W, float H);
// The orthographic matrix with its x and y scale terms multiplied by sx and sy (translations
// unscaled); mRC is row R, column C.
TrelmEngine::Matrix4x4 BuildOrthoMatrix(float sx, float sy, float left, float right, float bottom, float top, float near, float far);
} // namespace Pennaro
