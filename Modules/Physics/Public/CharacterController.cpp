/*
 * Drives an upright capsule through a kit controller built from the stored settings and sized by
 * the transform's scale. Create turns the settings into a description and releases the previous
 * controller before it builds the next. Move syncs transforms, sweeps the capsule through the
 * filters, sends the collected touches as messages and then writes the result into the transform.
 * Touches pass through one shared report object, so Move takes them out before it runs a handler.
 * Handlers may disable the component or move its transform, and Move checks for both before it
 * writes. Root motion calls Move with a fall speed that a grounded move clears.
 */
#include "Modules/Physics/Public/CharacterController.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsScriptingClasses.h"
#include "Modules/Physics/Public/ColliderKit.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Platform/PhysicsKit/PhysicsKitController.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#define TRELM_LOG_SOURCE "Modules/Physics/Public/CharacterController.cpp"

TRELM_IMPLEMENT_OBJECT_CLASS(CharacterController)

namespace
{
// Floor for the world radius and straight height, so that a zero scale, or a height below the two
// caps, still gives positive sizes.
constexpr float kMinimumSize = 1e-5f;
constexpr uint32_t kCenterMetaFlag = 0x200000;
// The bit Move adds to the message flags while its hit handlers run; destroying the component
// immediately is refused during that time.
constexpr uint32_t kSendingHits = 1;

// One touch of a move, as the hit report collected it.
struct HitRecord
{
    Trelm::Component* other;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// The fields of a TrelmEngine.ControllerColliderHit after its 16-byte object header.
struct ScriptingControllerColliderHitFields
{
    // MakeHitObject writes these fields straight into the script object's memory, so their order,
    // types and sizes must match the script class exactly. A field added or moved on one side
    // alone would shift the ones after it.
    ScriptingObjectPtr controller;
    ScriptingObjectPtr collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
    int32_t push;
};

Vector3f ToVector(const PhysicsKit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Collects the touches of the controller being moved, when its game object takes the message.
class ControllerHitReport final : public PhysicsKit::UserControllerHitReport
{
public:
    void OnShapeHit(const PhysicsKit::ControllerShapeHit& hit) override { Add(hit, Collider::FromShape(hit.shape)); }
    void OnControllerHit(const PhysicsKit::ControllersHit& hit) override
    {
        Add(hit, hit.other != nullptr ? static_cast<Trelm::Component*>(static_cast<Collider*>(hit.other->userData)) : nullptr);
    }

    // Swaps the list out instead of copying it, which leaves the shared report empty. A handler
    // that calls Move again then collects into a fresh list while the outer loop goes on over its
    // own.
    std::vector<HitRecord> TakeHits()
    {
        std::vector<HitRecord> hits;
        hits.swap(m_Hits);
        return hits;
    }

private:
    // Drops the touch early when the game object has no taker for the message, so Move then has no
    // record to loop over and builds no script object. The position is narrowed from the kit's
    // doubles to floats here.
    void Add(const PhysicsKit::ControllerHit& hit, Trelm::Component* other)
    {
        auto* self = hit.controller != nullptr ? static_cast<CharacterController*>(hit.controller->userData) : nullptr;
        if (self == nullptr || self->GetGameObjectPtr() == nullptr || !self->GetGameObject().WillHandleMessage(EngineMessages::kOnControllerColliderHitMessage))
            return;
        m_Hits.push_back({other, Vector3f(float(hit.worldPos.x), float(hit.worldPos.y), float(hit.worldPos.z)), ToVector(hit.worldNormal),
            ToVector(hit.dir), hit.length});
    }

    std::vector<HitRecord> m_Hits;
};

// Which shapes block the moving capsule.
class ControllerContactFilter final : public PhysicsKit::QueryFilterCallback
{
public:
    ControllerContactFilter(const PhysicsKit::Shape* own, Transform& transform) : m_Own(own), m_Transform(transform) {}

    // Tests run from cheap to costly: own shape, then the layers in the low 8 bits of word0 and
    // the ignored pairs, then the collider and its body. What can't be traced to a collider
    // blocks, so unknown geometry stays solid.
    PhysicsKit::QueryHitType PreFilter(const PhysicsKit::FilterData& queryData, const PhysicsKit::Shape* shape, const PhysicsKit::Actor*) override
    {
        if (shape == m_Own)
            return PhysicsKit::QueryHitType::kNone;
        if (shape == nullptr)
            return PhysicsKit::QueryHitType::kBlock;
        const PhysicsKit::FilterData other = shape->GetQueryFilterData();
        const PhysicsManager* manager = GetPhysicsManager();
        if ((manager != nullptr && manager->GetIgnoreLayerCollision(int32_t(queryData.word0 & 0xFF), int32_t(other.word0 & 0xFF)))
            || PhysicsManager::IsPairIgnored(queryData, other))
            return PhysicsKit::QueryHitType::kNone;
        Collider* collider = Collider::FromFilterData(other);
        if (collider == nullptr)
            return PhysicsKit::QueryHitType::kBlock;
        if (const Rigidbody* body = collider->GetRigidbody())
            if (!body->GetDetectCollisions())
                return PhysicsKit::QueryHitType::kNone;
        // Walks up from the other collider to the root. A collider on the moving object or on one
        // of its descendants is passed through, so a carried child doesn't stop its own carrier; a
        // collider on an ancestor still blocks.
        for (Transform* t = collider->GetGameObject().GetTransformPtr(); t != nullptr; t = t->GetParent())
            if (t == &m_Transform)
                return PhysicsKit::QueryHitType::kNone;
        return PhysicsKit::QueryHitType::kBlock;
    }
    // Move asks for the prefilter alone in its filter flags; these two are there to complete the
    // interface and let a block stand.
    PhysicsKit::QueryHitType PostFilter(const PhysicsKit::FilterData&, const PhysicsKit::RaycastHit&) override { return PhysicsKit::QueryHitType::kBlock; }
    PhysicsKit::QueryHitType PostFilter(const PhysicsKit::FilterData&, const PhysicsKit::OverlapHit&) override { return PhysicsKit::QueryHitType::kBlock; }

private:
    const PhysicsKit::Shape* m_Own;
    Transform& m_Transform;
};

// Whether two controllers block each other.
class ControllerFilterCallback final : public PhysicsKit::ControllerFilterCallback
{
public:
    // True lets the two controllers block each other, and is also the answer when an owner, the
    // manager or a shape is missing. Layers are compared twice, first those of the game objects
    // and then those in the shapes' filter data, which also carries what the ignored-pair test
    // needs.
    bool Filter(const PhysicsKit::CapsuleController& a, const PhysicsKit::CapsuleController& b) override
    {
        const auto* first = static_cast<const CharacterController*>(a.userData);
        const auto* second = static_cast<const CharacterController*>(b.userData);
        const PhysicsManager* manager = GetPhysicsManager();
        if (first == nullptr || second == nullptr || manager == nullptr)
            return true;
        if (manager->GetIgnoreLayerCollision(int32_t(first->GetGameObject().GetLayer()), int32_t(second->GetGameObject().GetLayer())))
            return false;
        PhysicsKit::Shape* shapeA = nullptr;
        PhysicsKit::Shape* shapeB = nullptr;
        if (a.GetActor()->GetShapes(&shapeA, 1) == 0 || b.GetActor()->GetShapes(&shapeB, 1) == 0)
            return true;
        const PhysicsKit::FilterData dataA = shapeA->GetQueryFilterData(), dataB = shapeB->GetQueryFilterData();
        return !manager->GetIgnoreLayerCollision(int32_t(dataA.word0 & 0xFF), int32_t(dataB.word0 & 0xFF)) && !PhysicsManager::IsPairIgnored(dataA, dataB);
    }
};

// Shared by the controllers that Create builds. It holds touches just from the kit's move until
// Move takes them, which works because controllers are moved on one thread. The filter below has
// no state.
ControllerHitReport s_HitReport;
ControllerFilterCallback s_ControllerFilter;

// The cast of the receiver holds because InitializeClass registers this handler for the
// CharacterController type, with RootMotionData as its data type. Null data is ignored.
void OnAnimatorMoveBuiltin(Object* receiver, int, void* data)
{
    if (data != nullptr)
        static_cast<CharacterController*>(receiver)->ApplyRootMotion(*static_cast<RootMotionData*>(data));
}

// The ControllerColliderHit of a record; null without its script class.
ScriptingObjectPtr MakeHitObject(CharacterController& controller, const HitRecord& hit)
{
    ScriptingClassPtr klass = PhysicsScriptingClasses::Get(PhysicsScriptingClasses::kControllerColliderHit);
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr object = Scripting::InstantiateObject(klass);
    if (object == nullptr)
        return nullptr;
    auto& fields = *reinterpret_cast<ScriptingControllerColliderHitFields*>(reinterpret_cast<char*>(object) + 16);
    ScriptingReferenceWrapper::Assign(&fields.controller, Scripting::ScriptingWrapperFor(&controller));
    ScriptingReferenceWrapper::Assign(&fields.collider, hit.other != nullptr ? Scripting::ScriptingWrapperFor(hit.other) : nullptr);
    fields.point = hit.point;
    fields.normal = hit.normal;
    fields.moveDirection = hit.moveDirection;
    fields.moveLength = hit.moveLength;
    fields.push = 0;
    return object;
}
}

CharacterController::CharacterController(MemLabelId label)
    : Super(label)
    , m_KitController(nullptr)
    , m_MinMoveDistance(0.001f)
    , m_SkinWidth(0.08f)
    , m_SlopeLimit(45.0f)
    , m_StepOffset(0.3f)
    , m_Height(2.0f)
    , m_Radius(0.3f)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_DetectCollisions(true)
    , m_FallSpeed(0.0f)
    , m_Velocity(0.0f, 0.0f, 0.0f)
    , m_LastCollisionFlags(0)
    , m_LastMoveTime(0.0)
    , m_InAwake(false)
{
}

CharacterController::~CharacterController() {}

void CharacterController::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnAnimatorMoveBuiltinMessage, &OnAnimatorMoveBuiltin,
                                                &NonObjectTypes::RootMotionData);
}

