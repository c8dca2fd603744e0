/*
 * Takes GUI events from the queue, or makes a Repaint from a display's last event, and runs them
 * through the behaviours. Both ways meet in DoGUIEvent, which makes the display's GUI state
 * current, collects each behaviour's depth in a Layout pass, sorts by it, and then goes through
 * the list forwards for input or backwards for a Repaint. The final event type is written back,
 * which is how the queue learns that an event was used. m_MouseUsed carries the answer for the
 * mouse from one event to the next.
 */
#include "Modules/IMGUI/GUIManager.h"

#include "Modules/IMGUI/ControlIDList.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Modules/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"

#include <algorithm>
#include <vector>

namespace GUIManagerInternal
{
    GUIManager* s_Manager = nullptr;
    constexpr uint16_t kGUIProfilerCategory = 4;
    const ProfilerMarker s_RepaintMarker(kGUIProfilerCategory, "GUI.Repaint");
    const ProfilerMarker s_ProcessEventsMarker(kGUIProfilerCategory, "GUI.ProcessEvents");
    constexpr int64_t kMouseDown = 0, kMouseUp = 1, kMouseMove = 2, kKeyDown = 4, kRepaint = 7, kLayout = 8;

    // The pointer is stored with its instance ID so that an entry can be checked against the
    // registry after its behaviour has been destroyed.
    struct GUIObjectEntry
    {
        MonoBehaviour* behaviour;
        int32_t instanceID;
        int32_t depth;
    };

    bool IsAlive(const GUIObjectEntry& entry)
    {
        return Object::IsRegistered(entry.instanceID, entry.behaviour);
    }

    // The entry's OnGUI with layout; false (not used) when the behaviour is gone.
    bool CallEntry(const GUIObjectEntry& entry, int displayIndex)
    {
        // The check comes first, so DoGUI is not reached through a stale pointer.
        return IsAlive(entry) && entry.behaviour->DoGUI(1, 0, displayIndex);
    }

    // Skipped when the core image's mouse events are missing or a placeholder, as the player
    // loop skips their pass: a placeholder would log its NotImplementedException on every use.
    void SetMouseMoved()
    {
        if (GetReadyCoreScriptingMethod(CoreScriptingClassSlot::kSendMouseEvents_SetMouseMoved) != nullptr)
            Invoke_SendMouseEvents_SetMouseMoved(nullptr);
    }

    // Gives the windows a clip frame of their own in the Layout and Repaint passes. The input pass
    // calls EndWindows directly instead.
    void WindowsPass(GUIState& state, bool normalWindows)
    {
        InputEvent& event = state.GetCurrentEvent();
        state.GetClipState().BeginFrame(event);
        GUIWindows::EndWindows(state, normalWindows);
        state.GetClipState().EndFrame(state.GetCurrentEvent());
    }
}

GUIManager::GUIManager()
    : m_MouseUsed(false)
    , m_LastInputTimes{}
{
    // Every display starts with an initialised event, so a Repaint has something to copy before
    // the first input arrives.
    for (int display = 0; display < 8; ++display)
        m_LastEvents[display].Init(display);
}

void GUIManager::AddBehaviour(ListNode<MonoBehaviour>& node)
{
    // Adding a linked behaviour again moves it to the tail instead of linking it twice. List order
    // matters later, as it decides between behaviours of equal depth.
    node.RemoveFromList();
    m_Behaviours.push_back(node);
}

float GUIManager::GetLastInputTime(int displayIndex) const
{
    return displayIndex >= 0 && displayIndex < 8 ? m_LastInputTimes[displayIndex] : 0.0f;
}

