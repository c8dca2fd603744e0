/*
 * Keeps one GUIState per display and one shared record, all made on demand, and directs callers to
 * the display on top of a stack. An OnGUI call runs between BeginOnGUI and EndOnGUI; in between,
 * GetControlID matches hints against the caller's ControlIDList and notes on key presses which
 * controls Tab can move to. Each state stores the shared record's address, so the states and the
 * record are destroyed together.
 */
#include "Modules/IMGUI/GUIState.h"

#include "Modules/IMGUI/ControlIDList.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/TextUtil.h"

#include <algorithm>

namespace GUIStateInternal
{
    GUIState* s_States[kGUIDisplayCount] = {};
    SharedGUIState* s_Shared = nullptr;
    constexpr int kDisplayStackSize = 128;
    int s_DisplayStack[kDisplayStackSize];
    int s_DisplayDepth = 0; // pushes beyond the stack's size are counted, not stored

    constexpr ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);
    constexpr int64_t kEventRepaint = 7, kEventLayout = 8, kEventDragUpdated = 9, kEventDragPerform = 10, kEventKeyDown = 4,
                      kEventMouseButtonLike = 16;

    void FreeTooltip(UTF16String*& tooltip)
    {
        if (tooltip != nullptr)
            TRELM_DELETE(tooltip, kMemEditorGui);
        tooltip = nullptr;
    }

    // The old text is freed before the new one is copied, so value must not be the stored tooltip
    // itself.
    void ReplaceTooltip(UTF16String*& tooltip, const UTF16String* value)
    {
        FreeTooltip(tooltip);
        if (value != nullptr)
            tooltip = TRELM_NEW(UTF16String, kMemEditorGui)(*value, kMemEditorGui);
    }
}

GUIState::GUIState(int displayIndex)
    : m_KeyboardControl(0)
    , m_Windows(nullptr)
    , m_Color(GUIStateInternal::kWhite)
    , m_BackgroundColor(GUIStateInternal::kWhite)
    , m_ContentColor(GUIStateInternal::kWhite)
    , m_Enabled(1)
    , m_Changed(0)
    , m_Depth(0)
    , m_ShowKeyboardControl(1)
    , m_NextControlName(nullptr)
    , m_MouseTooltip(nullptr)
    , m_KeyboardTooltip(nullptr)
    , m_ControlIDList(nullptr)
    , m_MouseUsed(0)
    , m_Shared(&GetSharedGUIState())
    , m_OwnsEvent(true)
    , m_OnGUIDepth(0)
    , m_PixelsPerPoint(1.0f)
    , m_DisplayIndex(displayIndex)
{
    m_CurrentEvent = TRELM_NEW(InputEvent, kMemEditorGui)();
    m_CurrentEvent->Init(displayIndex);
}

GUIState::~GUIState()
{
    // Deletes the current event only if this state owns it; a borrowed record is left to its
    // owner.
    SetCurrentEvent(nullptr, false);
    GUIStateInternal::FreeTooltip(m_MouseTooltip);
    GUIStateInternal::FreeTooltip(m_KeyboardTooltip);
    delete m_NextControlName;
    DestroyGUIWindowState(m_Windows);
}

// The list is kept by address, so it must outlive the matching EndOnGUI. Keyboard focus and named
// controls are not reset and carry over from call to call.
void GUIState::BeginOnGUI(ControlIDList& list)
{
    m_ControlIDList = &list;
    m_Color = m_BackgroundColor = m_ContentColor = GUIStateInternal::kWhite;
    m_Enabled = 1;
    m_Changed = 0;
    m_Depth = 1;
    list.BeginPass();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    GUIStateInternal::FreeTooltip(m_MouseTooltip);
    GUIStateInternal::FreeTooltip(m_KeyboardTooltip);
    delete m_NextControlName;
    m_NextControlName = nullptr;
    // Without a list, later identifier requests draw straight from the shared counter.
    m_ControlIDList = nullptr;
    --m_OnGUIDepth;
}

void GUIState::SetNextControlName(const char* name)
{
    delete m_NextControlName;
    m_NextControlName = name != nullptr ? new std::string(name) : nullptr;
}

