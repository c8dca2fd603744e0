/*
 * Turns the state of a collider component into Box2D fixtures on one body and keeps the two in
 * step. A change of offset, trigger flag or density goes through RecreateShapes, which wakes the
 * neighbours, destroys the old fixtures and calls CreateShapes; that picks a body and a matrix,
 * lets the subclass generate shapes and attaches them. A change of material only rewrites the
 * existing fixtures and refreshes their contacts. An empty m_Fixtures is the shared sign for "no
 * shapes", and CreateShapes relies on it. The scene is reached through the handle taken in
 * AddToManager, so registration has to come before creation.
 */
#include "Modules/Physics2D/Public/Collider2D.h"

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Physics2DAngles.h"
#include "Modules/Physics2D/Public/Physics2DBox2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Physics2DTuning.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

#define TRELM_LOG_SOURCE "Modules/Physics2D/Public/Collider2D"

TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Collider2D)

namespace
{
    // Shared by CheckConsistency and SetDensity, so a loaded density and one set from code obey
    // the same ceiling.
    constexpr float kMaximumDensity = 1000000.0f;
    constexpr uint32_t kUsedByCompositeMetaFlag = 0x800000;
    constexpr uint32_t kOffsetFlowMappingStyle = 0x200000;

    // The awake rule of this system: a static body stays asleep, any other wakes.
    void WakeBody(b2Body* body)
    {
        if (body != nullptr)
            WakeBody2D(*body);
    }

    // The body's user data holds its Rigidbody2D as an integer. Callers take null to mean that no
    // rigid body owns the fixtures, and then use a scale of (1, 1, 1) and a density of 1.
    Rigidbody2D* UserRigidbody(const b2Body* body)
    {
        return body != nullptr ? reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
    }

    // Ignores whether the component or its game object is active; OwningRigidbodyOn adds those
    // conditions, while GetAttachedRigidbody searches with this looser test.
    Rigidbody2D* RigidbodyOn(const GameObject* gameObject)
    {
        return gameObject != nullptr ? static_cast<Rigidbody2D*>(gameObject->FindComponentByTypeIndex(Rigidbody2D::GetTypeStatic())) : nullptr;
    }

    // A body that can own colliders: not the ignored one, on an active game object, with a body.
    Rigidbody2D* OwningRigidbodyOn(const GameObject* gameObject, const Rigidbody2D* ignored)
    {
        Rigidbody2D* body = RigidbodyOn(gameObject);
        // The null test on body has to come first: a found body also proves that gameObject is not
        // null before it is dereferenced.
        if (body == nullptr || body == ignored || !gameObject->IsActive() || body->GetBody() == nullptr)
            return nullptr;
        return body;
    }

    // The rotation about z by -angle, as a matrix.
    Matrix4x4f InverseZRotation(float angle)
    {
        // With an angle of 90 degrees c is 0 and s is 1, so the point (0, 1) maps to (1, 0): what
        // pointed along the turned body's x axis lies on the x axis again.
        Matrix4x4f m;
        m.SetIdentity();
        const float c = std::cos(angle), s = std::sin(angle);
        m.Get(0, 0) = c;
        m.Get(0, 1) = s;
        m.Get(1, 0) = -s;
        m.Get(1, 1) = c;
        return m;
    }

    // A layer change leaves the geometry alone, so the existing fixtures are filtered again
    // instead of being rebuilt.
    void OnLayersChanged(Object* receiver, int, void*)
    {
        static_cast<Collider2D*>(receiver)->RefreshContacts();
    }

    void OnSetPolygon2DMessage(Object* receiver, int, void* data)
    {
        if (data != nullptr)
            static_cast<Collider2D*>(receiver)->OnSetPolygon2D(*static_cast<const Polygon2D*>(data));
    }
}

// The handle starts at -1, which GetPhysicsScene reads as "no scene"; the body scale is
// overwritten by the first creation that finds a body.
Collider2D::Collider2D(MemLabelId label)
    : Behaviour(label)
    , m_Offset(0.0f, 0.0f)
    , m_Density(1.0f)
    , m_IsTrigger(false)
    , m_UsedByEffector(false)
    , m_UsedByComposite(false)
    , m_Fixtures(kMemPhysics2D)
    , m_ShapeMatrix(Matrix4x4f::identity)
    , m_BodyScale(0.0f, 0.0f, 0.0f)
    , m_PhysicsSceneHandle(-1)
{
}

