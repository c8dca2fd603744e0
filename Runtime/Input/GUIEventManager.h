#pragma once
// GUIEventManager: the process-wide first-in first-out queue of pending immediate-mode GUI
// events (runtime static "GUIEventManager", area "Managers"). The input manager queues mouse
// events from touches; the script API pops them; the frame's end clears what is left.
// Main thread only.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Input/InputEvent.h"

#include <cstddef>
#include <deque>

class GUIEventManager
{
public:
    // Appends a copy (command name duplicated) unless the type is one the GUI never takes from
    // the queue: 9, 10, 11, 15, 16, 20, 21.
    void QueueEvent(const InputEvent& event);
    // False when empty; otherwise assigns the oldest event to event and removes it.
    bool PopEvent(InputEvent& event);
    // Destroys every queued event.
    void Clear();

    size_t GetEventCount() const { return m_Events.size(); }
    // index < GetEventCount(); 0 is the oldest.
    const InputEvent& GetEvent(size_t index) const { return m_Events[index]; }
    // Removes the event at index (< GetEventCount()).
    void EraseEvent(size_t index);
    // Index of the oldest event of that type, -1 when none.
    int FindEvent(int64_t type) const;
    // The newest queued event of that display, or null.
    const InputEvent* FindLastForDisplay(int displayIndex) const;

    // The global event queue's names for the operations above.
    void Push(const InputEvent& event) { QueueEvent(event); }
    bool PopFront(InputEvent& event) { return PopEvent(event); }
    size_t Count() const { return GetEventCount(); }
    const InputEvent& At(size_t index) const { return GetEvent(index); }
    void RemoveAt(size_t index) { EraseEvent(index); }

    // Each event gets the next sequence number as it is queued, so that a reader can follow
    // events while others are taken out: the number of the event at index, the index of the
    // oldest event numbered sequence or later (GetEventCount() when none), the index of the
    // event with that number (-1 when it left the queue).
    uint64_t GetSequence(size_t index) const { return m_Sequences[index]; }
    size_t FindFirstFrom(uint64_t sequence) const;
    int FindSequence(uint64_t sequence) const;

private:
    std::deque<InputEvent, stl_allocator<InputEvent, kMemManagerId>> m_Events;
    std::deque<uint64_t, stl_allocator<uint64_t, kMemManagerId>> m_Sequences;
    uint64_t m_NextSequence = 0;
};

GUIEventManager& GetGUIEventManager();
