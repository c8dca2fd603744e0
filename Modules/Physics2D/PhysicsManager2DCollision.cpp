// The script argument of a 2-D collision message: a Collision2D object and its ContactPoint2D
// array made from the message's snapshot, seen from the receiving collider.
#include "Modules/Physics2D/PhysicsManager2D.h"

#include "Modules/Physics2D/Physics2DScriptingClasses.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <algorithm>
#include <cstring>

namespace
{
    // The reused contact array starts at least this long, so a message with 5 contacts fills
    // elements 0 to 4 and allocates nothing new.
    constexpr int kReusedContactCapacity = 128;

    // The script fields are taken to begin 16 bytes into the object. ScriptingCollision2DFields
    // has to match the script class's layout from there on, or the copy at the end of
    // CreateCollision2D lands in the wrong fields.
    ScriptingCollision2DFields& FieldsOf(ScriptingObjectPtr collision)
    {
        return *reinterpret_cast<ScriptingCollision2DFields*>(reinterpret_cast<char*>(collision) + 16);
    }
}

Tarnix::Object* PhysicsManager2D::CreateCollision2D(const void* snapshotData)
{
    const ContactPairRecord& snapshot = *static_cast<const ContactPairRecord*>(snapshotData);
    ScriptingClassPtr collisionClass = Physics2DScriptingClasses::Get(Physics2DScriptingClasses::kCollision2D);
    ScriptingClassPtr contactClass = Physics2DScriptingClasses::Get(Physics2DScriptingClasses::kContactPoint2D);
    if (collisionClass == nullptr || contactClass == nullptr)
        return nullptr;

    // The partner is "collider", the receiver "otherCollider"; normals point from the partner
    // to the receiver and relative velocities are the partner's minus the receiver's.
    const bool fromLow = snapshot.receiver == snapshot.key.low;
    // Zeroing matters: contactCount is summed with += below, and whichever of the two contact
    // array fields is not chosen has to stay null.
    ScriptingCollision2DFields header = {};
    header.collider = fromLow ? snapshot.key.high : snapshot.key.low;
    header.otherCollider = fromLow ? snapshot.key.low : snapshot.key.high;
    header.rigidbody = fromLow ? snapshot.rigidbodyHigh : snapshot.rigidbodyLow;
    header.otherRigidbody = fromLow ? snapshot.rigidbodyLow : snapshot.rigidbodyHigh;
    // The snapshot is stored as the low collider sees it. A stored normal of (0, 1) reaches a low
    // receiver unchanged and a high receiver as (0, -1).
    const float turn = fromLow ? 1.0f : -1.0f;
    // The first point of the first entry speaks for the whole collision; without entries there is
    // nothing to read and the velocity is zero.
    header.relativeVelocity = snapshot.entryCount > 0 ? snapshot.entries[0].relativeVelocities[0] * turn : Vector2f(0.0f, 0.0f);
    header.enabled = snapshot.enabled ? 1 : 0;
    // The total is needed before the array is chosen: entries with 2 and 1 points need room for 3.
    for (int32_t e = 0; e < snapshot.entryCount; ++e)
        header.contactCount += snapshot.entries[e].pointCount;

    const Physics2DSettings* settings = GetPhysics2DSettings();
    const bool reuse = settings != nullptr && settings->m_ReuseCollisionCallbacks;
    ScriptingArrayPtr contacts = nullptr;
    ScriptingObjectPtr collision = nullptr;
    if (reuse)
    {
        contacts = reinterpret_cast<ScriptingArrayPtr>(m_ReusedContactsHandle.GetTarget());
        if (contacts == nullptr || Scripting::GetArrayLength(contacts) < header.contactCount)
        {
            // The first array gets the floor of 128, a replacement exactly what is needed: 130
            // contacts after an array of 128 give one of 130. Elements past contactCount keep
            // values of earlier messages, so the count, not the array length, says what is valid.
            const int length = contacts == nullptr ? std::max(kReusedContactCapacity, header.contactCount) : header.contactCount;
            m_ReusedContactsHandle.ReleaseAndClear();
            contacts = Scripting::NewArray(contactClass, int(sizeof(ScriptingContactPoint2D)), length);
            m_ReusedContactsHandle.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(contacts));
        }
        // The same object serves one message after another, so a script that keeps it sees the
        // values of a later message.
        collision = m_ReusedCollisionHandle.GetTarget();
        if (collision == nullptr)
        {
            collision = Scripting::InstantiateObject(collisionClass);
            m_ReusedCollisionHandle.AcquireStrong(collision);
        }
        header.reusedContacts = contacts;
    }
    else
    {
        contacts = Scripting::NewArray(contactClass, int(sizeof(ScriptingContactPoint2D)), header.contactCount);
        collision = Scripting::InstantiateObject(collisionClass);
        header.legacyContacts = contacts;
    }
    if (collision == nullptr || contacts == nullptr)
        return nullptr;

    // The index runs on across entries, so 2 and 1 points fill elements 0, 1 and 2. It ends at
    // contactCount, which was summed from the same point counts.
    int index = 0;
    for (int32_t e = 0; e < snapshot.entryCount; ++e)
    {
        const ContactEntry& entry = snapshot.entries[e];
        for (int32_t p = 0; p < entry.pointCount; ++p, ++index)
        {
            ScriptingContactPoint2D point;
            point.point = entry.points[p];
            point.normal = entry.normal * turn;
            point.relativeVelocity = entry.relativeVelocities[p] * turn;
            // Separation and impulses are magnitudes that read the same from both sides, so they
            // are not multiplied by turn.
            point.separation = entry.separations[p];
            point.normalImpulse = entry.normalImpulses[p];
            point.tangentImpulse = entry.tangentImpulses[p];
            point.collider = header.collider;
            point.otherCollider = header.otherCollider;
            point.rigidbody = header.rigidbody;
            point.otherRigidbody = header.otherRigidbody;
            point.enabled = header.enabled;
            // The element size given here has to equal the one the array was created with, or the
            // points would land between elements.
            std::memcpy(Scripting::GetArrayElementAddress(contacts, index, int(sizeof(point))), &point, sizeof(point));
        }
    }
    // The references go through the reference store, so the collector sees them.
    ScriptingCollision2DFields& fields = FieldsOf(collision);
    const ScriptingArrayPtr reused = header.reusedContacts, legacy = header.legacyContacts;
    header.reusedContacts = header.legacyContacts = nullptr;
    // The copy stops short of the two array fields, so they must stay behind the plain fields in
    // the struct; a raw copy would bypass the reference store.
    std::memcpy(&fields, &header, offsetof(ScriptingCollision2DFields, reusedContacts));
    ScriptingReferenceWrapper::Assign(&fields.reusedContacts, reinterpret_cast<ScriptingObjectPtr>(reused));
    ScriptingReferenceWrapper::Assign(&fields.legacyContacts, reinterpret_cast<ScriptingObjectPtr>(legacy));
    return collision;
}

// The next message that reuses objects finds both handles empty and allocates the pair again.
void PhysicsManager2D::ReleaseScriptObjects()
{
    m_ReusedCollisionHandle.ReleaseAndClear();
    m_ReusedContactsHandle.ReleaseAndClear();
}
