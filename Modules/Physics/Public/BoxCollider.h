#pragma once
// BoxCollider: a box of m_Size (local units) around m_Center, scaled by the game object's lossy
// world scale. Widgets fit these to themselves; touch rays find them. Main thread only.

#include "Modules/Physics/Public/Collider.h"

class BoxCollider : public Collider
{
    TRELM_DECLARE_OBJECT_CLASS(BoxCollider, Collider)
    TRELM_DECLARE_SERIALIZE(BoxCollider)
public:
    static constexpr float kMinimumHalfExtent = 1.1920929e-7f; // 2^-23

    explicit BoxCollider(MemLabelId label);

    void AwakeFromLoad(int mode) override;
    void Reset() override;
    void CleanupOnUnregister() override;
    void Create(const Rigidbody* skipBody = nullptr) override;
    void ReleaseShape() override;
    void ScaleChanged() override;
    void GetShapeMatrix(Transform& transform, Matrix4x4f& matrix) override;
    void UpdateStaticPose() override;
    void GetTransformedBounds(Transform& transform, Vector3f& center, Vector3f& extents) override;

    // |world scale x size / 2| per axis, at least 2^-23. With a shape, a negative scale or size
    // arms the negative-scale warning for the next step.
    Vector3f GetHalfExtents();
    const Vector3f& GetSize() const { return m_Size; }
    const Vector3f& GetCenter() const { return m_Center; }
    // The shape's geometry is rewritten even when the size is unchanged.
    void SetSize(const Vector3f& size);
    void SetCenter(const Vector3f& center);

protected:
    ~BoxCollider() override;

private:
    void UpdateGeometry();
    void UnlinkWarnings();

    Vector3f m_Center;
    Vector3f m_Size;
};
