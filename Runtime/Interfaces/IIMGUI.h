#pragma once
// IIMGUI: what the engine asks of the immediate-mode GUI module through its interface slot
// (GetIIMGUI; null when the module is left out). Behaviour scripts with an OnGUI method link
// themselves into the module's list and run their OnGUI calls through it. Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class ControlIDList;
class MonoBehaviour;

class IIMGUI
{
public:
    virtual ~IIMGUI() {}
    // One OnGUI call of the behaviour (by instance ID) on a display: true when the event ended
    // as Used. layoutType 0 skips the layout pass, 1 runs it.
    virtual bool DoOnGUI(int displayIndex, ControlIDList& list, int layoutType, int skinMode, ScriptingMethodPtr method, int32_t instanceID) = 0;
    // Links the behaviour's node at the tail of the module's list (unlinked first when linked).
    virtual void LinkBehaviour(ListNode<MonoBehaviour>& node) = 0;
    // The script class TrelmEngine.GUIStyle, null without the GUI's script image.
    virtual ScriptingClassPtr GetGUIStyleClass() = 0;
    // Bit n asks for OnGUI calls on display n: the GUI target attribute of the class's OnGUI,
    // 1 for a null class, a missing attribute or a failing query.
    virtual uint32_t GetDisplayMask(ScriptingClassPtr klass) = 0;
    // A behaviour's identifier list, made on its first OnGUI call, with the function that frees
    // it (module code, so it stays callable after the module unloads).
    struct ControlIDListHandle
    {
        ControlIDList* list;
        void (*destroy)(ControlIDList* list);
    };
    virtual ControlIDListHandle CreateControlIDList() = 0;
    // A display's GUI, after its cameras and overlays: the Repaint event to its behaviours.
    virtual void RepaintDisplay(int displayIndex) = 0;
};
