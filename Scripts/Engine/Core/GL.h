#pragma once
// TrelmEngine.GL: immediate-mode drawing from scripts. Between Begin(mode) and End() each Vertex3
// adds a vertex in the colour the last Color gave, drawn in the pass the last Material.SetPass
// applied; the modes are 1 lines, 2 line strip, 4 triangles, 5 triangle strip and 7 quads, any
// other raises ArgumentException "Invalid mode for GL.Begin: <mode>". Static; each member is one
// internal call. Main thread, inside a camera's render (OnPostRender, OnRenderObject).
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Color.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class GL : public Tarnix::Object
{
    TARNIX_CLASS(GL, Tarnix::Object)
public:
    static constexpr int32_t kLines = 1;
    static constexpr int32_t kLineStrip = 2;
    static constexpr int32_t kTriangles = 4;
    static constexpr int32_t kTriangleStrip = 5;
    static constexpr int32_t kQuads = 7;

    static void Vertex3(float x, float y, float z);
    static void SetColor(Color color);
    static void Begin(int32_t mode);
    static void End();
    // The internal call behind SetColor.
    static void ImmediateColor(float r, float g, float b, float a);
};

void RegisterGL(Tarnix::Image* coreModule);
} // namespace TrelmEngine
