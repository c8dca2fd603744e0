#pragma once
// GUIManager: the process's behaviours with an OnGUI method and the dispatch of GUI events to
// them. Once per frame the queued input events go to the behaviours front to back (stopping at
// the one that uses an event); once per display and frame a Repaint goes to them back to front.
// Before each pass a Layout pass lets every behaviour declare its depth. Main thread.

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/LinkedList.h"

class MonoBehaviour;

class GUIManager
{
public:
    GUIManager();

    // Links the node at the tail (unlinked first when linked).
    void AddBehaviour(ListNode<MonoBehaviour>& node);
    bool HasBehaviours() const { return !m_Behaviours.empty(); }

    // The queued events of the GUI event queue, oldest first; used ones leave the queue.
    void ProcessQueuedEvents();
    // The display's Repaint, from its last queued event.
    void RepaintDisplay(int displayIndex);
    // One event through Layout and the input (isInput) or repaint pass; the event's final type
    // is written back.
    void DoGUIEvent(InputEvent& event, bool isInput);

    bool GetMouseUsed() const { return m_MouseUsed; }
    // The real time of the display's last MouseDown, MouseUp or KeyDown (0 before any).
    float GetLastInputTime(int displayIndex) const;

private:
    List<MonoBehaviour> m_Behaviours;
    bool m_MouseUsed;
    float m_LastInputTimes[8];
    InputEvent m_LastEvents[8];
};

// Null outside the module's life.
GUIManager* GetGUIManagerPtr();
void CreateGUIManager();
void DestroyGUIManager();
