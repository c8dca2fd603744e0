/*
 * Wraps the engine's native style records in script objects: nearly every method forwards to an
 * engine call declared at the top, turning flags into bytes and passing structs by address. A
 * GUIStyle owns the record in m_Ptr from construction to Finalize, while the state and offset
 * objects it hands out point into that record and keep the style alive. These wrappers are made on
 * first use and cached in the style. Drawing also reads shared GUI state: the current event, the
 * hot and keyboard controls, and the current skin's cursor and selection settings. Missing styles
 * and skins lead to the shared error style of GUISkin.
 */
#include "Scripts/Engine/IMGUI/GUIStyle.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RectOffset.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUI.h"
#include "Scripts/Engine/IMGUI/GUIContent.h"
#include "Scripts/Engine/IMGUI/IMGUIChecks.h"
#include "Scripts/Engine/IMGUI/GUISkin.h"
#include "Scripts/Engine/IMGUI/GUIUtility.h"

#include <cmath>
#include <new>
#include <string>

namespace TrelmEngine
{
namespace GUIStyleCallSites
{
// Flags cross to the engine as one byte. Results are compared with 0 on the way back, so any
// non-zero byte counts as true.
typedef unsigned char NativeBool;
typedef GUIStyle S;
typedef GUIStyleState State;
// Each call site pairs a C++ signature with the text naming the engine method, so the two must be
// changed together. Methods that take or return a struct use the _Injected form: the struct goes
// by address, and a struct result comes back through a last pointer argument.
Tarnix::InternalCallSite<void*()> s_StateInit("TrelmEngine.GUIStyleState::Init()");
Tarnix::InternalCallSite<void(State*)> s_StateCleanup("TrelmEngine.GUIStyleState::Cleanup()");
Tarnix::InternalCallSite<void(State*, Texture2D*)> s_StateSetBackground("TrelmEngine.GUIStyleState::set_background(TrelmEngine.Texture2D)");
Tarnix::InternalCallSite<void(State*, const Color*)> s_StateSetTextColor("TrelmEngine.GUIStyleState::set_textColor_Injected(TrelmEngine.Color&)");

Tarnix::InternalCallSite<Tarnix::String*(S*)> s_GetName("TrelmEngine.GUIStyle::get_name()");
Tarnix::InternalCallSite<void(S*, Tarnix::String*)> s_SetName("TrelmEngine.GUIStyle::set_name(System.String)");
Tarnix::InternalCallSite<TrelmEngine::Object*(S*)> s_GetFont("TrelmEngine.GUIStyle::get_font()");
Tarnix::InternalCallSite<int32_t(S*)> s_GetImagePosition("TrelmEngine.GUIStyle::get_imagePosition()");
Tarnix::InternalCallSite<void(S*, int32_t)> s_SetAlignment("TrelmEngine.GUIStyle::set_alignment(TrelmEngine.TextAnchor)");
Tarnix::InternalCallSite<NativeBool(S*)> s_GetWordWrap("TrelmEngine.GUIStyle::get_wordWrap()");
Tarnix::InternalCallSite<void(S*, NativeBool)> s_SetWordWrap("TrelmEngine.GUIStyle::set_wordWrap(System.Boolean)");
Tarnix::InternalCallSite<void(S*, Vector2*)> s_GetContentOffset("TrelmEngine.GUIStyle::get_contentOffset_Injected(TrelmEngine.Vector2&)");
Tarnix::InternalCallSite<void(S*, const Vector2*)> s_SetContentOffset("TrelmEngine.GUIStyle::set_contentOffset_Injected(TrelmEngine.Vector2&)");
Tarnix::InternalCallSite<float(S*)> s_GetFixedWidth("TrelmEngine.GUIStyle::get_fixedWidth()");
Tarnix::InternalCallSite<float(S*)> s_GetFixedHeight("TrelmEngine.GUIStyle::get_fixedHeight()");
Tarnix::InternalCallSite<NativeBool(S*)> s_GetStretchWidth("TrelmEngine.GUIStyle::get_stretchWidth()");
Tarnix::InternalCallSite<void(S*, NativeBool)> s_SetStretchWidth("TrelmEngine.GUIStyle::set_stretchWidth(System.Boolean)");
Tarnix::InternalCallSite<NativeBool(S*)> s_GetStretchHeight("TrelmEngine.GUIStyle::get_stretchHeight()");
Tarnix::InternalCallSite<void(S*, NativeBool)> s_SetStretchHeight("TrelmEngine.GUIStyle::set_stretchHeight(System.Boolean)");
Tarnix::InternalCallSite<void(S*, int32_t)> s_SetFontSize("TrelmEngine.GUIStyle::set_fontSize(System.Int32)");
Tarnix::InternalCallSite<void(S*, const Vector2*)> s_SetClipOffset("TrelmEngine.GUIStyle::set_Internal_clipOffset_Injected(TrelmEngine.Vector2&)");
Tarnix::InternalCallSite<void*(S*, int32_t)> s_GetStyleStatePtr("TrelmEngine.GUIStyle::GetStyleStatePtr(System.Int32)");
Tarnix::InternalCallSite<void*(S*, int32_t)> s_GetRectOffsetPtr("TrelmEngine.GUIStyle::GetRectOffsetPtr(System.Int32)");
// Create and copy take the new style object and answer the native record, which the constructors
// keep in m_Ptr.
Tarnix::InternalCallSite<void*(S*)> s_Create("TrelmEngine.GUIStyle::Internal_Create(TrelmEngine.GUIStyle)");
Tarnix::InternalCallSite<void*(S*, S*)> s_Copy("TrelmEngine.GUIStyle::Internal_Copy(TrelmEngine.GUIStyle,TrelmEngine.GUIStyle)");
// This call and the line height call take the bare record instead of the style object. Finalize
// can therefore clear m_Ptr before it destroys the record.
Tarnix::InternalCallSite<void(void*)> s_Destroy("TrelmEngine.GUIStyle::Internal_Destroy(System.IntPtr)");
Tarnix::InternalCallSite<float(void*)> s_GetLineHeight("TrelmEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)");
Tarnix::InternalCallSite<void(S*, const Rect*, GUIContent*, NativeBool, NativeBool, NativeBool, NativeBool)> s_Draw(
    "TrelmEngine.GUIStyle::Internal_Draw_Injected(TrelmEngine.Rect&,TrelmEngine.GUIContent,System.Boolean,System.Boolean,System.Boolean,System.Boolean)");
// Takes the control ID and the on flag, where the call above takes hover, active, on and focus as
// ready answers. DrawCore chooses between them.
Tarnix::InternalCallSite<void(S*, const Rect*, GUIContent*, int32_t, NativeBool)> s_Draw2(
    "TrelmEngine.GUIStyle::Internal_Draw2_Injected(TrelmEngine.Rect&,TrelmEngine.GUIContent,System.Int32,System.Boolean)");
Tarnix::InternalCallSite<void(S*, const Rect*, GUIContent*, int32_t, const Color*)> s_DrawCursor(
    "TrelmEngine.GUIStyle::Internal_DrawCursor_Injected(TrelmEngine.Rect&,TrelmEngine.GUIContent,System.Int32,TrelmEngine.Color&)");
Tarnix::InternalCallSite<void(S*, const Rect*, GUIContent*, NativeBool, NativeBool, NativeBool, NativeBool, NativeBool, int32_t, int32_t,
                              const Color*, const Color*)>
    s_DrawWithTextSelection("TrelmEngine.GUIStyle::Internal_DrawWithTextSelection_Injected(TrelmEngine.Rect&,TrelmEngine.GUIContent,System.Boolean,"
                            "System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Int32,System.Int32,TrelmEngine.Color&,TrelmEngine.Color&)");
Tarnix::InternalCallSite<void(S*, const Rect*, GUIContent*, int32_t, Vector2*)> s_GetCursorPixelPosition(
    "TrelmEngine.GUIStyle::Internal_GetCursorPixelPosition_Injected(TrelmEngine.Rect&,TrelmEngine.GUIContent,System.Int32,TrelmEngine.Vector2&)");
Tarnix::InternalCallSite<int32_t(S*, const Rect*, GUIContent*, const Vector2*)> s_GetCursorStringIndex(
    "TrelmEngine.GUIStyle::Internal_GetCursorStringIndex_Injected(TrelmEngine.Rect&,TrelmEngine.GUIContent,TrelmEngine.Vector2&)");
Tarnix::InternalCallSite<Tarnix::String*(S*, const Rect*, GUIContent*, int32_t, int32_t)> s_GetSelectedRenderedText(
    "TrelmEngine.GUIStyle::Internal_GetSelectedRenderedText_Injected(TrelmEngine.Rect&,TrelmEngine.GUIContent,System.Int32,System.Int32)");
Tarnix::InternalCallSite<void(S*, GUIContent*, Vector2*)> s_CalcSize(
    "TrelmEngine.GUIStyle::Internal_CalcSize_Injected(TrelmEngine.GUIContent,TrelmEngine.Vector2&)");
Tarnix::InternalCallSite<void(S*, GUIContent*, const Vector2*, Vector2*)> s_CalcSizeWithConstraints(
    "TrelmEngine.GUIStyle::Internal_CalcSizeWithConstraints_Injected(TrelmEngine.GUIContent,TrelmEngine.Vector2&,TrelmEngine.Vector2&)");
Tarnix::InternalCallSite<float(S*, GUIContent*, float)> s_CalcHeight("TrelmEngine.GUIStyle::Internal_CalcHeight(TrelmEngine.GUIContent,System.Single)");
// One Vector2 carries both answers: x is the minimum width and y the maximum.
Tarnix::InternalCallSite<void(S*, GUIContent*, Vector2*)> s_CalcMinMaxWidth(
    "TrelmEngine.GUIStyle::Internal_CalcMinMaxWidth_Injected(TrelmEngine.GUIContent,TrelmEngine.Vector2&)");
Tarnix::InternalCallSite<void(Tarnix::String*, const Rect*)> s_SetMouseTooltip("TrelmEngine.GUIStyle::SetMouseTooltip_Injected(System.String,TrelmEngine.Rect&)");
Tarnix::InternalCallSite<void(TrelmEngine::Object*)> s_SetDefaultFont("TrelmEngine.GUIStyle::SetDefaultFont(TrelmEngine.Font)");
Tarnix::InternalCallSite<float()> s_GetCursorFlashOffset("TrelmEngine.GUIStyle::Internal_GetCursorFlashOffset()");

// A wrapper on one of the style's offset records, keeping the style alive; it never frees it.
RectOffset* NewSharedOffset(GUIStyle* style, int32_t index)
{
    // The index picks the offset record inside the style: 0 for the border, 1 for the margin and 2
    // for the padding, as the getters further down pass it.
    void* record = s_GetRectOffsetPtr(style, index);
    auto* offset = static_cast<RectOffset*>(RectOffset::StaticClass()->NewObject());
    if (offset == nullptr)
        throw std::bad_alloc();
    offset->Ctor(style, record);
    return offset;
}

NativeBool B(bool value)
{
    return value ? 1 : 0;
}

// The cursor's colour now: the skin's during the first half of each flash period, else clear.
Color CursorColor()
{
    // A current skin is required here, since its settings are read at once.
    GUISettings* settings = NotNull(GUI::GetSkin())->GetSettings();
    // Read through the getter, not the field, so that a negative setting is already replaced by
    // the platform's speed.
    const float speed = settings->GetCursorFlashSpeed();
    Color colour{0.0f, 0.0f, 0.0f, 0.0f};
    // A speed of zero means a steady cursor. It must leave before the division: fmod by zero gives
    // NaN, the comparison with 0.5 would be false and the cursor would never show.
    if (speed == 0.0f)
        return settings->m_CursorColor;
    // Time is counted from the flash offset, not from startup. With a speed of 1, an offset of 2
    // and a time of 12.3 the phase is 0.3, so the cursor shows; at 12.7 it is 0.7 and the colour
    // is clear.
    const float phase = std::fmod(Time::GetRealtimeSinceStartup() - GUIStyle::Internal_GetCursorFlashOffset(), speed);
    if (phase / speed < 0.5f)
        colour = settings->m_CursorColor;
    return colour;
}
} // namespace GUIStyleCallSites

// --- GUIStyleState ---

void GUIStyleState::Ctor()
{
    // A state made this way has no source style, which is how Finalize knows that it owns its
    // record.
    m_Ptr = GUIStyleCallSites::s_StateInit();
}

// Wraps a record that belongs to a style. Ctor is skipped on purpose, since it would ask the
// engine for a separate record.
GUIStyleState* GUIStyleState::FromNative(GUIStyle* style, void* record)
{
    auto* state = static_cast<GUIStyleState*>(StaticClass()->NewObject());
    if (state == nullptr)
        throw std::bad_alloc();
    state->m_Ptr = record;
    // This reference does two jobs: it keeps the style, and so the record inside it, alive while
    // the state is in use, and it marks the record as not owned by the state.
    Tarnix::Collector::StoreReference(&state->m_SourceStyle, style);
    // A state inside a style never frees its record.
    Tarnix::Finalizers::Suppress(state);
    return state;
}

// Frees the record only for states that stand alone; for a state inside a style, the style's own
// Finalize releases it.
void GUIStyleState::Finalize()
{
    if (m_SourceStyle == nullptr && m_Ptr != nullptr)
    {
        // The call gets the state object and not the record, so m_Ptr is cleared only afterwards.
        // Once it is null, a second run does nothing.
        GUIStyleCallSites::s_StateCleanup(this);
        m_Ptr = nullptr;
    }
}

void GUIStyleState::SetBackground(Texture2D* background) { GUIStyleCallSites::s_StateSetBackground(this, background); }
// The colour is a by-value parameter, so its address stays valid for the length of the call.
void GUIStyleState::SetTextColor(Color color) { GUIStyleCallSites::s_StateSetTextColor(this, &color); }

// --- GUIStyle life cycle ---

void GUIStyle::Ctor()
{
    // From here the style owns the record until Finalize destroys it.
    m_Ptr = GUIStyleCallSites::s_Create(this);
}

// Gives the new style a record of its own made from the other style's. Only m_Ptr is set: the
// state and offset wrappers are not taken over but made later for the new record.
void GUIStyle::Ctor(GUIStyle* other)
{
    if (other == nullptr)
    {
        Debug::LogError(Tarnix::String::New("A style was copied from null: the error style is copied instead."));
        // This cannot recurse: GetErrorStyle makes its style through New and the constructor
        // without arguments.
        other = GUISkin::GetErrorStyle();
    }
    m_Ptr = GUIStyleCallSites::s_Copy(this, other);
}

// Allocation and construction are separate steps: NewObject gives the bare object and Ctor
// attaches the native record. A failed allocation throws before Ctor can touch a null object.
GUIStyle* GUIStyle::New()
{
    auto* style = static_cast<GUIStyle*>(StaticClass()->NewObject());
    if (style == nullptr)
        throw std::bad_alloc();
    style->Ctor();
    return style;
}

// Accepts null, because the copying constructor then logs an error and copies the error style. The
// answer is a new object in either case, never the shared error style itself.
GUIStyle* GUIStyle::Copy(GUIStyle* other)
{
    auto* style = static_cast<GUIStyle*>(StaticClass()->NewObject());
    if (style == nullptr)
        throw std::bad_alloc();
    style->Ctor(other);
    return style;
}

// The wrappers from GetNormal and the offset getters refer back to the style, so the record is not
// destroyed while one of them is still reachable.
void GUIStyle::Finalize()
{
    if (m_Ptr != nullptr)
    {
        void* record = m_Ptr;
        // Cleared before the destroy call, so no pointer to a dead record stays behind and a
        // second run finds nothing to free.
        m_Ptr = nullptr;
        GUIStyleCallSites::s_Destroy(record);
    }
}

// --- fields ---

Tarnix::String* GUIStyle::GetName() { return GUIStyleCallSites::s_GetName(this); }
// Changes only the record. A skin files its styles by the name they have when its cache is built,
// so a renamed style is found under the new name only after the next rebuild.
void GUIStyle::SetName(Tarnix::String* name) { GUIStyleCallSites::s_SetName(this, name); }
TrelmEngine::Object* GUIStyle::GetFont() { return GUIStyleCallSites::s_GetFont(this); }
int32_t GUIStyle::GetImagePosition() { return GUIStyleCallSites::s_GetImagePosition(this); }
void GUIStyle::SetAlignment(int32_t alignment) { GUIStyleCallSites::s_SetAlignment(this, alignment); }
// The byte is tested against 0, not 1, so the answer does not depend on which non-zero value the
// engine uses for true.
bool GUIStyle::GetWordWrap() { return GUIStyleCallSites::s_GetWordWrap(this) != 0; }
void GUIStyle::SetWordWrap(bool wordWrap) { GUIStyleCallSites::s_SetWordWrap(this, GUIStyleCallSites::B(wordWrap)); }

Vector2 GUIStyle::GetContentOffset()
{
    // The engine writes the result through the pointer; the zeroed start gives the local a defined
    // value before that.
    Vector2 offset{};
    GUIStyleCallSites::s_GetContentOffset(this, &offset);
    return offset;
}

void GUIStyle::SetContentOffset(Vector2 offset) { GUIStyleCallSites::s_SetContentOffset(this, &offset); }
float GUIStyle::GetFixedWidth() { return GUIStyleCallSites::s_GetFixedWidth(this); }
// Zero stands for no fixed height; GetHeightFollowsWidth relies on this.
float GUIStyle::GetFixedHeight() { return GUIStyleCallSites::s_GetFixedHeight(this); }
bool GUIStyle::GetStretchWidth() { return GUIStyleCallSites::s_GetStretchWidth(this) != 0; }
void GUIStyle::SetStretchWidth(bool stretch) { GUIStyleCallSites::s_SetStretchWidth(this, GUIStyleCallSites::B(stretch)); }
bool GUIStyle::GetStretchHeight() { return GUIStyleCallSites::s_GetStretchHeight(this) != 0; }
// BuildStyleCache in GUISkin uses this on the error style at every rebuild.
void GUIStyle::SetStretchHeight(bool stretch) { GUIStyleCallSites::s_SetStretchHeight(this, GUIStyleCallSites::B(stretch)); }
void GUIStyle::SetFontSize(int32_t size) { GUIStyleCallSites::s_SetFontSize(this, size); }
void GUIStyle::SetInternalClipOffset(Vector2 offset) { GUIStyleCallSites::s_SetClipOffset(this, &offset); }

// The state wraps the style's own record, so setting its text colour changes this style directly.
// Later calls answer the same object, and changes made through it need no writing back.
GUIStyleState* GUIStyle::GetNormal()
{
    if (m_Normal == nullptr)
        Tarnix::Collector::StoreReference(&m_Normal, GUIStyleState::FromNative(this, GUIStyleCallSites::s_GetStyleStatePtr(this, 0)));
    return m_Normal;
}

// The slot must be one of this style's own offset fields and the index must belong to it, as the
// result is cached in that slot for the style's lifetime. A wrong pair would keep answering the
// wrong offsets, since the engine is asked only once.
RectOffset* GUIStyle::SharedOffset(RectOffset** slot, int32_t index)
{
    if (*slot == nullptr)
        Tarnix::Collector::StoreReference(slot, GUIStyleCallSites::NewSharedOffset(this, index));
    return *slot;
}

RectOffset* GUIStyle::GetBorder()
{
    // Changes to the returned offsets reach the style's record without a setter, and the same
    // holds for the margin and the padding.
    return SharedOffset(&m_Border, 0);
}

RectOffset* GUIStyle::GetMargin()
{
    return SharedOffset(&m_Margin, 1);
}

RectOffset* GUIStyle::GetPadding()
{
    return SharedOffset(&m_Padding, 2);
}

float GUIStyle::GetLineHeight()
{
    // The engine call below takes the bare record, so a style without one is stopped here with an
    // exception.
    if (m_Ptr == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("_trelm_self"));
    return std::nearbyint(GUIStyleCallSites::s_GetLineHeight(m_Ptr));
}

// True when the height has to be worked out from a given width: no fixed height, word wrap on and
// an image position other than 2. A style with a fixed height of 20 answers false at the first
// test, whatever its wrapping.
bool GUIStyle::GetHeightFollowsWidth()
{
    return GetFixedHeight() == 0.0f && GetWordWrap() && GetImagePosition() != 2;
}

// All callers share this one object, so a change made to it shows up everywhere it is used. Code
// that needs its own variant should start from New or Copy.
GUIStyle* GUIStyle::GetEmptyStyle()
{
    if (s_EmptyStyle == nullptr)
        Tarnix::Collector::StoreReference(&s_EmptyStyle, New());
    return s_EmptyStyle;
}

// Answers a style in both failure cases: without a current skin it logs an error and gives the
// error style, and for an unknown name GetStyle logs a warning and gives the same one.
GUIStyle* GUIStyle::FromName(Tarnix::String* name)
{
    GUISkin* current = GUISkin::GetCurrent();
    // The skin is an engine object, so it is tested with the engine's own conversion to bool and
    // not by comparing the pointer with null.
    if (!TrelmEngine::Object::op_Implicit(current))
    {
        Debug::LogError(Tarnix::String::New("A style was asked for by name while no skin is current (outside a GUI pass)"));
        return GUISkin::GetErrorStyle();
    }
    return current->GetStyle(name);
}

Tarnix::String* GUIStyle::ToString()
{
    return Tarnix::String::New(("Style \"" + Tarnix::Utf8Of(GetName()) + "\"").c_str());
}

// --- drawing ---

void GUIStyle::Draw(Rect position, GUIContent* content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    using GUIStyleCallSites::B;
    // The caller has already decided all four flags; no control ID or GUI state is consulted on
    // this path. DrawCore uses it for the control ID -1.
    GUIStyleCallSites::s_Draw(this, &position, content, B(isHover), B(isActive), B(on), B(hasKeyboardFocus));
}

// The overloads with a control ID differ only in the flags they fill in before DrawCore. This one
// passes every flag as false.
void GUIStyle::Draw(Rect position, GUIContent* content, int32_t controlID)
{
    DrawCore(position, content, controlID, false, false, false, false);
}

void GUIStyle::Draw(Rect position, GUIContent* content, int32_t controlID, bool on)
{
    DrawCore(position, content, controlID, false, false, on, false);
}

void GUIStyle::Draw(Rect position, GUIContent* content, int32_t controlID, bool on, bool hover)
{
    // Focus is derived here by comparing the ID with the keyboard control; the active flag stays
    // false.
    DrawCore(position, content, controlID, hover, false, on, controlID == GUIUtility::GetKeyboardControl());
}

void GUIStyle::DrawCore(Rect position, GUIContent* content, int32_t controlID, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    // With the ID -1 there is no control to look up, so the given flags are drawn as they are.
    // With any other ID only the on flag is passed along with the ID; hover, active and focus are
    // dropped. For example, ID 12 with hover true reaches the engine as 12 and on.
    if (controlID == -1)
        Draw(position, content, isHover, isActive, on, hasKeyboardFocus);
    else
        GUIStyleCallSites::s_Draw2(this, &position, content, controlID, GUIStyleCallSites::B(on));
}

void GUIStyle::DrawCursor(Rect position, GUIContent* content, int32_t, int32_t character)
{
    Event* current = Event::GetCurrent();
    // The cursor is drawn in repaint events only; in other events, or with no current event, the
    // call does nothing.
    if (current == nullptr || current->GetType() != kEventRepaint)
        return;
    // In the second half of a flash period this colour is fully clear. The draw call is still
    // made, just with nothing to see.
    const Color colour = GUIStyleCallSites::CursorColor();
    GUIStyleCallSites::s_DrawCursor(this, &position, content, character, &colour);
}

void GUIStyle::DrawWithTextSelection(Rect position, GUIContent* content, int32_t controlID, int32_t firstSelectedCharacter,
                                     int32_t lastSelectedCharacter, bool drawSelectionAsComposition)
{
    using GUIStyleCallSites::B;
    // The control is active while it is the hot control. The flags are worked out from shared GUI
    // state here, so callers pass only the ID.
    const bool isActive = controlID == GUIUtility::GetHotControl();
    // Both conditions are needed: the static s_DrawKeyboardFocus can switch the focused look off
    // for every style, even for the control that has the keyboard.
    const bool hasKeyboardFocus = controlID == GUIUtility::GetKeyboardControl() && s_DrawKeyboardFocus;
    const Color cursor = GUIStyleCallSites::CursorColor();
    Event* current = Event::GetCurrent();
    // Without a current event there is no mouse position, and the text counts as not hovered.
    const bool isHover = current != nullptr && position.Contains(current->GetMousePosition());
    // Like the cursor colour, the selection colour comes from the current skin and not from this
    // style, so the skin must exist here.
    const Color selection = NotNull(GUI::GetSkin())->GetSettings()->m_SelectionColor;
    // The on state is always passed as false, as selectable text has no on look here. Both colours
    // are locals passed by address, which is enough for the length of the call.
    GUIStyleCallSites::s_DrawWithTextSelection(this, &position, content, B(isHover), B(isActive), B(false), B(hasKeyboardFocus),
                                               B(drawSelectionAsComposition), firstSelectedCharacter, lastSelectedCharacter, &cursor, &selection);
}

// --- measuring ---

Vector2 GUIStyle::CalcSize(GUIContent* content)
{
    Vector2 size{};
    GUIStyleCallSites::s_CalcSize(this, content, &size);
    return size;
}

Vector2 GUIStyle::CalcSizeWithConstraints(GUIContent* content, Vector2 constraints)
{
    Vector2 size{};
    // The two vectors have the same type, so their order matters: the limits go in first and the
    // result comes out last.
    GUIStyleCallSites::s_CalcSizeWithConstraints(this, content, &constraints, &size);
    return size;
}

float GUIStyle::CalcHeight(GUIContent* content, float width) { return GUIStyleCallSites::s_CalcHeight(this, content, width); }

// Unpacks the engine's single vector: a range of (40, 120) sets the minimum to 40 and the maximum
// to 120. Both references are written on every call.
void GUIStyle::CalcMinMaxWidth(GUIContent* content, float& minWidth, float& maxWidth)
{
    Vector2 range{};
    GUIStyleCallSites::s_CalcMinMaxWidth(this, content, &range);
    minWidth = range.x;
    maxWidth = range.y;
}

// Goes from a character index to a point; GetCursorStringIndex goes the other way. Both need the
// same rectangle and content for their answers to match.
Vector2 GUIStyle::GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex)
{
    Vector2 pixel{};
    GUIStyleCallSites::s_GetCursorPixelPosition(this, &position, content, cursorStringIndex, &pixel);
    return pixel;
}