// Sets the same seven settings that Transfer stores to the constructor's values, so a changed
// default must be changed in both places. Fall speed, velocity and the last move's time are left
// as they are.
void CharacterController::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_MinMoveDistance = 0.001f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
}

void CharacterController::AwakeFromLoad(int mode)
{
    if (IsActive())
        Create(nullptr);
    // The collider's awake builds no second time what just failed (its messages once).
    m_InAwake = true;
    Super::AwakeFromLoad(mode);
    m_InAwake = false;
}

// Does nothing while AwakeFromLoad is in the base call, since Create has already had its try
// there. With a skin width of 0, for example, a second try would log "Skin Width must be
// positive." twice.
void CharacterController::CreateIfNeeded()
{
    if (!m_InAwake)
        Super::CreateIfNeeded();
}

// The flag ends up false for either argument; asking for true adds the error.
void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        TRELM_ERROR_OBJECT(GetInstanceID(), "A Character Controller cannot be a trigger.");
    m_IsTrigger = false;
}

void CharacterController::GetScaledRadiusAndHeight(float& radius, float& height)
{
    const Vector3f s = GetGameObject().GetTransformPtr()->GetWorldScaleLossy();
    const float across = std::max(std::fabs(s.x), std::fabs(s.z));
    const float unclamped = m_Radius * across;
    radius = AtLeast(unclamped, kMinimumSize);
    // The caps are taken off with the unclamped radius, and the result is clamped last. Radius 0.5
    // and height 2 at scale (1, 0.1, 1) give 0.2 - 1.0 = -0.8, which becomes 1e-5; at scale (2, 1,
    // 1), radius 0.3 gives 2 - 1.2 = 0.8.
    height = AtLeast(AtLeast(std::fabs(m_Height * s.y), kMinimumSize) - 2.0f * unclamped, kMinimumSize);
}

