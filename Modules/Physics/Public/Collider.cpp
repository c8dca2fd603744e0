/*
 * Gives a component one physics shape and keeps that shape in step with the component's state.
 * Create overrides are expected to end in CreateShapeAndActor, which picks an attached body's
 * actor or makes a static one, then CreateShape fills in filter data, flags and offset. From then
 * on the setters edit the live shape in place, while enabling, disabling and deactivation release
 * it. An actor's userData tells the two homes apart: null marks the collider's own static actor.
 * m_Shape and m_Scene may be null at any time, so methods test them before use.
 */
#include "Modules/Physics/Public/Collider.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/ColliderKit.h"
#include "Modules/Physics/Public/PhysicMaterial.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#define TRELM_LOG_SOURCE "Modules/Physics/Public/Collider.cpp"

TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Collider)

namespace
{
// Both values keep the low byte clear, because word 0 of the filter data holds the layer there.
constexpr uint32_t kReportWithStay = 0x21C00;
constexpr uint32_t kReportEnterExit = 0x21400;

void OnLayersChanged(Object* receiver, int, void*)
{
    // The cast relies on InitializeClass registering this handler for Collider's own type.
    static_cast<Collider*>(receiver)->LayerChanged();
}

void OnForceRecreateCollider(Object* receiver, int, void*)
{
    Collider& collider = *static_cast<Collider*>(receiver);
    // Unlike Recreate, this builds a shape even when the collider currently has none, so the
    // active and enabled tests have to be made here.
    if (collider.IsActive() && collider.GetEnabled())
        collider.Create(nullptr);
}


// a * b: b's pose within a.
PhysicsKit::Transform Compose(const PhysicsKit::Transform& a, const PhysicsKit::Transform& b)
{
    const Quaternionf qa(a.q.x, a.q.y, a.q.z, a.q.w);
    const Quaternionf qb(b.q.x, b.q.y, b.q.z, b.q.w);
    // b's offset is turned by a before a's position is added. With a at (10,0,0) turned 90 degrees
    // about z and b at (1,0,0), the result is (10,1,0).
    const Vector3f p = RotateVectorByQuat(qa, Vector3f(b.p.x, b.p.y, b.p.z)) + Vector3f(a.p.x, a.p.y, a.p.z);
    return {ToKit(qa * qb), ToKit(p)};
}
}

uint32_t SupportedMessageBit(const MessageIdentifier& message)
{
    // The range test keeps the shift defined, since shifting a 32-bit value by a negative count or
    // by 32 and more is undefined. ID 5 gives 0x20; an ID of 40 gives 0.
    return (message.options & MessageIdentifier::kUseSupportedMessageMask) && message.messageID >= 0 && message.messageID < 32
        ? 1u << message.messageID
        : 0u;
}

uint32_t ContactReportBits(uint32_t supportedMessages)
{
    // Stay is tested first because its value contains every bit of the enter and exit value plus
    // 0x800, so an object handling all three messages gets 0x21C00.
    if (supportedMessages & SupportedMessageBit(EngineMessages::kOnCollisionStayMessage))
        return kReportWithStay;
    if (supportedMessages & (SupportedMessageBit(EngineMessages::kOnCollisionEnterMessage) | SupportedMessageBit(EngineMessages::kOnCollisionExitMessage)))
        return kReportEnterExit;
    return 0;
}

Collider::Collider(MemLabelId label)
    : Super(label)
    , m_Shape(nullptr)
    , m_Scene(nullptr)
    , m_IgnoredColliders(label)
    , m_IsTrigger(false)
    , m_Enabled(true)
    , m_Registered(false)
{
    const PhysicsManager* manager = GetPhysicsManager();
    // The manager may not exist yet; the offset then stays 0 and CreateShape fills it in later.
    m_ContactOffset = manager != nullptr ? manager->GetDefaultContactOffset() : 0.0f;
}

Collider::~Collider() {}

