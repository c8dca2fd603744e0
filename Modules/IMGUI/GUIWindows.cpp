/*
 * Keeps immediate-mode windows alive between events and runs their script functions. DoWindow
 * records a window's rect, title, handles and GUI state under its identifier without drawing it,
 * and DrawWindow later replays that record. BeginWindows offers an input event to at most one
 * window; layout and repaint reach the windows in EndWindows, except the modal window's repaint,
 * which RepaintModalWindow does. Layout also sweeps: BeginWindows clears the used marks, DoWindow
 * sets them and EndWindows deletes windows left unmarked, so the three must run in that order. The
 * shared state is the GUIWindowState on GUIState.
 */
#include "Modules/IMGUI/GUIWindows.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyleDrawing.h"
#include "Modules/IMGUI/GUIWindow.h"
#include "Modules/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Modules/IMGUI/GUIWindows"

namespace GUIWindowsInternal
{
    // Compared with InputEvent::m_Type. A type not listed here, such as 4, reaches the default
    // case of WindowForEvent and so follows the focus instead of the mouse.
    constexpr int64_t kMouseDown = 0, kMouseUp = 1, kMouseMove = 2, kMouseDrag = 3, kScrollWheel = 6, kRepaint = 7, kLayout = 8,
                      kDragUpdated = 9, kDragPerform = 10, kDragExited = 15;

    // Half-open: a rect with x 10 and width 20 contains 10 but not 30, so two windows that share
    // an edge never both claim a point. A zero width or height contains nothing.
    bool Contains(const Rectf& rect, float px, float py)
    {
        return px >= rect.x && px < rect.x + rect.width && py >= rect.y && py < rect.y + rect.height;
    }

    bool MouseInside(GUIState& state, const Rectf& rect)
    {
        const InputEvent& event = state.GetCurrentEvent();
        return Contains(rect, event.m_MousePosition[0], event.m_MousePosition[1]);
    }

    // The native style a script GUIStyle holds in its first field; null for none.
    const GUIStyle* ScriptGUIStyle(ScriptingObjectPtr style)
    {
        return style != nullptr ? *reinterpret_cast<const GUIStyle* const*>(reinterpret_cast<const char*>(style) + Scripting::kWrapperNativePtrOffset)
                                : nullptr;
    }

    // The modal window is tested first, with the mouse as the state has it now; then the array
    // front to back, so the first hit is the topmost. The clip state is left on the matrix of the
    // last window tried, so callers save the GUI state before and restore it after.
    GUIWindow* WindowUnderMouse(GUIState& state)
    {
        GUIWindowState& windows = *state.m_Windows;
        if (windows.m_ModalWindow != nullptr && MouseInside(state, windows.m_ModalWindow->m_Position))
            return windows.m_ModalWindow;
        // A copy of the event takes each window's matrix; as Ignore it sets up no rendering.
        InputEvent probe(state.GetCurrentEvent());
        probe.m_Type = kEventIgnore;
        for (GUIWindow* window : windows.m_Windows)
        {
            state.GetClipState().SetMatrix(probe, window->m_Saved.matrix);
            if (Contains(window->m_Position, probe.m_MousePosition[0], probe.m_MousePosition[1]))
                return window;
        }
        return nullptr;
    }

    // The modal window needs its own test because it is not in the array. Null when the focused id
    // matches neither.
    GUIWindow* FocusedWindow(GUIWindowState& windows)
    {
        if (GUIWindow* window = windows.FindInArray(windows.m_FocusedWindow))
            return window;
        if (windows.m_ModalWindow != nullptr && windows.m_ModalWindow->m_ID == windows.m_FocusedWindow)
            return windows.m_ModalWindow;
        return nullptr;
    }

