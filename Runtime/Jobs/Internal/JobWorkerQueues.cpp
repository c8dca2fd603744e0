#include "Runtime/Jobs/Internal/JobWorkerQueues.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/SingleProducerRing.h"

#include <new>

namespace
{
    // The slot the calling thread owns, and whose slots they are.
    thread_local const JobWorkerQueues* t_BoundQueues = nullptr;
    thread_local int t_BoundSlot = 0;
    // Threads that own no slot push to each slot in turn, kPushesPerTurn pushes at a time: the
    // slot whose turn it is (of whichever object the thread pushed to last; another object
    // with fewer slots starts again from 0) and the pushes left in the turn.
    thread_local int t_TurnSlot = 0;
    // A turn fills whole 64-byte lines of a ring's cells (two lines of four) before the next
    // slot's: moving on after every push took lines from the workers that read them on every
    // push, and halved the main thread's scheduling rate at 4 and 8 threads (a turn of one line
    // measured no better than two, one of four lines worse).
    constexpr int kPushesPerTurn = 8;
    thread_local int t_TurnPushesLeft = kPushesPerTurn;
    // Where a thread that owns no slot last took a ready job, and from which object: its next
    // take starts there. Starting from its turn slot instead, a waiter that drained the slots
    // one by one looked through every drained one again on each take (half the cost of a take
    // on 8 threads).
    thread_local const JobWorkerQueues* t_TakeQueues = nullptr;
    thread_local int t_TakeSlot = 0;

    // Cells of each slot's ring: a frame's burst from the owner fits (a few thousand groups
    // over all slots; few slots take more each, and drain slower), a longer one overflows to
    // the queue, whose pushes cost a locked instruction and a look at the queue each.
    constexpr uint32_t kRingCellsPerQueue = 8192;
    constexpr uint32_t kRingCellsPerSlotAtLeast = 1024;

    // The owner's rings are looked at for stale nodes once this many sit in one; the look
    // after that comes when the ring could have grown to it again, and never sooner than a
    // quarter of it (a backlog of live groups is not looked through on every push).
    constexpr uint32_t kStaleLookBacklog = 64;
    // Stale nodes claimed from a ring together.
    constexpr uint32_t kStaleClaimBatch = 32;

    uint32_t RingCapacity(int slotCount)
    {
        uint32_t capacity = kRingCellsPerSlotAtLeast;
        while (capacity < kRingCellsPerQueue / static_cast<uint32_t>(slotCount))
            capacity *= 2;
        return capacity;
    }

    // Numbers threads once and never again, unlike thread identifiers or thread-local
    // addresses, which a later thread may get: a ring keeps a single producer even after its
    // owner ended.
    std::atomic<uint64_t> s_LastProducerId{0};
    thread_local uint64_t t_ProducerId = 0;

    uint64_t CurrentProducerId()
    {
        if (t_ProducerId == 0)
            t_ProducerId = s_LastProducerId.fetch_add(1, std::memory_order_relaxed) + 1;
        return t_ProducerId;
    }
}

// The stack and the queue each own a 64-byte line; the line with the queue's and the ring's
// addresses is only read; what only the ring owner reads and writes has a line of its own.
struct JobWorkerQueues::Slot
{
    AtomicStack ready;
    AtomicQueue* pending = nullptr;
    SingleProducerRing* ownerPending = nullptr;
    // The owner's single ready jobs, before the stack: a push is two plain stores to a cell,
    // where the stack's compare-and-swap of a word the slot's worker pops took that line back
    // for every job the owner scheduled.
    SingleProducerRing* ownerReady = nullptr;
    // The owner's pushes went on in the queue after the ring was full: they keep going there
    // until it is quiet, so the owner's groups still leave the slot in the order pushed. Empty
    // is not enough: another thread's enqueue between its claim of the tail and its link
    // hides the owner's nodes queued behind it, which a taker would then find after newer
    // ones from the ring.
    alignas(64) bool ownerSpilled = false;
    // The owner's pushes left before it looks for stale nodes again.
    uint32_t ownerPushesBeforeLook = kStaleLookBacklog;
};