void Collider::InitializeClass()
{
    // The trigger messages carry the other collider, a class the engine's message table cannot
    // name below this module.
    for (MessageIdentifier* trigger : {&EngineMessages::kOnTriggerEnterMessage, &EngineMessages::kOnTriggerExitMessage, &EngineMessages::kOnTriggerStayMessage})
        trigger->parameterType = GetTypeStatic();
    MessageHandler& messages = GetMessageHandler();
    messages.RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnLayersChangedMessage, &OnLayersChanged, nullptr);
    messages.RegisterMessageCallback(GetTypeStatic(), EngineMessages::kForceRecreateColliderMessage, &OnForceRecreateCollider, nullptr);
}

// The setters that rewrite a live shape's filter data, flags or material call this first, and so
// does ReleaseShape. A new method that edits the shape should keep that order.
void Collider::CompletePendingJobs() const
{
    PhysicsManager::CompletePendingJobs();
}

void Collider::Reset()
{
    Super::Reset();
    // Only the stored flag changes here. A live shape keeps its old flags until ApplyShapeFlags
    // runs again, for instance through AwakeFromLoad.
    m_IsTrigger = false;
}

void Collider::CleanupOnUnregister()
{
    // Ignoring is mutual, so this collider's own set names every set that holds it. The loop
    // erases from the other sets while walking this one, which is valid because IgnoreCollision
    // refuses a collider paired with itself.
    for (const Collider* other : m_IgnoredColliders)
    {
        Collider& ignored = const_cast<Collider&>(*other);
        // The sets are sorted by address, so a binary search finds the entry; the equality test
        // covers a set that does not hold this collider.
        auto found = std::lower_bound(ignored.m_IgnoredColliders.begin(), ignored.m_IgnoredColliders.end(), this);
        if (found != ignored.m_IgnoredColliders.end() && *found == this)
            ignored.m_IgnoredColliders.erase(found);
    }
    m_IgnoredColliders.clear_dealloc();
    Super::CleanupOnUnregister();
}

void Collider::SetRegistered(bool registered)
{
    // The flag makes repeated calls harmless: the manager hears of a change of interest only when
    // the state really flips.
    if (m_Registered == registered)
        return;
    m_Registered = registered;
    PhysicsManager::SetColliderTransformInterest(*this, registered);
}

void Collider::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    if (IsActive() && GetEnabled())
    {
        SetRegistered(true);
        // Loading writes the fields directly, so a shape that already exists still has the old
        // material and trigger state. Both are pushed again through their setters.
        if (m_Shape != nullptr)
        {
            // SetMaterial logs an error for a kind without material support, hence the test before
            // the call.
            if (SupportsMaterial())
                SetMaterial(m_Material.GetInstanceID());
            SetIsTrigger(m_IsTrigger);
        }
        // With a shape already in place this does nothing; on a first load it builds one from the
        // loaded fields.
        CreateIfNeeded();
        WakeAttachedRigidbody();
    }
    else
        ReleaseShape();
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    // Enabling on an inactive object only stores the flag. Registration and the shape then wait
    // until the object is active and AwakeFromLoad runs.
    if (enabled && IsActive())
        SetRegistered(true);
    if (!enabled)
    {
        SetRegistered(false);
        // Trigger pairs have to be dropped before ReleaseShape, which clears m_Scene and would
        // leave no scene to ask.
        if (m_Scene != nullptr)
            m_Scene->DropTriggerPairs(*this);
    }
    // This runs for both directions. CreateIfNeeded then tests the new m_Enabled, so disabling
    // ends without a shape and enabling ends with a fresh one.
    ReleaseShape();
    CreateIfNeeded();
}

void Collider::Deactivate(int operation)
{
    // The same order as disabling: unregister, drop the pairs while m_Scene is still set, then
    // release the shape.
    SetRegistered(false);
    if (m_Scene != nullptr)
        m_Scene->DropTriggerPairs(*this);
    ReleaseShape();
    Super::Deactivate(operation);
}