// DestroyShapes is virtual, but a call from this destructor runs this class's version, so a
// subclass override takes no part here.
Collider2D::~Collider2D()
{
    // Destroyed without a deactivation (its game object was inactive): nothing of the world or
    // the contact records may keep pointing here.
    DestroyShapes(kDestroying, false);
}

void Collider2D::InitializeClass()
{
    // The trigger messages carry the other collider, a class the engine's message table cannot
    // name below this module.
    for (MessageIdentifier* trigger : { &EngineMessages::kOnTriggerEnter2DMessage, &EngineMessages::kOnTriggerExit2DMessage,
                                        &EngineMessages::kOnTriggerStay2DMessage })
        trigger->parameterType = GetTypeStatic();
    MessageHandler& messages = GetMessageHandler();
    messages.RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnLayersChangedMessage, &OnLayersChanged, nullptr);
    messages.RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnSetPolygon2DMessage, &OnSetPolygon2DMessage, &NonObjectTypes::Polygon2D);
}

// Restores the serialized fields only. Fixtures, shape matrix and scene handle stay, so shapes
// already made keep their old values until something rebuilds them.
void Collider2D::Reset()
{
    Super::Reset();
    m_Material = PPtr<PhysicsMaterial2D>();
    m_Offset = Vector2f(0.0f, 0.0f);
    m_Density = 1.0f;
    m_IsTrigger = false;
    m_UsedByEffector = false;
    m_UsedByComposite = false;
}

void Collider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN as well as negative: Box2D would spread it into the body's mass.
    if (!(m_Density >= 0.0f))
        m_Density = 0.0f;
    // Together with the test above, -3 and NaN become 0, and positive infinity becomes 1000000.
    m_Density = std::min(m_Density, kMaximumDensity);
    // One bad component discards both: (5, NaN) becomes (0, 0), not (5, 0).
    if (!std::isfinite(m_Offset.x) || !std::isfinite(m_Offset.y))
        m_Offset = Vector2f(0.0f, 0.0f);
    if (GetCompositeShapeKind() == 0)
        m_UsedByComposite = false;
}

template<class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    transfer.Transfer(m_UsedByComposite, "m_UsedByComposite", kUsedByCompositeMetaFlag);
    // Pads the stream after the bool flags, so that the offset starts at an aligned position. The
    // order of these calls is the serialized layout, so moving one changes the format.
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset", kOffsetFlowMappingStyle);
}
TRELM_IMPLEMENT_SERIALIZE(Collider2D)

// --- Life cycle ------------------------------------------------------------------------------

void Collider2D::AwakeFromLoad(int mode)
{
    // Taken while the object surely lives: the base call may end in its destruction, and
    // afterwards only the saved id can tell whether this may still be touched.
    const int32_t id = GetInstanceID();
    Super::AwakeFromLoad(mode);
    if (!Object::StillExists(id, this))
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // These bits win over the lighter branch below: mode 17 comes here, mode 16 or 0 goes there,
    // and mode 32 does neither. The enabled flag needs no test here, because CreateShapes refuses
    // a disabled collider.
    if ((mode & (1 | 2 | 4 | 8)) != 0)
    {
        if (!m_Fixtures.empty())
            DestroyShapes(kRebuild, true);
        CreateShapes(nullptr);
    }
    else if (mode == 0 || (mode & 16) != 0)
    {
        if (GetEnabled())
            RecreateShapes(nullptr);
        else
            DestroyShapes(kDisabling, true);
    }
}

void Collider2D::SetEnabled(bool enabled)
{
    if (GetEnabled() == enabled)
        return;
    if (enabled)
    {
        const int32_t id = GetInstanceID();
        // The flag has to be set before CreateShapes, since CanHaveShapes refuses a collider that
        // is not enabled. Disabling runs the other way round, shapes first and flag last.
        Super::SetEnabled(true);
        if (!Object::StillExists(id, this))
            return;
        if (IsActive())
            CreateShapes(nullptr);
    }
    else
    {
        // The disable's exit messages may destroy the collider.
        const int32_t id = GetInstanceID();
        DestroyShapes(kDisabling, true);
        if (Object::StillExists(id, this))
            Super::SetEnabled(false);
    }
}