JobWorkerQueues::JobWorkerQueues(int slotCount, AtomicNode* const* dummies, bool (*isStale)(void* node), void (*releaseStale)(AtomicNode* node))
    : m_SlotCount(slotCount)
    , m_RingOwner(CurrentProducerId())
    , m_IsStale(isStale)
    , m_ReleaseStale(releaseStale)
{
    // slotCount is an int: the product fits in size_t.
    m_Slots = static_cast<Slot*>(TRELM_MALLOC_ALIGNED(kMemThread, sizeof(Slot) * static_cast<size_t>(slotCount), alignof(Slot)));
    const uint32_t ringCapacity = RingCapacity(slotCount);
    for (int i = 0; i < slotCount; ++i)
    {
        Slot* slot = new (&m_Slots[i]) Slot();
        slot->pending = TRELM_NEW(AtomicQueue, kMemThread)(dummies[i], kMemThread);
        slot->ownerPending = SingleProducerRing::Create(ringCapacity, kMemThread);
        slot->ownerReady = SingleProducerRing::Create(ringCapacity, kMemThread);
    }
}

void JobWorkerQueues::Destroy(AtomicNode** dummies)
{
    for (int i = 0; i < m_SlotCount; ++i)
    {
        // The node the queue was built with, or any that went through it.
        dummies[i] = AtomicQueue::DestroyKeepingDummy(m_Slots[i].pending, kMemThread);
        SingleProducerRing::Destroy(m_Slots[i].ownerPending, kMemThread);
        SingleProducerRing::Destroy(m_Slots[i].ownerReady, kMemThread);
        m_Slots[i].~Slot();
    }
    TRELM_FREE(kMemThread, m_Slots);
    m_Slots = nullptr;
    m_SlotCount = 0;
}

void JobWorkerQueues::BindCurrentThread(int slot) const
{
    t_BoundQueues = this;
    t_BoundSlot = slot;
}

int JobWorkerQueues::PushSlot() const
{
    if (t_BoundQueues == this)
        return t_BoundSlot;
    // No division: this runs on every push of the scheduling thread.
    const int slot = t_TurnSlot < m_SlotCount ? t_TurnSlot : 0;
    if (--t_TurnPushesLeft == 0)
    {
        t_TurnPushesLeft = kPushesPerTurn;
        t_TurnSlot = slot + 1 < m_SlotCount ? slot + 1 : 0;
    }
    else
    {
        t_TurnSlot = slot;
    }
    return slot;
}

bool JobWorkerQueues::OwnsRings() const
{
    // A bound worker keeps to its own slot's queue, even on the thread that made the object.
    return t_BoundQueues != this && t_ProducerId == m_RingOwner;
}

int JobWorkerQueues::TakeSlot() const
{
    if (t_BoundQueues == this)
        return t_BoundSlot;
    if (t_TakeQueues == this && t_TakeSlot < m_SlotCount)
        return t_TakeSlot;
    return t_TurnSlot < m_SlotCount ? t_TurnSlot : 0;
}

// Cuts a chain of count links into consecutive pieces of (nearly) equal length, one per slot
// from the calling thread's slot on, so that many thieves do not share one word. A piece's
// last link is read before the piece is handed on: its taker may relink it at once.
template <class PushPiece>
void JobWorkerQueues::Spread(AtomicLink* first, AtomicLink* last, int count, PushPiece pushPiece)
{
    int slot = PushSlot();
    const int pieces = count < m_SlotCount ? count : m_SlotCount;
    if (pieces <= 1)
    {
        pushPiece(m_Slots[slot], first, last);
        return;
    }
    const int shortLength = count / pieces;
    int longPieces = count % pieces;
    AtomicLink* pieceFirst = first;
    for (int piece = 0; piece + 1 < pieces; ++piece)
    {
        // The walk stops at last whatever count says: a miscount only changes the cut.
        AtomicLink* pieceLast = pieceFirst;
        const int length = shortLength + (longPieces-- > 0 ? 1 : 0);
        for (int i = 1; i < length && pieceLast != last; ++i)
            pieceLast = pieceLast->Next();
        if (pieceLast == last)
            break;
        AtomicLink* next = pieceLast->Next();
        pushPiece(m_Slots[slot], pieceFirst, pieceLast);
        slot = slot + 1 < m_SlotCount ? slot + 1 : 0;
        pieceFirst = next;
    }
    pushPiece(m_Slots[slot], pieceFirst, last);
}