void Collider::CreateIfNeeded()
{
    // The shape test comes first, so callers may repeat this freely without making a second shape.
    if (m_Shape == nullptr && GetGameObjectPtr() != nullptr && IsActive() && GetEnabled())
        Create();
}

void Collider::ReleaseShape()
{
    CompletePendingJobs();
    if (m_Shape != nullptr)
    {
        // A body's actor lets the shape go; the collider's own static actor takes it along.
        if (PhysicsKit::Actor* actor = m_Shape->GetActor())
        {
            if (actor->userData != nullptr)
                actor->DetachShape(*m_Shape);
            else
                actor->Release();
        }
    }
    // The shape has left its actor or gone with it, so the pointer must not be used again. A null
    // m_Scene also makes a later trigger-pair drop skip itself.
    m_Shape = nullptr;
    m_Scene = nullptr;
}

void Collider::Recreate()
{
    // No shape means nothing to rebuild: an inactive or disabled collider stays without one.
    if (m_Shape == nullptr)
        return;
    ReleaseShape();
    Create(nullptr);
}

void Collider::TransformChanged(bool moved, bool scaled, bool forceBodyUpdate)
{
    if (scaled)
    {
        // The pose is updated before the ScaleChanged hook, and a change that both moves and
        // scales updates it just once.
        PoseChanged(forceBodyUpdate);
        ScaleChanged();
    }
    else if (moved)
        PoseChanged(forceBodyUpdate);
}

void Collider::GetShapeMatrix(Transform& transform, Matrix4x4f& matrix)
{
    // The base kind sits at the transform itself. An override changes where the shape lands on a
    // body, because GetRelativeToBodyMatrix starts from this matrix.
    matrix.SetTR(transform.GetPosition(), transform.GetRotation());
}

void Collider::UpdateStaticPose()
{
    // A non-null userData means the actor belongs to a body; setting its global pose here would
    // move the whole body instead of this shape.
    if (m_Shape == nullptr || m_Shape->GetActor() == nullptr || m_Shape->GetActor()->userData != nullptr)
        return;
    Transform& transform = *GetGameObject().GetTransformPtr();
    m_Shape->GetActor()->SetGlobalPose({ToKit(transform.GetRotation()), ToKit(transform.GetPosition())}, true);
}

void Collider::PoseChanged(bool forceBodyUpdate)
{
    if (m_Shape == nullptr)
        return;
    // A shape on a body is placed relative to that body, while one on a static actor is placed by
    // moving the actor in the world.
    if (GetRigidbody() != nullptr)
        UpdateBodyPose(forceBodyUpdate);
    else
        UpdateStaticPose();
}

void Collider::SetShapeCenter(Vector3f& storedCenter, const Vector3f& center)
{
    CompletePendingJobs();
    if (!(center == storedCenter))
        storedCenter = center;
    // Forcing the update matters when the collider shares the body's game object: the shape has
    // shifted within the body, so the mass distribution must follow.
    if (m_Shape != nullptr)
        PoseChanged(true);
}

void Collider::UpdateStaticPoseAt(const Vector3f& localCenter, const Quaternionf* turn)
{
    if (m_Shape == nullptr || m_Shape->GetActor() == nullptr || m_Shape->GetActor()->userData != nullptr)
        return;
    Transform& transform = *GetGameObject().GetTransformPtr();
    // The turn is multiplied on the right, so it acts in the shape's own space before the
    // transform's rotation applies.
    const Quaternionf rotation = turn != nullptr ? transform.GetRotation() * *turn : transform.GetRotation();
    m_Shape->GetActor()->SetGlobalPose({ToKit(rotation), ToKit(transform.TransformPoint(localCenter))}, true);
}

