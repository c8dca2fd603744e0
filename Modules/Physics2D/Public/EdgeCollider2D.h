#pragma once
// EdgeCollider2D (class 68): an open chain through m_Points (points closer than 0.0071 to the
// last kept one dropped), with a skin of m_EdgeRadius plus the contact offset, made once each
// way so that it stops bodies on both sides. Main thread.

#include "Modules/Physics2D/Public/Collider2D.h"

class EdgeCollider2D : public Collider2D
{
    TRELM_DECLARE_OBJECT_CLASS(EdgeCollider2D, Collider2D)
    TRELM_DECLARE_SERIALIZE(EdgeCollider2D)
public:
    explicit EdgeCollider2D(MemLabelId label);

    void Reset() override;
    // A horizontal line across the renderer's local bounds.
    void SendResetMessage() override;
    // The radius into [0, 1000000]; non-finite points become (0, 0).
    void CheckConsistency() override;

    const dynamic_array<Vector2f>& GetPoints() const { return m_Points; }
    // Fewer than 2 points: false, nothing changes. Else stored (non-finite ones as (0, 0)) and
    // rebuilt.
    bool SetPoints(const Vector2f* points, size_t count);
    bool SetPoints(const dynamic_array<Vector2f>& points) { return SetPoints(points.data(), points.size()); }
    float GetEdgeRadius() const { return m_EdgeRadius; }
    void SetEdgeRadius(float radius);

    int GetCompositeShapeKind() const override { return 0; }
    bool GenerateShapes(Collider2DShapeArray& shapes, const Matrix4x4f& matrix) override;
    // The first path's points.
    void OnSetPolygon2D(const Polygon2D& polygon) override;

protected:
    ~EdgeCollider2D() override {}

private:
    void SetDefaultPoints();

    float m_EdgeRadius;
    dynamic_array<Vector2f> m_Points;
};