void JobWorkerQueues::PushReady(AtomicLink* first, AtomicLink* last, int count)
{
    // A full ring sends the job to the stack: ready jobs keep no order between each other.
    if (first == last && OwnsRings())
    {
        Slot& slot = m_Slots[PushSlot()];
        if (!slot.ownerReady->Push(first))
            PushReadyToStack(slot, first, last);
        return;
    }
    SpreadReady(first, last, count);
}

// Apart from PushReady, as SpreadPending: the owner's single job, pushed for nearly every group
// it schedules, then needs no saved registers (they took a third of the push).
__attribute__((noinline)) void JobWorkerQueues::SpreadReady(AtomicLink* first, AtomicLink* last, int count)
{
    Spread(first, last, count, [](Slot& slot, AtomicLink* pieceFirst, AtomicLink* pieceLast) { slot.ready.PushAll(pieceFirst, pieceLast); });
}

__attribute__((noinline)) void JobWorkerQueues::PushReadyToStack(Slot& slot, AtomicLink* first, AtomicLink* last)
{
    slot.ready.PushAll(first, last);
}

void JobWorkerQueues::EnqueuePending(AtomicNode* first, AtomicNode* last, int count)
{
    if (count == 1 && OwnsRings())
    {
        // The owner's usual push, one group at a time: no look for stale nodes due, room in
        // the ring, nothing spilled to the queue.
        Slot& slot = m_Slots[PushSlot()];
        if (!slot.ownerSpilled && slot.ownerPushesBeforeLook > 1 && slot.ownerPending->Push(first))
        {
            if (m_IsStale != nullptr)
                --slot.ownerPushesBeforeLook;
            return;
        }
        PushOwnedPiece(slot, first, last);
        return;
    }
    SpreadPending(first, last, count);
}

// Apart from EnqueuePending, which then needs next to no frame for its one-group push.
__attribute__((noinline)) void JobWorkerQueues::SpreadPending(AtomicNode* first, AtomicNode* last, int count)
{
    if (!OwnsRings())
    {
        Spread(first, last, count, [](Slot& slot, AtomicLink* pieceFirst, AtomicLink* pieceLast) {
            slot.pending->EnqueueAll(static_cast<AtomicNode*>(pieceFirst), static_cast<AtomicNode*>(pieceLast));
        });
        return;
    }
    Spread(first, last, count, [this](Slot& slot, AtomicLink* pieceFirst, AtomicLink* pieceLast) { PushOwnedPiece(slot, pieceFirst, pieceLast); });
}

__attribute__((noinline)) void JobWorkerQueues::PushOwnedPiece(Slot& slot, AtomicLink* first, AtomicLink* last)
{
    if (slot.ownerSpilled)
    {
        if (!slot.pending->IsQuiet())
        {
            slot.pending->EnqueueAll(static_cast<AtomicNode*>(first), static_cast<AtomicNode*>(last));
            return;
        }
        slot.ownerSpilled = false;
    }
    // A node's link is read before it is pushed: its taker may relink it at once.
    for (AtomicLink* node = first;;)
    {
        AtomicLink* next = node == last ? nullptr : node->Next();
        if (!PushOwned(slot, node))
        {
            slot.ownerSpilled = true;
            slot.pending->EnqueueAll(static_cast<AtomicNode*>(node), static_cast<AtomicNode*>(last));
            return;
        }
        if (next == nullptr)
            return;
        node = next;
    }
}