void Collider::GetShapeBounds(Transform& transform, const Quaternionf& rotation, const Vector3f& localCenter, Vector3f& center, Vector3f& extents) const
{
    extents = Vector3f(0.0f, 0.0f, 0.0f);
    if (m_Shape == nullptr)
    {
        center = transform.GetPosition();
        return;
    }
    Vector3f ignored;
    // Moving a box does not change its size, so the kit is asked for bounds at the transform's
    // position and only the extents are kept. The centre comes from localCenter instead.
    BoundsToCenterExtents(PhysicsKit::GeometryWorldBounds(m_Shape->GetGeometry(), {ToKit(rotation), ToKit(transform.GetPosition())}, 1.0f), ignored, extents);
    center = transform.TransformPoint(localCenter);
}

PhysicsKit::Material* Collider::ResolveKitMaterial() const
{
    // Two cases fall through to the default: no material resolves from the reference, or the
    // material has no kit object. Callers still test the result for null.
    if (const PhysicMaterial* material = m_Material.Get())
        if (PhysicsKit::Material* kit = material->GetKitMaterial())
            return kit;
    return PhysicsManager::GetDefaultKitMaterial();
}

Rigidbody* Collider::GetRigidbody() const
{
    // The body is read from the actor each time instead of being stored, so it follows the shape
    // when that is rebuilt elsewhere.
    return m_Shape != nullptr ? Rigidbody::FromActor(m_Shape->GetActor()) : nullptr;
}

Rigidbody* Collider::FindNewAttachedRigidbody(const Rigidbody* skip) const
{
    // The walk starts at the collider's own object and goes up to the root, so the nearest
    // suitable body wins. If the parent's body is skip and the grandparent has another active one,
    // the grandparent's is returned.
    for (Transform* transform = GetGameObject().GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* gameObject = transform->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Trelm::Component* component = gameObject->GetComponentPtrAtIndex(i);
            if (component == nullptr || !component->IsDerivedFrom(Rigidbody::GetTypeStatic()))
                continue;
            if (component != skip && gameObject->IsActive())
                return static_cast<Rigidbody*>(component);
            // Only the first Rigidbody on an object is considered. When it is skip or its object
            // is inactive, the search moves on to the parent.
            break;
        }
    }
    return nullptr;
}

void Collider::CreateShapeAndActor(const PhysicsKit::Geometry& geometry, const Rigidbody* skipBody)
{
    m_Scene = PhysicsManager::GetPhysicsSceneForObject(*this);
    if (Rigidbody* body = FindNewAttachedRigidbody(skipBody))
    {
        // The ID is kept because it can still be looked up after the body is destroyed, while the
        // pointer cannot be trusted across Create.
        const int32_t bodyID = body->GetInstanceID();
        body->Create(true);
        // Creating the actor may end in a callback: the body is found again.
        body = dynamic_cast<Rigidbody*>(Object::IDToPointer(bodyID));
        if (body == nullptr || body->GetActor() == nullptr || m_Scene == nullptr)
        {
            m_Scene = nullptr;
            TRELM_ERROR_OBJECT(GetInstanceID(), "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?");
            return;
        }
        if (!CreateShape(geometry, *body->GetActor(), body->GetCollisionDetectionMode(), !body->GetDetectCollisions()))
            return;
        // The shape is placed by its pose within the body. A pose that is not finite is reported
        // and not applied, so the shape stays where creation put it.
        Matrix4x4f relative;
        if (GetRelativeToBodyMatrix(*body->GetGameObject().GetTransformPtr(), relative))
            m_Shape->SetLocalPose({ToKit(Matrix4x4ToQuaternion(relative)), ToKit(relative.GetPosition())});
        // This comes last because the mass distribution depends on the new shape and its final
        // local pose.
        body->UpdateMassDistribution();
        return;
    }
    PhysicsKit::Physics* physics = PhysicsManager::GetKitPhysics();
    // Without a physics object or a scene no actor is made, and the null result takes the same
    // error path as a failed creation.
    PhysicsKit::Actor* actor = physics != nullptr && m_Scene != nullptr ? physics->CreateRigidStatic(PhysicsKit::Transform()) : nullptr;
    if (actor == nullptr)
    {
        m_Scene = nullptr;
        TRELM_ERROR_OBJECT(GetInstanceID(), "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?");
        return;
    }
    // Null marks the actor as the collider's own. UpdateStaticPose and ReleaseShape both read this
    // mark, so it must be set before either can run.
    actor->userData = nullptr;
    // A static actor has no body to take settings from: detection mode 0 is used and collisions
    // stay detected. On failure nothing else holds the actor yet, so it is released here.
    if (!CreateShape(geometry, *actor, 0, false))
    {
        actor->Release();
        m_Scene = nullptr;
        return;
    }
    // The actor is created with a default pose and moved before it joins the scene, so it enters
    // at its real place.
    UpdateStaticPose();
    m_Scene->GetKitScene()->AddActor(*actor);
    // CreateShape leaves the contact-report bits of a static shape at zero; this call fills them
    // in from the object's messages.
    SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
}

