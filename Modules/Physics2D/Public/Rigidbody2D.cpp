#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DAngles.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <cmath>

TRELM_IMPLEMENT_OBJECT_CLASS(Rigidbody2D)

namespace
{
    b2BodyType ToBox2DType(int32_t type)
    {
        switch (type)
        {
            case Rigidbody2D::kDynamic: return b2_dynamicBody;
            case Rigidbody2D::kKinematic: return b2_kinematicBody;
            default: return b2_staticBody;
        }
    }

    // The library gives a body without fixtures no mass, so gravity would not move it (a type
    // change resets it to that again); it weighs 1, the rigid body's default mass, and does not
    // turn. With fixtures the library's mass, centre and inertia are scaled to that mass.
    void GiveDefaultMass(b2Body& body)
    {
        if (body.GetType() != b2_dynamicBody)
            return;
        b2MassData mass;
        body.GetMassData(&mass);
        if (body.GetFixtureList() != nullptr && mass.mass > 0.0f && std::isfinite(mass.mass))
        {
            mass.I /= mass.mass;
            mass.mass = 1.0f;
        }
        else
        {
            mass.mass = 1.0f;
            mass.center.SetZero();
            mass.I = 0.0f;
        }
        body.SetMassData(&mass);
    }

    // The registered colliders of the transform and below take the new body when it is theirs.
    void ReattachColliders(Transform& transform)
    {
        if (GameObject* gameObject = transform.GetGameObjectPtr())
            for (int c = 0; c < gameObject->GetComponentCount(); ++c)
            {
                Trelm::Component* component = gameObject->GetComponentPtrAtIndex(c);
                if (component != nullptr && component->IsDerivedFrom(Collider2D::GetTypeStatic()) && static_cast<Collider2D*>(component)->IsAddedToManager())
                    static_cast<Collider2D*>(component)->ReattachToRigidbody();
            }
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
            ReattachColliders(transform.GetChild(i));
    }

    // The bodies below take the nearest body above them again (one came or went).
    void RefreshChildBodies(const Transform& transform)
    {
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        {
            const Transform& child = transform.GetChild(i);
            GameObject* gameObject = child.GetGameObjectPtr();
            Rigidbody2D* body = gameObject != nullptr ? static_cast<Rigidbody2D*>(gameObject->FindComponentByTypeIndex(Rigidbody2D::GetTypeStatic())) : nullptr;
            if (body != nullptr && body->GetBody() != nullptr)
                body->FindParentRigidbody();
            else
                RefreshChildBodies(child);
        }
    }
}

Rigidbody2D::Rigidbody2D(MemLabelId label)
    : Trelm::Component(label)
    , m_DepthLink(this)
    , m_BodyType(kDynamic)
    , m_Simulated(true)
    , m_Interpolate(kNoInterpolation)
    , m_Body(nullptr)
    , m_PhysicsScene(nullptr)
    , m_ParentRigidbody(0)
{
    m_PoseRecord.m_Rigidbody = this;
}

Rigidbody2D::~Rigidbody2D()
{
    DestroyBody();
}

void Rigidbody2D::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    if (IsActive() && m_Body == nullptr)
        CreateBody();
}

void Rigidbody2D::Deactivate(int operation)
{
    DestroyBody();
    Super::Deactivate(operation);
}

void Rigidbody2D::SetBodyType(int32_t type)
{
    if (type == m_BodyType)
        return;
    m_BodyType = type;
    if (m_Body != nullptr)
    {
        m_Body->SetType(ToBox2DType(type));
        GiveDefaultMass(*m_Body);
        FindParentRigidbody();
        m_PhysicsScene->m_InterpolationListDirty = true;
    }
}

void Rigidbody2D::SetSimulated(bool simulated)
{
    m_Simulated = simulated;
    if (m_Body != nullptr)
        m_Body->SetEnabled(simulated);
}

void Rigidbody2D::SetInterpolation(int32_t interpolation)
{
    if (interpolation == m_Interpolate)
        return;
    m_Interpolate = interpolation;
    m_PoseRecord.m_HasPreviousPose = false;
    if (m_PhysicsScene != nullptr)
        m_PhysicsScene->m_InterpolationListDirty = true;
}

bool Rigidbody2D::IsSleeping() const
{
    return m_Body == nullptr || !m_Body->IsAwake();
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f(0.0f, 0.0f);
    const b2Vec2 velocity = m_Body->GetLinearVelocity();
    return Vector2f(velocity.x, velocity.y);
}

PhysicsMaterial2D* Rigidbody2D::GetMaterial() const
{
    return m_Material.Get();
}

