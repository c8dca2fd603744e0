#pragma once
// LineBuilder: a polyline as a triangle-strip vertex stream, two vertices per point, with
// optional rounded corners at inner points and rounded caps at the two ends, and per-point
// width, colour and texture coordinates. It only computes vertices: counts, buffers and draws
// are the callers'. Any thread; no shared state. The line and trail renderers call Build; the
// particle trails prepare points here and write their own vertices through the writers below.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class Gradient;
class LineParameters;
class Matrix4x4f;

// The plain and the lit vertex layouts the writers produce.
struct LineVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
struct LineVertexLit
{
    Vector3f position;
    Vector3f normal;
    Vector4f tangent;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(LineVertex) == 24, "plain line vertices are 24 bytes");
static_assert(sizeof(LineVertexLit) == 52, "lit line vertices are 52 bytes");

// The working data of one line, in one block (Allocate). Slots: count + 2 for a loop, else
// count; joints: count for a loop, else count - 2.
struct LineBuilderPoints
{
    Vector4f* positions = nullptr; // working space, w kept
    float* distances = nullptr;    // from the previous point; they add up to the total length
    float* shortLengths = nullptr; // the 2-D segment length / (2 x width multiplier)
    Vector2f* sides = nullptr;     // unit side direction in x, y (zero stays zero)
    Vector2f* miters = nullptr;    // per joint: the join offset in half widths
    int32_t cornerCount = 0;
    int32_t capCount = 0;
    int32_t count = 0;      // positions as the caller passes them (a loop: positions + 1)
    int32_t pointCount = 0; // slots, set by PreparePoints
    int32_t alignment = 0;  // 0 faces the view, 1 the local Z axis
    bool loop = false;

    // Arrays for up to capacity positions of a line (a loop's two extra slots included when
    // loop is set), in one block under label; false (and no arrays) when it cannot be had.
    bool Allocate(int32_t capacity, bool loopCapacity, MemLabelId label);
    void Free(MemLabelId label);
};

namespace LineBuilder
{
    // Fills the working data for points.count input positions (points.loop and points.alignment
    // set by the caller): positions through toWorking, lengths, side directions and miters.
    // Answers the total length, at least 1e-06.
    float PreparePoints(LineBuilderPoints& points, const Matrix4x4f& toWorking, const Vector3f* positions, float widthMultiplier);

    // The vertices of count positions (a loop passes its position count + 1) at cursor, which
    // advances: 24-byte vertices, or 52-byte ones with the parameters' lighting data.
    // widthFactors may be null (1 each). The working z grows by width x depthOffsetFactor.
    // Allocates one temporary block per call (kMemTempAlloc).
    void Build(uint8_t*& cursor, const LineParameters& parameters, const Matrix4x4f& toWorking, const Matrix4x4f& toOutput, const Vector3f* positions,
               const float* widthFactors, int32_t count, bool loop, float depthOffsetFactor);

    // What Build writes: 2 per point, 2 x corners per inner point of an open line or per
    // position of a loop, and 2 x caps + 4 at each end of an open line with caps.
    int64_t GetVertexCount(int32_t count, bool loop, int32_t cornerCount, int32_t capCount);
}

// One vertex at toOutput x position (w = 1), advancing the cursor by 24 bytes.
void WriteLineVertex(uint8_t*& cursor, const Matrix4x4f& toOutput, const Vector3f& position, ColorRGBA32 color, float u, float v);
// The same with toOutput's third column as the normal and toOutput x (direction.y,
// -direction.x, 0) as the tangent (w = 1), advancing by 52 bytes.
void WriteLineVertexLit(uint8_t*& cursor, const Matrix4x4f& toOutput, const Vector3f& position, ColorRGBA32 color, float u, const Vector2f& direction,
                        float v);
// The gradient at t, each channel clamped to [0, 1], times 255, plus 0.5, truncated.
ColorRGBA32 EvaluateGradientColor32(const Gradient& gradient, float t);
