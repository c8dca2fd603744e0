#pragma once
// An intrusive lock-free stack (last in, first out) of AtomicLink records. Any number of
// threads push and pop at once. The top is a {pointer, version} word: every pop bumps the
// version, so a node popped and pushed back between another popper's read and its
// compare-and-swap makes that compare-and-swap fail (ABA). Nodes belong to the caller.

#include "Runtime/Threads/AtomicTaggedPointer.h"

struct AtomicLink;

class alignas(64) AtomicStack
{
public:
    // A stack alone on one 64-byte line, label "Thread".
    static AtomicStack* Create();
    static void Destroy(AtomicStack* stack);

    void Push(AtomicLink* node);
    // A chain first .. last linked through next; it lands on top in that order.
    void PushAll(AtomicLink* first, AtomicLink* last);
    // Null when empty.
    AtomicLink* Pop();
    // The whole chain, last pushed first; null when empty.
    AtomicLink* PopAll();

    bool IsEmpty() const { return m_Top.LoadPointer() == nullptr; }

private:
    AtomicTaggedPointer m_Top;
};

static_assert(sizeof(AtomicStack) == 64, "a stack owns its cache line");
