#include "Runtime/Threads/AtomicStack.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicNode.h"

AtomicStack* AtomicStack::Create()
{
    return TRELM_NEW(AtomicStack, kMemThread)();
}

void AtomicStack::Destroy(AtomicStack* stack)
{
    TRELM_DELETE(stack, kMemThread);
}

void AtomicStack::Push(AtomicLink* node)
{
    PushAll(node, node);
}

void AtomicStack::PushAll(AtomicLink* first, AtomicLink* last)
{
    TaggedPointer top = {m_Top.LoadPointer(), m_Top.LoadTag()};
    do
    {
        last->SetNext(static_cast<AtomicLink*>(top.pointer));
    } while (!m_Top.CompareExchange(top, {first, top.tag}));
}

AtomicLink* AtomicStack::Pop()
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

AtomicLink* AtomicStack::PopAll()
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
