/*
 * Turns Box2D's contact callbacks into one record per pair of colliders, and decides through the
 * contact filter which pairs may touch at all. A contact leads through its tag to a pair key, the
 * key through m_PairMap to an index in m_Items, and that to a pooled record whose entries describe
 * the single contacts. Begin creates or extends a record, pre-solve writes geometry and
 * velocities, post-solve adds impulses, and end takes the contact out again. Removal moves the
 * last element into the gap, so indices in the map and the tags must be corrected with each move.
 */
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world_callbacks.h>

#include <cstring>

namespace
{
    constexpr int kRecordsPerChunk = 255;

    // The fixture's user data holds the collider's address as an integer, and 0 gives null, which
    // callers must handle. The const_cast is there because Box2D's accessor is not const.
    Collider2D* ColliderOf(const b2Fixture* fixture)
    {
        return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
    }

    int32_t AttachedBodyID(const Collider2D& collider)
    {
        const Rigidbody2D* body = collider.GetAttachedRigidbody(false);
        return body != nullptr ? body->GetInstanceID() : 0;
    }

    Vector2f ToVector(const b2Vec2& v) { return Vector2f(v.x, v.y); }
}

// --- Store ---------------------------------------------------------------------------------------

PhysicsContacts2D::PhysicsContacts2D(MemLabelId label)
    : m_Items(label)
    , m_Records(kMemPhysics2D, false, "ContactPairRecord", int(sizeof(ContactPairRecord)), int(sizeof(ContactPairRecord)) * kRecordsPerChunk)
{
}

PhysicsContacts2D::~PhysicsContacts2D()
{
    for (ContactPairRecord* record : m_Items)
        m_Records.Deallocate(record);
}

// Orders the two instance IDs so that a pair has one key whichever way Box2D names its fixtures:
// 40 and 12 give {12, 40} in both orders.
ColliderPairKey PhysicsContacts2D::KeyOf(const Collider2D& a, const Collider2D& b)
{
    const int32_t ia = a.GetInstanceID(), ib = b.GetInstanceID();
    return ia < ib ? ColliderPairKey { ia, ib } : ColliderPairKey { ib, ia };
}

ContactPairRecord* PhysicsContacts2D::FindMutableRecord(const ColliderPairKey& key) const
{
    auto found = m_PairMap.find(key);
    return found != m_PairMap.end() ? m_Items[size_t(found->second)] : nullptr;
}

const ContactPairRecord* PhysicsContacts2D::FindRecord(const ColliderPairKey& key) const
{
    return FindMutableRecord(key);
}

PhysicsContacts2D::ContactTag* PhysicsContacts2D::FindTag(const b2Contact& contact)
{
    auto found = m_ContactTags.find(&contact);
    return found != m_ContactTags.end() ? &found->second : nullptr;
}

// Null when the contact has no entry: a negative index, no record, or an index past the entries in
// use. The pointer holds only until entries are next moved or the record is freed.
ContactEntry* PhysicsContacts2D::EntryOf(const b2Contact& contact, const ContactTag& tag) const
{
    (void)contact;
    if (tag.pairIndex < 0 || !tag.hasRecord)
        return nullptr;
    ContactPairRecord* record = FindMutableRecord(tag.key);
    return record != nullptr && tag.pairIndex < record->entryCount ? &record->entries[tag.pairIndex] : nullptr;
}

// Forcing the staying state and the flag keeps a rebuild of the collider's fixtures from looking
// like an exit and a new enter: EndContact and BeginContact both leave the state of a rebuilt pair
// alone.
void PhysicsContacts2D::MarkRebuilt(const Collider2D& collider)
{
    const int32_t id = collider.GetInstanceID();
    for (ContactPairRecord* record : m_Items)
        if (record->key.Holds(id))
        {
            record->rebuilt = true;
            record->state = ContactPairRecord::kStaying;
        }
}

void PhysicsContacts2D::RemoveCollider(const Collider2D& collider)
{
    const int32_t id = collider.GetInstanceID();
    for (size_t i = 0; i < m_Items.size();)
    {
        // The index stays put after a removal, because RemoveRecord has moved the last record into
        // this slot and it must be examined too.
        if (m_Items[i]->key.Holds(id))
            RemoveRecord(m_Items[i]->key);
        else
            ++i;
    }
}

