#pragma once
// PolygonCollider2D (class 60): closed outlines in the collider's space (m_Points; concave,
// nested or overlapping, filled by the odd rule) as convex polygon fixtures of at most 8
// corners. With auto-tiling on a sliced or tiled sprite the outline follows the drawn sprite:
// stretched or repeated, the pieces merged before they are cut up. Main thread.

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/ColliderTilingExtension.h"
#include "Runtime/Geometry/Polygon2D.h"

class PolygonCollider2D : public Collider2D, public ColliderTilingExtension
{
    TRELM_DECLARE_OBJECT_CLASS(PolygonCollider2D, Collider2D)
    TRELM_DECLARE_SERIALIZE(PolygonCollider2D)
public:
    explicit PolygonCollider2D(MemLabelId label);
    // The old field name "m_Poly" and the tiling message.
    static void InitializeClass();

    // The collider's defaults, no tiling and no paths.
    void Reset() override;
    // A regular pentagon around the renderer's local bounds (radius 1 about the origin without).
    void SendResetMessage() override;
    // Non-finite points become (0, 0).
    void CheckConsistency() override;

    const Polygon2D& GetPoints() const { return m_Points; }
    // Empty: false, nothing changes. Else one path of the points (non-finite ones (0, 0)),
    // rebuilt.
    bool SetPoints(const Vector2f* points, size_t count);

    int GetCompositeShapeKind() const override { return 2; }
    bool GenerateShapes(Collider2DShapeArray& shapes, const Matrix4x4f& matrix) override;
    // Path 0 becomes the message's first path.
    void OnSetPolygon2D(const Polygon2D& polygon) override;
    void OnTilingChanged() override { RecreateShapes(nullptr); }

protected:
    ~PolygonCollider2D() override {}

private:
    Polygon2D m_Points;
};
