/*
 * Keeps two-way links in step: each side records where the other one holds it, so either can
 * unlink without a search. Attaching appends at the end, and removal goes through RemoveAt or the
 * popping loop in Clear. SendMessageToAll walks from the back while receivers edit the list,
 * relying on walk marks and the object registry instead of a copy of the entries.
 */
#include "Runtime/BaseClasses/DependentsList.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Object.h"

#include <algorithm>

DependentsList::DependentsList(Object* owner)
    : m_Owner(owner)
    , m_Entries(kMemBaseObject)
{
}

void DependentsList::Append(void* other, int32_t index)
{
    m_Entries.push_back(Entry{other, index, 0});
}

// Order is not kept: with four entries, removing position 1 moves entry 3 into it and rewrites the
// index held by that entry's other side from 3 to 1. Only this side is erased; the caller deals
// with the partner. The list must not be empty, as size() - 1 would wrap.
void DependentsList::RemoveAt(size_t position)
{
    const size_t last = m_Entries.size() - 1;
    if (position != last)
    {
        const Entry moved = m_Entries[last];
        m_Entries[position] = moved;
        if (moved.index < 0)
            static_cast<DependentLink*>(moved.other)->m_Index = int32_t(position);
        else
            static_cast<DependentsList*>(moved.other)->m_Entries[size_t(moved.index)].index = int32_t(position);
    }
    m_Entries.pop_back();
}

void DependentLink::Detach()
{
    if (m_List == nullptr)
        return;
    m_List->RemoveAt(size_t(m_Index));
    m_List = nullptr;
    m_Index = -1;
}

void DependentsList::AttachLink(DependentLink& link)
{
    // Must come first: a link already in this list shrinks it here, so the new index is read only
    // afterwards. With three entries and the link at 0, it comes back at 2.
    link.Detach();
    link.m_List = this;
    link.m_Index = int32_t(m_Entries.size());
    Append(&link, -1);
}

void DependentsList::AddMutual(DependentsList& a, DependentsList& b)
{
    // A list does not depend on itself; its two entries would point at each other.
    if (&a == &b)
        return;
    // Both positions are the sizes before either append: with 2 entries in a and 5 in b, a[2]
    // stores 5 and b[5] stores 2.
    const int32_t positionInA = int32_t(a.m_Entries.size());
    a.Append(&b, int32_t(b.m_Entries.size()));
    b.Append(&a, positionInA);
}

void DependentsList::Clear()
{
    while (!m_Entries.empty())
    {
        // Copied, since the pop ends the element's life before its other side is unlinked.
        const Entry entry = m_Entries.back();
        m_Entries.pop_back();
        if (entry.index < 0)
        {
            DependentLink* link = static_cast<DependentLink*>(entry.other);
            link->m_List = nullptr;
            link->m_Index = -1;
        }
        else
        {
            static_cast<DependentsList*>(entry.other)->RemoveAt(size_t(entry.index));
        }
    }
    m_Entries.clear_dealloc();
}

void DependentsList::SendMessageToAll(const MessageIdentifier& message, void* data)
{
    // 0 is the mark Append gives fresh entries, so the counter skips it on wrap-around.
    if (++m_WalkCounter == 0)
        m_WalkCounter = 1;
    const uint32_t walk = m_WalkCounter;
    // The owner and this list may go away inside a receiver: check it through the registry.
    Object* const owner = m_Owner;
    const int32_t ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    // An owner in its clean-up is already out of the registry, and its list lives until its
    // destructor: every receiver still hears it.
    const bool ownerRegistered = ownerID != 0 && Object::IDToPointer(ownerID) == owner;
    MessageHandler& handler = GetMessageHandler();

    for (size_t position = m_Entries.size();;)
    {
        // Receivers may have removed entries: never past the current last one.
        position = std::min(position, m_Entries.size());
        if (position == 0)
            break;
        --position;
        Entry& entry = m_Entries[position];
        if (entry.walk == walk)
            continue;
        // Marked before the call, because the mark travels with the entry: if the receiver at 1
        // removes entry 0 of four, entry 3 drops into 0 and is skipped there as already called.
        entry.walk = walk;
        Object* receiver = entry.index < 0 ? static_cast<DependentLink*>(entry.other)->m_Owner
                                           : static_cast<DependentsList*>(entry.other)->m_Owner;
        if (receiver == nullptr)
            continue;
        const uint32_t typeIndex = receiver->GetRuntimeTypeIndex();
        if (!handler.HasMessageCallback(typeIndex, message.messageID))
            continue;
        handler.HandleMessage(receiver, typeIndex, message.messageID, data);
        // Once the owner is gone this list may be too, so return without touching a member.
        if (ownerRegistered && Object::IDToPointer(ownerID) != owner)
            return;
    }
}

bool DependentsList::CheckInvariant() const
{
    for (size_t position = 0; position < m_Entries.size(); ++position)
    {
        const Entry& entry = m_Entries[position];
        if (entry.index < 0)
        {
            const DependentLink* link = static_cast<const DependentLink*>(entry.other);
            if (link->m_List != this || link->m_Index != int32_t(position))
                return false;
            continue;
        }
        const DependentsList* other = static_cast<const DependentsList*>(entry.other);
        if (size_t(entry.index) >= other->m_Entries.size())
            return false;
        const Entry& back = other->m_Entries[size_t(entry.index)];
        if (back.other != this || back.index != int32_t(position))
            return false;
    }
    return true;
}
