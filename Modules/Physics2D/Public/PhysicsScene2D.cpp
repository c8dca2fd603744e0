/*
 * Builds, steps and tears down one Box2D world along with its contact store, listener, filter and
 * ground body, and links rigid bodies into lists by transform depth. A null m_World means there is
 * no world: CreateWorld fills the pointers and DestroyWorld clears them, and Step needs them
 * filled. Destruction asked for while Box2D is locked inside its step is queued, and Step carries
 * it out once the world has unlocked. Linking or removing a body marks the interpolation list for
 * a rebuild.
 */
#include "Modules/Physics2D/Public/PhysicsScene2D.h"

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DBox2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#define TRELM_LOG_SOURCE "Modules/Physics2D/Public/PhysicsScene2D"

namespace
{
    // Box2D calls its listener and filter without a null check while the world is torn down
    // (a destroyed body ends its touching contacts), and exports no default of its own.
    b2ContactListener s_StockListener;
    b2ContactFilter s_StockFilter;
}

// Makes no world: until CreateWorld runs, m_World is null and IsEmpty answers true.
PhysicsScene2D::PhysicsScene2D(MemLabelId label, int32_t handle)
    : m_InterpolationList(label)
    , m_MemLabel(label)
    , m_Handle(handle)
    , m_DeferredDestructions(label)
{
}

PhysicsScene2D::~PhysicsScene2D()
{
    DestroyWorld();
}

void PhysicsScene2D::CreateWorld()
{
    // A second call keeps the existing world and its bodies.
    if (m_World != nullptr)
        return;
    // Gravity is copied into the world here, so settings have to be registered before this call to
    // count.
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const b2Vec2 gravity = settings != nullptr ? b2Vec2(settings->m_Gravity.x, settings->m_Gravity.y) : b2Vec2(0.0f, 0.0f);
    m_World = TRELM_NEW(b2World, m_MemLabel)(gravity);
    // The store comes before the listener, which is built on a reference to it.
    m_Contacts = TRELM_NEW(PhysicsContacts2D, m_MemLabel)(m_MemLabel);
    m_ContactListener = TRELM_NEW(WorldContactListener2D, m_MemLabel)(*m_Contacts);
    m_World->SetContactListener(m_ContactListener);
    m_ContactFilter = TRELM_NEW(WorldContactFilter2D, m_MemLabel)(*this);
    m_World->SetContactFilter(m_ContactFilter);

    // The definition's defaults leave it at the origin with user data 0, which Step reads as "no
    // Rigidbody2D to update".
    b2BodyDef ground;
    ground.type = b2_staticBody;
    ground.awake = false;
    m_GroundBody = m_World->CreateBody(&ground);
}

void PhysicsScene2D::DestroyWorld()
{
    if (m_World == nullptr)
        return;
    // Each pass asks for the first entry again, so ForgetWorld has to unlink its body or the loop
    // would not end.
    for (List<Rigidbody2D>& list : m_DepthLists)
        while (!list.empty())
            list.first()->GetOwner()->ForgetWorld();
    // Colliders drop their fixture pointers while the fixtures still exist. The walk includes the
    // ground body; fixtures queued for destruction have user data 0 and are skipped.
    for (b2Body* body = m_World->GetBodyList(); body != nullptr; body = body->GetNext())
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            if (Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer))
                collider->ForgetFixtures();
    m_InterpolationList.clear_dealloc();
    m_InterpolationListDirty = true;
    // The world takes every deferred fixture and body with it.
    m_DeferredDestructions.clear_dealloc();
    // Replaced before the scene's own listener and filter are deleted, because destroying the
    // ground body below can still report ended contacts.
    m_World->SetContactListener(&s_StockListener);
    m_World->SetContactFilter(&s_StockFilter);
    TRELM_DELETE(m_ContactListener, m_MemLabel);
    TRELM_DELETE(m_ContactFilter, m_MemLabel);
    TRELM_DELETE(m_Contacts, m_MemLabel);
    m_ContactListener = nullptr;
    m_ContactFilter = nullptr;
    m_Contacts = nullptr;
    m_World->DestroyBody(m_GroundBody);
    m_GroundBody = nullptr;
    TRELM_DELETE(m_World, m_MemLabel);
    m_World = nullptr;
}

