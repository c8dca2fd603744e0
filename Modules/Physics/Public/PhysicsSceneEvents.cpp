// The step's contact and trigger reports: copied from the kit while it delivers them, then sent
// to scripts after the write-back (triggers, trigger stays, contacts), with the trigger pairs
// that stay inside each other kept from enter to exit.
#include "Modules/Physics/Public/PhysicsScene.h"

#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/ColliderKit.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/GameCode/MonoBehaviour.h"

#include <algorithm>
#include <tuple>

namespace
{
// Turns the kit's callbacks into script messages in two stages. The receiver copies contact and
// trigger pairs into the scene's report lists, and DeliverEvents later swaps those lists out and
// sends them. Trigger pairs live in two maps keyed by shape addresses, the stay set for pairs with
// a stay handler and the enter set for the rest, each with an index from collider to keys. Removal
// has two phases: MarkRemoved flags and queues an entry, and EraseRemovedEntries takes it out once
// the sends are over. Instance IDs are resolved again around sends, because a handler may destroy
// a collider.
constexpr int32_t kTouchFound = PhysicsKit::kPairNotifyTouchFound;
constexpr int32_t kTouchPersists = PhysicsKit::kPairNotifyTouchPersists;
constexpr int32_t kTouchLost = PhysicsKit::kPairNotifyTouchLost;

// Null for ID 0, for an ID that no longer names an object, and for one that names an object of
// another type, so callers need a single null test.
template<class T>
T* Resolve(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(Object::IDToPointer(instanceID)) : nullptr;
}

// The counterpart of Resolve: a null object becomes 0, which Resolve turns back into null.
int32_t IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Asks whether the object takes stay messages at all. This decides which set a new pair goes into,
// so pairs nobody listens to stay out of the walk made every step.
bool HandlesStay(const GameObject* gameObject)
{
    return gameObject != nullptr && (gameObject->GetSupportedMessages() & SupportedMessageBit(EngineMessages::kOnTriggerStayMessage)) != 0;
}

// The game object of the collider's body, or of the collider without one.
GameObject* BodyOrOwnObject(const Collider& collider)
{
    const Rigidbody* body = collider.GetRigidbody();
    return body != nullptr ? body->GetGameObjectPtr() : collider.GetGameObjectPtr();
}

// The payload is always the other collider. A null receiver is skipped here, so callers can pass a
// body's or collider's object unchecked.
void Send(GameObject* gameObject, const MessageIdentifier& message, Collider* other)
{
    if (gameObject == nullptr || other == nullptr)
        return;
    MessageData data;
    data.type = message.parameterType;
    data.objectValue = other;
    gameObject->SendMessageAny(message, &data);
}

// A's object with B; B's body's (or B's) with A; B's own when that was another object and B is a
// trigger; A's body's when it is on another object. Each send finds both colliders again.
void TriggerSend(const MessageIdentifier& message, int32_t aID, int32_t bID)
{
    // Both must exist before the first send; if either is gone the whole message is dropped for
    // both sides.
    Collider* a = Resolve<Collider>(aID);
    Collider* b = Resolve<Collider>(bID);
    if (a == nullptr || b == nullptr)
        return;
    Send(a->GetGameObjectPtr(), message, b);
    if ((a = Resolve<Collider>(aID)) == nullptr || (b = Resolve<Collider>(bID)) == nullptr)
        return;
    // With B on a child object and its body on the parent, the parent gets the message here. The
    // child gets its own below only if B is a trigger. When both are the same object, bOwn is true
    // and it is told once.
    GameObject* bTarget = BodyOrOwnObject(*b);
    const bool bOwn = bTarget == b->GetGameObjectPtr();
    Send(bTarget, message, a);
    if ((a = Resolve<Collider>(aID)) == nullptr || (b = Resolve<Collider>(bID)) == nullptr)
        return;
    if (!bOwn && b->GetIsTrigger())
    {
        Send(b->GetGameObjectPtr(), message, a);
        if ((a = Resolve<Collider>(aID)) == nullptr || (b = Resolve<Collider>(bID)) == nullptr)
            return;
    }
    // A's own object already had the message from the first send, so the body's object gets it
    // only when it is a different one.
    const Rigidbody* aBody = a->GetRigidbody();
    if (aBody != nullptr && aBody->GetGameObjectPtr() != a->GetGameObjectPtr())
        Send(aBody->GetGameObjectPtr(), message, b);
}

// The order matters: the same two shapes swapped make another key. The key follows the colliders'
// present shapes, so a collider whose shape was replaced by one at another address no longer
// matches its old entry.
PhysicsScene::TriggerKey KeyOf(const Collider& trigger, const Collider& other)
{
    return {reinterpret_cast<uintptr_t>(trigger.GetShape()), reinterpret_cast<uintptr_t>(other.GetShape())};
}

// std::remove only moves the kept keys to the front; the erase then cuts off the leftover tail.
void RemoveFromIndexList(dynamic_array<PhysicsScene::TriggerKey>& keys, const PhysicsScene::TriggerKey& key)
{
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}
}

