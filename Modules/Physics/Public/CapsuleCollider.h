#pragma once
// CapsuleCollider: a capsule of m_Radius and total m_Height (both caps included) along local
// axis m_Direction (0 X, 1 Y, 2 Z) around m_Center. The kit's capsule lies along its X axis, so
// the shape is turned by the direction's rotation. Main thread only.

#include "Modules/Physics/Public/Collider.h"
#include "Runtime/Math/Quaternion.h"

class CapsuleCollider : public Collider
{
    TRELM_DECLARE_OBJECT_CLASS(CapsuleCollider, Collider)
    TRELM_DECLARE_SERIALIZE(CapsuleCollider)
public:
    explicit CapsuleCollider(MemLabelId label);

    void AwakeFromLoad(int mode) override;
    void Reset() override;
    void Create(const Rigidbody* skipBody = nullptr) override;
    void ScaleChanged() override;
    void GetShapeMatrix(Transform& transform, Matrix4x4f& matrix) override;
    void UpdateStaticPose() override;
    void GetTransformedBounds(Transform& transform, Vector3f& center, Vector3f& extents) override;

    // World radius and straight length (between the cap centres), each at least 1e-5.
    void GetWorldRadiusAndHeight(float& radius, float& straightLength);
    // Identity for X, -90 degrees about Z for Y, +90 degrees about Y for Z.
    static Quaternionf GetDirectionRotation(int32_t direction);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    int32_t GetDirection() const { return m_Direction; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetCenter(const Vector3f& center);
    // 0-2; does not recompute the dimensions.
    void SetDirection(int32_t direction);

protected:
    ~CapsuleCollider() override {}

private:
    void UpdateGeometry();
    Quaternionf GetShapeRotation(Transform& transform) const;

    float m_Radius;
    float m_Height;
    int32_t m_Direction;
    Vector3f m_Center;
};
