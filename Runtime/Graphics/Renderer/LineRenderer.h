#pragma once
// LineRenderer (renderer kind 6): a polyline drawn as a ribbon facing the camera (or the
// transform's Z axis). It keeps its points and its drawing settings in two shared, copy-on-write
// blocks; no vertices are kept. Each camera render and shadow pass that sees the line prepares
// its geometry (Runtime/Rendering/RenderNodes/LineRendererGeometry), whose job writes the ribbon straight into
// the pass's vertex buffer; the record below says where. Main thread.

#include "Runtime/Graphics/Renderer/GeometryJobDrawRecord.h"
#include "Runtime/Graphics/Renderer/Renderer.h"

#include <cstdint>

class LineParameters;
class SharedLinePositions;
struct TransformAccess;
struct Vector3f;

class LineRenderer : public Renderer
{
    TRELM_DECLARE_OBJECT_CLASS(LineRenderer, Renderer)
    TRELM_DECLARE_SERIALIZE(LineRenderer)
public:
    static constexpr int kClassID = 120;

    explicit LineRenderer(MemLabelId label);
    static void RegisterClass();

    // --- Points ---------------------------------------------------------------------------
    // The points as stored: world positions, or local to the transform without world space.
    const SharedLinePositions& GetPositions() const { return *m_Positions; }
    int32_t GetPositionCount() const;
    // Replaces the points (copying the block first when a job still reads it); bounds follow.
    void SetPositions(const Vector3f* positions, int32_t count);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool worldSpace);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }

    // --- Settings -------------------------------------------------------------------------
    const LineParameters& GetParameters() const { return *m_Parameters; }
    // The line's own record, copied first when others still hold it.
    LineParameters& GetWritableParameters();

    // --- Geometry -------------------------------------------------------------------------
    // The points handed to the line builder (a loop repeats the first at the end); 0 for fewer
    // than two stored points.
    int32_t GetBuilderPointCount() const;
    // Vertices the builder writes for those points with the current corner and cap counts
    // (negative counts count as 0).
    int64_t GetBuilderVertexCount() const;
    // The last preparation's record and vertex count (0: nothing to draw this pass).
    const GeometryJobDrawRecord& GetDrawRecord() const { return m_DrawRecord; }
    GeometryJobDrawRecord& GetWritableDrawRecord() { return m_DrawRecord; }
    uint64_t GetVertexCount() const { return m_VertexCount; }
    void SetVertexCount(uint64_t count) { m_VertexCount = count; }

    // The bounds update of one changed transform: world matrix, the points' box with half the
    // width multiplier added, the scene's box (boxes may be null) and the matrices' frame step.
    void UpdateTransformAndBounds(const TransformAccess& access, int32_t updateCounter, AABB* boxes);

    // --- Component ------------------------------------------------------------------------
    // World space, no loop, the points (0, 0, 0) and (0, 0, 1), default settings.
    void Reset() override;
    // The renderer base's check, then the settings record validated.
    void CheckConsistency() override;
    // The base's load; a line in the scene then has its bounds recomputed from its points.
    void AwakeFromLoad(int mode) override;

protected:
    ~LineRenderer() override;

private:
    bool m_UseWorldSpace = true;
    bool m_Loop = false;
    LineParameters* m_Parameters;
    SharedLinePositions* m_Positions;
    GeometryJobDrawRecord m_DrawRecord;
    uint64_t m_VertexCount = 0;
};

// The vertex count rule of the line builder for count points handed to it (a loop: its
// positions + 1): 2 per point, 2 x corners per joint (every position of a loop, the inner points
// of an open line), and for an open line with caps 2 x caps + 4 at each end. 0 below 2 points.
int64_t GetLineVertexCount(int32_t count, bool loop, int32_t cornerCount, int32_t capCount);