// Create calls this after the kit has refused the description, to find the reason. It goes on
// after the first finding, so one call can log several messages, in the order of the tests below.
bool CharacterController::CheckSettings()
{
    bool clean = true;
    if (m_SlopeLimit > 90.0f)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Slope Limit must be smaller than 90 degrees.");
        clean = false;
    }
    if (m_SlopeLimit < 0.0f)
    {
        TRELM_WARNING_OBJECT(GetInstanceID(), "Slope Limit should be positive or zero, clamping to zero.");
        clean = false;
    }
    // Written as a negated comparison so that NaN fails too; a plain "<= 0" would let it through.
    if (!(m_SkinWidth > 0.0f))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Skin Width must be positive.");
        clean = false;
    }
    if (!(m_StepOffset > 0.0f))
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Step Offset must be positive.");
        clean = false;
    }
    float radius, height;
    GetScaledRadiusAndHeight(radius, height);
    // The right side is the capsule's full world height, caps included. The defaults at scale 1
    // give 1.4 + 0.3 * 2 = 2, so a step offset of 3 is reported.
    if (m_StepOffset > height + radius * 2.0f)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Step Offset must be less or equal to %g + %g * 2", double(height), double(radius));
        clean = false;
    }
    return clean;
}

void CharacterController::Create(const Rigidbody*)
{
    CompletePendingJobs();
    m_Scene = PhysicsManager::GetPhysicsSceneForObject(*this);
    Transform& transform = *GetGameObject().GetTransformPtr();
    PhysicsKit::CapsuleControllerDesc desc;
    // The kit is given the capsule's centre in world space, not the transform's position. Up is
    // world Y whatever the transform's rotation, so the capsule stays upright on a tilted object.
    const Vector3f center = transform.TransformPoint(m_Center);
    desc.position = {double(center.x), double(center.y), double(center.z)};
    desc.upDirection = {0.0f, 1.0f, 0.0f};
    // The kit takes the limit as a cosine: 45 degrees gives about 0.707 and 60 gives 0.5. Above 90
    // the cosine turns negative and is raised to 0, so a limit of 100 acts like 90 and the
    // description stays valid.
    desc.slopeLimit = std::max(std::cos(m_SlopeLimit / 360.0f * 2.0f * float(M_PI)), 0.0f);
    desc.invisibleWallHeight = 0.0f;
    desc.maxJumpHeight = 0.0f;
    desc.contactOffset = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.density = 10.0f;
    desc.scaleCoeff = 0.8f;
    desc.volumeGrowth = 1.5f;
    desc.reportCallback = &s_HitReport;
    desc.nonWalkableMode = PhysicsKit::NonWalkableMode::kPreventClimbing;
    desc.material = PhysicsManager::GetDefaultKitMaterial();
    desc.registerDeletionListener = true;
    desc.userData = this;
    GetScaledRadiusAndHeight(desc.radius, desc.height);
    desc.climbingMode = PhysicsKit::CapsuleClimbingMode::kConstrained;

    // The old controller goes before the new description is judged, so settings that fail leave
    // the component without one and Move returns 0. The shape belongs to the controller's actor,
    // so its pointer is dropped as well.
    if (m_KitController != nullptr)
        m_KitController->Release();
    m_KitController = nullptr;
    m_Shape = nullptr;
    PhysicsKit::ControllerManager* controllers = m_Scene != nullptr ? m_Scene->GetControllerManager() : nullptr;
    if (desc.IsValid())
    {
        // Without a scene (the kit not running) there is nothing to build in, and nothing wrong.
        if (controllers == nullptr)
            return;
        m_KitController = controllers->CreateController(desc);
        PhysicsKit::Shape* shape = nullptr;
        if (m_KitController != nullptr && m_KitController->GetActor()->GetShapes(&shape, 1) == 1)
        {
            m_Shape = shape;
            shape->userData = this;
            LayerChanged();
            SetBodyDetectsCollisions(!m_DetectCollisions);
        }
        return;
    }
    // Reached when the kit refused the description although each test in CheckSettings passed, so
    // that the failure still leaves a message.
    if (CheckSettings())
        TRELM_ERROR_OBJECT(GetInstanceID(), "Uncaught error");
}

