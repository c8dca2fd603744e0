#pragma once
// ControlIDList: the control identifiers one OnGUI caller (a behaviour or a window) handed out,
// kept from event to event so that a control whose sequence of hints is unchanged keeps its
// identifier, with the tab bookkeeping of the current pass. Main thread.

#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct ControlIDEntry
{
    int32_t hint;
    int32_t identifier;
    bool focusable;
    Rectf rect; // (-1, -1, -1, -1) until one is stored
};

class ControlIDList
{
public:
    enum TabState
    {
        kBeforeKeyboardControl = 1,
        kKeyboardControlSeen = 2,
        kTabDone = 3
    };

    ControlIDList();

    // Start of a pass: tab fields cleared (-1 = none), cursor at the first entry; entries stay.
    void BeginPass();

    int32_t m_TabState;
    int32_t m_FirstFocusable;
    int32_t m_LastFocusable;
    int32_t m_BeforeKeyboard;
    int32_t m_AfterKeyboard;
    bool m_HasKeyboardControl;
    dynamic_array<ControlIDEntry> m_Entries;
    int32_t m_Cursor;
};

// Tab (direction +1) or Shift+Tab (-1) over the lists of one event, in order: the control that
// gets the keyboard focus, 0 when no list holds a focusable control.
int32_t ChooseTabKeyboardControl(ControlIDList* const* lists, size_t count, int direction);