bool Collider::GetRelativeToBodyMatrix(Transform& bodyTransform, Matrix4x4f& matrix)
{
    Matrix4x4f shape;
    GetShapeMatrix(*GetGameObject().GetTransformPtr(), shape);
    Matrix4x4f worldToBody;
    // A kit pose holds only rotation and position, so scale is kept out of both matrices. With an
    // unrotated body at (10,0,0) and a shape at (12,1,0), the relative position is (2,1,0).
    bodyTransform.GetWorldToLocalMatrixNoScale(worldToBody);
    MultiplyMatrices4x4(worldToBody, shape, matrix);
    // Every element but the lower row of the rotation columns.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if ((row < 3 || column == 3) && !std::isfinite(matrix.Get(row, column)))
            {
                TRELM_ERROR_OBJECT(GetInstanceID(), "Infinity or NaN floating point numbers appear when calculating the transform matrix for a Collider. %s",
                                   GameObjectUtility::GetHierarchyPathDescription(this).c_str());
                return false;
            }
    return true;
}

void Collider::UpdateBodyPose(bool forceBodyUpdate)
{
    Rigidbody* body = GetRigidbody();
    if (body == nullptr)
        return;
    CompletePendingJobs();
    Matrix4x4f relative;
    if (GetRelativeToBodyMatrix(*body->GetGameObject().GetTransformPtr(), relative))
    {
        m_Shape->SetLocalPose({ToKit(Matrix4x4ToQuaternion(relative)), ToKit(relative.GetPosition())});
        // A sleeping body would not react to its moved shape, so it is woken, but only when it is
        // non-kinematic and in a scene.
        if (!body->GetIsKinematic() && body->IsInScene())
            WakeUpIfSleeping(body->GetActor());
    }
    // A collider on the body's own object normally travels with it and keeps its relative pose, so
    // the mass work is skipped unless forced. A child that moves does change the distribution.
    if (body->GetGameObjectPtr() != GetGameObjectPtr() || forceBodyUpdate)
        WakeAttachedRigidbody();
}

void Collider::WakeAttachedRigidbody()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

void Collider::SetBodyDetectsCollisions(bool noDetection)
{
    if (m_Shape == nullptr)
        return;
    CompletePendingJobs();
    PhysicsKit::FilterData data = m_Shape->GetSimulationFilterData();
    // Only bit 0x10 changes and the other state bits survive: 0x2 becomes 0x12 without detection
    // and returns to 0x2 with it.
    data.word2 = noDetection ? (data.word2 | kNoDetection) : (data.word2 & ~kNoDetection);
    m_Shape->SetSimulationFilterData(data);
}

void Collider::SetCollisionDetectionMode(int32_t mode)
{
    if (m_Shape == nullptr)
        return;
    CompletePendingJobs();
    PhysicsKit::FilterData data = m_Shape->GetSimulationFilterData();
    // Both mode bits are cleared first so that an earlier mode cannot linger. For a shape on a
    // body, mode 1 gives 0x6, modes 2 and 3 give 0xE, and any other mode leaves 0x2.
    data.word2 &= ~0xCu;
    data.word2 |= mode == 1 ? 0x4u : (mode == 2 || mode == 3) ? 0xCu : 0u;
    m_Shape->SetSimulationFilterData(data);
}

