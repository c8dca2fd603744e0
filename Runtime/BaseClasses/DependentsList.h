#pragma once
// Two-way links from an engine object to the objects that use it, so it can notify or detach
// all of them when it changes or goes away. A user that depends on one object holds a
// DependentLink; a user that may depend on many holds a DependentsList of its own and is
// linked list to list (AddMutual). Either side finds its entry on the other in constant time:
// removal swaps the last entry in and repairs that entry's back reference.
//
// Both kinds detach themselves when destroyed, so a user that goes away is never called. Main
// thread.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class DependentsList;
class MessageIdentifier;
class Object;

class DependentLink
{
public:
    explicit DependentLink(Object* owner) : m_Owner(owner) {}
    ~DependentLink() { Detach(); }
    DependentLink(const DependentLink&) = delete;
    DependentLink& operator=(const DependentLink&) = delete;

    void Detach();
    bool IsAttached() const { return m_List != nullptr; }
    DependentsList* GetList() const { return m_List; }
    Object* GetOwner() const { return m_Owner; }

private:
    friend class DependentsList;
    Object* m_Owner;
    DependentsList* m_List = nullptr;
    int32_t m_Index = -1;
};

class DependentsList
{
public:
    explicit DependentsList(Object* owner);
    ~DependentsList() { Clear(); }
    DependentsList(const DependentsList&) = delete;
    DependentsList& operator=(const DependentsList&) = delete;

    // Moves the link here from any list it is attached to.
    void AttachLink(DependentLink& link);
    // Links the two lists both ways.
    static void AddMutual(DependentsList& a, DependentsList& b);
    // Detaches every link and unlinks every other list.
    void Clear();
    void Reserve(size_t count) { m_Entries.reserve(count); }

    // Sends the message to the owner of every entry's other side whose class handles it, from
    // the last entry to the first. Receivers may detach, attach or clear: an entry is called at
    // most once per walk, and the walk ends when this list's owner is destroyed (an owner sending
    // from its own clean-up reaches every receiver).
    void SendMessageToAll(const MessageIdentifier& message, void* data);

    size_t GetCount() const { return m_Entries.size(); }
    Object* GetOwner() const { return m_Owner; }
    // Whether every entry and its other side agree (for tests and debug checks).
    bool CheckInvariant() const;

private:
    friend class DependentLink;

    // index -1: other is a DependentLink; else other is a DependentsList whose entry index
    // points back here. walk marks the entries a SendMessageToAll has reached (16 bytes still).
    struct Entry
    {
        void* other;
        int32_t index;
        uint32_t walk;
    };
    static_assert(sizeof(Entry) == 16, "entries are 16 bytes");

    void Append(void* other, int32_t index);
    void RemoveAt(size_t position);

    Object* m_Owner;
    dynamic_array<Entry> m_Entries;
    uint32_t m_WalkCounter = 0;
};
