#pragma once
// Where a job queue's work waits until a thread takes it: per worker slot one ready stack (jobs
// that may run now, last in first out) and one pending queue (groups still to be resolved,
// first in first out). A worker pushes to and takes from its own slot and steals from the
// others only when its own is empty; other threads spread what they push over the slots in
// turn, eight pushes to a slot at a time. So the threads of a busy frame mostly touch words
// nobody else writes, instead of all compare-and-swapping the same two. Any thread; every take
// looks at every slot before it reports nothing, so work is found whichever slot it went to.
// The thread that made the object (for the engine's queues, the main thread, which schedules
// most groups) gets single-producer rings per slot, one in front of the pending queue and one
// beside the ready stack for its single jobs: its pushes take no locked instruction. A slot's
// pending ring comes before its queue, its ready stack before its ready ring; a full ring
// sends the rest of a push to the queue or the stack.
// Pending entries can go stale: a group that another thread started meanwhile (a waiter, or a
// dependent that resolved it) still sits in its queue until someone dequeues and drops it.
// When told how to recognise and drop such entries, the ring owner takes them off the front of
// its rings once they pile up, so a burst that others started never fills them.

#include <cstdint>

struct AtomicLink;
struct AtomicNode;

class JobWorkerQueues
{
public:
    // slotCount >= 1; dummies: one node per slot for the pending queues, which must stay
    // allocated as long as any queue of the pool may be read (pooled nodes, see AtomicQueue).
    // isStale and releaseStale (both or neither): whether a pending node's work was taken
    // already (safe on any node ever pushed; once true, true until the node is dequeued), and
    // what a thread that dequeued such a node does with it.
    JobWorkerQueues(int slotCount, AtomicNode* const* dummies, bool (*isStale)(void* node) = nullptr, void (*releaseStale)(AtomicNode* node) = nullptr);
    // The queues must be empty; one node per slot goes back through dummies.
    void Destroy(AtomicNode** dummies);
    JobWorkerQueues(const JobWorkerQueues&) = delete;
    JobWorkerQueues& operator=(const JobWorkerQueues&) = delete;

    // The calling thread owns slot from now on, for this object (a worker, as it starts).
    void BindCurrentThread(int slot) const;

    // Chains of count records linked through next. A chain longer than one is cut into
    // consecutive pieces over the slots, each piece kept in order (a ready piece is taken from
    // its first job on).
    void PushReady(AtomicLink* first, AtomicLink* last, int count);
    void EnqueuePending(AtomicNode* first, AtomicNode* last, int count);
    // Null when no slot has one.
    AtomicLink* PopReady();
    AtomicNode* DequeuePending();
    bool IsEmpty() const;
    // IsEmpty, after taking stale nodes off the fronts of the owner's rings (any thread): a
    // group that a waiter started itself leaves its entry there, which is no work to wake a
    // sleeping worker for.
    bool IsEmptyOfLiveWork();
    // Empty, counting pushes still in flight: see AtomicQueue::IsQuiet.
    bool IsQuiet() const;

private:
    struct Slot;

    // Where the calling thread pushes: its own slot, or for other threads the one whose turn it is.
    int PushSlot() const;
    bool OwnsRings() const;
    // EnqueuePending but for the owner's push of one node.
    void SpreadPending(AtomicNode* first, AtomicNode* last, int count);
    // PushReady but for the owner's push of one job, and that push once the ring is full.
    void SpreadReady(AtomicLink* first, AtomicLink* last, int count);
    void PushReadyToStack(Slot& slot, AtomicLink* first, AtomicLink* last);
    // The owner's push of a piece of a chain to a slot: to its ring, to its queue once the
    // ring is full.
    void PushOwnedPiece(Slot& slot, AtomicLink* first, AtomicLink* last);
    // The owner's push of one node to a slot's ring; false when the ring stays full.
    bool PushOwned(Slot& slot, AtomicLink* node);
    bool ReleaseStale(Slot& slot);
    // Where the calling thread starts looking.
    int TakeSlot() const;
    template <class PushPiece>
    void Spread(AtomicLink* first, AtomicLink* last, int count, PushPiece pushPiece);

    Slot* m_Slots = nullptr;
    int m_SlotCount = 0;
    // The ring producer (see CurrentProducerId in the source).
    uint64_t m_RingOwner = 0;
    bool (*m_IsStale)(void* node) = nullptr;
    void (*m_ReleaseStale)(AtomicNode* node) = nullptr;
};
