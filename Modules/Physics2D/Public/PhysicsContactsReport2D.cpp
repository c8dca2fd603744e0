// The contact report: records move on to their next state, their messages are listed with
// snapshots of the records, then delivered: every trigger message, then every collision
// message, each send to an object found again by instance ID.
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/MonoBehaviour.h"

#include <box2d/b2_body.h>

struct PhysicsContacts2D::PendingMessage
{
    const MessageIdentifier* message;
    int32_t colliderLow;
    int32_t colliderHigh;
    // 0 when absent or on the collider's own game object.
    int32_t rigidbodyLow;
    int32_t rigidbodyHigh;
    // Index into the snapshots for a collision message; -1 for a trigger message.
    int32_t snapshot;
};

namespace
{
    template<class T>
    T* Resolve(int32_t instanceID)
    {
        return instanceID != 0 ? dynamic_cast<T*>(Object::IDToPointer(instanceID)) : nullptr;
    }

    bool IsAwake(int32_t rigidbodyID)
    {
        const Rigidbody2D* body = Resolve<Rigidbody2D>(rigidbodyID);
        return body != nullptr && body->GetBody() != nullptr && body->GetBody()->IsAwake();
    }

    // The body to message besides its collider: none when both share a game object.
    int32_t SeparateBody(int32_t rigidbodyID, const Collider2D& collider)
    {
        const Rigidbody2D* body = Resolve<Rigidbody2D>(rigidbodyID);
        if (body == nullptr || body->GetGameObjectPtr() == collider.GetGameObjectPtr())
            return 0;
        return rigidbodyID;
    }

    const MessageIdentifier& MessageFor(bool trigger, int32_t state)
    {
        using namespace EngineMessages;
        if (state == ContactPairRecord::kExited)
            return trigger ? kOnTriggerExit2DMessage : kOnCollisionExit2DMessage;
        if (state == ContactPairRecord::kStaying)
            return trigger ? kOnTriggerStay2DMessage : kOnCollisionStay2DMessage;
        return trigger ? kOnTriggerEnter2DMessage : kOnCollisionEnter2DMessage;
    }

    // One send to the receiver's game object, when the receiver and both colliders of the pair
    // still exist: an earlier message of the delivery may have destroyed any of them.
    void SendTo(int32_t receiverID, const MessageIdentifier& message, const ColliderPairKey& pair, MessageData& data)
    {
        Component* receiver = Resolve<Component>(receiverID);
        if (receiver == nullptr || Resolve<Collider2D>(pair.low) == nullptr || Resolve<Collider2D>(pair.high) == nullptr)
            return;
        receiver->SendMessageAny(message, &data);
    }
}

void PhysicsContacts2D::ListMessage(const ContactPairRecord& record, int32_t state, dynamic_array<PendingMessage>& triggers,
                                    dynamic_array<PendingMessage>& collisions, dynamic_array<ContactPairRecord>& snapshots) const
{
    PendingMessage message = { &MessageFor(record.isTrigger, state), record.key.low, record.key.high,
                               SeparateBody(record.rigidbodyLow, *record.colliderLow), SeparateBody(record.rigidbodyHigh, *record.colliderHigh), -1 };
    if (record.isTrigger)
    {
        triggers.push_back(message);
        return;
    }
    message.snapshot = int32_t(snapshots.size());
    snapshots.push_back(record);
    snapshots.back().state = state;
    collisions.push_back(message);
}

void PhysicsContacts2D::Report(const Collider2D* only, bool sendMessages)
{
    if (m_Items.empty())
        return;
    dynamic_array<PendingMessage> triggers(kMemTempAlloc), collisions(kMemTempAlloc);
    dynamic_array<ContactPairRecord> snapshots(kMemTempAlloc);
    triggers.reserve(m_Items.size());
    collisions.reserve(m_Items.size());
    const int32_t onlyID = only != nullptr ? only->GetInstanceID() : 0;

    for (size_t i = 0; i < m_Items.size();)
    {
        ContactPairRecord& record = *m_Items[i];
        if (only != nullptr && !record.key.Holds(onlyID))
        {
            ++i;
            continue;
        }
        if (record.rebuilt)
        {
            record.rebuilt = false;
            if (record.contactCount == 0)
                record.state = ContactPairRecord::kExited;
        }
        const bool listed = sendMessages &&
                            (record.state != ContactPairRecord::kStaying || IsAwake(record.rigidbodyLow) || IsAwake(record.rigidbodyHigh));
        if (listed)
            ListMessage(record, record.state, triggers, collisions, snapshots);
        if (record.contactCount != record.entryCount && record.entryCount > 0)
            CompactEntries(record);

        switch (record.state)
        {
            case ContactPairRecord::kEnteredAndExited:
                if (listed)
                {
                    // The enter, then an exit with no contacts.
                    PendingMessage exit = record.isTrigger ? triggers.back() : collisions.back();
                    exit.message = &MessageFor(record.isTrigger, ContactPairRecord::kExited);
                    if (!record.isTrigger)
                    {
                        snapshots[size_t(exit.snapshot)].state = ContactPairRecord::kEntered;
                        exit.snapshot = int32_t(snapshots.size());
                        snapshots.push_back(record);
                        ContactPairRecord& empty = snapshots.back();
                        empty.entryCount = 0;
                        empty.contactCount = 0;
                        empty.state = ContactPairRecord::kExited;
                    }
                    (record.isTrigger ? triggers : collisions).push_back(exit);
                }
                RemoveRecord(ColliderPairKey(record.key));
                break;
            case ContactPairRecord::kExited:
                RemoveRecord(ColliderPairKey(record.key));
                break;
            case ContactPairRecord::kEntered:
                record.state = ContactPairRecord::kStaying;
                ++i;
                break;
            default:
                ++i;
                break;
        }
    }
    if (!sendMessages)
        return;
    Deliver(triggers, snapshots);
    Deliver(collisions, snapshots);
}

void PhysicsContacts2D::Deliver(const dynamic_array<PendingMessage>& messages, dynamic_array<ContactPairRecord>& snapshots)
{
    for (const PendingMessage& pending : messages)
    {
        const ColliderPairKey pair = { pending.colliderLow, pending.colliderHigh };
        const MessageIdentifier& message = *pending.message;
        MessageData data;
        data.type = message.parameterType;
        if (pending.snapshot < 0)
        {
            data.objectValue = Resolve<Collider2D>(pending.colliderHigh);
            SendTo(pending.colliderLow, message, pair, data);
            if (pending.rigidbodyLow != 0)
                SendTo(pending.rigidbodyLow, message, pair, data);
            data.objectValue = Resolve<Collider2D>(pending.colliderLow);
            SendTo(pending.colliderHigh, message, pair, data);
            if (pending.rigidbodyHigh != 0)
                SendTo(pending.rigidbodyHigh, message, pair, data);
            continue;
        }
        ContactPairRecord& snapshot = snapshots[size_t(pending.snapshot)];
        data.pointerValue = &snapshot;
        snapshot.receiver = pending.colliderLow;
        SendTo(pending.colliderLow, message, pair, data);
        if (pending.rigidbodyLow != 0)
            SendTo(pending.rigidbodyLow, message, pair, data);
        snapshot.receiver = pending.colliderHigh;
        SendTo(pending.colliderHigh, message, pair, data);
        if (pending.rigidbodyHigh != 0)
            SendTo(pending.rigidbodyHigh, message, pair, data);
    }
}
