#pragma once
// SphereCollider: a sphere of m_Radius around m_Center, scaled by the largest axis of the game
// object's lossy world scale. Main thread only.

#include "Modules/Physics/Public/Collider.h"

class SphereCollider : public Collider
{
    TRELM_DECLARE_OBJECT_CLASS(SphereCollider, Collider)
    TRELM_DECLARE_SERIALIZE(SphereCollider)
public:
    explicit SphereCollider(MemLabelId label);

    void AwakeFromLoad(int mode) override;
    void Reset() override;
    void Create(const Rigidbody* skipBody = nullptr) override;
    void ScaleChanged() override;
    void GetShapeMatrix(Transform& transform, Matrix4x4f& matrix) override;
    void UpdateStaticPose() override;
    void GetTransformedBounds(Transform& transform, Vector3f& center, Vector3f& extents) override;

    // |radius x largest |scale||, at least 1e-5.
    float GetWorldRadius();
    float GetRadius() const { return m_Radius; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    void SetCenter(const Vector3f& center);

protected:
    ~SphereCollider() override {}

private:
    void UpdateGeometry();

    float m_Radius;
    Vector3f m_Center;
};
