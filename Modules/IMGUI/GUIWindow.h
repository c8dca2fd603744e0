#pragma once
// One immediate-mode window and the window list of one display (GUIWindows.h runs them).

#include "Modules/IMGUI/ControlIDList.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Utilities/TextUtil.h"

#include <cstdint>
#include <vector>

class GUIState;

// The colours, GUI matrix and enabled flag of a GUI state, saved and put back.
struct GUISavedState
{
    ColorRGBAf color;
    ColorRGBAf backgroundColor;
    ColorRGBAf contentColor;
    Matrix4x4f matrix;
    int32_t enabled;

    static GUISavedState Save(GUIState& state);
    // The matrix goes back through the clip state (which recomputes the mouse values).
    void Restore(GUIState& state) const;
};

struct GUIWindow
{
    GUIWindow(int32_t identifier, int32_t instanceID);
    ~GUIWindow();
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    void ReleaseHandles();

    int32_t m_ID;
    int32_t m_InstanceID;
    ControlIDList m_ControlIDs;
    Rectf m_Position;
    int32_t m_Depth; // -1 on creation and when clicked, else the index in the array
    UTF16String m_Title;
    UTF16String m_Tooltip;
    int32_t m_Image;
    bool m_Used;
    bool m_Moved;
    bool m_ForceRect;
    ScriptingGCHandle m_Function;
    ScriptingGCHandle m_Skin;
    ScriptingGCHandle m_Style;
    GUISavedState m_Saved;
};

class GUIWindowState
{
public:
    GUIWindowState() = default;
    ~GUIWindowState();
    GUIWindowState(const GUIWindowState&) = delete;
    GUIWindowState& operator=(const GUIWindowState&) = delete;

    GUIWindow* FindInArray(int32_t identifier) const;
    // Depth ascending, then each depth renumbered to its index.
    void Sort();

    std::vector<GUIWindow*> m_Windows; // front first
    int32_t m_FocusedWindow = -1;
    bool m_NeedsSort = false;
    GUIWindow* m_CurrentWindow = nullptr;
    GUIWindow* m_ModalWindow = nullptr; // owned, not in the array
};