void GUIManager::ProcessQueuedEvents()
{
    using namespace GUIManagerInternal;
    ProfilerMarkerScope marker(s_ProcessEventsMarker);
    GUIEventManager& queue = GetGUIEventManager();
    // The last events are recorded before the dispatch, because used events are erased below. A
    // display with nothing queued keeps its earlier event.
    for (int display = 0; display < 8; ++display)
        if (const InputEvent* last = queue.FindLastForDisplay(display))
            m_LastEvents[display] = *last;
    // Script code may take events out of the queue (Event.PopEvent) or queue more while an
    // event is dispatched, so events are followed by their sequence numbers, not by index, and
    // only the used events still queued are removed.
    std::vector<uint64_t> used;
    uint64_t next = 0;
    for (size_t i = queue.FindFirstFrom(next); i < queue.GetEventCount(); i = queue.FindFirstFrom(next))
    {
        const uint64_t sequence = queue.GetSequence(i);
        // With events 5, 6 and 7 queued, next is 6 after the first one. If a script then takes 6
        // out, the search from 6 finds 7, and nothing is skipped or sent twice.
        next = sequence + 1;
        InputEvent copy(queue.GetEvent(i));
        // A mouse move goes to no behaviour and stays queued.
        if (copy.m_Type == kMouseMove)
            continue;
        // The display is checked because it indexes the array. An event with a display outside 0
        // to 7 is still dispatched but records no time.
        if (copy.m_Type == kMouseDown || copy.m_Type == kMouseUp || copy.m_Type == kKeyDown)
            if (TimeManager* time = GetTimeManagerPtr(); time != nullptr && copy.m_DisplayIndex >= 0 && copy.m_DisplayIndex < 8)
                m_LastInputTimes[copy.m_DisplayIndex] = static_cast<float>(time->GetRealtimeSinceStartup());
        DoGUIEvent(copy, true);
        // DoGUIEvent wrote the final type into the copy, so the copy is what tells whether the
        // event was used.
        if (copy.m_Type == kEventUsed)
            used.push_back(sequence);
    }
    // The index is looked up for each sequence, since every erase shifts the later events and a
    // script may already have removed this one.
    for (uint64_t sequence : used)
        if (const int index = queue.FindSequence(sequence); index >= 0)
            queue.EraseEvent(size_t(index));
}

void GUIManager::RepaintDisplay(int displayIndex)
{
    if (displayIndex < 0 || displayIndex >= 8)
        return;
    ProfilerMarkerScope marker(GUIManagerInternal::s_RepaintMarker);
    // Cleared before any behaviour draws, so afterwards the flag reflects only what this Repaint
    // set.
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    // The copy keeps the mouse position and modifiers of the last event, and the stored event
    // stays unchanged for the next Repaint.
    InputEvent event(m_LastEvents[displayIndex]);
    event.m_Type = GUIManagerInternal::kRepaint;
    event.m_DisplayIndex = displayIndex;
    DoGUIEvent(event, false);
}

