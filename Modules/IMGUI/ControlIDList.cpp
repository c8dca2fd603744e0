/*
 * Clears a caller's tab bookkeeping at the start of a pass and later reads that bookkeeping across
 * an event's lists, treated as a ring, to pick where the keyboard focus goes next.
 */
#include "Modules/IMGUI/ControlIDList.h"

#include "Runtime/Allocator/MemoryLabels.h"

ControlIDList::ControlIDList()
    : m_Entries(kMemEditorGui)
{
    BeginPass();
}

void ControlIDList::BeginPass()
{
    m_TabState = kBeforeKeyboardControl;
    m_FirstFocusable = m_LastFocusable = m_BeforeKeyboard = m_AfterKeyboard = -1;
    m_HasKeyboardControl = false;
    m_Cursor = 0;
}

int32_t ChooseTabKeyboardControl(ControlIDList* const* lists, size_t count, int direction)
{
    if (count == 0)
        return 0;
    size_t holder = count;
    for (size_t i = 0; i < count; ++i)
        if (lists[i]->m_HasKeyboardControl)
        {
            holder = i;
            break;
        }
    size_t start;
    if (direction > 0)
    {
        if (holder < count && lists[holder]->m_AfterKeyboard != -1)
            return lists[holder]->m_AfterKeyboard;
        start = holder < count ? (holder + 1) % count : 0;
    }
    else
    {
        if (holder < count && lists[holder]->m_BeforeKeyboard != -1)
            return lists[holder]->m_BeforeKeyboard;
        // Adding count before subtracting keeps the unsigned index from wrapping: with 3 lists and
        // holder 0, start is 2.
        start = holder < count ? (holder + count - 1) % count : count - 1;
    }
    // The holder's own list comes up last, so focus can wrap round inside it when no other list
    // has a focusable control.
    for (size_t step = 0; step < count; ++step)
    {
        const size_t i = direction > 0 ? (start + step) % count : (start + count - step) % count;
        const int32_t candidate = direction > 0 ? lists[i]->m_FirstFocusable : lists[i]->m_LastFocusable;
        if (candidate != -1)
            return candidate;
    }
    return 0;
}