void Rigidbody2D::SetMaterial(int32_t materialID)
{
    m_Material.SetInstanceID(materialID);
    if (m_Body == nullptr)
        return;
    // Each collider once (a collider's fixtures follow each other in the list); the update calls
    // out to no script, so the fixture list stays as it is.
    const Collider2D* previous = nullptr;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        if (collider != nullptr && collider != previous)
            collider->UpdateMaterial();
        previous = collider;
    }
}

void Rigidbody2D::UpdateMass()
{
    if (m_Body == nullptr)
        return;
    m_Body->ResetMassData();
    GiveDefaultMass(*m_Body);
}

Rigidbody2D* Rigidbody2D::FindActiveRigidbody(GameObject& gameObject, const Rigidbody2D* excluded)
{
    for (Transform* transform = gameObject.GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* holder = transform->GetGameObjectPtr();
        if (holder == nullptr || !holder->IsActive())
            continue;
        Rigidbody2D* body = static_cast<Rigidbody2D*>(holder->FindComponentByTypeIndex(Rigidbody2D::GetTypeStatic()));
        if (body != nullptr && body != excluded)
            return body;
    }
    return nullptr;
}

void Rigidbody2D::ResetBodyPose()
{
    if (m_Body != nullptr)
        m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
}

Rigidbody2D* Rigidbody2D::GetParentRigidbody() const
{
    return m_ParentRigidbody != 0 ? dynamic_cast<Rigidbody2D*>(Object::IDToPointer(m_ParentRigidbody)) : nullptr;
}

void Rigidbody2D::FindParentRigidbody()
{
    m_ParentRigidbody = 0;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || m_BodyType == kStatic)
        return;
    for (Transform* parent = gameObject->GetTransformPtr()->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        GameObject* above = parent->GetGameObjectPtr();
        if (above == nullptr)
            continue;
        if (Trelm::Component* body = above->FindComponentByTypeIndex(Rigidbody2D::GetTypeStatic()))
        {
            m_ParentRigidbody = body->GetInstanceID();
            return;
        }
    }
}

void Rigidbody2D::UpdateBodyDepth()
{
    if (m_PhysicsScene != nullptr)
        m_PhysicsScene->InsertBodyAtDepth(*this);
}

void Rigidbody2D::ForgetWorld()
{
    m_DepthLink.RemoveFromList();
    m_PoseRecord.m_InterpolationIndex = -1;
    m_Body = nullptr;
    m_PhysicsScene = nullptr;
}

void Rigidbody2D::CreateBody()
{
    PhysicsManager2D* manager = GetPhysicsManager2D();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    PhysicsScene2D* scene = manager != nullptr ? manager->GetPhysicsScene(*this) : nullptr;
    if (transform == nullptr || scene == nullptr || scene->GetWorld() == nullptr)
        return;

    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    b2BodyDef def;
    def.type = ToBox2DType(m_BodyType);
    def.position.Set(position.x, position.y);
    def.angle = ZAngleOf(rotation);
    def.enabled = m_Simulated;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Body = scene->GetWorld()->CreateBody(&def);
    GiveDefaultMass(*m_Body);
    m_PhysicsScene = scene;

    const Rigidbody2DPose pose = { position, rotation };
    m_PoseRecord.m_CurrentPose = m_PoseRecord.m_OutputPose = m_PoseRecord.m_PreviousPose = pose;
    m_PoseRecord.m_HasPreviousPose = false;
    FindParentRigidbody();
    scene->InsertBodyAtDepth(*this);
    manager->AddRigidbodyTracking(*this);
    RefreshChildBodies(*transform);
    ReattachColliders(*transform);
}

void Rigidbody2D::DestroyBody()
{
    if (m_Body == nullptr)
        return;
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->RemoveRigidbodyTracking(*this);
    // The colliders move to the next body above or the ground first; the library would
    // destroy their fixtures with the body.
    while (b2Fixture* fixture = m_Body->GetFixtureList())
    {
        Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        if (collider == nullptr)
        {
            m_Body->DestroyFixture(fixture);
            continue;
        }
        collider->RecreateShapes(this);
        if (collider->GetBody() == m_Body)
            collider->DestroyShapes(Collider2D::kRebuildNewPairing, false);
    }
    PhysicsScene2D* scene = m_PhysicsScene;
    b2Body* body = m_Body;
    scene->RemoveBody(*this);
    ForgetWorld();
    scene->GetWorld()->DestroyBody(body);
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->GetTransformPtr())
            RefreshChildBodies(*transform);
}