int32_t GUIStyle::GetCursorStringIndex(Rect position, GUIContent* content, Vector2 cursorPixelPosition)
{
    return GUIStyleCallSites::s_GetCursorStringIndex(this, &position, content, &cursorPixelPosition);
}

Tarnix::String* GUIStyle::GetSelectedRenderedText(Rect position, GUIContent* content, int32_t first, int32_t last)
{
    return GUIStyleCallSites::s_GetSelectedRenderedText(this, &position, content, first, last);
}

// Static, so no style is involved: the engine gets just the text and the rectangle it belongs to.
void GUIStyle::SetMouseTooltip(Tarnix::String* tooltip, Rect screenRect) { GUIStyleCallSites::s_SetMouseTooltip(tooltip, &screenRect); }
// Called by GUISkin when a skin becomes current and when the current skin's font changes.
void GUIStyle::SetDefaultFont(TrelmEngine::Object* font) { GUIStyleCallSites::s_SetDefaultFont(font); }
// The starting point of the flash periods; the cursor colour subtracts it from the time since
// startup.
float GUIStyle::Internal_GetCursorFlashOffset() { return GUIStyleCallSites::s_GetCursorFlashOffset(); }

// Registers the two classes in three steps, because each has a field of the other's type.
// Overloaded methods such as Draw go through Member with their full signature, since the bare name
// would not say which one is meant.
void RegisterGUIStyle(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef GUIStyleState T;
    typedef GUIStyle S;
    // The style class first: its state's owner field names it, and its fields name the state.
    Class* style = ClassBuilder<S>(module, "TrelmEngine", "GUIStyle", TypeAttributes::Public).Get();
    // The native pointers are declared through FieldAs with IntPtr as their script type, because
    // the member itself is a plain void pointer.
    ClassBuilder<T>(module, "TrelmEngine", "GUIStyleState", TypeAttributes::Public)
        .FieldAs("nativeState", &T::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Public)
        .Field("sourceStyle", &T::m_SourceStyle, FieldAttributes::Private)
        .Method(".ctor", &T::Ctor, kConstructor)
        .Method("set_background", &T::SetBackground, kAccessor)
        .Method("set_textColor", &T::SetTextColor, kAccessor)
        .Finalizer<&T::Finalize>();
    // Reopens the style class registered above, now that the state class exists for the m_Normal
    // field. The finalizer is attached here as well, and it is what releases the native record.
    ClassBuilder<S>::Extend(style)
        .FieldAs("nativeStyle", &S::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Public)
        .Field("m_Normal", &S::m_Normal, FieldAttributes::Private)
        .Field("m_Border", &S::m_Border, FieldAttributes::Private)
        .Field("m_Margin", &S::m_Margin, FieldAttributes::Private)
        .Field("m_Padding", &S::m_Padding, FieldAttributes::Private)
        .StaticField("drawKeyboardFocus", &S::s_DrawKeyboardFocus, FieldAttributes::Public | FieldAttributes::Static)
        .StaticField("s_EmptyStyle", &S::s_EmptyStyle, kPrivateStatic)
        .Method(".ctor", Member<S, void()>(&S::Ctor), kConstructor)
        .Method(".ctor", Member<S, void(S*)>(&S::Ctor), kConstructor)
        .Method("get_name", &S::GetName, kAccessor)
        .Method("set_name", &S::SetName, kAccessor)
        .Method("get_font", &S::GetFont, kAccessor)
        .Method("get_imagePosition", &S::GetImagePosition, kAccessor)
        .Method("set_alignment", &S::SetAlignment, kAccessor)
        .Method("get_wordWrap", &S::GetWordWrap, kAccessor)
        .Method("set_wordWrap", &S::SetWordWrap, kAccessor)
        .Method("get_contentOffset", &S::GetContentOffset, kAccessor)
        .Method("set_contentOffset", &S::SetContentOffset, kAccessor)
        .Method("get_fixedWidth", &S::GetFixedWidth, kAccessor)
        .Method("get_fixedHeight", &S::GetFixedHeight, kAccessor)
        .Method("get_stretchWidth", &S::GetStretchWidth, kAccessor)
        .Method("set_stretchWidth", &S::SetStretchWidth, kAccessor)
        .Method("get_stretchHeight", &S::GetStretchHeight, kAccessor)
        .Method("set_stretchHeight", &S::SetStretchHeight, kAccessor)
        .Method("set_fontSize", &S::SetFontSize, kAccessor)
        .Method("set_Internal_clipOffset", &S::SetInternalClipOffset, kAccessor)
        .Method("get_normal", &S::GetNormal, kAccessor)
        .Method("get_border", &S::GetBorder, kAccessor)
        .Method("get_margin", &S::GetMargin, kAccessor)
        .Method("get_padding", &S::GetPadding, kAccessor)
        .Method("get_lineHeight", &S::GetLineHeight, kAccessor)
        .Method("get_heightFollowsWidth", &S::GetHeightFollowsWidth, kAccessor)
        .Method("get_emptyStyle", &S::GetEmptyStyle, kAccessor)
        .Method("FromName", &S::FromName)
        .Method("ToString", &S::ToString, kOverride)
        .Method("Draw", Member<S, void(Rect, GUIContent*, bool, bool, bool, bool)>(&S::Draw))
        .Method("Draw", Member<S, void(Rect, GUIContent*, int32_t)>(&S::Draw))
        .Method("Draw", Member<S, void(Rect, GUIContent*, int32_t, bool)>(&S::Draw))
        .Method("Draw", Member<S, void(Rect, GUIContent*, int32_t, bool, bool)>(&S::Draw))
        .Method("DrawCursor", &S::DrawCursor)
        .Method("DrawWithTextSelection", &S::DrawWithTextSelection)
        .Method("CalcSize", &S::CalcSize)
        .Method("CalcSizeWithConstraints", &S::CalcSizeWithConstraints, kInternal)
        .Method("CalcHeight", &S::CalcHeight)
        .Method("CalcMinMaxWidth", &S::CalcMinMaxWidth)
        .Method("GetCursorPixelPosition", &S::GetCursorPixelPosition)
        .Method("GetCursorStringIndex", &S::GetCursorStringIndex)
        .Method("GetSelectedRenderedText", &S::GetSelectedRenderedText, kInternal)
        .Method("SetMouseTooltip", &S::SetMouseTooltip, kInternal)
        .Method("SetDefaultFont", &S::SetDefaultFont, kInternal)
        .Method("Internal_GetCursorFlashOffset", &S::Internal_GetCursorFlashOffset, kInternal)
        .Finalizer<&S::Finalize>();
}
} // namespace TrelmEngine