void Collider2D::Deactivate(int operation)
{
    const int32_t id = GetInstanceID();
    // Only a normal deactivation counts as a disable, which can report exits; the other operations
    // drop the contact records instead.
    DestroyShapes(operation == GameObject::kNormalDeactivate ? kDisabling : kDestroying, operation != GameObject::kWillDestroyDeactivate);
    if (!Object::StillExists(id, this))
        return;
    Super::Deactivate(operation);
    // Cleared last, because DestroyShapes above needs the handle to reach the scene's contacts. A
    // normal deactivation keeps it.
    if (operation != GameObject::kNormalDeactivate)
        m_PhysicsSceneHandle = -1;
}

void Collider2D::AddToManager()
{
    PhysicsManager2D* manager = GetPhysicsManager2D();
    if (manager == nullptr)
        return;
    m_PhysicsSceneHandle = manager->GetPhysicsSceneHandle(*this);
    manager->AddColliderTracking(*this);
}

void Collider2D::RemoveFromManager()
{
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->RemoveColliderTracking(*this);
}

// --- Fixtures --------------------------------------------------------------------------------

bool Collider2D::CanHaveShapes() const
{
    // CreateShapes depends on all of these conditions; registration matters because AddToManager
    // is where the scene handle is taken.
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && GetEnabled() && IsAddedToManager();
}

// Tries the collider's own game object, then each ancestor from the nearest up, then the scene's
// ground body. The matrix takes the collider's local points into the frame of the chosen body.
// CreateShapes and NeedsRebuild both come here, so the stored matrix and the one compared with it
// result from the same arithmetic.
b2Body* Collider2D::FindBodyAndShapeMatrix(const Rigidbody2D* ignoredBody, Matrix4x4f& matrix) const
{
    matrix.SetIdentity();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return nullptr;
    Matrix4x4f localToWorld;
    transform->GetLocalToWorldMatrix(localToWorld);

    if (Rigidbody2D* own = OwningRigidbodyOn(gameObject, ignoredBody))
    {
        // The body carries the position and z turn; scale and tilt stay in the shapes.
        localToWorld.Get(0, 3) = localToWorld.Get(1, 3) = localToWorld.Get(2, 3) = 0.0f;
        // The body's turn cancels out: an object turned 90 degrees with scale (2, 1) yields just
        // the scale (2, 1). Moving it or turning it about z therefore calls for no new shapes.
        MultiplyMatrices4x4(InverseZRotation(ZAngleOf(transform->GetRotation())), localToWorld, matrix);
        return own->GetBody();
    }
    for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        Rigidbody2D* above = OwningRigidbodyOn(parent->GetGameObjectPtr(), ignoredBody);
        // An ancestor without a usable body, for example an inactive one, is passed over and the
        // climb goes on.
        if (above == nullptr)
            continue;
        Matrix4x4f toBody = InverseZRotation(ZAngleOf(parent->GetRotation()));
        const Vector3f p = parent->GetPosition();
        // The inverse of "turn, then move" subtracts the position first, so the translation has to
        // be the turned position, negated. A parent at (3, 0) turned 90 degrees gives rotated =
        // (0, -3) and a translation of (0, 3); a collider at world (3, 2) then lands on (2, 0),
        // two units along the body's x axis.
        const Vector2f rotated = MapColliderPoint(toBody, Vector2f(p.x, p.y));
        toBody.Get(0, 3) = -rotated.x;
        toBody.Get(1, 3) = -rotated.y;
        toBody.Get(2, 3) = -p.z;
        MultiplyMatrices4x4(toBody, localToWorld, matrix);
        return above->GetBody();
    }
    // Without a rigid body the shapes carry the whole world placement, so every move of the
    // transform beyond the tolerance shows up in NeedsRebuild.
    matrix = localToWorld;
    PhysicsScene2D* scene = GetPhysicsScene();
    return scene != nullptr ? scene->GetGroundBody() : nullptr;
}