    // The window that should take the current event; normal is false when a modal window is
    // to be respected.
    GUIWindow* WindowForEvent(GUIState& state, bool normal)
    {
        GUIWindowState& windows = *state.m_Windows;
        // Set only when the modal window is to be respected; it then takes input events wherever
        // the mouse is. With normal true it wins only through the hit test in WindowUnderMouse.
        GUIWindow* const modalFirst = !normal ? windows.m_ModalWindow : nullptr;
        const int64_t type = state.GetCurrentEvent().m_Type;
        switch (type)
        {
            case kMouseDown:
            {
                // Cleared before the search, so a click that hits no window leaves nothing
                // focused.
                windows.m_FocusedWindow = -1;
                GUIWindow* answer = modalFirst != nullptr ? modalFirst : WindowUnderMouse(state);
                if (answer == nullptr)
                    return nullptr;
                // -1 sorts before every index. With A, B, C at 0, 1, 2 a click on C gives C, A, B,
                // renumbered 0, 1, 2. A modal window is not in the array, so Sort leaves it alone.
                answer->m_Depth = -1;
                windows.m_FocusedWindow = answer->m_ID;
                windows.Sort();
                return answer;
            }
            case kMouseUp:
            case kMouseMove:
            case kMouseDrag:
                if (modalFirst != nullptr)
                    return modalFirst;
                // While a control is hot the focused window keeps getting the mouse, even once the
                // pointer has left its rect, so a drag can go on and finish. With no focused
                // window the answer is null.
                return state.m_Shared->m_HotControl == 0 ? WindowUnderMouse(state) : FocusedWindow(windows);
            case kScrollWheel:
            case kDragUpdated:
            case kDragPerform:
            case kDragExited:
                return modalFirst != nullptr ? modalFirst : WindowUnderMouse(state);
            case kRepaint:
                // Sets hovering for what is drawn outside the windows: allowed only where no
                // window lies under the mouse, and not at all while a modal window is respected.
                // EndWindows sets the flag again for each window it paints.
                state.m_Shared->m_HoverAllowed = (normal || windows.m_ModalWindow == nullptr) ? WindowUnderMouse(state) == nullptr : false;
                return nullptr;
            case kLayout:
                // Only windows that DoWindow marks again before EndWindows survive this layout.
                for (GUIWindow* window : windows.m_Windows)
                    window->m_Used = false;
                // Same condition as the modal sweep in EndWindows: a pass with normal true neither
                // clears this mark nor deletes the window for it.
                if (!normal && windows.m_ModalWindow != nullptr)
                    windows.m_ModalWindow->m_Used = false;
                return nullptr;
            default:
                return modalFirst != nullptr ? modalFirst : FocusedWindow(windows);
        }
    }