// Does nothing for an unknown key. The key may be a reference into the record itself, as
// RemoveCollider passes it, so the record is freed last.
void PhysicsContacts2D::RemoveRecord(const ColliderPairKey& key)
{
    auto found = m_PairMap.find(key);
    if (found == m_PairMap.end())
        return;
    const size_t index = size_t(found->second);
    ContactPairRecord* record = m_Items[index];
    // Contacts of the pair that still live forget it: their end finds no record.
    for (int32_t e = 0; e < record->entryCount; ++e)
        if (b2Contact* contact = record->entries[e].contact)
            if (ContactTag* tag = FindTag(*contact))
            {
                tag->pairIndex = -1;
                tag->hasRecord = false;
            }
    m_PairMap.erase(found);
    // Removing index 1 of 4 moves record 3 to index 1 and points its key there. The last record
    // needs no move, and running this for it would put its erased key back into the map.
    if (index + 1 != m_Items.size())
    {
        m_Items[index] = m_Items.back();
        m_PairMap[m_Items[index]->key] = int32_t(index);
    }
    m_Items.pop_back();
    m_Records.Deallocate(record);
}

// Fills the gap with the last entry, so the order of entries is not kept, and corrects the moved
// contact's tag; with a stale index that contact would later write into another's entry. A moved
// entry may have a null contact, left by EndContact.
void PhysicsContacts2D::RemoveEntry(ContactPairRecord& record, int32_t index)
{
    const int32_t last = record.entryCount - 1;
    if (index != last)
    {
        record.entries[index] = record.entries[last];
        if (b2Contact* moved = record.entries[index].contact)
            if (ContactTag* tag = FindTag(*moved))
                tag->pairIndex = index;
    }
    --record.entryCount;
}

// Drops the entries that EndContact kept with a null contact. The index advances only past live
// entries, since a removal brings another entry into the same slot.
void PhysicsContacts2D::CompactEntries(ContactPairRecord& record)
{
    for (int32_t i = 0; i < record.entryCount;)
    {
        if (record.entries[i].contact == nullptr)
            RemoveEntry(record, i);
        else
            ++i;
    }
}

// --- Listener events -----------------------------------------------------------------------------

void PhysicsContacts2D::FillEntry(ContactEntry& entry, b2Contact& contact, bool enabled, bool swapped) const
{
    std::memset(&entry, 0, sizeof(entry));
    entry.enabled = enabled;
    entry.contact = &contact;
    // Fixture and child index are exchanged together, so each child index stays with its own
    // shape.
    entry.fixtureLow = swapped ? contact.GetFixtureB() : contact.GetFixtureA();
    entry.fixtureHigh = swapped ? contact.GetFixtureA() : contact.GetFixtureB();
    entry.childLow = swapped ? contact.GetChildIndexB() : contact.GetChildIndexA();
    entry.childHigh = swapped ? contact.GetChildIndexA() : contact.GetChildIndexB();
}