bool Collider2D::CreateShapes(const Rigidbody2D* ignoredBody)
{
    // Existing fixtures are never replaced here; a caller that wants new ones has to call
    // DestroyShapes first.
    if (!CanHaveShapes() || !m_Fixtures.empty())
        return false;
    Matrix4x4f matrix;
    b2Body* body = FindBodyAndShapeMatrix(ignoredBody, matrix);
    // The library makes no fixture inside its step.
    if (body == nullptr || body->GetWorld()->IsLocked())
        return false;
    m_ShapeMatrix = matrix;
    Rigidbody2D* rigidbody = UserRigidbody(body);
    m_BodyScale = rigidbody != nullptr ? rigidbody->GetGameObject().GetTransformPtr()->GetLocalScale() : Vector3f(1.0f, 1.0f, 1.0f);

    Collider2DShapeArray shapes(kMemTempAlloc);
    // Generation may fail after it has appended some shapes, so the array is released on this path
    // too.
    if (!GenerateShapes(shapes, m_ShapeMatrix))
    {
        ReleaseCollider2DShapes(shapes);
        return false;
    }
    float friction, bounciness;
    GetFrictionAndBounciness(friction, bounciness);
    // The collider's own density counts only where it decides the mass. With m_Density 5, a
    // dynamic body with auto mass gets 5, while a kinematic one or the ground body gets 1.
    const float density = rigidbody != nullptr && rigidbody->GetUseAutoMass() && rigidbody->GetBodyType() == Rigidbody2D::kDynamic ? m_Density : 1.0f;

    // The slots hold garbage until the loop below has written them.
    m_Fixtures.resize_uninitialized(shapes.size());
    bool remeasure = false;
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        b2FixtureDef def;
        def.shape = shapes[i];
        // The way back from a Box2D fixture to its collider. It is a bare pointer, so no fixture
        // may outlive the collider.
        def.userData.pointer = reinterpret_cast<uintptr_t>(this);
        def.friction = friction;
        def.restitution = bounciness;
        def.restitutionThreshold = GetPhysics2DTuning().velocityThreshold;
        def.density = density;
        def.isSensor = m_IsTrigger;
        // Every fixture made here gets the same bits, and 0x0001 & 0xFFFF is not zero, so these
        // bits never keep two of them apart; group 0 adds no exception.
        def.filter.categoryBits = 0x0001;
        def.filter.maskBits = 0xFFFF;
        def.filter.groupIndex = 0;
        m_Fixtures[i] = CreateFixture2D(*body, def);
        // The library's chain clone starts from its default radius: the skin is set again and
        // the proxies measured with it below.
        b2Shape* made = m_Fixtures[i]->GetShape();
        if (made->m_radius != shapes[i]->m_radius)
        {
            made->m_radius = shapes[i]->m_radius;
            remeasure = true;
        }
    }
    // Setting the transform the body already has moves nothing, but it makes Box2D compute the
    // fixtures' broad-phase boxes again, now with the corrected radius.
    if (remeasure)
        body->SetTransform(body->GetPosition(), body->GetAngle());
    // Once, after the last fixture, so that the mass is worked out from the complete set.
    if (rigidbody != nullptr)
        rigidbody->UpdateMass();
    // Box2D fixtures keep their own clones of the shapes, so the generated ones are no longer
    // needed.
    ReleaseCollider2DShapes(shapes);
    return true;
}

