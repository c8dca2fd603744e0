// The script argument of a collision message: a Collision object and its contact points made from
// the message's contact record, seen from the side the record's side flag names; with reused
// callbacks one Collision object and one contact array serve every message.
#include "Modules/Physics/PhysicsCollision.h"

#include "Modules/Physics/PhysicsGlobals.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsScriptingClasses.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <algorithm>
#include <cstring>

namespace
{
// The smallest length of a newly made reused array, so that ordinary messages don't need a larger
// one.
constexpr int kReusedContactCapacity = 64;

// The struct is laid over the script object's memory from byte 16 on, so its layout must match the
// script class field for field.
ScriptingCollisionFields& FieldsOf(ScriptingObjectPtr collision)
{
    return *reinterpret_cast<ScriptingCollisionFields*>(reinterpret_cast<char*>(collision) + 16);
}

// The wrapper of a component that is still the one the record named.
ScriptingObjectPtr WrapperOf(const Object* object, int32_t instanceID)
{
    // The stored pointer is compared with what the ID resolves to now and is not dereferenced
    // before that. A component destroyed since the record was made therefore gives null instead of
    // a stale access.
    if (object == nullptr || instanceID == 0 || Object::IDToPointer(instanceID) != object)
        return nullptr;
    return Scripting::ScriptingWrapperFor(const_cast<Object*>(object));
}
}

Tarnix::Object* ConvertCollision(const ContactRecord& record)
{
    ScriptingClassPtr collisionClass = PhysicsScriptingClasses::Get(PhysicsScriptingClasses::kCollision);
    ScriptingClassPtr contactClass = PhysicsScriptingClasses::Get(PhysicsScriptingClasses::kContactPoint);
    if (collisionClass == nullptr || contactClass == nullptr)
        return nullptr;
    const bool sideA = record.sideFlag == 0;
    // The smaller of the stated count and the stored points: a count of 5 with 3 points gives 3,
    // which keeps the loop inside the record.
    const int32_t count = int32_t(std::min<uint64_t>(record.contactCount, uint64_t(record.points.size())));

    const PhysicsManager* manager = GetPhysicsManager();
    const bool reuse = manager != nullptr && manager->GetReuseCollisionCallbacks();
    PhysicsGlobals& globals = GetPhysicsGlobals();
    ScriptingArrayPtr contacts = nullptr;
    ScriptingObjectPtr collision = nullptr;
    // A reused object is overwritten by the next message, so a script that keeps it will see the
    // later contacts.
    if (reuse)
    {
        contacts = reinterpret_cast<ScriptingArrayPtr>(globals.reusedContacts.GetTarget());
        if (contacts == nullptr || Scripting::GetArrayLength(contacts) < count)
        {
            // The first array has at least 64 elements, and a later one grows to the exact need: 3
            // contacts allocate 64, and a following message with 70 allocates 70.
            const int length = contacts == nullptr ? std::max(kReusedContactCapacity, count) : count;
            globals.reusedContacts.ReleaseAndClear();
            contacts = Scripting::NewArray(contactClass, int(sizeof(ScriptingContactPoint)), length);
            globals.reusedContacts.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(contacts));
        }
        collision = globals.reusedCollision.GetTarget();
        if (collision == nullptr)
        {
            collision = Scripting::InstantiateObject(collisionClass);
            globals.reusedCollision.AcquireStrong(collision);
        }
    }
    else
    {
        contacts = Scripting::NewArray(contactClass, int(sizeof(ScriptingContactPoint)), count);
        collision = Scripting::InstantiateObject(collisionClass);
    }
    if (collision == nullptr || contacts == nullptr)
        return nullptr;

    // Side A sees B: B's body and collider, B's velocity minus A's.
    const Collider* thisCollider = sideA ? record.colliderA : record.colliderB;
    const int32_t thisID = sideA ? record.colliderAID : record.colliderBID;
    const int32_t otherID = sideA ? record.colliderBID : record.colliderAID;
    // Recorded normals point from B towards A. Side A keeps them and side B gets them turned: (0,
    // -1, 0) becomes (0, 1, 0).
    const float turn = sideA ? 1.0f : -1.0f;
    (void)thisCollider;
    for (int32_t i = 0; i < count; ++i)
    {
        const ContactPointRecord& source = record.points[size_t(i)];
        ScriptingContactPoint point;
        point.point = source.point;
        point.normal = source.normal * turn;
        point.thisCollider = thisID;
        point.otherCollider = otherID;
        point.separation = source.separation;
        // The element holds plain values, with colliders as instance IDs and not object
        // references, so a byte copy is enough. The stride must equal the element size the array
        // was created with.
        std::memcpy(Scripting::GetArrayElementAddress(contacts, i, int(sizeof(point))), &point, sizeof(point));
    }
    // The scripting calls above may run the collector: the wrappers are taken last.
    ScriptingCollisionFields& fields = FieldsOf(collision);
    fields.impulse = record.totalImpulse;
    // The record stores A's velocity minus B's. With A at rest and B falling at 5, it holds (0, 5,
    // 0): side A gets (0, -5, 0) and side B gets (0, 5, 0).
    fields.relativeVelocity = sideA ? -record.relativeVelocity : record.relativeVelocity;
    // Readers need this count because a reused array can be longer and still hold old contacts
    // past it.
    fields.contactCount = count;
    // Null when the other collider has no body, as with static ground.
    ScriptingObjectPtr body = sideA ? WrapperOf(record.bodyB, record.bodyBID) : WrapperOf(record.bodyA, record.bodyAID);
    ScriptingReferenceWrapper::Assign(&fields.rigidbody, body);
    ScriptingObjectPtr collider = sideA ? WrapperOf(record.colliderB, record.colliderBID) : WrapperOf(record.colliderA, record.colliderAID);
    ScriptingReferenceWrapper::Assign(&fields.collider, collider);
    // Exactly one of the two fields receives the array and the other is set to null, which tells
    // the script side which kind it got.
    ScriptingReferenceWrapper::Assign(&fields.reusedContacts, reuse ? reinterpret_cast<ScriptingObjectPtr>(contacts) : nullptr);
    ScriptingReferenceWrapper::Assign(&fields.legacyContacts, reuse ? nullptr : reinterpret_cast<ScriptingObjectPtr>(contacts));
    return collision;
}

// The next reused message finds both targets empty and creates them again.
void ReleaseCollisionScriptObjects()
{
    PhysicsGlobals& globals = GetPhysicsGlobals();
    globals.reusedCollision.ReleaseAndClear();
    globals.reusedContacts.ReleaseAndClear();
    PhysicsScriptingClasses::Clear();
}