bool Collider::CreateShape(const PhysicsKit::Geometry& geometry, PhysicsKit::Actor& actor, int32_t mode, bool noDetection)
{
    PhysicsKit::Material* material = ResolveKitMaterial();
    PhysicsKit::Shape* shape = material != nullptr
        ? actor.CreateExclusiveShape(geometry, *material, PhysicsKit::kSimulationShape | PhysicsKit::kSceneQueryShape | PhysicsKit::kVisualization)
        : nullptr;
    if (shape == nullptr)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Could not create shape for collider. Maybe you are attaching too many shapes to rigidbody?");
        return false;
    }
    m_Shape = shape;
    // FromShape reads this pointer back to get from a kit shape to its collider.
    shape->userData = this;
    const Rigidbody* body = Rigidbody::FromActor(&actor);
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(this));
    uint32_t messages = GetGameObject().GetSupportedMessages();
    // Contact messages may be handled on the collider's object or on the body's, so a request from
    // either one counts.
    if (body != nullptr && body->GetGameObjectPtr() != nullptr)
        messages |= body->GetGameObjectPtr()->GetSupportedMessages();
    PhysicsKit::FilterData simulation;
    // The layer takes the low 8 bits and the report bits sit above them. Layer 8 with a stay
    // handler on a body gives 0x21C08.
    simulation.word0 = (GetGameObject().GetLayer() & 0xFF) | (body != nullptr ? ContactReportBits(messages) : 0);
    // The address is split over words 1 and 3, and FromFilterData joins it again. An address of
    // 0x7F1234567890 gives word 1 0x34567890 and word 3 0x7F12.
    simulation.word1 = uint32_t(address);
    simulation.word2 = body != nullptr ? kBodyActor : kOwnStaticActor;
    simulation.word3 = uint32_t(address >> 32);
    PhysicsKit::FilterData query = simulation;
    // Queries share the layer and address, but word 2 holds simulation state only.
    query.word2 = 0;
    shape->SetSimulationFilterData(simulation);
    shape->SetQueryFilterData(query);
    // The shape was created with simulation on; this turns it into a trigger when m_IsTrigger is
    // set.
    ApplyShapeFlags();
    shape->SetRestOffset(0.0f);
    // Made while no manager existed, the collider has no offset of its own (the kit refuses 0):
    // the manager's once there is one, else the kit's own.
    if (!(m_ContactOffset > 0.0f))
        if (const PhysicsManager* manager = GetPhysicsManager())
            m_ContactOffset = manager->GetDefaultContactOffset();
    if (m_ContactOffset > 0.0f)
        shape->SetContactOffset(m_ContactOffset);
    // These two calls edit word 2 of the data already on the shape, so they must follow
    // SetSimulationFilterData, which would overwrite their bits.
    SetBodyDetectsCollisions(noDetection);
    SetCollisionDetectionMode(mode);
    return true;
}

void Collider::ApplyShapeFlags()
{
    // Starting from the current flags keeps the unrelated ones, such as visualization. Trigger and
    // simulation exclude each other, while scene queries stay on in both cases.
    uint8_t flags = m_Shape->GetFlags();
    if (m_IsTrigger)
        flags = uint8_t((flags | PhysicsKit::kTriggerShape | PhysicsKit::kSceneQueryShape) & ~PhysicsKit::kSimulationShape);
    else
        flags = uint8_t((flags | PhysicsKit::kSceneQueryShape | PhysicsKit::kSimulationShape) & ~PhysicsKit::kTriggerShape);
    m_Shape->SetFlags(flags);
}

void Collider::SetIsTrigger(bool trigger)
{
    CompletePendingJobs();
    // Without a shape the value is only stored, and CreateShape applies it later.
    m_IsTrigger = trigger;
    if (m_Shape != nullptr)
        ApplyShapeFlags();
    WakeAttachedRigidbody();
}