bool PhysicsScene2D::IsEmpty() const
{
    if (m_World == nullptr)
        return true;
    // The one body is the ground body. Its fixtures are checked too, since a collider without a
    // rigid body adds a fixture there and leaves the body count at 1.
    return m_World->GetBodyCount() == 1 && m_World->GetJointCount() == 0 && m_GroundBody->GetFixtureList() == nullptr &&
           m_GroundBody->GetJointList() == nullptr;
}

void PhysicsScene2D::Step(float time, int32_t velocityIterations, int32_t positionIterations)
{
    // Counted first, so contact callbacks during the world step already see the new number.
    m_Contacts->IncrementStep();
    m_World->Step(time, velocityIterations, positionIterations);
    // Destroying may end contacts, which reach the listener: one at a time, from the front.
    for (size_t i = 0; i < m_DeferredDestructions.size(); ++i)
    {
        // A copy, with the size read again on each pass, so the loop does not depend on the array
        // staying in place.
        const DeferredDestruction deferred = m_DeferredDestructions[i];
        if (deferred.fixture != nullptr)
        {
            // Taken before the fixture is destroyed, as the fixture can't be asked for it
            // afterwards.
            b2Body& body = *deferred.fixture->GetBody();
            DestroyFixture2D(body, deferred.fixture);
            // Losing a fixture changes the body's mass. The pointer is 0 for the ground body and
            // for a body that is itself queued.
            if (Rigidbody2D* rigidbody = reinterpret_cast<Rigidbody2D*>(body.GetUserData().pointer))
                rigidbody->UpdateMass();
        }
        else
            m_World->DestroyBody(deferred.body);
    }
    m_DeferredDestructions.clear_dealloc();
}

bool PhysicsScene2D::DeferFixtureDestruction(b2Fixture* fixture)
{
    if (m_World == nullptr || !m_World->IsLocked())
        return false;
    // From here on, callbacks in the rest of the step find no collider behind this fixture.
    fixture->GetUserData().pointer = 0;
    m_DeferredDestructions.push_back(DeferredDestruction { fixture, nullptr });
    return true;
}

// A fixture also counts when just its body was queued: a body with three fixtures makes one entry,
// and all three answer true.
bool PhysicsScene2D::IsDestructionDeferred(const b2Fixture& fixture) const
{
    for (const DeferredDestruction& deferred : m_DeferredDestructions)
        if (deferred.fixture == &fixture || deferred.body == fixture.GetBody())
            return true;
    return false;
}

bool PhysicsScene2D::DeferBodyDestruction(b2Body* body)
{
    if (m_World == nullptr || !m_World->IsLocked())
        return false;
    body->GetUserData().pointer = 0;
    // Its fixtures go with it; none of them may name a collider any more.
    for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        fixture->GetUserData().pointer = 0;
    m_DeferredDestructions.push_back(DeferredDestruction { nullptr, body });
    return true;
}

void PhysicsScene2D::InsertBodyAtDepth(Rigidbody2D& body)
{
    GameObject* gameObject = body.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    const int depth = transform != nullptr ? transform->GetDepth() : 0;
    // Depth 5 goes to list 5, depth 70 to list 63, without the error GetDepthList logs. The depth
    // is read once, at linking.
    m_DepthLists[depth < kDepthListCount ? depth : kDepthListCount - 1].push_back(body.m_DepthLink);
    m_InterpolationListDirty = true;
}

void PhysicsScene2D::RemoveBody(Rigidbody2D& body)
{
    const int32_t slot = body.m_PoseRecord.m_InterpolationIndex;
    // The index may be stale after the list was cleared or rebuilt, so the slot is emptied just
    // when it still holds this record. Nulling instead of erasing keeps the other records' indices
    // valid.
    if (slot >= 0 && size_t(slot) < m_InterpolationList.size() && m_InterpolationList[slot] == &body.m_PoseRecord)
        m_InterpolationList[slot] = nullptr;
    body.m_PoseRecord.m_InterpolationIndex = -1;
    body.m_DepthLink.RemoveFromList();
    m_InterpolationListDirty = true;
}

List<Rigidbody2D>& PhysicsScene2D::GetDepthList(int32_t depth)
{
    if (depth >= kDepthListCount)
    {
        TRELM_ERROR_AT_LINE(198, 0, "Rigidbody2D hierarchy too deep to perform ordering.  Nested Rigidbody2D might not update in the correct order.");
        return m_DepthLists[kDepthListCount - 1];
    }
    return m_DepthLists[depth < 0 ? 0 : depth];
}