// Releases the kit object before the pointers are cleared. ForgetKitController alone is for a
// scene that has already taken its controllers down, where a release would touch a dead object.
void CharacterController::ReleaseShape()
{
    CompletePendingJobs();
    if (m_KitController != nullptr)
        m_KitController->Release();
    ForgetKitController();
}

void CharacterController::ForgetKitController()
{
    m_KitController = nullptr;
    m_Shape = nullptr;
    m_Scene = nullptr;
}

// Both sizes are pushed even when one setting changed, because the straight height depends on the
// radius: with height 2, going from radius 0.3 to 0.5 shortens it from 1.4 to 1. Without a
// controller the fields just wait for the next Create.
void CharacterController::PushRadiusAndHeight()
{
    if (m_KitController == nullptr)
        return;
    float radius, height;
    GetScaledRadiusAndHeight(radius, height);
    m_KitController->SetRadius(radius);
    m_KitController->SetHeight(height);
}

void CharacterController::SetRadius(float radius)
{
    CompletePendingJobs();
    m_Radius = radius;
    PushRadiusAndHeight();
}

void CharacterController::SetHeight(float height)
{
    CompletePendingJobs();
    m_Height = height;
    PushRadiusAndHeight();
}

void CharacterController::ScaleChanged()
{
    PushRadiusAndHeight();
}