void Collider::SetMaterial(int32_t materialID)
{
    CompletePendingJobs();
    if (!SupportsMaterial())
        TRELM_ERROR_OBJECT(GetInstanceID(), "Setting the Material property is not supported for Colliders of type %s.", GetType()->className);
    m_Material.SetInstanceID(materialID);
    if (m_Shape != nullptr)
        if (PhysicsKit::Material* material = ResolveKitMaterial())
            m_Shape->SetMaterial(*material);
}

void Collider::LayerChanged()
{
    if (m_Shape == nullptr)
        return;
    CompletePendingJobs();
    PhysicsKit::FilterData simulation = m_Shape->GetSimulationFilterData();
    PhysicsKit::FilterData query = m_Shape->GetQueryFilterData();
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(this));
    // Only the low byte is replaced and the report bits are kept: 0x21C08 moved to layer 3 becomes
    // 0x21C03.
    simulation.word0 = (simulation.word0 & ~0xFFu) | (GetGameObject().GetLayer() & 0xFF);
    simulation.word1 = query.word1 = uint32_t(address);
    simulation.word3 = query.word3 = uint32_t(address >> 32);
    query.word0 = simulation.word0;
    m_Shape->SetSimulationFilterData(simulation);
    m_Shape->SetQueryFilterData(query);
}

void Collider::SupportedMessagesDidChange(uint32_t mask)
{
    // Only a shape on its own static actor is handled. On a body the bits also depend on the
    // messages of the body's object, which this mask does not include.
    if (m_Shape == nullptr || m_Shape->GetActor() == nullptr || m_Shape->GetActor()->userData != nullptr)
        return;
    CompletePendingJobs();
    PhysicsKit::FilterData simulation = m_Shape->GetSimulationFilterData();
    // The layer byte is kept and everything above it is replaced, so handlers that are gone lose
    // their report bits.
    simulation.word0 = (simulation.word0 & 0xFF) | ContactReportBits(mask);
    m_Shape->SetSimulationFilterData(simulation);
    // ContactReportBits looks at collision messages only, so trigger stay has no bit in word 0 and
    // is passed to the scene instead.
    if ((mask & SupportedMessageBit(EngineMessages::kOnTriggerStayMessage)) && m_Scene != nullptr)
        m_Scene->PromoteTriggerPairs(*this);
}

namespace
{
// Sorted by address; answers whether the set changed.
bool SetIgnored(dynamic_array<const Collider*>& set, const Collider* other, bool ignore)
{
    // This is the first position not below other, so inserting there keeps the set sorted and the
    // presence test prevents duplicates.
    auto found = std::lower_bound(set.begin(), set.end(), other);
    const bool present = found != set.end() && *found == other;
    if (ignore && !present)
        set.insert(found, other);
    else if (!ignore && present)
        set.erase(found);
    // present still describes the set before the edit: adding a new entry gives true, adding it a
    // second time gives false.
    return ignore != present;
}
}

// Both sets change: the destroy clean-up reaches every collider that names this one only through
// its own set, so a one-sided entry would outlive the collider it names.
void Collider::IgnoreCollision(Collider& other, bool ignore)
{
    // A collider in its own set would make CleanupOnUnregister erase from the array it is walking.
    if (&other == this)
        return;
    CompletePendingJobs();
    if (m_Shape != nullptr)
        m_Shape->SetSimulationFilterData(m_Shape->GetSimulationFilterData());
    SetIgnored(m_IgnoredColliders, &other, ignore);
    SetIgnored(other.m_IgnoredColliders, this, ignore);
}

bool Collider::IsIgnoring(const Collider& other) const
{
    // Since IgnoreCollision changes both sets together, looking in one of them answers for the
    // pair.
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), &other);
}

Collider* Collider::FromFilterData(const PhysicsKit::FilterData& data)
{
    return reinterpret_cast<Collider*>(uintptr_t(uint64_t(data.word1) | (uint64_t(data.word3) << 32)));
}