void GUIState::SetMouseTooltip(const UTF16String* tooltip)
{
    GUIStateInternal::ReplaceTooltip(m_MouseTooltip, tooltip);
}

void GUIState::SetKeyboardTooltip(const UTF16String* tooltip)
{
    GUIStateInternal::ReplaceTooltip(m_KeyboardTooltip, tooltip);
}

void GUIState::SetCurrentEvent(InputEvent* event, bool owned)
{
    // Passing the current event again changes only its ownership; the comparison keeps it from
    // being freed while still in use.
    if (m_OwnsEvent && m_CurrentEvent != nullptr && m_CurrentEvent != event)
        TRELM_DELETE(m_CurrentEvent, kMemEditorGui);
    m_CurrentEvent = event;
    m_OwnsEvent = owned;
}

// Returns the identifier stored for the hint at or after the list's cursor, or takes a new one
// from the shared counter. Controls must therefore ask in the same order on every event to keep
// their identifiers.
int32_t GUIState::GetControlID(int32_t hint, int32_t focusType, const Rectf* rect)
{
    if (m_ControlIDList == nullptr)
        return m_Shared->m_NextControlID++;
    const int64_t type = m_CurrentEvent->m_Type;
    // Returns before touching the list, so the cursor stays put and a pending name is not
    // consumed.
    if (type == kEventUsed)
        return -1;
    ControlIDList& list = *m_ControlIDList;
    const bool focusable = focusType == kFocusKeyboard || focusType > kFocusPassive;

    ControlIDEntry* entry = nullptr;
    // Searching from the cursor gives repeated hints separate identifiers. With entries 10, 20, 30
    // and requests 10, 99, 20, 30, the 99 is appended at index 3 and the cursor moves to 4, so 20
    // and 30 find nothing and are appended too. The next pass finds all four in order.
    for (int32_t i = list.m_Cursor; i < static_cast<int32_t>(list.m_Entries.size()); ++i)
        if (list.m_Entries[i].hint == hint)
        {
            entry = &list.m_Entries[i];
            list.m_Cursor = i + 1;
            break;
        }
    int32_t result;
    if (entry != nullptr && entry->identifier != 0)
        result = entry->identifier;
    else
    {
        result = m_Shared->m_NextControlID++;
        list.m_Entries.push_back(ControlIDEntry{hint, result, focusable, Rectf(-1.0f, -1.0f, -1.0f, -1.0f)});
        // push_back may move the entries, so the pointer is taken from the list afterwards.
        entry = &list.m_Entries.back();
        list.m_Cursor = static_cast<int32_t>(list.m_Entries.size());
    }

    // With focusable controls A, B, C and focus on B, A is recorded as first and as before, B
    // switches the state to seen, and C becomes the one after and the last. With no control
    // focused, the state stays at before and only the first and last matter for wrapping.
    if (type == GUIStateInternal::kEventKeyDown && m_Enabled == 1)
    {
        if (focusable)
        {
            if (list.m_TabState == ControlIDList::kKeyboardControlSeen)
            {
                list.m_AfterKeyboard = result;
                list.m_TabState = ControlIDList::kTabDone;
            }
            else if (list.m_TabState == ControlIDList::kBeforeKeyboardControl)
            {
                if (list.m_FirstFocusable == -1)
                    list.m_FirstFocusable = result;
                if (result == m_KeyboardControl)
                {
                    list.m_TabState = ControlIDList::kKeyboardControlSeen;
                    list.m_HasKeyboardControl = true;
                }
                else
                    list.m_BeforeKeyboard = result;
            }
            list.m_LastFocusable = result;
        }
        else if (result == m_KeyboardControl)
        {
            // A control that Tab skips can still hold focus; marking it here makes the next
            // focusable control the one after it.
            list.m_TabState = ControlIDList::kKeyboardControlSeen;
            list.m_HasKeyboardControl = true;
        }
    }

    // A Layout event leaves the rectangle stored by an earlier event in place.
    if (rect != nullptr && type != GUIStateInternal::kEventLayout && focusType != kFocusNative && focusType != kFocusPassive)
        entry->rect = *rect;

    if (m_NextControlName != nullptr)
    {
        // Older names of this identifier go first, so a control has one name; a name already used
        // by another control moves to this one.
        for (auto it = m_NamedControls.begin(); it != m_NamedControls.end();)
            it = it->second.first == result ? m_NamedControls.erase(it) : std::next(it);
        m_NamedControls[*m_NextControlName] = std::make_pair(result, GetCurrentWindowID(*this));
        delete m_NextControlName;
        m_NextControlName = nullptr;
    }
    return result;
}