// ---- the receiver -------------------------------------------------------------------------------

void SimulationCallbackReceiver::OnContact(const PhysicsKit::ContactPairHeader& header, const PhysicsKit::ContactPair* pairs, uint32_t count)
{
    // With either actor removed the whole header is skipped, so none of its pairs leads to a
    // collision message.
    if (header.flags & (PhysicsKit::kContactRemovedActor0 | PhysicsKit::kContactRemovedActor1))
        return;
    // Null for an actor without a body. IDOf then stores 0, which tells DeliverContacts to address
    // the collider instead.
    Rigidbody* bodyA = Rigidbody::FromActor(header.actors[0]);
    Rigidbody* bodyB = Rigidbody::FromActor(header.actors[1]);
    // A side that is not a dynamic actor moves with no velocity.
    auto velocityOf = [](const PhysicsKit::Actor* actor) {
        return actor != nullptr && actor->GetType() == PhysicsKit::ActorType::kRigidDynamic ? FromKit(actor->GetLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
    };
    // Taken once per header and shared by all its pairs. With A moving at 3 and B at -2 along x
    // the result is 5; against a static B it is A's own 3.
    const Vector3f relative = velocityOf(header.actors[0]) - velocityOf(header.actors[1]);
    // Declared outside the loop so that one temporary buffer serves each pair in turn.
    dynamic_array<PhysicsKit::ContactPairPoint> points(kMemTempAlloc);
    for (uint32_t i = 0; i < count; ++i)
    {
        const PhysicsKit::ContactPair& pair = pairs[i];
        if (pair.flags & (PhysicsKit::kContactRemovedShape0 | PhysicsKit::kContactRemovedShape1))
            continue;
        Collider* colliderA = Collider::FromShape(pair.shapes[0]);
        Collider* colliderB = Collider::FromShape(pair.shapes[1]);
        if (colliderA == nullptr || colliderB == nullptr)
            continue;
        // Pointers and IDs are stored side by side, because the record outlives this callback and
        // delivery looks its receivers up by ID.
        ContactRecord record {pair.events, 0, bodyA, bodyB, colliderA, colliderB, Vector3f(0.0f, 0.0f, 0.0f), relative, {}, 0,
                              IDOf(bodyA), IDOf(bodyB), IDOf(colliderA), IDOf(colliderB)};
        if (pair.contactCount > 0)
        {
            points.resize_uninitialized(pair.contactCount);
            // The kit may hand over fewer points than announced, so the loop and the stored count
            // follow the extracted number, not pair.contactCount.
            const uint32_t extracted = pair.ExtractContacts(points.data(), pair.contactCount);
            record.points.reserve(extracted);
            for (uint32_t p = 0; p < extracted; ++p)
            {
                record.points.push_back({colliderA, colliderB, FromKit(points[p].position), FromKit(points[p].normal), points[p].separation});
                // Without this flag the impulses are not read and the total stays zero.
                if (pair.flags & PhysicsKit::kContactHasImpulses)
                    record.totalImpulse += FromKit(points[p].impulse);
            }
        }
        record.contactCount = record.points.size();
        m_Scene.GetContactReports().push_back(std::move(record));
    }
}

void SimulationCallbackReceiver::OnTrigger(const PhysicsKit::TriggerPair* pairs, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const PhysicsKit::TriggerPair& pair = pairs[i];
        if (!(pair.flags & (PhysicsKit::kTriggerRemovedShapeTrigger | PhysicsKit::kTriggerRemovedShapeOther)))
        {
            Collider* trigger = Collider::FromShape(pair.triggerShape);
            Collider* other = Collider::FromShape(pair.otherShape);
            // IDs are taken now, while both colliders are known to exist; delivery works from them
            // alone.
            if (trigger != nullptr && other != nullptr)
                m_Scene.GetTriggerReports().push_back({pair.status, trigger, other, trigger->GetInstanceID(), other->GetInstanceID()});
            continue;
        }
        // The removed shape is named by its old address only: the pair's live entry says who.
        const PhysicsScene::TriggerKey key = {reinterpret_cast<uintptr_t>(pair.triggerShape), reinterpret_cast<uintptr_t>(pair.otherShape)};
        Collider* trigger = nullptr;
        Collider* other = nullptr;
        // False when the pair was already dropped or never entered a set, and then no exit report
        // is made. A collider disabled through DropTriggerPairs therefore stays silent here.
        if (m_Scene.RemoveTriggerKey(key, trigger, other))
            m_Scene.GetTriggerReports().push_back({pair.status, trigger, other, IDOf(trigger), IDOf(other)});
    }
}