// The mode decides the fate of the contact records: kRebuild marks them before the fixtures go,
// kDisabling may report exits at the end, and the other two remove the collider from them. Without
// fixtures the record handling still runs; without a scene only the fixtures are dealt with.
void Collider2D::DestroyShapes(int mode, bool sendMessages)
{
    PhysicsScene2D* scene = GetPhysicsScene();
    PhysicsContacts2D* contacts = scene != nullptr ? scene->GetContacts() : nullptr;
    if (!m_Fixtures.empty())
    {
        if (mode == kRebuild && contacts != nullptr)
            contacts->MarkRebuilt(*this);
        // Fetched before the array is cleared, since the body is needed afterwards and can only be
        // reached through a fixture.
        b2Body* body = m_Fixtures[0]->GetBody();
        const bool locked = body->GetWorld()->IsLocked();
        {
            // The inner block ends the guard's life before UpdateMass runs below.
            Body2DMassResetGuard guard(*body);
            // Counts down without wrapping the unsigned index: three fixtures go as 2, 1, 0. Box2D
            // puts new fixtures at the head of the body's list and searches from there, so newest
            // first keeps each search short. While the world is stepping, a fixture is offered to
            // the scene for later destruction.
            for (size_t i = m_Fixtures.size(); i-- > 0;)
                if (!locked || scene == nullptr || !scene->DeferFixtureDestruction(m_Fixtures[i]))
                    body->DestroyFixture(m_Fixtures[i]);
        }
        m_Fixtures.clear_dealloc();
        // Skipped while the world is locked, because fixtures whose destruction was deferred still
        // hang on the body.
        if (Rigidbody2D* rigidbody = UserRigidbody(body); rigidbody != nullptr && !locked)
            rigidbody->UpdateMass();
    }
    m_ShapeMatrix = Matrix4x4f::identity;
    // Last: the disable's exit messages may destroy this collider.
    if (mode != kRebuild && contacts != nullptr)
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        // Both kDestroying and kRebuildNewPairing end here. On a disable with m_CallbacksOnDisable
        // off, the records are left as they are.
        if (mode != kDisabling)
            contacts->RemoveCollider(*this);
        else if (settings != nullptr && settings->m_CallbacksOnDisable)
            contacts->Report(this, sendMessages);
    }
}

// Drops the pointers without destroying anything: the world frees its own fixtures, and a later
// DestroyFixture on them would touch freed memory.
void Collider2D::ForgetFixtures()
{
    m_Fixtures.clear_dealloc();
    m_ShapeMatrix = Matrix4x4f::identity;
}

void Collider2D::RecreateShapes(const Rigidbody2D* ignoredBody)
{
    // Has to come before the destruction, because the contacts that name the neighbours vanish
    // with the fixtures. A sleeping box resting on this collider would otherwise go on hanging in
    // the air.
    WakeTouchingBodies();
    DestroyShapes(ignoredBody != nullptr ? kRebuildNewPairing : kRebuild, true);
    // A kRebuild keeps the contact pairs in the expectation of new fixtures; when none could be
    // made, the records are removed after all.
    if (!CreateShapes(ignoredBody))
        if (PhysicsScene2D* scene = GetPhysicsScene(); scene != nullptr && scene->GetContacts() != nullptr)
            scene->GetContacts()->RemoveCollider(*this);
    if (Rigidbody2D* attached = GetAttachedRigidbody(false))
        WakeBody(attached->GetBody());
}

bool Collider2D::NeedsRebuild() const
{
    Matrix4x4f matrix;
    b2Body* body = FindBodyAndShapeMatrix(nullptr, matrix);
    // A collider without fixtures has a null body here, so it asks for a rebuild as soon as there
    // is a body to hang on.
    if (body != GetBody())
        return true;
    const Rigidbody2D* rigidbody = UserRigidbody(body);
    const Vector3f scale = rigidbody != nullptr ? rigidbody->GetGameObject().GetTransformPtr()->GetLocalScale() : Vector3f(1.0f, 1.0f, 1.0f);
    const Vector3f d = scale - m_BodyScale;
    // Compares squares to avoid a root. A scale going from 1 to 1.001 gives 1e-6, above the limit
    // of 1e-10, and rebuilds; 1.000001 gives 1e-12 and does not.
    if (d.x * d.x + d.y * d.y + d.z * d.z > kMovementTolerance * kMovementTolerance)
        return true;
    // Written as "not within" so that a NaN element counts as a difference.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(matrix.m_Data[i] - m_ShapeMatrix.m_Data[i]) <= kMovementTolerance))
            return true;
    return false;
}

void Collider2D::RefreshAttachedBody()
{
    Rigidbody2D* old = GetAttachedRigidbody(false);
    GameObject* gameObject = GetGameObjectPtr();
    Rigidbody2D* now = gameObject != nullptr ? Rigidbody2D::FindActiveRigidbody(*gameObject, nullptr) : nullptr;
    // The old owner is passed as the one to ignore, so creation cannot choose it again and the
    // contact pairs are not carried over. With no old owner, null makes this an ordinary rebuild.
    if (old != now)
        RecreateShapes(old);
}

void Collider2D::ReattachToRigidbody()
{
    if (GetEnabled())
        RecreateShapes(nullptr);
}

