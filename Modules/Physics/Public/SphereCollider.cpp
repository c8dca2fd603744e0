/*
 * Feeds physics a sphere whose radius is the local radius times the largest absolute axis of the
 * world scale. Create, SetRadius and ScaleChanged all reach GetWorldRadius, so a newly built shape
 * and an updated one agree. Size changes rewrite the geometry of the existing shape; while there
 * is none, only the field changes and the next Create uses it.
 */
#include "Modules/Physics/Public/SphereCollider.h"

#include "Modules/Physics/Public/ColliderKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

TRELM_IMPLEMENT_OBJECT_CLASS(SphereCollider)

namespace
{
constexpr float kMinimumSphereRadius = 1e-5f;
constexpr uint32_t kSphereVectorMetaFlag = 0x200000;
}

SphereCollider::SphereCollider(MemLabelId label)
    : Super(label)
    , m_Radius(0.5f)
    , m_Center(0.0f, 0.0f, 0.0f)
{
}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void SphereCollider::AwakeFromLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        // SetRadius updates the geometry even when the value equals the stored one, which this
        // call depends on.
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

float SphereCollider::GetWorldRadius()
{
    const Vector3f s = GetGameObject().GetTransformPtr()->GetWorldScaleLossy();
    const float largest = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    // Radius 0.5 under scale (2, -3, 1) gives 1.5; a zero radius or scale gives the floor instead
    // of an empty sphere.
    return AtLeast(std::fabs(m_Radius * largest), kMinimumSphereRadius);
}

void SphereCollider::Create(const Rigidbody* skipBody)
{
    ReleaseShape();
    CreateShapeAndActor(PhysicsKit::Geometry::Sphere(GetWorldRadius()), skipBody);
}

void SphereCollider::UpdateGeometry()
{
    if (m_Shape == nullptr)
        return;
    PhysicsKit::Geometry geometry = m_Shape->GetGeometry();
    geometry.radius = GetWorldRadius();
    m_Shape->SetGeometry(geometry);
}

void SphereCollider::SetRadius(float radius)
{
    CompletePendingJobs();
    if (radius != m_Radius)
        m_Radius = radius;
    UpdateGeometry();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    SetShapeCenter(m_Center, center);
}

void SphereCollider::ScaleChanged()
{
    CompletePendingJobs();
    UpdateGeometry();
}

void SphereCollider::GetShapeMatrix(Transform& transform, Matrix4x4f& matrix)
{
    // No scale goes into the matrix: TransformPoint applies it to the centre, and GetWorldRadius
    // to the size.
    matrix.SetTR(transform.TransformPoint(m_Center), transform.GetRotation());
}

void SphereCollider::UpdateStaticPose()
{
    UpdateStaticPoseAt(m_Center);
}

void SphereCollider::GetTransformedBounds(Transform& transform, Vector3f& center, Vector3f& extents)
{
    GetShapeBounds(transform, transform.GetRotation(), m_Center, center, extents);
}

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The order of these calls is the order of the serialized data.
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center", kSphereVectorMetaFlag);
}
TRELM_IMPLEMENT_SERIALIZE(SphereCollider)
