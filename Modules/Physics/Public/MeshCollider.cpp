/*
 * Builds a physics shape from a mesh and renews it when the mesh, convexity or scale changes.
 * Create drops the old shape, links the collider to its mesh, asks ChooseKitMesh for a kit mesh
 * and a scale, and hands the geometry to the base class. ScaleChanged asks the same helper but
 * swaps the geometry inside the living shape. Two mesh messages feed back: deletion releases the
 * shape, while modification sets m_Dirty, which makes SetSharedMesh rebuild even for an unchanged
 * mesh id.
 */
#include "Modules/Physics/Public/MeshCollider.h"

#include "Modules/Physics/MeshCooking.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/ColliderKit.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

#define TRELM_LOG_SOURCE "Modules/Physics/Public/MeshCollider.cpp"

TRELM_IMPLEMENT_OBJECT_CLASS(MeshCollider)

namespace
{
const char* const kConcaveTriggerError = "Triggers on concave MeshColliders are not supported";
const char* const kTriggerMeshError =
    "Non-convex MeshCollider cannot be used as a trigger since Trelm 5.\nIf you want to use this mesh as a trigger you have to make the MeshCollider convex.";
const char* const kDynamicBodyMeshError =
    "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported since Trelm 5.\nIf you want to use a non-convex mesh either make the "
    "Rigidbody kinematic or remove the Rigidbody component.";
constexpr uint32_t kCookingOptionsMetaFlag = 0x800000;
// Largest off-diagonal element of a non-uniform scale matrix that is still ignored: 0.005 keeps
// the cached mesh, 0.02 has the scale baked in.
constexpr float kOffDiagonalLimit = 0.01f;

// The cast holds because the handler is registered for this class alone. Only the shape goes; the
// stored mesh id stays.
void OnMeshDeleted(Object* receiver, int, void*)
{
    static_cast<MeshCollider*>(receiver)->ReleaseShape();
}

// Nothing is rebuilt here, so the old shape stays in use until something calls Create.
void OnMeshModified(Object* receiver, int, void*)
{
    static_cast<MeshCollider*>(receiver)->MarkDirty();
}

// Negative axes pass: (2, -1, 1) is usable, while (1, 0, 1) or an axis that is infinite or NaN is
// not.
bool UsableScale(const Vector3f& scale)
{
    for (float axis : {scale.x, scale.y, scale.z})
        if (!std::isfinite(axis) || axis == 0.0f)
            return false;
    return true;
}
}

// m_Dirty starts true so that the first SetSharedMesh does not return early, even for id 0, which
// equals the initial m_ShapeMeshID.
MeshCollider::MeshCollider(MemLabelId label)
    : Super(label)
    , m_ShapeMeshID(0)
    , m_CookingOptions(kCookDefaultOptions)
    , m_Convex(false)
    , m_SharedMesh(false)
    , m_Dirty(true)
    , m_MeshUser(this)
    , m_BodyLink(this)
{
}

MeshCollider::~MeshCollider()
{
    UnlinkWarnings();
}

void MeshCollider::InitializeClass()
{
    MessageHandler& messages = GetMessageHandler();
    messages.RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnDidModifyMeshDeleteMessage, &OnMeshDeleted, nullptr);
    messages.RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnDidModifyMeshMessage, &OnMeshModified, nullptr);
}

void MeshCollider::UnlinkWarnings()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->RemoveColliderWarnings(GetInstanceID());
}

// The links to the mesh and the body are cut before the base cleanup, so neither list keeps a node
// of an object that is going away.
void MeshCollider::CleanupOnUnregister()
{
    UnlinkWarnings();
    m_MeshUser.Detach();
    m_BodyLink.RemoveFromList();
    Super::CleanupOnUnregister();
}

Mesh* MeshCollider::GetSharedMesh() const
{
    return m_Mesh.Get();
}

