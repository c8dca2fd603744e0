#pragma once
// An intrusive lock-free stack (last in, first out) of AtomicLink records. Any number of
// threads push and pop at once. The top is a {pointer, version} word: every pop bumps the
// version, so a node popped and pushed back between another popper's read and its
// compare-and-swap makes that compare-and-swap fail (ABA). Nodes belong to the caller.

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicTaggedPointer.h"

class alignas(64) AtomicStack
{
public:
    // A stack alone on one 64-byte line, label "Thread".
    static AtomicStack* Create();
    static void Destroy(AtomicStack* stack);

    // Inline: the job queue pushes and pops on every job's path.
    void Push(AtomicLink* node) { PushAll(node, node); }
    // A chain first .. last linked through next; it lands on top in that order.
    void PushAll(AtomicLink* first, AtomicLink* last)
    {
        TaggedPointer top = {m_Top.LoadPointer(), m_Top.LoadTag()};
        do
        {
            last->SetNext(static_cast<AtomicLink*>(top.pointer));
        } while (!m_Top.CompareExchange(top, {first, top.tag}));
    }
    // Null when empty.
    AtomicLink* Pop()
    {
        // Tag before pointer: a torn pair is never newer than the word, so it only fails the swap.
        TaggedPointer top;
        top.tag = m_Top.LoadTag();
        top.pointer = m_Top.LoadPointer();
        for (;;)
        {
            AtomicLink* node = static_cast<AtomicLink*>(top.pointer);
            if (node == nullptr)
                return nullptr;
            if (m_Top.CompareExchange(top, {node->Next(), top.tag + 1}))
                return node;
        }
    }
    // The whole chain, last pushed first; null when empty.
    AtomicLink* PopAll()
    {
        TaggedPointer top = {m_Top.LoadPointer(), m_Top.LoadTag()};
        for (;;)
        {
            if (top.pointer == nullptr)
                return nullptr;
            if (m_Top.CompareExchange(top, {nullptr, top.tag + 1}))
                return static_cast<AtomicLink*>(top.pointer);
        }
    }

    bool IsEmpty() const { return m_Top.LoadPointer() == nullptr; }

private:
    AtomicTaggedPointer m_Top;
};

static_assert(sizeof(AtomicStack) == 64, "a stack owns its cache line");