void CharacterController::PoseChanged(bool)
{
    if (m_KitController == nullptr)
        return;
    CompletePendingJobs();
    const Vector3f center = GetGameObject().GetTransformPtr()->TransformPoint(m_Center);
    const PhysicsKit::ExtendedVec3 at = m_KitController->GetPosition();
    // Move writes the transform from the capsule's own position, so the change it causes falls
    // within this tolerance and is skipped. A larger difference means something else moved the
    // object: the capsule is put there without a sweep, and the fall speed starts again from 0.
    if (std::fabs(double(center.x) - at.x) > 1e-5 || std::fabs(double(center.y) - at.y) > 1e-5 || std::fabs(double(center.z) - at.z) > 1e-5)
    {
        m_KitController->SetPosition({double(center.x), double(center.y), double(center.z)});
        m_FallSpeed = 0.0f;
    }
}

void CharacterController::GetBounds(Vector3f& center, Vector3f& extents)
{
    GetTransformedBounds(*GetGameObject().GetTransformPtr(), center, extents);
}

void CharacterController::GetTransformedBounds(Transform& transform, Vector3f& center, Vector3f& extents)
{
    if (m_Shape == nullptr)
    {
        Super::GetTransformedBounds(transform, center, extents);
        return;
    }
    float radius, height;
    GetScaledRadiusAndHeight(radius, height);
    center = transform.TransformPoint(m_Center);
    // The capsule stands along world Y, so its box needs no rotation. Radius 0.3 and straight
    // height 1.4 give extents (0.3, 1.0, 0.3).
    extents = Vector3f(radius, radius + height * 0.5f, radius);
}