void MeshCollider::SetSharedMesh(int32_t meshID)
{
    CompletePendingJobs();
    // m_ShapeMeshID is the id that the last Create recorded, not the one now stored in m_Mesh.
    if (meshID == m_ShapeMeshID && !m_Dirty)
        return;
    m_Mesh.SetInstanceID(meshID);
    if (IsActive() && GetEnabled())
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    CompletePendingJobs();
    // Together with the check in SetIsTrigger this keeps the setters from making a concave
    // trigger. To turn a concave collider into a trigger, set convex first; to go back, clear the
    // trigger first.
    if (m_IsTrigger && !convex)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "%s", kConcaveTriggerError);
        return;
    }
    m_Convex = convex;
    if (IsActive() && GetEnabled())
        Create(nullptr);
}

void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !m_Convex)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "%s", kConcaveTriggerError);
        return;
    }
    Super::SetIsTrigger(trigger);
}

void MeshCollider::AwakeFromLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        // The read has already overwritten m_Convex, so the live shape's geometry type tells what
        // was built. The setter is called with the field's own value for the sake of its rebuild.
        if (m_Convex != (m_Shape->GetGeometry().type == PhysicsKit::GeometryType::kConvexMesh))
            SetConvex(m_Convex);
        // Checked again because the rebuild above may have ended without a shape.
        if (m_Shape != nullptr)
            SetSharedMesh(m_Mesh.GetInstanceID());
    }
    Super::AwakeFromLoad(mode);
}

void MeshCollider::Reset()
{
    CompletePendingJobs();
    Super::Reset();
    if (m_Mesh.GetInstanceID() == 0 && GetGameObjectPtr() != nullptr)
    {
        // A collider without a mesh adopts the one its game object displays, if it has a mesh
        // filter with a mesh.
        const auto* filter = static_cast<const MeshFilter*>(GetGameObject().FindComponentByTypeIndex(MeshFilter::GetTypeStatic()));
        const Mesh* mesh = filter != nullptr ? filter->GetSharedMesh().Get() : nullptr;
        if (mesh != nullptr)
        {
            m_Mesh.SetInstanceID(mesh->GetInstanceID());
            if (IsActive())
                Create(nullptr);
        }
    }
    m_Convex = false;
    m_CookingOptions = kCookDefaultOptions;
    // Set after the Create above, which clears the flag, so the next SetSharedMesh does not return
    // early.
    m_Dirty = true;
}

bool MeshCollider::ChooseKitMesh(KitMesh& kit, Vector3f& scale, bool& shared)
{
    Mesh* mesh = m_Mesh.Get();
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return false;
    Transform& transform = *GetGameObject().GetTransformPtr();
    Matrix3x3f scaleMatrix;
    transform.GetWorldScaleMatrix(scaleMatrix);
    const uint32_t transformFlags = uint32_t(transform.GetWorldScaleKind());
    bool bakeScale = m_CookingOptions != kCookDefaultOptions || mesh->GetCollisionMeshData().stale;
    // Both loops stop at the first element that demands baking; going on would let a later element
    // overwrite the answer with false. A hull scaled (-1, 1, 1) bakes at the first element, while
    // a triangle mesh keeps the -1 in its geometry scale.
    for (int i = 0; i < 3 && !bakeScale; ++i)
        for (int j = 0; j < 3 && !bakeScale; ++j)
        {
            const float element = scaleMatrix.Get(i, j);
            if (i == j)
                bakeScale = m_Convex && element < 0.0f;
            else
                bakeScale = (transformFlags & kCookNonUniformScale) != 0 && std::fabs(element) > kOffDiagonalLimit;
        }
    if (bakeScale)
    {
        if (!mesh->IsReadable())
        {
            TRELM_ERROR_OBJECT(GetInstanceID(),
                "This MeshCollider (GameObject: '%s' Mesh: '%s') requires the mesh to be marked as readable in order to be usable with the given transform.",
                GetGameObject().GetName(), mesh->GetName());
            return false;
        }
        Matrix4x4f matrix(Matrix4x4f::identity);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                matrix.Get(i, j) = scaleMatrix.Get(i, j);
        kit = CookMeshCollisionData(*mesh, m_Convex, m_CookingOptions, matrix, transformFlags);
        // The matrix has already scaled the cooked vertices, so any other value here would apply
        // the scale twice.
        scale = Vector3f(1.0f, 1.0f, 1.0f);
        shared = false;
        return bool(kit);
    }
    // Only the diagonal fits into the geometry scale; the off-diagonal elements accepted above are
    // dropped.
    scale = Vector3f(scaleMatrix.Get(0, 0), scaleMatrix.Get(1, 1), scaleMatrix.Get(2, 2));
    if (!UsableScale(scale))
        return false;
    if (m_Convex)
        kit.convex = GetConvexMesh(*mesh);
    else
        kit.triangles = GetTriangleMesh(*mesh);
    shared = true;
    return bool(kit);
}