    // Runs one window for the current event under the GUI state saved by its last DoWindow. That
    // state is still set on return; BeginWindows and EndWindows put back their own copy
    // afterwards.
    void DrawWindow(GUIState& state, GUIWindow& window)
    {
        GUIWindowState& windows = *state.m_Windows;
        window.m_Saved.Restore(state);
        windows.m_CurrentWindow = &window;
        InputEvent& event = state.GetCurrentEvent();
        const bool repaint = event.m_Type == kRepaint;
        const bool mouseInside = MouseInside(state, window.m_Position);
        if (repaint && mouseInside)
            state.m_MouseUsed = 1;
        const int32_t showKeyboard = state.m_ShowKeyboardControl;
        const bool focused = windows.m_FocusedWindow == window.m_ID;
        // Keyboard focus is shown only inside the focused window; the outer value comes back at
        // the end.
        state.m_ShowKeyboardControl = showKeyboard != 0 && focused ? 1 : 0;
        if (repaint)
            if (const GUIStyle* style = ScriptGUIStyle(window.m_Style.GetTarget()))
            {
                GUIContent title;
                title.m_Text = window.m_Title;
                title.m_Tooltip = window.m_Tooltip;
                title.m_Image = window.m_Image;
                GUIStyleDrawing::Draw(state, *style, window.m_Position, title, mouseInside, false, focused, false);
            }
        Vector2f scroll(0.0f, 0.0f);
        // Pushed after the background is drawn, because m_Position is in the coordinates outside
        // the window's clip.
        state.GetClipState().Push(event, window.m_Position, scroll, Vector2f(0.0f, 0.0f));
        // Each window has its own control ID list, so its IDs do not depend on the controls
        // outside it. The outer list is remembered here and put back by hand after EndOnGUI.
        ControlIDList* const outerList = state.m_ControlIDList;
        state.BeginOnGUI(window.m_ControlIDs);
        if (window.m_Function.HasHandle())
        {
            ScriptingExceptionPtr exception = nullptr;
            Invoke_GUI_CallWindowDelegate(window.m_Function.GetTarget(), window.m_ID, window.m_InstanceID, window.m_Skin.GetTarget(),
                                          window.m_ForceRect ? 1 : 0, window.m_Position.width, window.m_Position.height,
                                          window.m_Style.GetTarget(), &exception);
            // The exception arrives through an out parameter instead of unwinding, so the clean-up
            // below still runs. It is logged only if EndGUIFromException does not claim it.
            if (exception != nullptr && !Invoke_GUIUtility_EndGUIFromException(reinterpret_cast<ScriptingObjectPtr>(exception), nullptr))
                Scripting::LogException(exception, window.m_InstanceID, nullptr, true);
        }
        state.EndOnGUI();
        state.m_ControlIDList = outerList;
        state.GetClipState().Pop(state.GetCurrentEvent());
        windows.m_CurrentWindow = nullptr;
        state.m_ShowKeyboardControl = showKeyboard;
    }

    // Drops the script references but keeps the windows with their positions and control IDs.
    // Until DoWindow acquires handles again, BeginWindows passes such a window over.
    void ReleaseAll(GUIWindowState& windows)
    {
        for (GUIWindow* window : windows.m_Windows)
            window->ReleaseHandles();
        if (windows.m_ModalWindow != nullptr)
            windows.m_ModalWindow->ReleaseHandles();
    }
}

// Covers these five values only; DrawWindow looks after m_ShowKeyboardControl and the control ID
// list itself.
GUISavedState GUISavedState::Save(GUIState& state)
{
    return GUISavedState{state.m_Color, state.m_BackgroundColor, state.m_ContentColor, state.GetClipState().GetMatrix(), state.m_Enabled};
}

void GUISavedState::Restore(GUIState& state) const
{
    state.m_Color = color;
    state.m_BackgroundColor = backgroundColor;
    state.m_ContentColor = contentColor;
    state.m_Enabled = enabled;
    state.GetClipState().SetMatrix(state.GetCurrentEvent(), matrix);
}

GUIWindow::GUIWindow(int32_t identifier, int32_t instanceID)
    : m_ID(identifier)
    , m_InstanceID(instanceID)
    , m_Position(0.0f, 0.0f, 0.0f, 0.0f)
    , m_Depth(-1)
    , m_Title(kMemEditorGui)
    , m_Tooltip(kMemEditorGui)
    , m_Image(0)
    , m_Used(false)
    , m_Moved(false)
    , m_ForceRect(false)
    , m_Saved{}
{
    m_Saved.matrix = Matrix4x4f::identity;
}

GUIWindow::~GUIWindow()
{
    ReleaseHandles();
}

// Runs many times on one window: after events, before DoWindow acquires new handles and in the
// destructor. It therefore has to work on handles that are already empty.
void GUIWindow::ReleaseHandles()
{
    m_Function.ReleaseAndClear();
    m_Skin.ReleaseAndClear();
    m_Style.ReleaseAndClear();
}

GUIWindowState::~GUIWindowState()
{
    for (GUIWindow* window : m_Windows)
        delete window;
    // Deleted apart from the array. A window must never be in both places, or it would be deleted
    // twice.
    delete m_ModalWindow;
}

GUIWindow* GUIWindowState::FindInArray(int32_t identifier) const
{
    for (GUIWindow* window : m_Windows)
        if (window->m_ID == identifier)
            return window;
    return nullptr;
}

