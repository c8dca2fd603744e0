/*
 * Holds pending GUI events in one deque and their sequence numbers in a second one that runs
 * parallel to it. QueueEvent filters by type and appends to both, and whatever removes an event
 * removes its number too, so index i means the same event in each.
 */
#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>

namespace
{
    RuntimeStatic<GUIEventManager> s_GUIEventManager(kMemManager, "Managers", "GUIEventManager");

    bool IsQueuedType(int64_t type)
    {
        switch (type)
        {
            case 9: case 10: case 11: case 15: case 16: case 20: case 21:
                return false;
            default:
                return true;
        }
    }
}

GUIEventManager& GetGUIEventManager()
{
    return *s_GUIEventManager;
}

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (!IsQueuedType(event.m_Type))
        return;
    m_Events.push_back(event);
    m_Sequences.push_back(m_NextSequence++);
}

bool GUIEventManager::PopEvent(InputEvent& event)
{
    if (m_Events.empty())
        return false;
    // Assign duplicates the command name, so it has to run before pop_front destroys the front
    // event.
    event.Assign(m_Events.front());
    m_Events.pop_front();
    m_Sequences.pop_front();
    return true;
}

void GUIEventManager::Clear()
{
    // m_NextSequence is left alone, so a number held from before a clear cannot match a later
    // event.
    m_Events.clear();
    m_Sequences.clear();
}

void GUIEventManager::EraseEvent(size_t index)
{
    m_Events.erase(m_Events.begin() + std::ptrdiff_t(index));
    m_Sequences.erase(m_Sequences.begin() + std::ptrdiff_t(index));
}

size_t GUIEventManager::FindFirstFrom(uint64_t sequence) const
{
    // Removal keeps the numbers ascending, which the binary search needs. With 4, 6, 7 queued, 5
    // gives index 1, and FindSequence(5) then gives -1 because 6 is there.
    return size_t(std::lower_bound(m_Sequences.begin(), m_Sequences.end(), sequence) - m_Sequences.begin());
}

int GUIEventManager::FindSequence(uint64_t sequence) const
{
    const size_t index = FindFirstFrom(sequence);
    return index < m_Sequences.size() && m_Sequences[index] == sequence ? int(index) : -1;
}

int GUIEventManager::FindEvent(int64_t type) const
{
    for (size_t i = 0; i < m_Events.size(); ++i)
        if (m_Events[i].m_Type == type)
            return int(i);
    return -1;
}

const InputEvent* GUIEventManager::FindLastForDisplay(int displayIndex) const
{
    // The test decrements after comparing, so the unsigned index stops at 0 without wrapping.
    for (size_t i = m_Events.size(); i-- > 0;)
        if (m_Events[i].m_DisplayIndex == displayIndex)
            return &m_Events[i];
    return nullptr;
}