bool JobWorkerQueues::PushOwned(Slot& slot, AtomicLink* node)
{
    SingleProducerRing& ring = *slot.ownerPending;
    if (m_IsStale != nullptr && --slot.ownerPushesBeforeLook == 0)
    {
        uint64_t backlog = ring.RefreshBacklog();
        if (backlog >= kStaleLookBacklog && ReleaseStale(slot))
            backlog = ring.RefreshBacklog();
        const uint64_t room = backlog < kStaleLookBacklog ? kStaleLookBacklog - backlog : 0;
        slot.ownerPushesBeforeLook = static_cast<uint32_t>(room > kStaleLookBacklog / 4 ? room : kStaleLookBacklog / 4);
    }
    if (ring.Push(node))
        return true;
    return m_IsStale != nullptr && ReleaseStale(slot) && ring.Push(node);
}

bool JobWorkerQueues::ReleaseStale(Slot& slot)
{
    // Runs of stale nodes are claimed a batch at a time: one locked instruction for all.
    void* nodes[kStaleClaimBatch];
    bool released = false;
    while (const uint32_t count = slot.ownerPending->PopIf(m_IsStale, nodes, kStaleClaimBatch))
    {
        for (uint32_t i = 0; i < count; ++i)
            m_ReleaseStale(static_cast<AtomicNode*>(nodes[i]));
        released = true;
    }
    return released;
}

AtomicLink* JobWorkerQueues::PopReady()
{
    int slot = TakeSlot();
    for (int i = 0; i < m_SlotCount; ++i)
    {
        // A look first: popping an empty stack costs nothing, but a stack's word is best read
        // without taking its line from the thread that works there.
        AtomicStack& ready = m_Slots[slot].ready;
        AtomicLink* link = ready.IsEmpty() ? nullptr : ready.Pop();
        if (link == nullptr)
            link = static_cast<AtomicLink*>(m_Slots[slot].ownerReady->Pop());
        if (link != nullptr)
        {
            if (t_BoundQueues != this)
            {
                t_TakeQueues = this;
                t_TakeSlot = slot;
            }
            return link;
        }
        slot = slot + 1 < m_SlotCount ? slot + 1 : 0;
    }
    return nullptr;
}

AtomicNode* JobWorkerQueues::DequeuePending()
{
    int slot = TakeSlot();
    for (int i = 0; i < m_SlotCount; ++i)
    {
        if (void* node = m_Slots[slot].ownerPending->Pop())
            return static_cast<AtomicNode*>(node);
        if (AtomicNode* node = m_Slots[slot].pending->Dequeue())
            return node;
        slot = slot + 1 < m_SlotCount ? slot + 1 : 0;
    }
    return nullptr;
}

bool JobWorkerQueues::IsQuiet() const
{
    for (int i = 0; i < m_SlotCount; ++i)
    {
        if (!m_Slots[i].ready.IsEmpty() || !m_Slots[i].ownerReady->IsEmpty() || !m_Slots[i].ownerPending->IsEmpty() || !m_Slots[i].pending->IsQuiet())
            return false;
    }
    return true;
}

bool JobWorkerQueues::IsEmptyOfLiveWork()
{
    if (m_IsStale != nullptr)
    {
        for (int i = 0; i < m_SlotCount; ++i)
        {
            if (!m_Slots[i].ownerPending->IsEmpty())
                ReleaseStale(m_Slots[i]);
        }
    }
    return IsEmpty();
}

bool JobWorkerQueues::IsEmpty() const
{
    for (int i = 0; i < m_SlotCount; ++i)
    {
        if (!m_Slots[i].ready.IsEmpty() || !m_Slots[i].ownerReady->IsEmpty() || !m_Slots[i].ownerPending->IsEmpty() || !m_Slots[i].pending->IsEmpty())
            return false;
    }
    return true;
}