void PhysicsContacts2D::BeginContact(b2Contact& contact)
{
    ContactTag& tag = m_ContactTags[&contact];
    if (tag.keepDisabled)
        contact.SetEnabled(false);
    const bool enabled = contact.IsEnabled();

    Collider2D* a = ColliderOf(contact.GetFixtureA());
    Collider2D* b = ColliderOf(contact.GetFixtureB());
    // A fixture whose collider has gone, waiting for the world to let it be destroyed.
    if (a == nullptr || b == nullptr)
    {
        // -2 marks a contact that is not recorded: PreSolve writes nothing for it and EndContact
        // only discards its tag.
        tag.pairIndex = -2;
        return;
    }
    const bool swapped = a->GetInstanceID() > b->GetInstanceID();
    const ColliderPairKey key = KeyOf(*a, *b);
    const bool trigger = contact.GetFixtureA()->IsSensor() || contact.GetFixtureB()->IsSensor();

    ContactPairRecord* record = FindMutableRecord(key);
    if (record == nullptr)
    {
        record = static_cast<ContactPairRecord*>(m_Records.Allocate());
        // Fields not assigned below, such as the rebuilt flag and the entry count, have to start
        // at zero.
        std::memset(static_cast<void*>(record), 0, sizeof(ContactPairRecord));
        m_PairMap[key] = int32_t(m_Items.size());
        m_Items.push_back(record);
        record->enabled = enabled;
        record->swapped = swapped;
        record->isTrigger = trigger;
        record->colliderLow = swapped ? b : a;
        record->colliderHigh = swapped ? a : b;
        record->rigidbodyLow = AttachedBodyID(*record->colliderLow);
        record->rigidbodyHigh = AttachedBodyID(*record->colliderHigh);
        record->key = key;
        record->state = ContactPairRecord::kEntered;
        record->contactCount = 1;
        tag.key = key;
        tag.hasRecord = true;
        // A trigger contact is counted but gets no entry, so it carries no points or impulses.
        if (trigger)
            return;
        FillEntry(record->entries[0], contact, enabled, swapped);
        record->entryCount = 1;
        tag.pairIndex = 0;
        return;
    }

    if (trigger)
    {
        record->isTrigger = true;
        ++record->contactCount;
    }
    else
    {
        if (record->entryCount >= ContactPairRecord::kMaxEntries)
        {
            // The contact is left out of contactCount as well; EndContact skips -2 without
            // decrementing, so the count stays balanced.
            tag.pairIndex = -2;
            return;
        }
        record->isTrigger = false;
        ++record->contactCount;
        const int32_t n = record->entryCount++;
        FillEntry(record->entries[n], contact, enabled, record->swapped);
        tag.pairIndex = n;
    }
    tag.key = key;
    tag.hasRecord = true;
    if (record->rebuilt)
    {
        // A rebuilt pair keeps the enabled state it had.
        tag.keepDisabled = !record->enabled;
        contact.SetEnabled(record->enabled);
        return;
    }
    record->enabled = enabled;
    // A pair that ended and touches again takes back its exit: entered-and-exited returns to
    // entered, exited to staying.
    if (record->state == ContactPairRecord::kEnteredAndExited)
        record->state = ContactPairRecord::kEntered;
    else if (record->state == ContactPairRecord::kExited)
        record->state = ContactPairRecord::kStaying;
}

void PhysicsContacts2D::EndContact(b2Contact& contact)
{
    contact.SetEnabled(true);
    auto found = m_ContactTags.find(&contact);
    if (found == m_ContactTags.end())
        return;
    // Copied, because the erase below destroys the tag in the map.
    const ContactTag tag = found->second;
    m_ContactTags.erase(found);
    if (tag.pairIndex == -2 || !tag.hasRecord)
        return;
    ContactPairRecord* record = FindMutableRecord(tag.key);
    if (record == nullptr)
        return;
    --record->contactCount;
    if (!record->isTrigger && tag.pairIndex >= 0 && tag.pairIndex < record->entryCount)
    {
        // While the pair still counts as entered, the entry stays with its last values and only
        // its contact pointer is cleared; CompactEntries removes such entries. In other states it
        // goes at once.
        if (record->state == ContactPairRecord::kEntered || record->state == ContactPairRecord::kEnteredAndExited)
            record->entries[tag.pairIndex].contact = nullptr;
        else
            RemoveEntry(*record, tag.pairIndex);
    }
    // Only the last contact ends the pair: a count going from 2 to 1 leaves the state as it is,
    // from 1 to 0 changes it. A rebuilt pair keeps its state even at 0.
    if (record->contactCount <= 0 && !record->rebuilt)
    {
        if (record->state == ContactPairRecord::kEntered)
            record->state = ContactPairRecord::kEnteredAndExited;
        else if (record->state == ContactPairRecord::kStaying)
            record->state = ContactPairRecord::kExited;
    }
}

void PhysicsContacts2D::WriteManifold(ContactEntry& entry, const ContactPairRecord& record, b2Contact& contact) const
{
    b2WorldManifold world;
    contact.GetWorldManifold(&world);
    // Box2D's normal points from fixture A to fixture B, the stored one from the high side to the
    // low side. With A as the low side it is negated; with B as the low side it already points
    // that way.
    const b2Vec2 normal = record.swapped ? world.normal : -world.normal;
    entry.normal = ToVector(normal);
    entry.pointCount = contact.GetManifold()->pointCount;
    for (int32_t i = 0; i < entry.pointCount; ++i)
    {
        entry.points[i] = ToVector(world.points[i]);
        entry.separations[i] = world.separations[i];
    }
}

