/*
 * Changes a list's head and tag together as one word, so an operation that expects an old tag
 * fails instead of touching a newer list.
 */
#include "Runtime/Threads/AtomicList.h"

#include "Runtime/Threads/AtomicNode.h"

AtomicLink* AtomicList::Load(uint64_t& tag) const
{
    const TaggedPointer word = m_Word.Load();
    tag = word.tag;
    return static_cast<AtomicLink*>(word.pointer);
}

bool AtomicList::Add(AtomicLink* first, AtomicLink* last, uint64_t expectedTag)
{
    // The halves are loaded separately and may not belong together; the exchange compares both, so
    // a mixed pair cannot succeed.
    TaggedPointer word = {m_Word.LoadPointer(), m_Word.LoadTag()};
    while (word.tag == expectedTag)
    {
        last->SetNext(static_cast<AtomicLink*>(word.pointer));
        if (m_Word.CompareExchange(word, {first, expectedTag}))
            return true;
    }
    return false;
}

AtomicLink* AtomicList::Exchange(uint64_t newTag)
{
    return static_cast<AtomicLink*>(m_Word.Exchange({nullptr, newTag}).pointer);
}

AtomicLink* AtomicList::CompareClearAndBump(AtomicLink* head, uint64_t tag)
{
    TaggedPointer expected = {head, tag};
    return m_Word.CompareExchange(expected, {nullptr, tag + 1}) ? head : nullptr;
}

bool AtomicList::CompareReplaceAndBump(AtomicLink* head, uint64_t tag, AtomicLink* newHead)
{
    // With tag 10, success leaves newHead and 11, so a later Add expecting 10 is refused.
    TaggedPointer expected = {head, tag};
    return m_Word.CompareExchange(expected, {newHead, tag + 1});
}