Collider* Collider::FromShape(const PhysicsKit::Shape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

void Collider::GetBounds(Vector3f& center, Vector3f& extents)
{
    // Pending transform changes are applied first so that the bounds are current. The sync can
    // rebuild or release the shape, so it is tested again afterwards.
    if (m_Shape != nullptr)
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->SyncTransformsIfAuto();
    if (m_Shape == nullptr || m_Shape->GetActor() == nullptr)
    {
        center = GetGameObject().GetTransformPtr()->GetPosition();
        extents = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    // The actor's pose comes first: the shape's local pose lies within it, and this order gives
    // the world pose.
    const PhysicsKit::Transform pose = Compose(m_Shape->GetActor()->GetGlobalPose(), m_Shape->GetLocalPose());
    BoundsToCenterExtents(PhysicsKit::GeometryWorldBounds(m_Shape->GetGeometry(), pose, 1.0f), center, extents);
}

void Collider::GetTransformedBounds(Transform& transform, Vector3f& center, Vector3f& extents)
{
    center = transform.GetPosition();
    extents = Vector3f(0.0f, 0.0f, 0.0f);
    if (m_Shape == nullptr)
        return;
    // The bounds are taken as if the shape sat at the given transform, regardless of where its
    // actor is. center serves as the input position before it is overwritten with the result.
    BoundsToCenterExtents(PhysicsKit::GeometryWorldBounds(m_Shape->GetGeometry(), {ToKit(transform.GetRotation()), ToKit(center)}, 1.0f), center, extents);
}

bool Collider::Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit)
{
    if (m_Shape == nullptr)
        return false;
    PhysicsManager* manager = GetPhysicsManager();
    if (manager != nullptr)
        manager->SyncTransformsIfAuto();
    // The sync may have removed or replaced the shape, so the earlier test no longer holds.
    if (m_Shape == nullptr || m_Shape->GetActor() == nullptr)
        return false;
    if (maxDistance == std::numeric_limits<float>::infinity())
        maxDistance = std::numeric_limits<float>::max();
    const float length = Magnitude(direction);
    // The negated comparison also rejects NaN, and the finite test rejects a length that
    // overflowed. Only a usable length reaches the division below.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    const uint16_t flags = uint16_t(PhysicsKit::kHitDefault | (manager != nullptr && manager->GetQueriesHitBackfaces() ? PhysicsKit::kHitMeshBothSides : 0));
    const PhysicsKit::Transform pose = Compose(m_Shape->GetActor()->GetGlobalPose(), m_Shape->GetLocalPose());
    PhysicsKit::RaycastHit kitHit;
    // The direction is passed with unit length so that distances are in world units: (0,3,4) has
    // length 5 and becomes (0,0.6,0.8). The result is written only after a hit, so a miss leaves
    // hit untouched.
    if (PhysicsKit::GeometryRaycast(ToKit(origin), ToKit(direction / length), m_Shape->GetGeometry(), pose, maxDistance, flags, &kitHit) == 0
        || !(kitHit.distance > 0.0f))
        return false;
    hit.point = Vector3f(kitHit.position.x, kitHit.position.y, kitHit.position.z);
    hit.normal = Vector3f(kitHit.normal.x, kitHit.normal.y, kitHit.normal.z);
    hit.faceID = 0xFFFFFFFFu;
    hit.distance = kitHit.distance;
    hit.uv[0] = kitHit.u;
    hit.uv[1] = kitHit.v;
    // The hit carries the instance ID, not a pointer, so it can be looked up again later.
    hit.collider = GetInstanceID();
    return true;
}

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Kinds without material or trigger support leave those fields out of the data, so changing
    // either answer changes the serialized layout.
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material");
    if (SupportsIsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    // The flags are single bytes, so the stream is padded here before a derived class adds its own
    // fields.
    transfer.Align();
}
TRELM_IMPLEMENT_SERIALIZE(Collider)
