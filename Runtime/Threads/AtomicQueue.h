#pragma once
// An intrusive lock-free first-in-first-out queue of AtomicNode, with a dummy node: producers
// only touch the tail and consumers only the head, each on its own cache line, so they do not
// contend. Any number of producers and consumers at once.
//
// Dequeue hands back a different node than was enqueued: the old dummy, carrying the dequeued
// element's three data words, while the element's own node becomes the new dummy. Keep the
// payload in the data words; never expect the enqueued node back. The head is a
// {pointer, version} word bumped by every dequeue (ABA protection on x86-64).
// A dequeuer may still read a node that left the queue a moment ago: nodes that went through a
// queue stay allocated (pooled) until no thread can use the queue any more.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/AtomicTaggedPointer.h"

#include <atomic>

struct AtomicNode;

class alignas(64) AtomicQueue
{
public:
    // A 128-byte block and a first dummy node, both under label.
    static AtomicQueue* Create(MemLabelId label);
    // The queue must be empty (drain it first). Frees the dummy under the queue's label and the
    // queue under label.
    static void Destroy(AtomicQueue* queue, MemLabelId label);
    // For a queue built around a pooled node: frees only the queue and hands back its dummy,
    // which may be any node that went through the queue, for the caller's pool.
    static AtomicNode* DestroyKeepingDummy(AtomicQueue* queue, MemLabelId label);

    explicit AtomicQueue(AtomicNode* dummy, MemLabelId label);

    bool IsEmpty() const;
    // Empty, and no enqueue between claiming the tail and linking its nodes. An enqueue's claim
    // is a sequentially consistent exchange: a thread that publishes a flag and then looks here
    // (after a full fence) cannot miss an enqueue whose thread then looks at that flag.
    bool IsQuiet() const;
    void Enqueue(AtomicNode* node);
    // A chain first .. last linked through next, enqueued in one step.
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    // Null when empty.
    AtomicNode* Dequeue();

private:
    AtomicTaggedPointer m_Head;
    MemLabelId m_Label;
    alignas(64) std::atomic<AtomicNode*> m_Tail;
};

static_assert(sizeof(AtomicQueue) == 128, "a queue owns two cache lines: head and tail");
