#include "Modules/Physics/Public/BoxCollider.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/ColliderKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <type_traits>

TRELM_IMPLEMENT_OBJECT_CLASS(BoxCollider)

namespace
{
const char* const kNegativeScaleWarning =
    "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is likely to give "
    "unexpected collision geometry.\nIf you absolutely need to use negative scaling you can use the convex MeshCollider.";
constexpr uint32_t kBoxVectorMetaFlag = 0x200000;
}

BoxCollider::BoxCollider(MemLabelId label)
    : Super(label)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_Size(1.0f, 1.0f, 1.0f)
{
}

BoxCollider::~BoxCollider()
{
    UnlinkWarnings();
}

void BoxCollider::UnlinkWarnings()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->RemoveColliderWarnings(GetInstanceID());
}

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

void BoxCollider::CleanupOnUnregister()
{
    UnlinkWarnings();
    Super::CleanupOnUnregister();
}

void BoxCollider::AwakeFromLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

Vector3f BoxCollider::GetHalfExtents()
{
    const Vector3f scale = GetGameObject().GetTransformPtr()->GetWorldScaleLossy();
    const Vector3f signedHalf = Scale(scale, m_Size) * 0.5f;
    UnlinkWarnings();
    if (m_Shape != nullptr && (signedHalf.x < 0.0f || signedHalf.y < 0.0f || signedHalf.z < 0.0f))
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->AddColliderWarning(GetInstanceID(), kNegativeScaleWarning, true);
    return Vector3f(AtLeast(std::fabs(signedHalf.x), kMinimumHalfExtent), AtLeast(std::fabs(signedHalf.y), kMinimumHalfExtent),
        AtLeast(std::fabs(signedHalf.z), kMinimumHalfExtent));
}

void BoxCollider::Create(const Rigidbody* skipBody)
{
    ReleaseShape();
    CreateShapeAndActor(PhysicsKit::Geometry::Box(ToKit(GetHalfExtents())), skipBody);
}

void BoxCollider::ReleaseShape()
{
    UnlinkWarnings();
    Super::ReleaseShape();
}

void BoxCollider::UpdateGeometry()
{
    if (m_Shape == nullptr)
        return;
    PhysicsKit::Geometry geometry = m_Shape->GetGeometry();
    geometry.halfExtents = ToKit(GetHalfExtents());
    m_Shape->SetGeometry(geometry);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    CompletePendingJobs();
    if (!(size == m_Size))
        m_Size = size;
    UpdateGeometry();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    SetShapeCenter(m_Center, center);
}

void BoxCollider::ScaleChanged()
{
    CompletePendingJobs();
    UpdateGeometry();
}

void BoxCollider::GetShapeMatrix(Transform& transform, Matrix4x4f& matrix)
{
    matrix.SetTR(transform.TransformPoint(m_Center), transform.GetRotation());
}

void BoxCollider::UpdateStaticPose()
{
    UpdateStaticPoseAt(m_Center);
}

void BoxCollider::GetTransformedBounds(Transform& transform, Vector3f& center, Vector3f& extents)
{
    GetShapeBounds(transform, transform.GetRotation(), m_Center, center, extents);
}

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Version 1 stored the half size.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            Vector3f extents = m_Size * 0.5f;
            transfer.Transfer(extents, "m_Extents", kBoxVectorMetaFlag);
            m_Size = extents * 2.0f;
            transfer.Transfer(m_Center, "m_Center", kBoxVectorMetaFlag);
            return;
        }
    }
    transfer.Transfer(m_Size, "m_Size", kBoxVectorMetaFlag);
    transfer.Transfer(m_Center, "m_Center", kBoxVectorMetaFlag);
}
TRELM_IMPLEMENT_SERIALIZE(BoxCollider)

