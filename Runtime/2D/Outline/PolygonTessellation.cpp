/*
 * Checks the contour sizes, copies the points to the output and feeds them to a GLU tessellator,
 * whose callbacks append triangle corners and crossing points to that same output. Vertices travel
 * through GLU as indices disguised as pointers, so corners refer to input and added points alike.
 * Callbacks cannot return a failure, so they set a flag in the shared run state, which is read
 * once the polygon has ended.
 */
#include "Runtime/2D/Outline/PolygonTessellation.h"

#include "Runtime/Logging/LogTiers.h"

#include <GL/glu.h>

#define TRELM_LOG_SOURCE "Runtime/Graphics/SpriteOutline/PolygonTessellation"

namespace
{
    struct TessellatorRun
    {
        TessellatedContours* output;
        bool failed = false;
    };

    // Vertex data handed to the tessellator: the vertex index plus one (never null).
    void* VertexData(size_t index) { return reinterpret_cast<void*>(uintptr_t(index + 1)); }
    uint32_t VertexIndex(void* data) { return uint32_t(reinterpret_cast<uintptr_t>(data) - 1); }

    void OnBegin(GLenum type, void* user)
    {
        // The edge-flag callback makes the tessellator emit separate triangles only.
        if (type != GL_TRIANGLES)
            static_cast<TessellatorRun*>(user)->failed = true;
    }

    void OnVertex(void* vertex, void* user)
    {
        static_cast<TessellatorRun*>(user)->output->corners.push_back(VertexIndex(vertex));
    }

    // Empty, but it must stay registered: without it GLU may emit fans and strips, which OnBegin
    // marks as a failure.
    void OnEdgeFlag(GLboolean, void*) {}

    // The new point's index is the vertex count before the append, so the handle must be made
    // first. With 8 input points the first crossing becomes index 8.
    void OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user)
    {
        TessellatedContours& output = *static_cast<TessellatorRun*>(user)->output;
        *out = VertexData(output.vertices.size());
        output.vertices.push_back(Vector2f(float(coords[0]), float(coords[1])));
    }

    void OnError(GLenum, void* user)
    {
        static_cast<TessellatorRun*>(user)->failed = true;
    }

    // The cast hides the signature from the compiler, so each callback must match the form GLU
    // documents for its enum, user pointer last.
    template<typename Callback>
    void SetCallback(GLUtesselator* tess, GLenum which, Callback callback)
    {
        gluTessCallback(tess, which, reinterpret_cast<_GLUfuncptr>(callback));
    }
}

bool TessellateContours(const dynamic_array<Vector2f>& points, const dynamic_array<size_t>& contourSizes, TessellationWinding winding,
    bool facingUp, TessellatedContours& out)
{
    // Counted against what is left, so sizes that would wrap a sum are caught too.
    size_t left = points.size();
    for (size_t size : contourSizes)
    {
        if (size > left)
        {
            // Forces a mismatch even when nothing was left: sizes 4 and 1 for 4 points reach zero
            // before the second size fails.
            left = 1;
            break;
        }
        left -= size;
    }
    TRELM_ERROR_FAIL_COND_V(left != 0, false, "TessellateContours: the contour sizes do not add up to the %zu points; nothing is tessellated", points.size());
    out.vertices.assign(points);
    out.corners.clear();
    // The tessellator keeps pointers to the coordinates until the polygon ends.
    dynamic_array<GLdouble> coords(kMemGeometry);
    // Sized once, up front, because a later reallocation would leave the tessellator with dangling
    // pointers.
    coords.resize_uninitialized(points.size() * 3);
    for (size_t i = 0; i < points.size(); ++i)
    {
        coords[i * 3] = points[i].x;
        coords[i * 3 + 1] = points[i].y;
        coords[i * 3 + 2] = 0.0;
    }

    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr)
        return false;
    TessellatorRun run;
    run.output = &out;
    SetCallback(tess, GLU_TESS_BEGIN_DATA, &OnBegin);
    SetCallback(tess, GLU_TESS_VERTEX_DATA, &OnVertex);
    SetCallback(tess, GLU_TESS_EDGE_FLAG_DATA, &OnEdgeFlag);
    SetCallback(tess, GLU_TESS_COMBINE_DATA, &OnCombine);
    SetCallback(tess, GLU_TESS_ERROR_DATA, &OnError);
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, winding == TessellationWinding::kOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    if (facingUp)
        gluTessNormal(tess, 0.0, 0.0, 1.0);
    // GLU passes this pointer to each callback as its user argument, so run must outlive
    // gluTessEndPolygon.
    gluTessBeginPolygon(tess, &run);
    size_t next = 0;
    for (size_t size : contourSizes)
    {
        if (size == 0)
            continue;
        gluTessBeginContour(tess);
        for (size_t i = next; i < next + size; ++i)
            gluTessVertex(tess, &coords[i * 3], VertexData(i));
        gluTessEndContour(tess);
        next += size;
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (run.failed || out.corners.size() % 3 != 0)
    {
        // Drops partial triangles; the vertices, including points added at crossings, stay in the
        // output.
        out.corners.clear();
        return false;
    }
    return true;
}
