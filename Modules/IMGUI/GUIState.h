#pragma once
// GUIState: the immediate-mode GUI's state of one display (0-7): keyboard focus, named
// controls, windows, colours, enabled and changed flags, the depth a behaviour declares, the
// current event and the clip stack. SharedGUIState: what all displays share: the control
// identifier counter, the hot control, whether hover looks may show and whether OnGUI calls are
// suspended. Created at module start
// under the GUI label. Main thread.

#include "Modules/IMGUI/GUIClipState.h"
#include "Runtime/Math/Color.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class ControlIDList;
class GUIWindowState;
class UTF16String;
struct InputEvent;

constexpr int kGUIDisplayCount = 8;

enum GUIFocusType
{
    kFocusNative = 0,
    kFocusKeyboard = 1,
    kFocusPassive = 2
};

struct SharedGUIState
{
    int32_t m_NextControlID = 1;
    int32_t m_HotControl = 0;
    bool m_HoverAllowed = true;
    // While the script domain unloads no OnGUI runs.
    bool m_Suspended = false;
};

// Control name -> (control identifier, window identifier or -1).
typedef std::map<std::string, std::pair<int32_t, int32_t>> GUINamedControls;

struct GUICanvasState
{
    GUIClipState m_GUIClipState;
};

class GUIState
{
public:
    explicit GUIState(int displayIndex);
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Start of one OnGUI call with the caller's list: colours white, enabled, unchanged, depth 1,
    // the list's pass begun, one more call deep.
    void BeginOnGUI(ControlIDList& list);
    // End of the call (also after an exception): tooltips and the pending name freed, no list,
    // one call less deep.
    void EndOnGUI();

    // The identifier for a control (hint, focus type, rect or null); see the .cpp.
    int32_t GetControlID(int32_t hint, int32_t focusType, const Rectf* rect);
    void SetKeyboardControl(int32_t identifier) { m_KeyboardControl = identifier == -1 ? 0 : identifier; }
    // The name given to the next control identifier handed out (null: none).
    void SetNextControlName(const char* name);
    // Owned copies (null: none).
    void SetMouseTooltip(const UTF16String* tooltip);
    void SetKeyboardTooltip(const UTF16String* tooltip);

    // The current event made the given record; an owned one is destroyed first.
    void SetCurrentEvent(InputEvent* event, bool owned);
    InputEvent& GetCurrentEvent() { return *m_CurrentEvent; }
    GUIClipState& GetClipState() { return m_CanvasGUIState.m_GUIClipState; }

    int32_t m_KeyboardControl;
    GUINamedControls m_NamedControls;
    GUIWindowState* m_Windows;
    ColorRGBAf m_Color;
    ColorRGBAf m_BackgroundColor;
    ColorRGBAf m_ContentColor;
    int32_t m_Enabled;
    int32_t m_Changed;
    int32_t m_Depth;
    int32_t m_ShowKeyboardControl;
    std::string* m_NextControlName;
    UTF16String* m_MouseTooltip;
    UTF16String* m_KeyboardTooltip;
    ControlIDList* m_ControlIDList;
    GUICanvasState m_CanvasGUIState;
    int32_t m_MouseUsed;
    SharedGUIState* m_Shared;
    InputEvent* m_CurrentEvent;
    bool m_OwnsEvent;
    int32_t m_OnGUIDepth;
    float m_PixelsPerPoint;
    int32_t m_DisplayIndex;
};

// The eight states and the shared record: made by the module start (and on first use),
// destroyed by its stop.
void CreateGUIStates();
void DestroyGUIStates();
SharedGUIState& GetSharedGUIState();
// The state of the display on top of the display stack, or of display 0.
GUIState& GetGUIState();
// The state of a display index; an index outside 0-7 gives display 0's.
GUIState& GetGUIState(int displayIndex);
// A state whose current event is this record (about to be freed by its owner) gets an event of
// its own again.
void ForgetGUIEventRecord(const InputEvent* record);
// The display whose event is being handled (at most 128 deep).
void PushGUIDisplay(int displayIndex);
void PopGUIDisplay();

// The type script code sees: with GUI enabled, mouse-button and drag types outside the current
// clip read as Ignore; with GUI disabled everything but Repaint, Layout and Used reads as Ignore.
int64_t GetFilteredEventType(const InputEvent& event);