void GUIWindowState::Sort()
{
    // Stable, so windows of equal depth, such as several new ones at -1, keep the order in which
    // they were added.
    std::stable_sort(m_Windows.begin(), m_Windows.end(), [](const GUIWindow* a, const GUIWindow* b) { return a->m_Depth < b->m_Depth; });
    for (size_t i = 0; i < m_Windows.size(); ++i)
        m_Windows[i]->m_Depth = static_cast<int32_t>(i);
}

namespace GUIWindows
{
    using namespace GUIWindowsInternal;

    // Windows are matched by identifier. instanceID counts only when the window is created; later
    // calls with the same identifier keep the first one.
    Rectf DoWindow(GUIState& state, int32_t identifier, int32_t instanceID, const Rectf& rect, ScriptingObjectPtr function,
                   const GUIContent& title, ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect, bool modal)
    {
        // Created by the first window; the other functions take null to mean that there are no
        // windows.
        if (state.m_Windows == nullptr)
            state.m_Windows = new GUIWindowState();
        GUIWindowState& windows = *state.m_Windows;
        // m_CurrentWindow is set while a window function runs. Refusing here also keeps the array
        // from changing under the drawing loops of EndWindows.
        TRELM_ERROR_FAIL_COND_V(windows.m_CurrentWindow != nullptr, Rectf(0.0f, 0.0f, 0.0f, 0.0f), "GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a OnGUI code path.");
        GUIWindow* window = windows.FindInArray(identifier);
        if (window != nullptr && modal)
        {
            if (windows.m_ModalWindow == nullptr)
            {
                // Ownership moves from the array to the modal slot, and the window keeps its
                // control IDs. If the slot is taken, the window stays an ordinary one and is still
                // updated below.
                windows.m_Windows.erase(std::find(windows.m_Windows.begin(), windows.m_Windows.end(), window));
                windows.m_ModalWindow = window;
                windows.m_NeedsSort = true;
            }
            else
                TRELM_ERROR("Attempting to show modal windows at once; the newer windows will not be modal");
        }
        else if (window == nullptr && windows.m_ModalWindow != nullptr && windows.m_ModalWindow->m_ID == identifier)
            window = windows.m_ModalWindow;
        else if (window == nullptr && modal && windows.m_ModalWindow != nullptr)
        {
            TRELM_ERROR("You cannot show two modal windows at once");
            // No window is created, so the function is never called and the caller gets its own
            // rect back.
            return rect;
        }
        else if (window == nullptr)
        {
            window = new GUIWindow(identifier, instanceID);
            if (modal)
                windows.m_ModalWindow = window;
            else
            {
                windows.m_Windows.push_back(window);
                windows.m_NeedsSort = true;
            }
        }

        // A rect set by MoveWindow beats the caller's once. Moved to x 40 and then called with x
        // 10, this returns 40; the next call takes whatever x it is given, so callers must pass
        // the returned rect back in.
        if (window->m_Moved)
            window->m_Moved = false;
        else
            window->m_Position = rect;
        window->m_Title = title.m_Text;
        window->m_Tooltip = title.m_Tooltip;
        window->m_Image = title.m_Image;
        // The old handles go first, since acquiring over them would lose track of them. The strong
        // ones keep the function, skin and style alive until DrawWindow needs them.
        window->ReleaseHandles();
        window->m_Function.AcquireStrong(function);
        window->m_Skin.AcquireStrong(skin);
        window->m_Style.AcquireStrong(style);
        window->m_Used = true;
        // The function runs later, so the colours, matrix and enabled flag in force at this call
        // are kept for it.
        window->m_Saved = GUISavedState::Save(state);
        window->m_ForceRect = forceRect;
        return window->m_Position;
    }