void MeshCollider::Create(const Rigidbody* skipBody)
{
    CompletePendingJobs();
    ReleaseShape();
    m_ShapeMeshID = m_Mesh.GetInstanceID();
    // Linked before the kit mesh is chosen, so a collider whose shape cannot be built still hears
    // of changes to its mesh.
    if (Mesh* mesh = m_Mesh.Get())
        mesh->GetObjectUsers().AttachLink(m_MeshUser);
    KitMesh kit;
    Vector3f scale;
    bool shared = false;
    if (!ChooseKitMesh(kit, scale, shared))
        return;
    m_SharedMesh = shared;
    UnlinkWarnings();
    if (m_Convex)
        CreateShapeAndActor(PhysicsKit::Geometry::Convex(kit.convex, ToKit(scale)), skipBody);
    else
    {
        // The body is told of the collider even when no shape follows.
        Rigidbody* body = FindNewAttachedRigidbody(skipBody);
        if (body != nullptr)
            body->AddAttachedCollider(m_BodyLink);
        // A dynamic body takes precedence in the warning: a concave trigger on one reports the
        // body, and on a kinematic body or none it reports the trigger.
        if ((body == nullptr || body->GetIsKinematic()) && !m_IsTrigger)
            CreateShapeAndActor(PhysicsKit::Geometry::Triangles(kit.triangles, ToKit(scale)), skipBody);
        else if (PhysicsManager* manager = GetPhysicsManager())
            manager->AddColliderWarning(GetInstanceID(), body != nullptr && !body->GetIsKinematic() ? kDynamicBodyMeshError : kTriggerMeshError, false);
    }
    // A private mesh lives as long as its shape, which holds a reference of its own.
    if (!shared)
        kit.Release();
    m_Dirty = false;
}

void MeshCollider::ReleaseShape()
{
    CompletePendingJobs();
    m_MeshUser.Detach();
    m_BodyLink.RemoveFromList();
    UnlinkWarnings();
    Super::ReleaseShape();
    m_Dirty = false;
}

void MeshCollider::ScaleChanged()
{
    CompletePendingJobs();
    if (m_Shape == nullptr)
        return;
    KitMesh kit;
    Vector3f scale;
    bool shared = false;
    // On failure the shape keeps its former geometry and scale.
    if (!ChooseKitMesh(kit, scale, shared))
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "Setting scale failed, ignoring request. Please check all scaling axes are non-zero.");
        return;
    }
    m_SharedMesh = shared;
    // Starts from a copy so that only the scale and the mesh pointer change; the shape object and
    // its settings survive.
    PhysicsKit::Geometry geometry = m_Shape->GetGeometry();
    geometry.scale = ToKit(scale);
    if (geometry.type == PhysicsKit::GeometryType::kConvexMesh)
        geometry.convexMesh = kit.convex;
    else
        geometry.triangleMesh = kit.triangles;
    if (geometry.convexMesh != nullptr || geometry.triangleMesh != nullptr)
        m_Shape->SetGeometry(geometry);
    // Must follow SetGeometry, by which the shape takes its own reference; released earlier, a
    // private mesh could be gone before use.
    if (!shared)
        kit.Release();
    WakeAttachedRigidbody();
}

void MeshCollider::PoseChanged(bool forceBodyUpdate)
{
    if (m_Shape == nullptr)
    {
        // Gives a shape that could not be built, say for a zero scale, another try whenever the
        // transform changes.
        if (IsActive() && GetEnabled())
            Create(nullptr);
        return;
    }
    Super::PoseChanged(forceBodyUpdate);
}

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout. The dirty flag, the shared flag and the built
    // mesh id are not stored, as they describe the live shape.
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_CookingOptions, "m_CookingOptions", kCookingOptionsMetaFlag);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}
TRELM_IMPLEMENT_SERIALIZE(MeshCollider)
