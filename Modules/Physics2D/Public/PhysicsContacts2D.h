#pragma once
// The scene's contact side: the contact store with its pair records, the listener that feeds it
// during the world step and the filter that decides which fixture pairs may touch.
//
// One ContactPairRecord per pair of colliders (ordered by instance ID, "low" first) survives
// fixture rebuilds and moves through entered (1), staying (4), entered-and-exited (3) and
// exited (2). Report turns the records into "OnTrigger*2D" and "OnCollision*2D" messages after
// each step, or for one collider when it is disabled.
//
// Records name their rigid bodies and the messages name every object by instance ID, resolved
// again before each send: a message handler may destroy any of them. Main thread, except
// ShouldCollide, which only reads.
//
//   Records ..... ContactEntry, ContactPairRecord, ColliderPairKey
//   Store ....... PhysicsContacts2D: listener events, Report, MarkRebuilt, RemoveCollider
//   Box2D ....... WorldContactListener2D, WorldContactFilter2D

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <box2d/b2_world_callbacks.h>

#include <cstdint>
#include <unordered_map>

class b2Contact;
class b2Fixture;
class Collider2D;
class PhysicsScene2D;
struct b2ContactImpulse;
struct b2Manifold;

struct ColliderPairKey
{
    int32_t low;
    int32_t high;
    bool operator==(const ColliderPairKey& other) const { return low == other.low && high == other.high; }
    bool Holds(int32_t collider) const { return low == collider || high == collider; }
};

struct ColliderPairKeyHash
{
    size_t operator()(const ColliderPairKey& key) const
    {
        uint64_t h = uint64_t(uint32_t(key.low)) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(uint32_t(key.high)) + 0x7F4A7C15ull + (h << 6) + (h >> 2);
        return size_t(h);
    }
};

// One tracked Box2D contact of a pair.
struct ContactEntry
{
    bool enabled;
    // Null once the contact ended while the pair was entering (its data stays for the message).
    b2Contact* contact;
    b2Fixture* fixtureLow;
    b2Fixture* fixtureHigh;
    int32_t childLow;
    int32_t childHigh;
    int32_t stamp;     // the step whose first pre-solve reset the impulses
    int32_t pointCount;
    Vector2f normal;   // world, from the high collider towards the low one
    Vector2f points[2];
    Vector2f relativeVelocities[2]; // high body minus low body at each point
    float separations[2];
    float normalImpulses[2];   // summed over the step's post-solves
    float tangentImpulses[2];
};

struct ContactPairRecord
{
    enum State
    {
        kEntered = 1,
        kExited = 2,
        kEnteredAndExited = 3,
        kStaying = 4
    };
    static constexpr int kMaxEntries = 32;

    ContactEntry entries[kMaxEntries];
    int32_t entryCount;
    int32_t state;
    int32_t contactCount; // live Box2D contacts of the pair
    Collider2D* colliderLow;
    Collider2D* colliderHigh;
    // The colliders' attached bodies when the record was made (0: none).
    int32_t rigidbodyLow;
    int32_t rigidbodyHigh;
    // While a collision message is sent: the collider whose game object receives it.
    int32_t receiver;
    ColliderPairKey key;
    bool enabled;
    bool isTrigger;
    bool rebuilt; // fixtures rebuilt: no exit until the next report
    bool swapped; // the Box2D contact's fixture A belongs to the high collider
};

class PhysicsContacts2D
{
public:
    explicit PhysicsContacts2D(MemLabelId label);
    ~PhysicsContacts2D();
    PhysicsContacts2D(const PhysicsContacts2D&) = delete;
    PhysicsContacts2D& operator=(const PhysicsContacts2D&) = delete;

    // Once per step, before the world steps.
    void IncrementStep() { ++m_StepCount; }
    uint32_t GetStepCount() const { return m_StepCount; }

    // --- The listener's events (the thread that steps the world) -----------------------------------
    void BeginContact(b2Contact& contact);
    void EndContact(b2Contact& contact);
    void PreSolve(b2Contact& contact);
    void PostSolve(b2Contact& contact, const b2ContactImpulse& impulse);