    void BeginWindows(GUIState& state, bool clip, bool normalWindows)
    {
        if (state.m_Windows == nullptr)
            return;
        const GUISavedState saved = GUISavedState::Save(state);
        if (clip)
            state.GetClipState().BeginFrame(state.GetCurrentEvent());
        // Sorted before the event is routed, so that the hit test meets the windows in their
        // front-to-back order.
        if (state.m_Windows->m_NeedsSort)
            state.m_Windows->Sort();
        GUIWindow* window = WindowForEvent(state, normalWindows);
        // Layout and repaint give no window here. A window without a function handle has been
        // released since its last DoWindow and cannot be called.
        if (window != nullptr && window->m_Function.HasHandle())
        {
            DrawWindow(state, *window);
            // Behind a modal window the event is hidden from everything else.
            InputEvent& event = state.GetCurrentEvent();
            if (!normalWindows && state.m_Windows->m_ModalWindow != nullptr)
            {
                // Read after the window has run, because its function can change the event's type
                // or the hot control.
                const int64_t type = event.m_Type;
                const bool noHot = state.m_Shared->m_HotControl == 0;
                // With a hot control, mouse up, move and drag are let through, so a control
                // outside the modal window that holds the mouse can still finish. Types not named
                // here are not hidden either.
                if (type == kMouseDown || type == kScrollWheel || (noHot && (type == kMouseUp || type == kMouseMove || type == kMouseDrag)))
                    event.m_Type = kEventIgnore;
            }
        }
        // Undoes the matrices set by the hit test and the window's own saved state.
        saved.Restore(state);
        if (clip)
            state.GetClipState().EndFrame(state.GetCurrentEvent());
    }

    void EndWindows(GUIState& state, bool normalWindows)
    {
        if (state.m_Windows == nullptr)
            return;
        GUIWindowState& windows = *state.m_Windows;
        const GUISavedState saved = GUISavedState::Save(state);
        // Copied because window functions can change the event's type, while the release at the
        // end depends on the type the pass began with.
        const int64_t type = state.GetCurrentEvent().m_Type;
        if (type == kRepaint)
        {
            GUIWindow* hovered = windows.m_ModalWindow != nullptr ? windows.m_ModalWindow : WindowUnderMouse(state);
            // Back to front, so the front window at index 0 is painted last and ends up on top.
            for (size_t i = windows.m_Windows.size(); i-- > 0;)
            {
                GUIWindow* window = windows.m_Windows[i];
                // Only the topmost window under the mouse may show hovering, and none may while
                // there is a modal window.
                state.m_Shared->m_HoverAllowed = window == hovered && windows.m_ModalWindow == nullptr;
                DrawWindow(state, *window);
            }
            state.m_Shared->m_HoverAllowed = normalWindows || windows.m_ModalWindow == nullptr;
        }
        else if (type == kLayout)
        {
            // Backwards, so an erase shifts only windows already checked: removing index 1 of 3
            // moves the old index 2, which has been visited.
            for (size_t i = windows.m_Windows.size(); i-- > 0;)
                if (!windows.m_Windows[i]->m_Used)
                {
                    delete windows.m_Windows[i];
                    windows.m_Windows.erase(windows.m_Windows.begin() + static_cast<std::ptrdiff_t>(i));
                    windows.m_NeedsSort = true;
                }
            if (windows.FindInArray(windows.m_FocusedWindow) == nullptr)
                windows.m_FocusedWindow = -1;
            if (!normalWindows && windows.m_ModalWindow != nullptr && !windows.m_ModalWindow->m_Used)
            {
                delete windows.m_ModalWindow;
                windows.m_ModalWindow = nullptr;
            }
            if (windows.m_NeedsSort)
                windows.Sort();
            if (!normalWindows && windows.m_ModalWindow != nullptr)
                DrawWindow(state, *windows.m_ModalWindow);
            for (size_t i = 0; i < windows.m_Windows.size(); ++i)
                DrawWindow(state, *windows.m_Windows[i]);
        }
        saved.Restore(state);
        // Layout keeps the handles so that BeginWindows can call the functions for the next event,
        // before DoWindow has run again. With a respected modal window they are kept for
        // RepaintModalWindow, which releases them.
        if (type != kLayout && (normalWindows || windows.m_ModalWindow == nullptr))
            ReleaseAll(windows);
    }

