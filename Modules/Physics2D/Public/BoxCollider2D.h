#pragma once
// BoxCollider2D (class 61, stored version 2): a rectangle of m_Size around the offset, one
// polygon fixture with a skin of m_EdgeRadius plus the contact offset; with auto-tiling on a
// sliced or tiled sprite, one polygon per generated tile. Main thread.

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/ColliderTilingExtension.h"

class BoxCollider2D : public Collider2D, public ColliderTilingExtension
{
    TRELM_DECLARE_OBJECT_CLASS(BoxCollider2D, Collider2D)
    TRELM_DECLARE_SERIALIZE(BoxCollider2D)
public:
    static constexpr float kMinimumSize = 0.0001f;

    explicit BoxCollider2D(MemLabelId label);
    static void InitializeClass();

    void Reset() override;
    void ResetTiling() override;
    // Sizes from the renderer's bounds (the sprite's, else the renderer's in local space).
    void SendResetMessage() override;
    // A non-finite size becomes (1, 1), else each side at least 0.0001; the radius into
    // [0, 1000000].
    void CheckConsistency() override;

    const Vector2f& GetSize() const { return m_Size; }
    // Within 1e-5 of the current size nothing; else each side at least 0.0001, rebuilt.
    void SetSize(const Vector2f& size);
    float GetEdgeRadius() const { return m_EdgeRadius; }
    void SetEdgeRadius(float radius);

    int GetCompositeShapeKind() const override { return 1; }
    bool GenerateShapes(Collider2DShapeArray& shapes, const Matrix4x4f& matrix) override;
    // Fits the box around every point.
    void OnSetPolygon2D(const Polygon2D& polygon) override;
    void OnTilingChanged() override { RecreateShapes(nullptr); }

protected:
    ~BoxCollider2D() override {}

private:
    Vector2f m_Size;
    float m_EdgeRadius;
};