// --- Properties ------------------------------------------------------------------------------

bool Collider2D::CheckFinite(const char* what, const float* values, size_t count) const
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
        {
            WarnNotFinite(what);
            return false;
        }
    return true;
}

void Collider2D::WarnNotFinite(const char* what) const
{
    const GameObject* gameObject = GetGameObjectPtr();
    TRELM_WARNING_OBJECT(GetInstanceID(),
        "%s on '%s' refused: its %s are not finite; it has no shapes until they are.", GetType()->className,
        gameObject != nullptr ? gameObject->GetName() : "", what);
}

bool Collider2D::CheckWithinReach(const Vector2f* points, size_t count) const
{
    // A point that is not a number is beyond any reach.
    float reach = 0.0f;
    // Finds the largest absolute coordinate, not a distance: (3, -7) and (4, 2) give 7. A NaN
    // sticks, since no later number compares greater than it, and it ends the outer loop.
    for (size_t i = 0; i < count && !std::isnan(reach); ++i)
        for (float coordinate : { points[i].x, points[i].y })
            if (std::isnan(coordinate) || std::abs(coordinate) > reach)
                reach = std::isnan(coordinate) ? coordinate : std::abs(coordinate);
    // A reach equal to the limit is refused, and so is NaN, for which the comparison is false.
    if (reach < kCollider2DReach)
        return true;
    const GameObject* gameObject = GetGameObjectPtr();
    TRELM_WARNING_OBJECT(GetInstanceID(),
        "%s on '%s' refused: its shape reaches %g units from its body's origin, and the physics holds shapes within %g; it "
        "has no shapes until it comes nearer.",
        GetType()->className, gameObject != nullptr ? gameObject->GetName() : "", reach, kCollider2DReach);
    return false;
}

void Collider2D::SetOffset(const Vector2f& offset)
{
    // A change within the tolerance is not stored either. Later calls still compare with the
    // stored offset, so small steps add up until one is taken.
    if (SqrMagnitude(offset - m_Offset) <= kMovementTolerance * kMovementTolerance)
        return;
    m_Offset = offset;
    RecreateShapes(nullptr);
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    // Stored before the rebuild, because CreateShapes reads the flag when it fills in the fixture
    // definition. The same order holds in the setters for offset and density.
    m_IsTrigger = trigger;
    RecreateShapes(nullptr);
}

void Collider2D::SetDensity(float density)
{
    // Clamped before the comparison, so setting 2000000 twice rebuilds at most once: the second
    // call finds 1000000 already stored.
    if (!(density >= 0.0f))
        density = 0.0f;
    density = std::min(density, kMaximumDensity);
    if (density == m_Density)
        return;
    m_Density = density;
    RecreateShapes(nullptr);
}

void Collider2D::SetMaterial(int32_t materialID)
{
    m_Material.SetInstanceID(materialID);
    UpdateMaterial();
}

void Collider2D::GetFrictionAndBounciness(float& friction, float& bounciness) const
{
    const PhysicsMaterial2D* material = m_Material.Get();
    // Searches the hierarchy, because CreateShapes asks while there are no fixtures that could
    // lead to the body.
    if (material == nullptr)
        if (const Rigidbody2D* rigidbody = GetAttachedRigidbody(true))
            material = rigidbody->GetMaterial();
    if (material == nullptr)
        if (const Physics2DSettings* settings = GetPhysics2DSettings())
            material = settings->m_DefaultMaterial.Get();
    friction = material != nullptr ? material->GetFriction() : PhysicsMaterial2D::kDefaultFriction;
    bounciness = material != nullptr ? material->GetBounciness() : PhysicsMaterial2D::kDefaultBounciness;
}

void Collider2D::UpdateMaterial()
{
    if (m_Fixtures.empty())
        return;
    float friction, bounciness;
    GetFrictionAndBounciness(friction, bounciness);
    for (b2Fixture* fixture : m_Fixtures)
    {
        fixture->SetFriction(friction);
        fixture->SetRestitution(bounciness);
    }
    // New values on a fixture do not reach contacts that already exist; those hold mixed values
    // until they are reset.
    RefreshContacts();
}