void GUIManager::DoGUIEvent(InputEvent& event, bool isInput)
{
    using namespace GUIManagerInternal;
    // A display outside 0 to 7 falls back to display 0.
    const int display = event.m_DisplayIndex >= 0 && event.m_DisplayIndex < 8 ? event.m_DisplayIndex : 0;
    GUIState& state = GetGUIState(display);
    state.m_PixelsPerPoint = 1.0f;
    Invoke_Event_Internal_MakeMasterEventCurrent(display, nullptr);
    state.GetCurrentEvent().Assign(event);
    PushGUIDisplay(display);

    if (m_Behaviours.empty())
        m_MouseUsed = false;
    else
    {
        InputEvent& current = state.GetCurrentEvent();
        // A locked cursor points nowhere on the GUI.
        if (GetScreenManager().GetCursorLockState() == ScreenManager::CursorLockMode::kLocked)
        {
            // Only the state's event is moved away. The caller's event keeps its position, as just
            // the type is written back.
            current.m_MousePosition[0] = -10000.0f;
            current.m_MousePosition[1] = -10000.0f;
        }
        // Saved because the Layout pass overwrites the type and must put it back.
        const int64_t type = current.m_Type;
        int tabDirection = 0;
        if (type == kKeyDown && (current.m_Character == 9 || current.m_Character == 25))
            tabDirection = (current.m_Modifiers & 1) != 0 ? -1 : 1;

        // Behaviours may enable, disable or destroy others from their OnGUI: walk a snapshot and
        // check each through the registry.
        std::vector<GUIObjectEntry> snapshot;
        for (ListNode<MonoBehaviour>* node = m_Behaviours.first(); node != m_Behaviours.end(); node = node->GetNext())
            snapshot.push_back(GUIObjectEntry{node->GetOwner(), node->GetOwner()->GetInstanceID(), 0});
        std::vector<GUIObjectEntry> entries;
        bool used = false;
        for (const GUIObjectEntry& entry : snapshot)
        {
            // The mask has one bit per display, so display 2 tests the value 4.
            if (!IsAlive(entry) || (entry.behaviour->GetGUIDisplayMask() & (1u << display)) == 0)
                continue;
            if (entry.behaviour->GetUseGUILayout())
                entries.push_back(entry);
            else if (!used)
                used = entry.behaviour->DoGUI(0, 0, display);
        }
        const bool hasModal = GUIWindows::HasModalWindow(state);

        std::vector<GUIObjectEntry> sorted;
        if (!entries.empty())
        {
            state.GetCurrentEvent().m_Type = kLayout;
            GUIWindows::BeginWindows(state, true, !hasModal);
            for (const GUIObjectEntry& entry : entries)
            {
                if (!IsAlive(entry))
                    continue;
                entry.behaviour->DoGUI(1, 0, display);
                // The depth is read straight after the call, before the next behaviour can set its
                // own.
                sorted.push_back(GUIObjectEntry{entry.behaviour, entry.instanceID, state.m_Depth});
            }
            WindowsPass(state, !hasModal);
            // Depths 0, -5 and 3 become -5, 0 and 3, with the smallest in front. The stable sort
            // keeps list order among equal depths.
            std::stable_sort(sorted.begin(), sorted.end(), [](const GUIObjectEntry& a, const GUIObjectEntry& b) { return a.depth < b.depth; });
            state.GetCurrentEvent().m_Type = type;
        }

        if (isInput)
        {
            state.m_MouseUsed = m_MouseUsed ? 1 : 0;
            if (!used && !sorted.empty())
            {
                bool windowsHadEvent = false;
                for (size_t i = 0; i < sorted.size(); ++i)
                {
                    // The windows get the event once, between the behaviours below depth 1 and
                    // those from 1 up. With depths -1, 0 and 2 they go with the third; when no
                    // depth reaches 1 they go with the last. A modal window brings them forward to
                    // the first behaviour.
                    const bool windowsNow = !windowsHadEvent && (sorted[i].depth >= 1 || hasModal || i + 1 == sorted.size());
                    if (windowsNow)
                    {
                        GUIWindows::BeginWindows(state, true, !hasModal);
                        windowsHadEvent = true;
                    }
                    used = CallEntry(sorted[i], display);
                    if (windowsNow)
                        GUIWindows::EndWindows(state, !hasModal);
                    if (used)
                        break;
                }
            }
            // A press that no behaviour used takes the keyboard focus away.
            if (type == kMouseDown && !used)
                state.m_KeyboardControl = 0;
            // A button event can set the flag but not clear it. Other input leaves the value
            // carried in from the event before.
            if (type == kMouseDown || type == kMouseUp)
                state.m_MouseUsed = state.m_MouseUsed != 0 || used ? 1 : 0;
        }
        else
        {
            // A Repaint ends the carry-over, so a used press counts for the events dispatched up
            // to then.
            m_MouseUsed = false;
            state.m_MouseUsed = 0;
            GUIWindows::BeginWindows(state, true, !hasModal);
            bool windowsDrawn = false;
            for (size_t k = sorted.size(); k-- > 0;)
            {
                CallEntry(sorted[k], display);
                const bool last = k == 0;
                // The mirror of the input rule: the windows are drawn once the next behaviour in
                // line has a depth below 1, or after the last one. With depths -1, 0 and 2 the
                // order is 2, windows, 0, -1.
                if (!windowsDrawn && (last || sorted[k - 1].depth < 1))
                {
                    WindowsPass(state, !hasModal);
                    windowsDrawn = true;
                }
            }
            // Drawn after all behaviours and windows, so a modal window ends up on top.
            if (hasModal)
            {
                state.GetClipState().BeginFrame(state.GetCurrentEvent());
                GUIWindows::RepaintModalWindow(state);
                state.GetClipState().EndFrame(state.GetCurrentEvent());
            }
        }

        if (tabDirection != 0 && !used && !sorted.empty())
        {
            std::vector<ControlIDList*> lists;
            // A focused window keeps Tab among its own controls. Otherwise the lists of all living
            // behaviours are joined in depth order, front first.
            if (ControlIDList* focused = GUIWindows::GetFocusedWindowControlIDs(state))
                lists.push_back(focused);
            else
                for (const GUIObjectEntry& entry : sorted)
                    if (IsAlive(entry))
                        if (ControlIDList* list = entry.behaviour->GetGUIControlIDList())
                            lists.push_back(list);
            const int32_t next = ChooseTabKeyboardControl(lists.data(), lists.size(), tabDirection);
            if (next != state.m_KeyboardControl)
                state.SetKeyboardControl(next);
        }

        // Read at the end, so a change made to the state during the passes is taken over too.
        m_MouseUsed = state.m_MouseUsed != 0;
        if (m_MouseUsed)
            SetMouseMoved();
    }

    event.m_Type = state.GetCurrentEvent().m_Type;
    GUIWindows::ReleaseScriptingHandles(state);
    PopGUIDisplay();
}

GUIManager* GetGUIManagerPtr()
{
    return GUIManagerInternal::s_Manager;
}

void CreateGUIManager()
{
    // A second call keeps the existing manager together with its linked behaviours.
    if (GUIManagerInternal::s_Manager == nullptr)
        GUIManagerInternal::s_Manager = new GUIManager();
}

void DestroyGUIManager()
{
    delete GUIManagerInternal::s_Manager;
    GUIManagerInternal::s_Manager = nullptr;
}
