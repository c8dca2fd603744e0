// The contact report: records move on to their next state, their messages are listed with
// snapshots of the records, then delivered: every trigger message, then every collision
// message, each send to an object found again by instance ID.
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Jobs/JobBatchRanges.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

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

struct PhysicsContacts2D::ReportLists
{
    explicit ReportLists(MemLabelId label) : triggers(label), collisions(label), snapshots(label) {}
    void Reserve(size_t records)
    {
        triggers.reserve(records);
        collisions.reserve(records);
    }
    dynamic_array<PendingMessage> triggers;
    dynamic_array<PendingMessage> collisions;
    dynamic_array<ContactPairRecord> snapshots;
};

namespace
{
    // The batched report's smallest share of records per job.
    constexpr int kRecordsPerReportJob = 100;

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

void PhysicsContacts2D::ListMessage(const ContactPairRecord& record, int32_t state, ReportLists& lists)
{
    PendingMessage message = { &MessageFor(record.isTrigger, state), record.key.low, record.key.high,
                               SeparateBody(record.rigidbodyLow, *record.colliderLow), SeparateBody(record.rigidbodyHigh, *record.colliderHigh), -1 };
    if (record.isTrigger)
    {
        lists.triggers.push_back(message);
        return;
    }
    message.snapshot = int32_t(lists.snapshots.size());
    lists.snapshots.push_back(record);
    lists.snapshots.back().state = state;
    lists.collisions.push_back(message);
}

PhysicsContacts2D::RecordOutcome PhysicsContacts2D::ReportRecord(ContactPairRecord& record, bool sendMessages, ReportLists& lists)
{
    if (record.rebuilt)
    {
        record.rebuilt = false;
        if (record.contactCount == 0)
            record.state = ContactPairRecord::kExited;
    }
    const bool listed =
        sendMessages && (record.state != ContactPairRecord::kStaying || IsAwake(record.rigidbodyLow) || IsAwake(record.rigidbodyHigh));
    if (listed)
        ListMessage(record, record.state, lists);
    RecordOutcome outcome;
    outcome.compact = record.contactCount != record.entryCount && record.entryCount > 0;
    outcome.remove = record.state == ContactPairRecord::kEnteredAndExited || record.state == ContactPairRecord::kExited;
    if (record.state == ContactPairRecord::kEnteredAndExited && listed)
    {
        // The enter just listed, then an exit with no contacts.
        dynamic_array<PendingMessage>& family = record.isTrigger ? lists.triggers : lists.collisions;
        PendingMessage exit = family.back();
        exit.message = &MessageFor(record.isTrigger, ContactPairRecord::kExited);
        if (!record.isTrigger)
        {
            lists.snapshots[size_t(exit.snapshot)].state = ContactPairRecord::kEntered;
            exit.snapshot = int32_t(lists.snapshots.size());
            lists.snapshots.push_back(record);
            ContactPairRecord& empty = lists.snapshots.back();
            empty.entryCount = 0;
            empty.contactCount = 0;
            empty.state = ContactPairRecord::kExited;
        }
        family.push_back(exit);
    }
    if (record.state == ContactPairRecord::kEntered)
        record.state = ContactPairRecord::kStaying;
    return outcome;
}

void PhysicsContacts2D::Report(const Collider2D* only, bool sendMessages)
{
    if (m_Items.empty())
        return;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    if (only == nullptr && settings != nullptr && settings->m_JobOptions.useMultithreading)
    {
        ReportInBatches(sendMessages);
        return;
    }
    ReportLists lists(kMemTempAlloc);
    lists.Reserve(m_Items.size());
    const int32_t onlyID = only != nullptr ? only->GetInstanceID() : 0;
    for (size_t i = 0; i < m_Items.size();)
    {
        ContactPairRecord& record = *m_Items[i];
        if (only != nullptr && !record.key.Holds(onlyID))
        {
            ++i;
            continue;
        }
        const RecordOutcome outcome = ReportRecord(record, sendMessages, lists);
        if (outcome.compact)
            CompactEntries(record);
        // A removed record is replaced by the last one: the walk stays at the same index.
        if (outcome.remove)
            RemoveRecord(ColliderPairKey(record.key));
        else
            ++i;
    }
    if (!sendMessages)
        return;
    Deliver(lists.triggers, lists.snapshots);
    Deliver(lists.collisions, lists.snapshots);
}

// --- The batched report ---------------------------------------------------------------------------

struct PhysicsContacts2D::ReportBatch
{
    PhysicsContacts2D* contacts = nullptr;
    uint32_t start = 0;
    uint32_t count = 0;
    bool sendMessages = false;
    ReportLists lists { kMemPhysics2D };
    dynamic_array<ColliderPairKey> compact { kMemPhysics2D };
    dynamic_array<ColliderPairKey> remove { kMemPhysics2D };
};

// One batch: its records move on and are listed; compaction and removal wait for the main
// thread. Each record belongs to one batch, and the main thread waits for all of them.
void PhysicsContacts2D::RunReportBatch(void* data, unsigned index)
{
    ReportBatch& batch = static_cast<ReportBatch*>(data)[index];
    batch.lists.Reserve(batch.count);
    for (uint32_t i = batch.start; i < batch.start + batch.count; ++i)
    {
        ContactPairRecord& record = *batch.contacts->m_Items[i];
        const RecordOutcome outcome = ReportRecord(record, batch.sendMessages, batch.lists);
        if (outcome.compact)
            batch.compact.push_back(record.key);
        if (outcome.remove)
            batch.remove.push_back(record.key);
    }
}

void PhysicsContacts2D::ReportInBatches(bool sendMessages)
{
    BatchRange ranges[kMaxBatchJobCount];
    const int batchCount = GetJobQueue() != nullptr ? ConfigureBatchRanges(ranges, int(m_Items.size()), kRecordsPerReportJob)
                                                    : FillBatchRanges(ranges, int(m_Items.size()), 1);
    ReportBatch batches[kMaxBatchJobCount];
    for (int b = 0; b < batchCount; ++b)
    {
        batches[b].contacts = this;
        batches[b].start = uint32_t(ranges[b].start);
        batches[b].count = uint32_t(ranges[b].count);
        batches[b].sendMessages = sendMessages;
    }
    if (GetJobQueue() != nullptr)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &RunReportBatch, batches, batchCount, nullptr);
        SyncFence(fence);
    }
    else
        for (int b = 0; b < batchCount; ++b)
            RunReportBatch(batches, unsigned(b));

    for (int b = 0; b < batchCount; ++b)
    {
        const ReportBatch& batch = batches[b];
        for (const ColliderPairKey& key : batch.compact)
            if (ContactPairRecord* record = FindMutableRecord(key))
                CompactEntries(*record);
        for (const ColliderPairKey& key : batch.remove)
            RemoveRecord(key);
    }
    if (!sendMessages)
        return;
    // Batch after batch: its trigger messages, then its collision messages.
    for (int b = 0; b < batchCount; ++b)
    {
        Deliver(batches[b].lists.triggers, batches[b].lists.snapshots);
        Deliver(batches[b].lists.collisions, batches[b].lists.snapshots);
    }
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