void PhysicsContacts2D::PreSolve(b2Contact& contact)
{
    ContactTag* tag = FindTag(contact);
    if (tag == nullptr)
        return;
    // The library enables every contact again before its pre-solve: a kept-disabled one is
    // turned off here.
    if (tag->keepDisabled)
        contact.SetEnabled(false);
    if (tag->pairIndex == -2 || !tag->hasRecord)
        return;
    ContactPairRecord* record = FindMutableRecord(tag->key);
    if (record == nullptr)
        return;
    record->enabled = contact.IsEnabled();
    ContactEntry* entry = EntryOf(contact, *tag);
    if (entry == nullptr)
        return;
    WriteManifold(*entry, *record, contact);
    // Velocities are taken and impulses cleared only at the entry's first pre-solve of a step.
    // Box2D may pre-solve a contact again in its time-of-impact phase; the velocities from before
    // the first solve and the impulses summed so far then remain.
    if (entry->stamp != int32_t(m_StepCount))
    {
        const b2Body* low = entry->fixtureLow->GetBody();
        const b2Body* high = entry->fixtureHigh->GetBody();
        for (int32_t i = 0; i < entry->pointCount; ++i)
        {
            const b2Vec2 p(entry->points[i].x, entry->points[i].y);
            entry->relativeVelocities[i] = ToVector(high->GetLinearVelocityFromWorldPoint(p) - low->GetLinearVelocityFromWorldPoint(p));
        }
        entry->normalImpulses[0] = entry->normalImpulses[1] = 0.0f;
        entry->tangentImpulses[0] = entry->tangentImpulses[1] = 0.0f;
    }
    entry->stamp = int32_t(m_StepCount);
}

// Adds to the impulses instead of replacing them, as one step can solve a contact more than once:
// 2.0 and then 0.5 are kept as 2.5. PreSolve clears the sum in the next step.
void PhysicsContacts2D::PostSolve(b2Contact& contact, const b2ContactImpulse& impulse)
{
    ContactTag* tag = FindTag(contact);
    if (tag == nullptr)
        return;
    ContactEntry* entry = EntryOf(contact, *tag);
    const ContactPairRecord* record = tag->hasRecord ? FindMutableRecord(tag->key) : nullptr;
    if (entry == nullptr || record == nullptr)
        return;
    // The solver has moved the bodies since pre-solve, so points and separations are taken again.
    WriteManifold(*entry, *record, contact);
    for (int32_t i = 0; i < entry->pointCount && i < impulse.count; ++i)
    {
        entry->normalImpulses[i] += impulse.normalImpulses[i];
        entry->tangentImpulses[i] += impulse.tangentImpulses[i];
    }
}

// --- Filter ---------------------------------------------------------------------------------------

bool WorldContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const Collider2D* a = ColliderOf(fixtureA);
    const Collider2D* b = ColliderOf(fixtureB);
    // A fixture of no collider: one waiting to be destroyed touches nothing; the library's own
    // fixtures keep its rule.
    if (a == nullptr || b == nullptr)
    {
        if (m_Scene->IsDestructionDeferred(*fixtureA) || m_Scene->IsDestructionDeferred(*fixtureB))
            return false;
        return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
    }
    // False stops Box2D from creating the contact, so the store gets no begin for the pair.
    if (!a->GetEnabled() || !b->GetEnabled())
        return false;
    // A pair without a dynamic body never gets here: the library's own body rule refuses it
    // first, full kinematic contacts and triggers between bodies that cannot move included.
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const GameObject* gameObjectA = a->GetGameObjectPtr();
    const GameObject* gameObjectB = b->GetGameObjectPtr();
    // Without settings or without a game object on either side there is no layer to look up, and
    // the pair collides.
    if (settings != nullptr && gameObjectA != nullptr && gameObjectB != nullptr &&
        settings->GetIgnoreLayerCollision(int32_t(gameObjectA->GetLayer()), int32_t(gameObjectB->GetLayer())))
        return false;
    return true;
}