void CreateGUIStates()
{
    for (int display = 0; display < kGUIDisplayCount; ++display)
        if (GUIStateInternal::s_States[display] == nullptr)
            GUIStateInternal::s_States[display] = TRELM_NEW(GUIState, kMemEditorGui)(display);
}

void DestroyGUIStates()
{
    // The states go before the record they point to. The display stack is emptied as well, so a
    // later start begins at display 0.
    for (GUIState*& state : GUIStateInternal::s_States)
    {
        if (state != nullptr)
            TRELM_DELETE(state, kMemEditorGui);
        state = nullptr;
    }
    if (GUIStateInternal::s_Shared != nullptr)
        TRELM_DELETE(GUIStateInternal::s_Shared, kMemEditorGui);
    GUIStateInternal::s_Shared = nullptr;
    GUIStateInternal::s_DisplayDepth = 0;
}

void ForgetGUIEventRecord(const InputEvent* record)
{
    // Every state is checked, as more than one may hold the record. A state that only borrowed it
    // drops the pointer without freeing it.
    for (GUIState* state : GUIStateInternal::s_States)
        if (state != nullptr && state->m_CurrentEvent == record)
        {
            InputEvent* own = TRELM_NEW(InputEvent, kMemEditorGui)();
            own->Init(state->m_DisplayIndex);
            state->SetCurrentEvent(own, true);
        }
}

SharedGUIState& GetSharedGUIState()
{
    if (GUIStateInternal::s_Shared == nullptr)
        GUIStateInternal::s_Shared = TRELM_NEW(SharedGUIState, kMemEditorGui)();
    return *GUIStateInternal::s_Shared;
}

GUIState& GetGUIState(int displayIndex)
{
    if (displayIndex < 0 || displayIndex >= kGUIDisplayCount)
        displayIndex = 0;
    if (GUIStateInternal::s_States[displayIndex] == nullptr)
        CreateGUIStates();
    return *GUIStateInternal::s_States[displayIndex];
}

GUIState& GetGUIState()
{
    using namespace GUIStateInternal;
    // The depth can exceed the array, so it is capped: at depth 130 slot 127 is read.
    const int depth = std::min(s_DisplayDepth, kDisplayStackSize);
    return GetGUIState(depth > 0 ? s_DisplayStack[depth - 1] : 0);
}

void PushGUIDisplay(int displayIndex)
{
    using namespace GUIStateInternal;
    // Deeper nesting is not supported: the innermost levels read the 128th display.
    if (s_DisplayDepth < kDisplayStackSize)
        s_DisplayStack[s_DisplayDepth] = displayIndex;
    // Counted even when nothing was stored, so each pop undoes exactly one push.
    ++s_DisplayDepth;
}

void PopGUIDisplay()
{
    if (GUIStateInternal::s_DisplayDepth > 0)
        --GUIStateInternal::s_DisplayDepth;
}

int64_t GetFilteredEventType(const InputEvent& event)
{
    using namespace GUIStateInternal;
    // The event's own display decides, not the one on top of the display stack.
    GUIState& state = GetGUIState(event.m_DisplayIndex);
    const int64_t type = event.m_Type;
    if (state.m_Enabled != 0)
    {
        if (state.GetClipState().IsMouseInClip())
            return type;
        // Outside the clip only these types are hidden; keys, Repaint and Layout still pass.
        const bool buttonLike = type == kEventMouseDown || type == kEventMouseUp || type == kEventDragUpdated || type == kEventDragPerform ||
                                type == kEventMouseButtonLike;
        return buttonLike ? kEventIgnore : type;
    }
    return type == kEventRepaint || type == kEventLayout || type == kEventUsed ? type : kEventIgnore;
}