// ---- the trigger sets ----------------------------------------------------------------------------

bool PhysicsScene::MarkRemoved(TriggerSet& set, KeyList& removals, const TriggerKey& key)
{
    // The flag lets a key be queued only once per removal. The entry stays in the map, so code
    // walking the set keeps valid iterators.
    auto found = set.find(key);
    if (found == set.end() || found->second.removed)
        return false;
    found->second.removed = true;
    removals.push_back(key);
    return true;
}

// Checks both sets without stopping at the first hit, because a promoted pair is live in both and
// has to be marked in each. The entry is marked even when one of its colliders is gone, though the
// result is then false.
bool PhysicsScene::RemoveTriggerKey(const TriggerKey& key, Collider*& trigger, Collider*& other)
{
    bool live = false;
    for (TriggerSet* set : {&m_StaySet, &m_EnterSet})
    {
        auto found = set->find(key);
        if (found == set->end() || found->second.removed)
            continue;
        trigger = Resolve<Collider>(found->second.triggerID);
        other = Resolve<Collider>(found->second.otherID);
        MarkRemoved(*set, set == &m_StaySet ? m_StayRemovals : m_EnterRemovals, key);
        live = true;
    }
    return live && trigger != nullptr && other != nullptr;
}

void PhysicsScene::InsertTriggerPair(TriggerSet& set, TriggerIndex& index, const TriggerKey& key, Collider& trigger, Collider& other)
{
    // Overwrites an entry still waiting to be erased and clears its removed flag. A pair that
    // leaves and enters again before the erase thus stays, since EraseRemovedEntries skips queued
    // keys whose entry is live.
    set[key] = {false, &trigger, &other, trigger.GetInstanceID(), other.GetInstanceID()};
    for (const Collider* collider : {static_cast<const Collider*>(&trigger), static_cast<const Collider*>(&other)})
    {
        // The memory label builds a new list only when the collider has none; an existing list is
        // kept.
        KeyList& keys = index.try_emplace(collider, kMemPhysics).first->second;
        // A revived pair may still be listed, so the key is added only when absent.
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
}

void PhysicsScene::PromoteTriggerPairs(const Collider& collider)
{
    auto found = m_EnterIndex.find(&collider);
    if (found == m_EnterIndex.end())
        return;
    const KeyList keys = found->second;
    for (const TriggerKey& key : keys)
    {
        // The index can still list keys whose entries are marked removed, so the entry decides. A
        // promoted pair also keeps its enter-set entry.
        auto entry = m_EnterSet.find(key);
        if (entry == m_EnterSet.end() || entry->second.removed)
            continue;
        Collider* trigger = Resolve<Collider>(entry->second.triggerID);
        Collider* other = Resolve<Collider>(entry->second.otherID);
        if (trigger != nullptr && other != nullptr)
            InsertTriggerPair(m_StaySet, m_StayIndex, key, *trigger, *other);
    }
}

void PhysicsScene::PromoteTriggerPairs(const Rigidbody& body)
{
    dynamic_array<std::pair<TriggerKey, TriggerEntry>> promoted(kMemTempAlloc);
    // The index is by collider, not by body, so the whole enter set is walked and each collider is
    // asked for its body.
    for (const auto& [key, entry] : m_EnterSet)
    {
        if (entry.removed)
            continue;
        const Collider* trigger = Resolve<Collider>(entry.triggerID);
        const Collider* other = Resolve<Collider>(entry.otherID);
        if (trigger != nullptr && other != nullptr && (trigger->GetRigidbody() == &body || other->GetRigidbody() == &body))
            promoted.push_back({key, entry});
    }
    for (const auto& [key, entry] : promoted)
        InsertTriggerPair(m_StaySet, m_StayIndex, key, *entry.trigger, *entry.other);
}

void PhysicsScene::DropColliderPairs(const Collider& collider)
{
    // Both sets get the same treatment, as a promoted pair is listed in each index.
    for (auto [set, index, removals] : {std::make_tuple(&m_EnterSet, &m_EnterIndex, &m_EnterRemovals), std::make_tuple(&m_StaySet, &m_StayIndex, &m_StayRemovals)})
    {
        auto found = index->find(&collider);
        if (found == index->end())
            continue;
        for (const TriggerKey& key : found->second)
            MarkRemoved(*set, *removals, key);
        // Only this collider's list goes. The partner's list keeps the keys until
        // EraseRemovedEntries, which accepts that one of the two lists is already missing.
        index->erase(found);
    }
}

void PhysicsScene::DropTriggerPairs(const Collider& collider)
{
    DropColliderPairs(collider);
}

void PhysicsScene::DropTriggerPairs(const Rigidbody& body)
{
    // The shapes are found through the actor, so a body without one drops nothing.
    PhysicsKit::Actor* actor = body.GetActor();
    if (actor == nullptr)
        return;
    const uint32_t count = actor->GetShapeCount();
    // The shapes in a stack array below 250, as most bodies have few.
    PhysicsKit::Shape* stackShapes[249];
    dynamic_array<PhysicsKit::Shape*> heapShapes(kMemTempAlloc);
    PhysicsKit::Shape** shapes = stackShapes;
    // A count of 249 just fills the stack array; 250 is the first to need the heap.
    if (count >= 250)
    {
        heapShapes.resize_uninitialized(count);
        shapes = heapShapes.data();
    }
    const uint32_t fetched = actor->GetShapes(shapes, count);
    for (uint32_t i = 0; i < fetched; ++i)
        if (const Collider* collider = Collider::FromShape(shapes[i]))
            DropColliderPairs(*collider);
}

void PhysicsScene::EraseRemovedEntries()
{
    for (auto [set, index, removals] : {std::make_tuple(&m_StaySet, &m_StayIndex, &m_StayRemovals), std::make_tuple(&m_EnterSet, &m_EnterIndex, &m_EnterRemovals)})
    {
        for (const TriggerKey& key : *removals)
        {
            auto found = set->find(key);
            // A key can be queued twice, if its pair was removed, entered again and removed again.
            // The first pass erases the entry and the second finds nothing. A revived entry is not
            // marked and is kept.
            if (found == set->end() || !found->second.removed)
                continue;
            // The stored pointers serve only as lookup keys and are never followed, so this works
            // for colliders that are already destroyed.
            for (const Collider* collider : {static_cast<const Collider*>(found->second.trigger), static_cast<const Collider*>(found->second.other)})
            {
                auto keys = index->find(collider);
                if (keys == index->end())
                    continue;
                RemoveFromIndexList(keys->second, key);
                if (keys->second.empty())
                    index->erase(keys);
            }
            // Last, because the loop above reads the colliders from this entry.
            set->erase(found);
        }
        removals->clear();
    }
}

// Sets, indexes and removal queues are emptied together, so no index or queue is left naming an
// entry that is gone.
void PhysicsScene::ClearEvents()
{
    m_TriggerReports.clear();
    m_ContactReports.clear();
    m_StaySet.clear();
    m_EnterSet.clear();
    m_StayIndex.clear();
    m_EnterIndex.clear();
    m_StayRemovals.clear();
    m_EnterRemovals.clear();
}

// ---- delivery ---------------------------------------------------------------------------------

void PhysicsScene::DeliverTriggerReports()
{
    // Moved out first: no report of this step is added while they are sent, but a handler may
    // start nothing that reads them either.
    dynamic_array<TriggerReport> reports(kMemTempAlloc);
    // The swap leaves the scene's list empty for the next step's reports.
    reports.swap(m_TriggerReports);
    for (const TriggerReport& report : reports)
    {
        Collider* a = Resolve<Collider>(report.triggerID);
        Collider* b = Resolve<Collider>(report.otherID);
        // Without both shapes no key can be formed, so the report is dropped, whether it is an
        // enter or an exit.
        if (a == nullptr || b == nullptr || a->GetShape() == nullptr || b->GetShape() == nullptr)
            continue;
        const TriggerKey key = KeyOf(*a, *b);
        if (report.status == kTouchLost)
        {
            // The pair may be in either set or in both; marking one that lacks it does nothing.
            // Marking first also keeps DeliverTriggerStays from sending a stay for a pair that
            // just left.
            MarkRemoved(m_StaySet, m_StayRemovals, key);
            MarkRemoved(m_EnterSet, m_EnterRemovals, key);
            TriggerSend(EngineMessages::kOnTriggerExitMessage, report.triggerID, report.otherID);
            continue;
        }
        if (report.status != kTouchFound)
            continue;
        const Rigidbody* aBody = a->GetRigidbody();
        const Rigidbody* bBody = b->GetRigidbody();
        // Asks the same objects that TriggerSend may address: each collider's own and each body's.
        // One handler among them is enough for the stay set.
        const bool stayHandler = HandlesStay(a->GetGameObjectPtr()) || HandlesStay(b->GetGameObjectPtr())
            || HandlesStay(bBody != nullptr ? bBody->GetGameObjectPtr() : b->GetGameObjectPtr())
            || HandlesStay(aBody != nullptr ? aBody->GetGameObjectPtr() : a->GetGameObjectPtr());
        if (stayHandler)
            InsertTriggerPair(m_StaySet, m_StayIndex, key, *a, *b);
        else
            InsertTriggerPair(m_EnterSet, m_EnterIndex, key, *a, *b);
        // Sent after the insert, so a handler that disables one of the colliders finds the pair
        // and drops it.
        TriggerSend(EngineMessages::kOnTriggerEnterMessage, report.triggerID, report.otherID);
    }
}

void PhysicsScene::DeliverTriggerStays()
{
    // Handlers may add pairs (a promotion) but never erase one: the walk's iterators stay valid.
    for (auto it = m_StaySet.begin(); it != m_StaySet.end(); ++it)
    {
        // A handler earlier in this walk may have dropped the pair; its entry is still in the map
        // and only the flag tells.
        if (it->second.removed)
            continue;
        const TriggerKey key = it->first;
        const Collider* a = Resolve<Collider>(it->second.triggerID);
        const Collider* b = Resolve<Collider>(it->second.otherID);
        // A collider whose shape changed no longer matches the stored key. Such a pair, like one
        // with a destroyed collider, is retired without an exit message.
        if (a != nullptr && b != nullptr && KeyOf(*a, *b) == key)
            TriggerSend(EngineMessages::kOnTriggerStayMessage, it->second.triggerID, it->second.otherID);
        else
            MarkRemoved(m_StaySet, m_StayRemovals, key);
    }
}

void PhysicsScene::DeliverContacts()
{
    // The records must stay in place while they are sent, since each message carries a pointer
    // into this vector.
    std::vector<ContactRecord> records;
    records.swap(m_ContactReports);
    // Paired by position with the events array below, so both must keep the same order: enter,
    // exit, stay. A record with several event bits sends one message for each.
    const MessageIdentifier* const messages[] = {&EngineMessages::kOnCollisionEnterMessage, &EngineMessages::kOnCollisionExitMessage,
                                                 &EngineMessages::kOnCollisionStayMessage};
    const int32_t events[] = {kTouchFound, kTouchLost, kTouchPersists};
    for (ContactRecord& record : records)
        for (int m = 0; m < 3; ++m)
        {
            if (!(record.events & events[m]))
                continue;
            for (uint8_t side = 0; side < 2; ++side)
            {
                // The side's body when it has one, else its collider.
                const int32_t bodyID = side == 0 ? record.bodyAID : record.bodyBID;
                const int32_t colliderID = side == 0 ? record.colliderAID : record.colliderBID;
                // A body ID that no longer resolves gives no receiver; the collider is not tried
                // in its place.
                Trelm::Component* receiver = bodyID != 0 ? static_cast<Trelm::Component*>(Resolve<Rigidbody>(bodyID))
                                                         : static_cast<Trelm::Component*>(Resolve<Collider>(colliderID));
                GameObject* gameObject = receiver != nullptr ? receiver->GetGameObjectPtr() : nullptr;
                if (gameObject == nullptr)
                    continue;
                // Both sides get the same record, so the flag is set again before each send.
                record.sideFlag = side;
                MessageData data;
                data.type = &NonObjectTypes::Collision;
                data.pointerValue = &record;
                gameObject->SendMessageAny(*messages[m], &data);
            }
        }
}

void PhysicsScene::DeliverEvents()
{
    // The extra flag holds only during the sends, and the previous flags return before the erase.
    // Triggers go before stays, so a pair that enters a stay handler gets both messages in the
    // same delivery. Erasing comes last because the stay walk needs its entries in place.
    const uint32_t saved = SetDisallowSendMessageFlags(GetDisallowSendMessageFlags() | 1);
    DeliverTriggerReports();
    DeliverTriggerStays();
    DeliverContacts();
    SetDisallowSendMessageFlags(saved);
    EraseRemovedEntries();
}