void Collider2D::RefreshContacts()
{
    if (m_Fixtures.empty())
        return;
    // Makes Box2D decide again which pairs may collide, for existing contacts as well as for
    // possible new ones.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
    b2Body* body = m_Fixtures[0]->GetBody();
    WakeBody(body);
    for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
    {
        // Mixes again from the two fixtures; by Box2D's default rule frictions of 0.4 and 0.9 give
        // 0.6, the root of their product. The list covers the whole body, so contacts of other
        // colliders on it are recomputed too.
        edge->contact->ResetFriction();
        edge->contact->ResetRestitution();
    }
}

void Collider2D::WakeTouchingBodies()
{
    if (m_Fixtures.empty())
        return;
    for (b2ContactEdge* edge = m_Fixtures[0]->GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
    {
        if (!edge->contact->IsEnabled())
            continue;
        // Either side may be the neighbour, so both are woken; a static body stays asleep.
        // Neighbours of other colliders on the same body wake as well.
        WakeBody(edge->contact->GetFixtureA()->GetBody());
        WakeBody(edge->contact->GetFixtureB()->GetBody());
    }
}

// --- Questions -------------------------------------------------------------------------------

PhysicsScene2D* Collider2D::GetPhysicsScene() const
{
    PhysicsManager2D* manager = GetPhysicsManager2D();
    return manager != nullptr && m_PhysicsSceneHandle >= 0 ? manager->GetPhysicsScene(m_PhysicsSceneHandle) : nullptr;
}

// CreateShapes puts all fixtures on one body, so the first one answers for the rest.
b2Body* Collider2D::GetBody() const
{
    return m_Fixtures.empty() ? nullptr : m_Fixtures[0]->GetBody();
}

Rigidbody2D* Collider2D::GetAttachedRigidbody(bool search) const
{
    if (Rigidbody2D* attached = UserRigidbody(GetBody()))
        return attached;
    // Fixtures on the ground body get this far too. With search, such a collider can therefore
    // report a rigid body that does not own its fixtures, for example one on an inactive game
    // object.
    if (!search)
        return nullptr;
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    if (Rigidbody2D* own = RigidbodyOn(gameObject))
        return own;
    for (const Transform* parent = gameObject->GetTransformPtr()->GetParent(); parent != nullptr; parent = parent->GetParent())
        if (Rigidbody2D* above = RigidbodyOn(parent->GetGameObjectPtr()))
            return above;
    return nullptr;
}

AABB Collider2D::GetBounds() const
{
    // Applies pending transform changes first, so that the fixtures read below match the scene.
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->AutoSyncTransforms();
    GameObject* gameObject = GetGameObjectPtr();
    const Vector3f position = gameObject != nullptr ? gameObject->GetTransformPtr()->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    if (m_Fixtures.empty())
        return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
    // Every shape made here has a child (a chain at least one edge); set, the box is never read
    // unset on the optimiser's paths either.
    b2AABB bounds;
    bounds.lowerBound.SetZero();
    bounds.upperBound.SetZero();
    bool first = true;
    for (const b2Fixture* fixture : m_Fixtures)
    {
        const b2Shape* shape = fixture->GetShape();
        // A chain shape has one child per edge, each with its own box, so a single child would
        // cover only part of the outline.
        for (int32 child = 0; child < shape->GetChildCount(); ++child)
        {
            b2AABB box;
            shape->ComputeAABB(&box, fixture->GetBody()->GetTransform(), child);
            if (first)
                bounds = box;
            else
                bounds.Combine(box);
            first = false;
        }
    }
    // Box2D knows no depth, so z comes from the transform and the box is flat. Corners (1, 2) and
    // (5, 4) give a centre of (3, 3) and extents of (2, 1).
    const b2Vec2 center = bounds.GetCenter(), extents = bounds.GetExtents();
    return AABB(Vector3f(center.x, center.y, position.z), Vector3f(extents.x, extents.y, 0.0f));
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->AutoSyncTransforms();
    // The library's point test takes a NaN point for inside.
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return false;
    // Box2D's edge and chain shapes have no inside, so their test is false for every point, even
    // one on the line.
    for (const b2Fixture* fixture : m_Fixtures)
        if (fixture->TestPoint(b2Vec2(point.x, point.y)))
            return true;
    return false;
}
