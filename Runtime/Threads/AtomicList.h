#pragma once
// One double-width word {chain head, uint64 tag}: the job groups' list word. Additions succeed
// only while the tag still has the value the adder expects, which is how a chain is refused by
// a group that completed meanwhile. Any thread.

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicTaggedPointer.h"

#include <cstdint>

// The operations are inline: they sit on every job's path, and a call apiece cost the job
// queue more instructions than the locked operations themselves.

class alignas(16) AtomicList
{
public:
    void Init() { m_Word.Store({nullptr, 0}); }

    uint64_t LoadTag() const { return m_Word.LoadTag(); }
    AtomicLink* LoadHead() const { return static_cast<AtomicLink*>(m_Word.LoadPointer()); }
    // A consistent {head, tag} pair (acquire).
    AtomicLink* Load(uint64_t& tag) const
    {
        const TaggedPointer word = m_Word.Load();
        tag = word.tag;
        return static_cast<AtomicLink*>(word.pointer);
    }

    // Puts the chain first .. last in front of the list while the tag equals expectedTag;
    // false, with the list unchanged, as soon as the tag differs.
    bool Add(AtomicLink* first, AtomicLink* last, uint64_t expectedTag)
    {
        TaggedPointer word = {m_Word.LoadPointer(), m_Word.LoadTag()};
        while (word.tag == expectedTag)
        {
            last->SetNext(static_cast<AtomicLink*>(word.pointer));
            if (m_Word.CompareExchange(word, {first, expectedTag}))
                return true;
        }
        return false;
    }
    // Replaces the word by {null, newTag}; returns the old head.
    AtomicLink* Exchange(uint64_t newTag) { return static_cast<AtomicLink*>(m_Word.Exchange({nullptr, newTag}).pointer); }
    void Set(AtomicLink* head, uint64_t tag) { m_Word.Store({head, tag}); }
    // Set, for a word only the calling thread changes until it hands the list on (a record
    // being filled before it is published): no locked operation.
    void SetUnshared(AtomicLink* head, uint64_t tag) { m_Word.StoreUnshared({head, tag}); }
    // When the word is {head, tag}: replaces it by {null, tag + 1} and returns head; else null.
    AtomicLink* CompareClearAndBump(AtomicLink* head, uint64_t tag)
    {
        TaggedPointer expected = {head, tag};
        return m_Word.CompareExchange(expected, {nullptr, tag + 1}) ? head : nullptr;
    }
    // When the word is {head, tag}: replaces it by {newHead, tag + 1} and returns true.
    // CompareClearAndBump and an Add in one step, for a chain that starts the new list.
    bool CompareReplaceAndBump(AtomicLink* head, uint64_t tag, AtomicLink* newHead)
    {
        TaggedPointer expected = {head, tag};
        return m_Word.CompareExchange(expected, {newHead, tag + 1});
    }

private:
    AtomicTaggedPointer m_Word;
};
