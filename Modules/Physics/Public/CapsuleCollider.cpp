#include "Modules/Physics/Public/CapsuleCollider.h"

#include "Modules/Physics/Public/ColliderKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/Physics/Public/CapsuleCollider.cpp"

TRELM_IMPLEMENT_OBJECT_CLASS(CapsuleCollider)

namespace
{
constexpr float kMinimumCapsuleSize = 1e-5f;
constexpr float kCapsuleHalfRoot2 = 0.70710678f;
constexpr uint32_t kCapsuleVectorMetaFlag = 0x200000;
constexpr uint32_t kDirectionMetaFlag = 0x800000;

bool IsValidDirection(int32_t direction)
{
    return direction >= 0 && direction <= 2;
}

float Axis(const Vector3f& v, int32_t axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}
}

CapsuleCollider::CapsuleCollider(MemLabelId label)
    : Super(label)
    , m_Radius(0.5f)
    , m_Height(1.0f)
    , m_Direction(1)
    , m_Center(0.0f, 0.0f, 0.0f)
{
}

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CapsuleCollider::AwakeFromLoad(int mode)
{
    if (!IsValidDirection(m_Direction))
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "The capsule direction %d is not 0, 1 or 2: the capsule lies along Y.", int(m_Direction));
        m_Direction = 1;
    }
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        SetDirection(m_Direction);
    }
    Super::AwakeFromLoad(mode);
}

Quaternionf CapsuleCollider::GetDirectionRotation(int32_t direction)
{
    if (direction == 1)
        return Quaternionf(0.0f, 0.0f, -kCapsuleHalfRoot2, kCapsuleHalfRoot2);
    if (direction == 2)
        return Quaternionf(0.0f, kCapsuleHalfRoot2, 0.0f, kCapsuleHalfRoot2);
    return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

Quaternionf CapsuleCollider::GetShapeRotation(Transform& transform) const
{
    return transform.GetRotation() * GetDirectionRotation(m_Direction);
}

void CapsuleCollider::GetWorldRadiusAndHeight(float& radius, float& straightLength)
{
    const Vector3f s = GetGameObject().GetTransformPtr()->GetWorldScaleLossy();
    const int32_t a = IsValidDirection(m_Direction) ? m_Direction : 1;
    const float r = m_Radius * std::max(std::fabs(Axis(s, (a + 1) % 3)), std::fabs(Axis(s, (a + 2) % 3)));
    const float h = AtLeast(std::fabs(m_Height * Axis(s, a)), kMinimumCapsuleSize) - 2.0f * r;
    radius = AtLeast(r, kMinimumCapsuleSize);
    straightLength = AtLeast(h, kMinimumCapsuleSize);
}

void CapsuleCollider::Create(const Rigidbody* skipBody)
{
    ReleaseShape();
    float radius, straight;
    GetWorldRadiusAndHeight(radius, straight);
    CreateShapeAndActor(PhysicsKit::Geometry::Capsule(radius, straight * 0.5f), skipBody);
}

void CapsuleCollider::UpdateGeometry()
{
    if (m_Shape == nullptr)
        return;
    float radius, straight;
    GetWorldRadiusAndHeight(radius, straight);
    PhysicsKit::Geometry geometry = m_Shape->GetGeometry();
    geometry.radius = radius;
    geometry.halfHeight = straight * 0.5f;
    m_Shape->SetGeometry(geometry);
}

void CapsuleCollider::SetRadius(float radius)
{
    CompletePendingJobs();
    if (radius != m_Radius)
        m_Radius = radius;
    UpdateGeometry();
}

void CapsuleCollider::SetHeight(float height)
{
    CompletePendingJobs();
    if (height != m_Height)
        m_Height = height;
    UpdateGeometry();
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    SetShapeCenter(m_Center, center);
}

void CapsuleCollider::SetDirection(int32_t direction)
{
    CompletePendingJobs();
    if (IsValidDirection(direction) && direction != m_Direction)
        m_Direction = direction;
    PoseChanged(true);
}

void CapsuleCollider::ScaleChanged()
{
    CompletePendingJobs();
    UpdateGeometry();
}

void CapsuleCollider::GetShapeMatrix(Transform& transform, Matrix4x4f& matrix)
{
    matrix.SetTR(transform.TransformPoint(m_Center), GetShapeRotation(transform));
}

void CapsuleCollider::UpdateStaticPose()
{
    const Quaternionf turn = GetDirectionRotation(m_Direction);
    UpdateStaticPoseAt(m_Center, &turn);
}

void CapsuleCollider::GetTransformedBounds(Transform& transform, Vector3f& center, Vector3f& extents)
{
    GetShapeBounds(transform, GetShapeRotation(transform), m_Center, center, extents);
}

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Direction, "m_Direction", kDirectionMetaFlag);
    transfer.Transfer(m_Center, "m_Center", kCapsuleVectorMetaFlag);
}
TRELM_IMPLEMENT_SERIALIZE(CapsuleCollider)
