#pragma once
// Immediate-mode windows: the window list of one display (GUIWindowState, in GUIState's
// m_Windows), declared by scripts during Layout, brought to the front and focused by a click,
// each event routed to the window that should take it, their functions run through the script
// method CallWindowDelegate. Windows not declared in a Layout pass are destroyed; one modal
// window at a time sits in front of everything. Main thread.

#include "Runtime/Math/Rect.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

class ControlIDList;
class GUIState;
struct GUIContent;
struct GUIWindow;
class GUIWindowState;

namespace GUIWindows
{
    // Declares (or updates) the window and answers its rectangle; see the .cpp for the refusals.
    Rectf DoWindow(GUIState& state, int32_t identifier, int32_t instanceID, const Rectf& rect, ScriptingObjectPtr function,
                   const GUIContent& title, ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect, bool modal);
    // The event for the window that should take it, before the behaviours of depth 1 or more.
    void BeginWindows(GUIState& state, bool clip, bool normalWindows);
    // Repaint: every window back to front. Layout: undeclared windows destroyed, every window run.
    void EndWindows(GUIState& state, bool normalWindows);
    void RepaintModalWindow(GUIState& state);
    // The identifier list of the focused window, null when no window has focus.
    ControlIDList* GetFocusedWindowControlIDs(GUIState& state);
    // Every window's function, skin and style handles released (end of each event).
    void ReleaseScriptingHandles(GUIState& state);

    // The rectangle of the window (the array, then the modal window); (0, 0, 0, 0) when none.
    Rectf GetWindowRect(GUIState& state, int32_t identifier);
    // Stores a differing rectangle and marks the window moved.
    void MoveWindow(GUIState& state, int32_t identifier, const Rectf& rect);

    bool HasModalWindow(const GUIState& state);
    int32_t GetFocusedWindow(const GUIState& state);
    // Windows of the array in depth order, front first.
    size_t GetWindowCount(const GUIState& state);
    const GUIWindow* GetWindow(const GUIState& state, size_t index);
}

// The identifier of the window whose function is running, -1 when none.
int32_t GetCurrentWindowID(const GUIState& state);
// Null-safe.
void DestroyGUIWindowState(GUIWindowState*& windows);