    // Has to come after EndWindows, whose repaint leaves out the modal window; painted last, it
    // covers the others.
    void RepaintModalWindow(GUIState& state)
    {
        if (state.m_Windows == nullptr)
            return;
        GUIWindowState& windows = *state.m_Windows;
        const int64_t type = state.GetCurrentEvent().m_Type;
        if (type == kRepaint && windows.m_ModalWindow != nullptr)
        {
            state.m_Shared->m_HoverAllowed = true;
            DrawWindow(state, *windows.m_ModalWindow);
        }
        if (type != kLayout)
            ReleaseAll(windows);
    }

    // Points into the window, so it is valid only until that window is deleted, which a layout
    // pass in EndWindows can do.
    ControlIDList* GetFocusedWindowControlIDs(GUIState& state)
    {
        if (state.m_Windows == nullptr)
            return nullptr;
        GUIWindow* window = FocusedWindow(*state.m_Windows);
        return window != nullptr ? &window->m_ControlIDs : nullptr;
    }

    void ReleaseScriptingHandles(GUIState& state)
    {
        if (state.m_Windows != nullptr)
            ReleaseAll(*state.m_Windows);
    }

    // An unknown identifier gives a zero rect, the same answer as for a window that really has
    // one.
    Rectf GetWindowRect(GUIState& state, int32_t identifier)
    {
        if (state.m_Windows != nullptr)
        {
            if (GUIWindow* window = state.m_Windows->FindInArray(identifier))
                return window->m_Position;
            if (state.m_Windows->m_ModalWindow != nullptr && state.m_Windows->m_ModalWindow->m_ID == identifier)
                return state.m_Windows->m_ModalWindow->m_Position;
        }
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }

    void MoveWindow(GUIState& state, int32_t identifier, const Rectf& rect)
    {
        if (state.m_Windows == nullptr)
            return;
        GUIWindow* window = state.m_Windows->FindInArray(identifier);
        if (window == nullptr && state.m_Windows->m_ModalWindow != nullptr && state.m_Windows->m_ModalWindow->m_ID == identifier)
            window = state.m_Windows->m_ModalWindow;
        if (window == nullptr)
            return;
        const Rectf& old = window->m_Position;
        // An unchanged rect must not set m_Moved, or the next DoWindow would ignore its caller's
        // rect for nothing.
        if (old.x != rect.x || old.y != rect.y || old.width != rect.width || old.height != rect.height)
        {
            window->m_Position = rect;
            window->m_Moved = true;
        }
    }

    bool HasModalWindow(const GUIState& state)
    {
        return state.m_Windows != nullptr && state.m_Windows->m_ModalWindow != nullptr;
    }

    int32_t GetFocusedWindow(const GUIState& state)
    {
        return state.m_Windows != nullptr ? state.m_Windows->m_FocusedWindow : -1;
    }

    // The modal window is not counted, nor can GetWindow return it; ask HasModalWindow.
    size_t GetWindowCount(const GUIState& state)
    {
        return state.m_Windows != nullptr ? state.m_Windows->m_Windows.size() : 0;
    }

    // The index must be below GetWindowCount, which also rules out a missing window list; neither
    // is checked here.
    const GUIWindow* GetWindow(const GUIState& state, size_t index)
    {
        return state.m_Windows->m_Windows[index];
    }
}

// -1 except while DrawWindow is running a window.
int32_t GetCurrentWindowID(const GUIState& state)
{
    return state.m_Windows != nullptr && state.m_Windows->m_CurrentWindow != nullptr ? state.m_Windows->m_CurrentWindow->m_ID : -1;
}

// Deletes the windows too, which releases their handles. The pointer is cleared so that a later
// DoWindow starts a new list.
void DestroyGUIWindowState(GUIWindowState*& windows)
{
    delete windows;
    windows = nullptr;
}