    // --- Records ----------------------------------------------------------------------------------
    // Every record, or only the collider's, moves on and, with sendMessages, is reported:
    // trigger messages first, then collision messages, each in record order. With the job
    // option useMultithreading a full report runs in batches of records (jobs when the job
    // queue exists), and delivers batch after batch.
    void Report(const Collider2D* only, bool sendMessages);
    // The collider's fixtures are rebuilt at once: its pairs stay, with no exit and no enter.
    void MarkRebuilt(const Collider2D& collider);
    // Its records go without messages.
    void RemoveCollider(const Collider2D& collider);
    void RemoveRecord(const ColliderPairKey& key);

    size_t GetRecordCount() const { return m_Items.size(); }
    const ContactPairRecord& GetRecord(size_t index) const { return *m_Items[index]; }
    // Null when the pair has no record.
    const ContactPairRecord* FindRecord(const ColliderPairKey& key) const;
    // The key of two colliders, low instance ID first.
    static ColliderPairKey KeyOf(const Collider2D& a, const Collider2D& b);

private:
    // What the library's contact cannot carry: the entry index (-1 untracked, -2 ignored because
    // the record is full), the record's key and the keep-disabled flag.
    struct ContactTag
    {
        int32_t pairIndex = -1;
        bool hasRecord = false;
        bool keepDisabled = false;
        ColliderPairKey key = { 0, 0 };
    };
    struct PendingMessage;
    struct ReportLists;
    struct ReportBatch;
    struct RecordOutcome
    {
        bool compact;
        bool remove;
    };
    typedef std::unordered_map<ColliderPairKey, int32_t, ColliderPairKeyHash, std::equal_to<ColliderPairKey>,
                               stl_allocator<std::pair<const ColliderPairKey, int32_t>, kMemPhysics2DId>>
        PairMap;
    typedef std::unordered_map<const b2Contact*, ContactTag, std::hash<const b2Contact*>, std::equal_to<const b2Contact*>,
                               stl_allocator<std::pair<const b2Contact* const, ContactTag>, kMemPhysics2DId>>
        ContactTagMap;

    ContactPairRecord* FindMutableRecord(const ColliderPairKey& key) const;
    ContactTag* FindTag(const b2Contact& contact);
    ContactEntry* EntryOf(const b2Contact& contact, const ContactTag& tag) const;
    void FillEntry(ContactEntry& entry, b2Contact& contact, bool enabled, bool swapped) const;
    void WriteManifold(ContactEntry& entry, const ContactPairRecord& record, b2Contact& contact) const;
    // Drops entries whose contact has ended, the last one moving into each hole.
    void CompactEntries(ContactPairRecord& record);
    void RemoveEntry(ContactPairRecord& record, int32_t index);
    static void ListMessage(const ContactPairRecord& record, int32_t state, ReportLists& lists);
    // The report of one record: its rebuilt mark, its messages listed and its state change;
    // compaction and removal are the caller's.
    static RecordOutcome ReportRecord(ContactPairRecord& record, bool sendMessages, ReportLists& lists);
    void ReportInBatches(bool sendMessages);
    static void RunReportBatch(void* batches, unsigned index);
    static void Deliver(const dynamic_array<PendingMessage>& messages, dynamic_array<ContactPairRecord>& snapshots);

    PairMap m_PairMap;
    dynamic_array<ContactPairRecord*> m_Items;
    MemoryPool m_Records;
    ContactTagMap m_ContactTags;
    uint32_t m_StepCount = 0;
};

class WorldContactListener2D : public b2ContactListener
{
public:
    explicit WorldContactListener2D(PhysicsContacts2D& contacts) : m_Contacts(&contacts) {}
    PhysicsContacts2D& GetContacts() const { return *m_Contacts; }

    void BeginContact(b2Contact* contact) override { m_Contacts->BeginContact(*contact); }
    void EndContact(b2Contact* contact) override { m_Contacts->EndContact(*contact); }
    void PreSolve(b2Contact* contact, const b2Manifold*) override { m_Contacts->PreSolve(*contact); }
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override { m_Contacts->PostSolve(*contact, *impulse); }

private:
    PhysicsContacts2D* m_Contacts;
};

class WorldContactFilter2D : public b2ContactFilter
{
public:
    explicit WorldContactFilter2D(PhysicsScene2D& scene) : m_Scene(&scene) {}
    PhysicsScene2D& GetScene() const { return *m_Scene; }

    // Both colliders enabled, on layers the matrix lets collide. Reads only.
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

private:
    PhysicsScene2D* m_Scene;
};
