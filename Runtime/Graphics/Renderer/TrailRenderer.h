#pragma once
// TrailRenderer (renderer kind 5): a ribbon behind a moving object. While it is in the renderer
// scene its transform's moves are recorded as world points with time stamps in a ring buffer;
// points older than m_Time seconds go, the oldest sliding toward the next as it expires. Drawn
// like the line renderer (Runtime/Rendering/RenderNodes/LineRendererGeometry): the ribbon runs from the current
// position (the head) through the points, newest to oldest. Main thread, except the bounds
// update, which runs on a job per trail and writes only the trail's own data.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer/GeometryJobDrawRecord.h"
#include "Runtime/Graphics/Renderer/Renderer.h"

#include <cstdint>

class LineParameters;
class SharedTrailPoints;
struct TrailPoint;
struct TransformAccess;

class TrailRenderer : public Renderer
{
    TRELM_DECLARE_OBJECT_CLASS(TrailRenderer, Renderer)
    TRELM_DECLARE_SERIALIZE(TrailRenderer)
public:
    static constexpr int kClassID = 96;

    explicit TrailRenderer(MemLabelId label);
    static void RegisterClass();

    // --- Settings -------------------------------------------------------------------------
    // Seconds a point lives; stored as given.
    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }
    bool GetEmitting() const { return m_Emitting; }
    void SetEmitting(bool emitting) { m_Emitting = emitting; }

    const LineParameters& GetParameters() const { return *m_Parameters; }
    // The trail's own record, copied first when others still hold it.
    LineParameters& GetWritableParameters();

    // --- Points ---------------------------------------------------------------------------
    const SharedTrailPoints& GetPoints() const { return *m_Points; }
    int32_t GetPointCount() const { return m_PointCount; }
    int32_t GetStartIndex() const { return m_StartIndex; }
    // The point of age order index (0 the oldest), index < GetPointCount().
    const TrailPoint& GetPoint(int32_t index) const;
    // Records p at time; a full ring grows by one element (linearised first).
    void AddPoint(const Vector3f& p, float time);
    // Records p when there is no point yet or p is farther than the minimum distance from the
    // newest one.
    void AddPointIfFarEnough(const Vector3f& p, float time);
    // Drops the points older than m_Time at time, keeping an expired oldest point while the next
    // is alive. From geometry preparation (fromPreparation) an emptied trail that had live points
    // destroys its game object when it self-destructs and the world plays.
    void RemoveExpiredPoints(float time, bool fromPreparation);
    // The points' box: +infinity to -infinity before the first point.
    const MinMaxAABB& GetPointBox() const { return m_PointBox; }

    // --- Geometry -------------------------------------------------------------------------
    // The points handed to the line builder: the head and the stored points (0 without points).
    int32_t GetBuilderPointCount() const { return m_PointCount > 0 ? m_PointCount + 1 : 0; }
    int64_t GetBuilderVertexCount() const;
    const GeometryJobDrawRecord& GetDrawRecord() const { return m_DrawRecord; }
    GeometryJobDrawRecord& GetWritableDrawRecord() { return m_DrawRecord; }
    uint64_t GetVertexCount() const { return m_VertexCount; }
    void SetVertexCount(uint64_t count) { m_VertexCount = count; }

    // One transform change: with the add-point bit in mask the move is recorded at time and the
    // points aged; with the renderer's own bit the bounds, the scene's box (boxes may be null)
    // and the matrices follow.
    void UpdateTransform(const TransformAccess& access, uint64_t mask, uint64_t ownBit, float time, int32_t updateCounter, AABB* boxes);
    // The transform-change system that records points; -1 before registration.
    static int32_t GetAddPointSystemBit();

    // --- Component ------------------------------------------------------------------------
    // Lifetime 5 s, points 0.1 apart, no points, the settings record back to its defaults;
    // self-destruction and emission keep their values.
    void Reset() override;
    // Validates the settings record (not the renderer base's check).
    void CheckConsistency() override;

protected:
    ~TrailRenderer() override;
    // Joining the scene turns point recording on for the drawn transform; leaving turns it off.
    void RegisterProbeAnchor() override;
    void UnregisterProbeAnchor() override;

private:
    void SetRecording(bool recording);

    uint8_t m_BoundsDirty = 1;
    uint8_t m_HadLivePoints = 0;
    SharedTrailPoints* m_Points;
    int32_t m_NewestIndex = 0;
    int32_t m_StartIndex = 0;
    int32_t m_PointCount = 0;
    MinMaxAABB m_PointBox;
    LineParameters* m_Parameters;
    float m_Time = 0.0f;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;
    bool m_Emitting = true;
    GeometryJobDrawRecord m_DrawRecord;
    uint64_t m_VertexCount = 0;
};