uint8_t CharacterController::Move(const Vector3f& motion)
{
    if (m_KitController == nullptr)
        return 0;
    CompletePendingJobs();
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->SyncTransformsIfAuto();
    // Tested again because the sync runs code outside this method, which may leave the component
    // without a controller.
    if (m_KitController == nullptr)
        return 0;
    const PhysicsKit::ExtendedVec3 start = m_KitController->GetPosition();
    const Vector3f before(float(start.x), float(start.y), float(start.z));

    const PhysicsKit::FilterData query = m_Shape->GetQueryFilterData();
    Transform& transform = *GetGameObject().GetTransformPtr();
    ControllerContactFilter contacts(m_Shape, transform);
    PhysicsKit::ControllerFilters filters;
    filters.filterData = &query;
    filters.filterCallback = &contacts;
    filters.filterFlags = PhysicsKit::kQueryStatic | PhysicsKit::kQueryDynamic | PhysicsKit::kQueryPrefilter;
    filters.cctFilterCallback = &s_ControllerFilter;

    const TimeManager* time = GetTimeManagerPtr();
    const double clock = time != nullptr ? time->GetFixedTime() : 0.0;
    // Zero on the first move, when no earlier time is known, and also for a second move within the
    // same fixed step, since the clock is the fixed time.
    const float elapsed = m_LastMoveTime > 0.0 ? float(clock - m_LastMoveTime) : 0.0f;
    m_LastMoveTime = clock;
    const uint8_t flags = m_KitController->Move(ToKit(motion), m_MinMoveDistance, elapsed, filters);
    // Read before the messages go out; comparing with it later shows whether a handler moved the
    // transform.
    const Vector3f placed = transform.GetPosition();

    // Handlers may destroy or disable this component: it is found again after each message.
    std::vector<HitRecord> hits = s_HitReport.TakeHits();
    const int32_t id = GetInstanceID();
    // The bit is added to the flags already set and the old value is restored on both ways out, so
    // a Move nested in a handler leaves the outer one's flag in place.
    const uint32_t state = SetDisallowSendMessageFlags(GetDisallowSendMessageFlags() | kSendingHits);
    for (const HitRecord& hit : hits)
    {
        SendMessageAny(EngineMessages::kOnControllerColliderHitMessage, MakeHitObject(*this, hit));
        auto* self = dynamic_cast<CharacterController*>(Object::IDToPointer(id));
        // Ends the dispatch when the component is gone or has lost its controller. Remaining hits
        // are dropped, and the transform, the velocity and the last collision flags stay
        // untouched.
        if (self != this || m_KitController == nullptr)
        {
            SetDisallowSendMessageFlags(state);
            return flags;
        }
    }
    SetDisallowSendMessageFlags(state);

    m_LastCollisionFlags = flags;
    if ((flags & PhysicsKit::kCollisionDown) != 0 && m_FallSpeed < 0.0f)
        m_FallSpeed = 0.0f;
    Transform& moved = *GetGameObject().GetTransformPtr();
    Vector3f position = moved.GetPosition();
    // An unchanged transform means that no handler placed the object, so the capsule's swept
    // position counts. Otherwise the handler's place is kept.
    if (position == placed)
    {
        const PhysicsKit::ExtendedVec3 at = m_KitController->GetPosition();
        position = Vector3f(float(at.x), float(at.y), float(at.z));
    }
    m_Velocity = (position - before) * (time != nullptr ? time->GetInvDeltaTime() : 1.0f);
    // The transform moves so that its centre point lands on the new place.
    moved.SetPosition(moved.GetPosition() + (position - moved.TransformPoint(m_Center)));
    return flags;
}

void CharacterController::ApplyRootMotion(RootMotionData& motion)
{
    if (!GetEnabled())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const PhysicsManager* manager = GetPhysicsManager();
    m_FallSpeed += dt * (manager != nullptr ? manager->GetGravity().y : 0.0f);
    const float weight = std::clamp(motion.gravityWeight, 0.0f, 1.0f);
    Vector3f delta = motion.deltaPosition;
    // Blends the fall with the animation's own vertical motion. Weight 1 uses the fall alone,
    // weight 0 the animation alone; with a fall of -0.04, an animated rise of 0.1 and weight 0.5,
    // y is 0.03.
    delta.y = dt * m_FallSpeed * weight + motion.deltaPosition.y * (1.0f - weight);
    const int32_t id = GetInstanceID();
    Move(delta);
    // Move runs hit handlers, so the component is looked up by id before its members are used
    // again. On this way out didApply is left as it was.
    if (Object::IDToPointer(id) != this)
        return;
    GetGameObject().GetTransformPtr()->SetRotation(motion.targetRotation);
    motion.didApply = true;
}

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored order, base fields first, and the names are the keys
    // of the stored form. Changing either affects data already saved.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit");
    transfer.Transfer(m_StepOffset, "m_StepOffset");
    transfer.Transfer(m_SkinWidth, "m_SkinWidth");
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center", kCenterMetaFlag);
    // Data of version 1 may hold a steeper limit than 45 and is capped when read: 60 becomes 45,
    // while 30 stays 30. The version test is compiled just for the reader that converts older
    // layouts.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        if (transfer.IsVersionSmallerOrEqual(1))
            m_SlopeLimit = std::min(m_SlopeLimit, 45.0f);
}
TRELM_IMPLEMENT_SERIALIZE(CharacterController)
